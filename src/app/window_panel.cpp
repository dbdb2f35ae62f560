#include "app/window_panel.h"

#include <QBoxLayout>
#include <QContextMenuEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionTab>

#include <algorithm>

namespace app {

namespace {

constexpr int kCutCorner = 7;
constexpr int kSlant = 10;

QTabBar::Shape shapeFor(PanelSide side)
{
    switch (side) {
    case PanelSide::Top:
        return QTabBar::RoundedNorth;
    case PanelSide::Left:
        return QTabBar::RoundedWest;
    case PanelSide::Right:
        return QTabBar::RoundedEast;
    case PanelSide::Bottom:
        break;
    }
    return QTabBar::RoundedSouth;
}

// Turns a path drawn for a tab hanging from the top edge into one for the given side.
QPainterPath orient(const QPainterPath &path, const QRectF &rect, PanelSide side)
{
    QTransform t;
    switch (side) {
    case PanelSide::Bottom: // mirror vertically: the tab hangs upwards from the bottom edge
        t.translate(0, rect.top() + rect.bottom());
        t.scale(1, -1);
        break;
    case PanelSide::Top:
        return path;
    case PanelSide::Left:
    case PanelSide::Right:
        return path; // side tabs are drawn as boxes already cut to the panel
    }
    return t.map(path);
}

} // namespace

PanelTabBar::PanelTabBar(QWidget *parent) : QTabBar(parent)
{
    setDrawBase(false);
    setExpanding(false);
    setUsesScrollButtons(true);
    setElideMode(Qt::ElideRight);
    setTabsClosable(true);
    setShape(QTabBar::RoundedSouth);
    // Picking a tab brings a child forward; the focus stays in the child's controls.
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QTabBar::currentChanged, this, [this] { showCloseButtonOnCurrentOnly(); });
}

void PanelTabBar::setPanelLayout(const PanelLayout &layout)
{
    layout_ = layout;
    setShape(shapeFor(layout.panelSide));
    showCloseButtonOnCurrentOnly();
    updateGeometry();
    update();
}

void PanelTabBar::setTabStyle(TabStyle style)
{
    style_ = style;
    update();
}

void PanelTabBar::setSoftCorners(bool on)
{
    softCorners_ = on;
    update();
}

void PanelTabBar::setColoredTabs(bool on)
{
    coloredTabs_ = on;
    update();
}

void PanelTabBar::setBoldCurrent(bool on)
{
    boldCurrent_ = on;
    updateGeometry();
    update();
}

void PanelTabBar::setTabColor(const QColor &color)
{
    tabColor_ = color;
    update();
}

void PanelTabBar::setTabWidth(int width)
{
    if (layout_.tabWidth == width)
        return;
    layout_.tabWidth = width;
    // QTabBar caches the tab rectangles; a changed text forces it to ask the sizes again.
    for (int i = 0; i < count(); ++i)
        setTabText(i, tabText(i));
    updateGeometry();
    update();
}

bool PanelTabBar::sidePanel() const
{
    return layout_.panelSide == PanelSide::Left || layout_.panelSide == PanelSide::Right;
}

QSize PanelTabBar::tabSizeHint(int index) const
{
    // A tab height of 0 (side panels with horizontal text) fits the text.
    const int textHeight = fontMetrics().height() + 12;
    return {layout_.tabWidth, layout_.tabHeight > 0 ? layout_.tabHeight : textHeight};
}

void PanelTabBar::tabInserted(int index)
{
    QTabBar::tabInserted(index);
    showCloseButtonOnCurrentOnly();
}

void PanelTabBar::tabRemoved(int index)
{
    QTabBar::tabRemoved(index);
    showCloseButtonOnCurrentOnly();
}

void PanelTabBar::showCloseButtonOnCurrentOnly()
{
    for (int i = 0; i < count(); ++i) {
        for (auto side : {QTabBar::LeftSide, QTabBar::RightSide}) {
            if (QWidget *button = tabButton(i, side))
                button->setVisible(i == currentIndex());
        }
    }
}

