// Pictures embedded in documents: the original bytes are kept (so files keep JPEG as JPEG and
// metafiles as opaque bytes) and decoded only for display.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace richtext {

struct Picture
{
    QByteArray data;
    QString format; // "png", "jpeg", "bmp", "wmf", "emf"
    bool operator==(const Picture &) const = default;

    bool isMetafile() const
    {
        return format == QLatin1String("wmf") || format == QLatin1String("emf");
    }
    // Resource name under which a document shows it; equal data give equal names.
    QString resourceName() const;
};

// Guesses the format from the first bytes; empty when unknown.
QString sniffPictureFormat(const QByteArray &data);

// Decodes for display. JPEG goes through libjpeg, PNG and BMP through Qt; a metafile (which Qt
// cannot draw) gives a grey placeholder of `fallbackSize`. A damaged or oversized picture gives
// a null image and an error text.
QImage decodePicture(const Picture &picture, QString *error = nullptr,
                     QSize fallbackSize = {96, 96});

// Reads a picture file (.jpg, .jpeg, .png, .bmp, .wmf, .emf).
bool loadPictureFile(const QString &path, Picture &picture, QString *error);

} // namespace richtext
