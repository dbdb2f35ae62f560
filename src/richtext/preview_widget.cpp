#include "richtext/preview_widget.h"

#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

namespace richtext {

ZoomRequest parseZoomText(const QString &text)
{
    const QString t = text.trimmed();
    if (t == kZoomPageWidth)
        return {ZoomMode::PageWidth, 0};
    if (t == kZoomFullPage)
        return {ZoomMode::FullPage, 0};
    QString number = t;
    if (number.endsWith(QLatin1Char('%')))
        number.chop(1);
    bool ok = false;
    const int value = number.trimmed().toInt(&ok);
    return {ZoomMode::Percent, ok ? value : 0};
}

namespace {
constexpr int kGap = 16; // grey border around the page, in screen pixels
}

class PreviewWidget::Canvas : public QWidget
{
public:
    explicit Canvas(PreviewWidget *owner) : QWidget(owner), owner_(owner) {}

    QSize pageSizeOnScreen() const
    {
        if (!owner_->pages_)
            return {};
        const QSizeF s = owner_->pages_->pageSizePx() * (owner_->percent_ / 100.0);
        return s.toSize();
    }

    void updateSize()
    {
        const QSize s = pageSizeOnScreen();
        resize(s.width() + 2 * kGap, s.height() + 2 * kGap);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0x80, 0x80, 0x80));
        if (!owner_->pages_ || owner_->page_ < 1)
            return;
        const QSize s = pageSizeOnScreen();
        const QRect sheet(kGap, kGap, s.width(), s.height());
        p.fillRect(sheet.translated(3, 3), QColor(0x40, 0x40, 0x40));
        p.fillRect(sheet, Qt::white);
        const double scale = owner_->percent_ / 100.0;
        p.save();
        p.translate(sheet.topLeft());
        p.scale(scale, scale);
        p.setPen(QPen(QColor(0xA0, 0xA0, 0xA0), 0, Qt::DotLine));
        p.drawRect(owner_->pages_->textRectPx());
        owner_->pages_->paintPage(p, owner_->page_);
        p.restore();
    }

private:
    PreviewWidget *owner_;
};

PreviewWidget::PreviewWidget(QWidget *parent) : QScrollArea(parent), canvas_(new Canvas(this))
{
    setWidget(canvas_);
    setAlignment(Qt::AlignCenter);
    setBackgroundRole(QPalette::Dark);
}

PreviewWidget::~PreviewWidget() = default;

void PreviewWidget::setPages(std::shared_ptr<const PageLayout> pages)
{
    pages_ = std::move(pages);
    page_ = 0;
    applyMode();
    goTo(1);
}

int PreviewWidget::pageCount() const
{
    return pages_ ? pages_->pageCount() : 0;
}

void PreviewWidget::setPercentInternal(int percent)
{
    percent = std::clamp(percent, 10, 500);
    const bool changed = percent != percent_;
    percent_ = percent;
    canvas_->updateSize();
    if (changed)
        emit zoomChanged(percent_);
}

bool PreviewWidget::setZoomPercent(int percent)
{
    if (percent < 10 || percent > 500)
        return false;
    mode_ = ZoomMode::Percent;
    setPercentInternal(percent);
    return true;
}

void PreviewWidget::zoomIn()
{
    setZoomPercent(std::min(500, percent_ + 5));
}

void PreviewWidget::zoomOut()
{
    setZoomPercent(std::max(10, percent_ - 5));
}

void PreviewWidget::fitPageWidth()
{
    mode_ = ZoomMode::PageWidth;
    applyMode();
}

void PreviewWidget::fitFullPage()
{
    mode_ = ZoomMode::FullPage;
    applyMode();
}

void PreviewWidget::applyMode()
{
    if (!pages_ || mode_ == ZoomMode::Percent) {
        canvas_->updateSize();
        return;
    }
    const QSizeF page = pages_->pageSizePx();
    QSize room = size() - QSize(2 * kGap + 2 * frameWidth(), 2 * kGap + 2 * frameWidth());
    double ratio = room.width() / page.width();
    if (mode_ == ZoomMode::FullPage) {
        ratio = std::min(ratio, room.height() / page.height());
    } else if (page.height() * ratio > room.height()) {
        // The page at the full width is taller than the view: leave room for the scroll bar.
        room.rwidth() -= style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        ratio = room.width() / page.width();
    }
    setPercentInternal(int(ratio * 100));
}

void PreviewWidget::goTo(int page)
{
    const int count = pageCount();
    page = count == 0 ? 0 : std::clamp(page, 1, count);
    page_ = page;
    canvas_->update();
    verticalScrollBar()->setValue(0);
    emit pageChanged(page_, count);
}

void PreviewWidget::firstPage()
{
    goTo(1);
}
void PreviewWidget::previousPage()
{
    goTo(page_ - 1);
}
void PreviewWidget::nextPage()
{
    goTo(page_ + 1);
}
void PreviewWidget::lastPage()
{
    goTo(pageCount());
}

QString PreviewWidget::pageText() const
{
    return QStringLiteral("%1 из %2").arg(page_).arg(pageCount());
}

void PreviewWidget::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    if (mode_ != ZoomMode::Percent)
        applyMode();
}

void PreviewWidget::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        event->angleDelta().y() > 0 ? zoomIn() : zoomOut();
        event->accept();
        return;
    }
    // A step of 20 pixels per notch.
    verticalScrollBar()->setValue(verticalScrollBar()->value() -
                                  event->angleDelta().y() / 120 * 20);
    event->accept();
}

} // namespace richtext
