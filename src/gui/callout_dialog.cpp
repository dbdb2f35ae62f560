#include "gui/callout_dialog.h"

#include "gui/flat_button.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>

#include <algorithm>
#include <array>

namespace gui {

namespace {

// The message as drawn: measured and painted with the same flags, so the text always fits the
// rectangle computed for it.
constexpr int kTextFlags = Qt::TextWordWrap | Qt::TextExpandTabs | Qt::AlignLeft | Qt::AlignTop;

// Messages break their lines at a carriage return as well (the system's own texts do, such as
// the question before a base is deleted); CR LF is one break.
QString displayedText(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

class CalloutText : public QWidget
{
public:
    CalloutText(const QString &text, QWidget *parent) : QWidget(parent), text_(text)
    {
        setObjectName(QStringLiteral("Message"));
        setAttribute(Qt::WA_TransparentForMouseEvents); // the callout drags from any point
    }
    QString text() const { return text_; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(rect(), kTextFlags, text_);
    }

private:
    QString text_;
};

QPixmap iconFor(CalloutType type, const QStyle *style)
{
    QStyle::StandardPixmap which;
    switch (type) {
    case CalloutType::Warning:
        which = QStyle::SP_MessageBoxWarning;
        break;
    case CalloutType::Error:
        which = QStyle::SP_MessageBoxCritical;
        break;
    case CalloutType::Information:
        which = QStyle::SP_MessageBoxInformation;
        break;
    case CalloutType::Confirmation:
        which = QStyle::SP_MessageBoxQuestion;
        break;
    case CalloutType::Custom:
    default:
        return {};
    }
    return style->standardIcon(which).pixmap(kCalloutIconSize, kCalloutIconSize);
}

constexpr const char *kCentredMessages = "centredMessages";

QWidget *mainWindowOf(QWidget *control)
{
    if (control && control->window())
        return control->window();
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow *>(w) && w->isVisible())
            return w;
    return nullptr;
}

bool contains(const std::vector<CalloutButton> &kinds, CalloutButton kind)
{
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

} // namespace

void CentreMessagesOn(QWidget *area)
{
    area->setProperty(kCentredMessages, true);
}

CalloutButtonInfo ButtonInfo(CalloutButton kind)
{
    using R = common::DialogResult;
    switch (kind) {
    case CalloutButton::Yes:
        return {QStringLiteral("Да"), QStringLiteral("Yes"), R::Yes};
    case CalloutButton::No:
        return {QStringLiteral("Нет"), QStringLiteral("No"), R::No};
    case CalloutButton::OK:
        return {QStringLiteral("OK"), QStringLiteral("OK"), R::Ok};
    case CalloutButton::Cancel:
        return {QStringLiteral("Отмена"), QStringLiteral("Cancel"), R::Cancel};
    case CalloutButton::Abort:
        return {QStringLiteral("Прервать"), QStringLiteral("Abort"), R::Abort};
    case CalloutButton::Retry:
        return {QStringLiteral("Повторить"), QStringLiteral("Retry"), R::Retry};
    case CalloutButton::Ignore:
        return {QStringLiteral("Пропустить"), QStringLiteral("Ignore"), R::Ignore};
    case CalloutButton::All:
        return {QStringLiteral("Все"), QStringLiteral("All"), R::All};
    case CalloutButton::NoToAll:
        return {QStringLiteral("Нет для всех"), QStringLiteral("NoToAll"), R::NoToAll};
    case CalloutButton::YesToAll:
        return {QStringLiteral("Да для всех"), QStringLiteral("YesToAll"), R::YesToAll};
    case CalloutButton::Help:
        break;
    }
    return {QStringLiteral("Справка"), QStringLiteral("Help"), R::None};
}

QColor CalloutColor()
{
    static const QColor color = [] {
        const QScreen *screen = QGuiApplication::primaryScreen();
        const quint32 bgr = screen && screen->depth() == 8 ? 0xF0FBFF : 0xCCFFFF;
        return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
    }();
    return color;
}

bool CalloutDialog::canPointAtControls()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

CalloutDialog::CalloutDialog(const QString &text, CalloutType type,
                             std::vector<CalloutButton> buttons, QWidget *control, int dx, int dy,
                             QWidget *centreOn)
    : QDialog(mainWindowOf(control), Qt::Dialog | Qt::FramelessWindowHint), text_(text),
      type_(type), kinds_(std::move(buttons))
{
    std::sort(kinds_.begin(), kinds_.end());
    kinds_.erase(std::unique(kinds_.begin(), kinds_.end()), kinds_.end());
    setObjectName(QStringLiteral("TfRgnDialog"));
    setModal(true);
    setFont(QApplication::font("QMessageBox"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, CalloutColor());
    setPalette(pal);
    setAutoFillBackground(true);

    const QFontMetrics fm(font());
    const int cx = fm.horizontalAdvance(
                       QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
                   52;
    const CalloutSpacing spacing = CalloutSpacingFor(cx, fm.height());
    const int buttonWidth = buttonWidthFor(fm, spacing.minButtonWidth);

    QScreen *screen =
        control && control->screen() ? control->screen() : QGuiApplication::primaryScreen();
    const QRect screenRect = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const QString shown = displayedText(text);
    const QRect textSize =
        fm.boundingRect(QRect(0, 0, screenRect.width() / 2, 0), kTextFlags, shown);
    icon_ = iconFor(type, style());
    const CalloutBody body = LayoutCalloutBody(textSize.size(), !icon_.isNull(), int(kinds_.size()),
                                               buttonWidth, spacing);

    const bool area = control && control->property(kCentredMessages).toBool();
    std::optional<QPoint> tip;
    if (control && !area && canPointAtControls())
        tip = control->mapToGlobal(QPoint(0, 0)) + QPoint(dx, -dy);
    QWidget *centre = centreOn ? centreOn : area ? control : mainWindowOf(control);
    QRect centreRect = screenRect;
    if (centre && centre->isVisible())
        centreRect = centre->isWindow() ? centre->frameGeometry()
                                        : QRect(centre->mapToGlobal(QPoint(0, 0)), centre->size());
    placement_ =
        PlaceCallout(body.client, tip, screenRect, centreRect, control ? control->height() : 0);

    const int bodyTop = placement_.tail == TailSide::Top ? kCalloutTailLength : 0;
    iconRect_ = body.icon.translated(0, bodyTop);
    auto *message = new CalloutText(shown, this);
    message->setGeometry(body.text.translated(0, bodyTop));
    buildButtons(buttonWidth, body, bodyTop);

    setFixedSize(placement_.window.size());
    move(placement_.window.topLeft());
    if (placement_.tail != TailSide::None || canPointAtControls())
        setMask(QRegion(
            CalloutOutline(size(), placement_.tail, placement_.tailX).toFillPolygon().toPolygon()));
}

int CalloutDialog::buttonWidthFor(const QFontMetrics &fm, int minimum) const
{
    // Caption widths are measured once per kind and kept for the life of the process.
    static std::array<int, kCalloutButtonKinds> captionWidths = [] {
        std::array<int, kCalloutButtonKinds> a{};
        a.fill(-1);
        return a;
    }();
    int width = minimum;
    for (CalloutButton kind : kinds_) {
        int &w = captionWidths[size_t(kind)];
        if (w < 0)
            w = fm.horizontalAdvance(ButtonInfo(kind).caption);
        width = std::max(width, w + 8);
    }
    return width;
}

void CalloutDialog::buildButtons(int buttonWidth, const CalloutBody &body, int bodyTop)
{
    const QColor face = CalloutColor();
    const QColor buttonFace = QApplication::palette().color(QPalette::Button);
    for (size_t i = 0; i < kinds_.size(); ++i) {
        const CalloutButtonInfo info = ButtonInfo(kinds_[i]);
        auto *b = new FlatButton(info.caption, this);
        b->setObjectName(info.name);
        b->setShape(FlatButton::Shape::RoundRect);
        b->setColor(face);
        b->setDownColor(face);
        b->setFocusRectColor(Qt::black);
        b->setBorderColor(face == buttonFace ? QColor(Qt::black) : buttonFace.darker(150));
        b->setGeometry(body.buttons[int(i)].translated(0, bodyTop));
        b->setFixedWidth(buttonWidth);
        const common::DialogResult result = info.result;
        if (kinds_[i] == CalloutButton::Help) {
            connect(b, &QPushButton::clicked, this, [this] {
                if (helpHandler_)
                    helpHandler_(helpContext_);
            });
        } else {
            connect(b, &QPushButton::clicked, this, [this, result] { done(int(result)); });
        }
        buttons_.push_back(b);
    }
    // Enter answers the default button, Esc the cancel button.
    for (CalloutButton kind : {CalloutButton::OK, CalloutButton::Yes, CalloutButton::Retry}) {
        if (contains(kinds_, kind)) {
            defaultButton_ = button(kind);
            break;
        }
    }
    for (CalloutButton kind : {CalloutButton::Cancel, CalloutButton::No, CalloutButton::OK}) {
        if (contains(kinds_, kind)) {
            cancelButton_ = button(kind);
            break;
        }
    }
    for (FlatButton *b : buttons_)
        b->setAutoDefault(false);
    if (defaultButton_) {
        defaultButton_->setDefault(true);
        defaultButton_->setFocus();
    }
}

FlatButton *CalloutDialog::button(CalloutButton kind) const
{
    for (size_t i = 0; i < kinds_.size(); ++i)
        if (kinds_[i] == kind)
            return buttons_[i];
    return nullptr;
}

void CalloutDialog::reject()
{
    // Esc and closing the window answer as the cancel button does; a callout without one (only
    // "Прервать", "Повторить" ...) must be answered with a button.
    if (cancelButton_)
        cancelButton_->click();
}

void CalloutDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Some window managers move new windows; the tail must still touch its control.
    move(placement_.window.topLeft());
    if (defaultButton_)
        defaultButton_->setFocus();
}

void CalloutDialog::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath outline = CalloutOutline(size(), placement_.tail, placement_.tailX);
    p.fillPath(outline, palette().color(QPalette::Window));
    if (!icon_.isNull())
        p.drawPixmap(iconRect_.topLeft(), icon_);
    // The window's shape cuts the stroke in half: a 2-pixel pen leaves a 1-pixel black frame.
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(outline);
}

void CalloutDialog::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
    QDialog::mousePressEvent(event);
}

void CalloutDialog::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPosition().toPoint() - dragOffset_);
    QDialog::mouseMoveEvent(event);
}

common::DialogResult CalloutMessageDlg(const QString &text, CalloutType type,
                                       std::vector<CalloutButton> buttons, int helpContext,
                                       QWidget *control, int dx, int dy)
{
    CalloutDialog dialog(text, type, std::move(buttons), control, dx, dy);
    dialog.setHelpContext(helpContext);
    return common::DialogResult(dialog.exec());
}

} // namespace gui
