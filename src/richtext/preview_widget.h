// The print preview: one page at a time, as it will be printed, on a grey background with dotted
// margin lines; zoom by percentage (10..500), to the page width or to the whole page; paging.
#pragma once

#include "richtext/pagination.h"

#include <QScrollArea>
#include <memory>

namespace richtext {

enum class ZoomMode
{
    Percent,
    PageWidth,
    FullPage
};

// What a zoom box's text asks for: "75" or "75%" a percentage (read as 0 when unreadable), or one
// of the two named modes.
struct ZoomRequest
{
    ZoomMode mode = ZoomMode::Percent;
    int percent = 0;
    bool inRange() const { return mode != ZoomMode::Percent || (percent >= 10 && percent <= 500); }
};
ZoomRequest parseZoomText(const QString &text);
inline const QString kZoomPageWidth = QStringLiteral("На ширину страницы");
inline const QString kZoomFullPage = QStringLiteral("Во весь экран");

class PreviewWidget : public QScrollArea
{
    Q_OBJECT
public:
    explicit PreviewWidget(QWidget *parent = nullptr);
    ~PreviewWidget() override;

    void setPages(std::shared_ptr<const PageLayout> pages);

    int zoomPercent() const { return percent_; }
    ZoomMode zoomMode() const { return mode_; }
    // False (and no change) outside 10..500.
    bool setZoomPercent(int percent);
    void zoomIn();  // + 5, at most 500
    void zoomOut(); // - 5, at least 10
    void fitPageWidth();
    void fitFullPage();

    int currentPage() const { return page_; } // from 1; 0 without pages
    int pageCount() const;
    void firstPage();
    void previousPage();
    void nextPage();
    void lastPage();
    bool canGoBack() const { return page_ > 1; }
    bool canGoForward() const { return page_ < pageCount(); }
    QString pageText() const; // "2 из 5"

signals:
    void zoomChanged(int percent);
    void pageChanged(int page, int count);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    class Canvas;
    void goTo(int page);
    void applyMode();
    void setPercentInternal(int percent);

    Canvas *canvas_;
    std::shared_ptr<const PageLayout> pages_;
    ZoomMode mode_ = ZoomMode::Percent;
    int percent_ = 100;
    int page_ = 0;
};

} // namespace richtext
