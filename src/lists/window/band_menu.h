// The drop-down menus of the list windows (search keys, new orders, filters, reports): a band
// down their left side, a gradient from pure green to a quarter of it, with the menu's caption
// written bottom to top in white bold "Courier New".
#pragma once

#include <QMenu>

namespace lists {

class BandMenu : public QMenu
{
    Q_OBJECT
public:
    // `band` the band's width in pixels (18, or 24 for the filter and report menus); `pointSize`
    // the caption's size.
    BandMenu(const QString &caption, int band, int pointSize, QWidget *parent = nullptr);

    QString bandCaption() const { return caption_; }
    int bandWidth() const { return band_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString caption_;
    int band_;
    int pointSize_;
};

} // namespace lists
