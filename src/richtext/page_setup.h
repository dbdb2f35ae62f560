// Page size, margins and orientation of a document, in millimetres, and their conversion to
// layout units (pixels at 96 dpi).
#pragma once

#include <QRectF>
#include <QSizeF>

namespace richtext {

constexpr double kLayoutDpi = 96.0;
inline double mmToPx(double mm)
{
    return mm / 25.4 * kLayoutDpi;
}
inline double pxToMm(double px)
{
    return px * 25.4 / kLayoutDpi;
}
inline double ptToPx(double pt)
{
    return pt * kLayoutDpi / 72.0;
}
inline double pxToPt(double px)
{
    return px * 72.0 / kLayoutDpi;
}

struct PageSetup
{
    double widthMm = 210; // of the portrait sheet
    double heightMm = 297;
    double leftMm = 20;
    double rightMm = 10;
    double topMm = 15;
    double bottomMm = 15;
    bool landscape = false;

    // The sheet as printed: width and height swapped in landscape.
    QSizeF paperSizeMm() const
    {
        return landscape ? QSizeF(heightMm, widthMm) : QSizeF(widthMm, heightMm);
    }
    QSizeF paperSizePx() const
    {
        QSizeF mm = paperSizeMm();
        return {mmToPx(mm.width()), mmToPx(mm.height())};
    }
    QRectF textRectPx() const
    {
        QSizeF p = paperSizePx();
        return QRectF(mmToPx(leftMm), mmToPx(topMm), p.width() - mmToPx(leftMm + rightMm),
                      p.height() - mmToPx(topMm + bottomMm));
    }
    bool operator==(const PageSetup &) const = default;
};

} // namespace richtext