QPainterPath PanelTabBar::tabOutline(const QRectF &r, bool current) const
{
    QPainterPath path;
    if (sidePanel()) {
        const qreal radius = softCorners_ ? 6 : 2;
        if (style_ == TabStyle::RoundCorners || !layout_.slantsBecomeCutCorners) {
            path.addRoundedRect(r, radius, radius);
            return path;
        }
        const qreal c = kCutCorner;
        path.moveTo(r.left() + c, r.top());
        path.lineTo(r.right() - c, r.top());
        path.lineTo(r.right(), r.top() + c);
        path.lineTo(r.right(), r.bottom() - c);
        path.lineTo(r.right() - c, r.bottom());
        path.lineTo(r.left() + c, r.bottom());
        path.lineTo(r.left(), r.bottom() - c);
        path.lineTo(r.left(), r.top() + c);
        path.closeSubpath();
        return path;
    }
    // Drawn as a tab hanging from the top edge; orient() flips it for a bottom panel.
    const qreal s = kSlant;
    const qreal lift = current ? 0 : 2;
    const QRectF t = r.adjusted(0, 0, 0, -lift);
    switch (style_) {
    case TabStyle::RoundCorners: {
        const qreal radius = softCorners_ ? kCutCorner : 2;
        path.moveTo(t.topLeft());
        path.lineTo(t.topRight());
        path.lineTo(t.right(), t.bottom() - radius);
        path.quadTo(t.bottomRight(), QPointF(t.right() - radius, t.bottom()));
        path.lineTo(t.left() + radius, t.bottom());
        path.quadTo(t.bottomLeft(), QPointF(t.left(), t.bottom() - radius));
        path.closeSubpath();
        break;
    }
    case TabStyle::BackSlant:
        path.moveTo(t.topLeft());
        path.lineTo(t.right() - s, t.top());
        path.lineTo(t.bottomRight());
        path.lineTo(t.bottomLeft());
        path.closeSubpath();
        break;
    case TabStyle::SingleSlant:
        path.moveTo(t.left() + s, t.top());
        path.lineTo(t.topRight());
        path.lineTo(t.bottomRight());
        path.lineTo(t.bottomLeft());
        path.closeSubpath();
        break;
    case TabStyle::DoubleSlant:
    case TabStyle::CutCorners:
        path.moveTo(t.topLeft());
        path.lineTo(t.topRight());
        path.lineTo(t.right() - s, t.bottom());
        path.lineTo(t.left() + s, t.bottom());
        path.closeSubpath();
        break;
    }
    return orient(path, r, layout_.panelSide);
}

void PanelTabBar::placeSideCloseButton()
{
    // Qt puts the close button of a side tab where rotated text would leave room, across the
    // horizontal text; it goes at the end the text does not start from.
    if (!sidePanel() || layout_.verticalText || currentIndex() < 0)
        return;
    QWidget *button = tabButton(currentIndex(), QTabBar::RightSide);
    if (!button)
        return;
    const QRect tab = tabRect(currentIndex());
    const QSize size = button->sizeHint();
    const bool rightAligned = layout_.textAlignment & Qt::AlignRight;
    const int x = rightAligned ? tab.left() + 6 : tab.right() - 6 - size.width() + 1;
    const QRect wanted(QPoint(x, tab.center().y() - size.height() / 2), size);
    if (button->geometry() != wanted)
        button->setGeometry(wanted);
}

void PanelTabBar::paintEvent(QPaintEvent *)
{
    placeSideCloseButton();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor base = tabColor_.isValid() ? tabColor_ : palette().color(QPalette::Button);
    const QColor plain = palette().color(QPalette::Button);
    for (int i = 0; i < count(); ++i) {
        const bool current = i == currentIndex();
        const QRectF r = QRectF(tabRect(i)).adjusted(1.5, 0.5, -1.5, -0.5);
        QColor fill = coloredTabs_ ? base : plain;
        fill = current ? fill.lighter(125) : fill.darker(106);
        p.setPen(QPen(palette().color(QPalette::Dark), 1));
        p.setBrush(fill);
        p.drawPath(tabOutline(r, current));

        QFont f = font();
        f.setBold(current && boldCurrent_);
        p.setFont(f);
        p.setPen(palette().color(QPalette::ButtonText));
        QRectF textRect =
            layout_.verticalText ? r.adjusted(2, 8, -2, -8) : r.adjusted(8, 2, -8, -2);
        if (QWidget *button = tabButton(i, QTabBar::RightSide); button && button->isVisible()) {
            // Keep the text clear of the close button, on whichever end it stands.
            const QRectF b = QRectF(button->geometry()).adjusted(-3, -3, 3, 3);
            if (layout_.verticalText) {
                if (b.center().y() < textRect.center().y())
                    textRect.setTop(std::max(textRect.top(), b.bottom()));
                else
                    textRect.setBottom(std::min(textRect.bottom(), b.top()));
            } else if (b.center().x() > textRect.center().x()) {
                textRect.setRight(std::min(textRect.right(), b.left()));
            } else {
                textRect.setLeft(std::max(textRect.left(), b.right()));
            }
        }
        if (layout_.verticalText) {
            p.save();
            p.translate(textRect.center());
            p.rotate(layout_.panelSide == PanelSide::Left ? -90 : 90);
            const QRectF rotated(-textRect.height() / 2, -textRect.width() / 2, textRect.height(),
                                 textRect.width());
            const QString text =
                QFontMetrics(f).elidedText(tabText(i), Qt::ElideRight, int(rotated.width()));
            p.drawText(rotated, Qt::AlignCenter, text);
            p.restore();
        } else {
            const QString text =
                QFontMetrics(f).elidedText(tabText(i), Qt::ElideRight, int(textRect.width()));
            p.drawText(textRect, int(layout_.textAlignment), text);
        }
    }
}

WindowPanel::WindowPanel(QWidget *parent) : QWidget(parent), tabs_(new PanelTabBar(this))
{
    setObjectName(QStringLiteral("Panel1"));
    tabs_->setObjectName(QStringLiteral("PageControlInfo"));
    setAutoFillBackground(true);
    auto *box = new QBoxLayout(QBoxLayout::LeftToRight, this);
    box->setContentsMargins(2, 2, 2, 2);
    box->addWidget(tabs_);
    box->addStretch();

    connect(tabs_, &QTabBar::tabBarClicked, this, [this](int index) {
        if (index >= 0)
            emit tabPicked(tabs_->tabData(index).toInt());
    });
    connect(tabs_, &QTabBar::tabCloseRequested, this,
            [this](int index) { emit tabCloseRequested(tabs_->tabData(index).toInt()); });
}

int WindowPanel::addTab(int handle, const QString &caption)
{
    // In reversed order the newest tab comes first.
    const int index =
        tabs_->panelLayout().reversedOrder ? tabs_->insertTab(0, caption) : tabs_->addTab(caption);
    tabs_->setTabData(index, handle);
    tabs_->setTabToolTip(index, caption);
    return index;
}

void WindowPanel::setTabCaption(int handle, const QString &caption)
{
    const int index = indexOf(handle);
    if (index < 0)
        return;
    tabs_->setTabText(index, caption);
    tabs_->setTabToolTip(index, caption);
}

void WindowPanel::removeTab(int handle)
{
    const int index = indexOf(handle);
    if (index >= 0)
        tabs_->removeTab(index);
}

void WindowPanel::setCurrentHandle(int handle)
{
    const int index = indexOf(handle);
    if (index >= 0)
        tabs_->setCurrentIndex(index);
}

int WindowPanel::currentHandle() const
{
    const int index = tabs_->currentIndex();
    return index < 0 ? 0 : tabs_->tabData(index).toInt();
}

int WindowPanel::indexOf(int handle) const
{
    for (int i = 0; i < tabs_->count(); ++i)
        if (tabs_->tabData(i).toInt() == handle)
            return i;
    return -1;
}

void WindowPanel::applyLayout(const PanelLayout &layout)
{
    if (layout.reversedOrder != tabs_->panelLayout().reversedOrder) {
        for (int i = 0; i < tabs_->count() / 2; ++i) {
            tabs_->moveTab(i, tabs_->count() - 1 - i);
            tabs_->moveTab(tabs_->count() - 2 - i, i);
        }
    }
    tabs_->setPanelLayout(layout);
    auto *box = static_cast<QBoxLayout *>(this->layout());
    const bool side = layout.panelSide == PanelSide::Left || layout.panelSide == PanelSide::Right;
    box->setDirection(side ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    if (side) {
        setFixedWidth(layout.panelWidth);
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
    } else {
        setFixedHeight(layout.panelHeight);
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
    }
    setVisible(layout.visible);
}

void WindowPanel::setPanelColor(const QColor &color)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color);
    setPalette(pal);
}

QColor WindowPanel::panelColor() const
{
    return palette().color(QPalette::Window);
}

void WindowPanel::contextMenuEvent(QContextMenuEvent *event)
{
    emit contextMenuWanted(event->globalPos());
}

} // namespace app
