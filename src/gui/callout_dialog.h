// The callout: a borderless message window shaped as a rounded rectangle whose tail points at
// the control the message is about. Without a control it has no tail and stands in the middle
// of the main window; about a working area marked by CentreMessagesOn, in the middle of that. It is
// dragged by any point, like a title bar.
//
// Shaped windows need a window system that lets programs place and shape their windows (X11);
// under Wayland the callout is always a centred window without a tail.
#pragma once

#include "common/messenger.h"
#include "gui/callout_geometry.h"

#include <QDialog>
#include <QPixmap>

#include <functional>
#include <vector>

namespace gui {

class FlatButton;

enum class CalloutType
{
    Warning,
    Error,
    Information,
    Confirmation,
    Custom
};

// The eleven button kinds in their fixed order, which is also their order on screen.
enum class CalloutButton
{
    Yes,
    No,
    OK,
    Cancel,
    Abort,
    Retry,
    Ignore,
    All,
    NoToAll,
    YesToAll,
    Help
};
constexpr int kCalloutButtonKinds = 11;

struct CalloutButtonInfo
{
    QString caption;
    QString name;
    common::DialogResult result; // Help answers None: it shows help and leaves the dialog open
};
CalloutButtonInfo ButtonInfo(CalloutButton kind);

// The colour of every callout, chosen once: 0xF0FBFF (cream) on an 8-bit screen, otherwise
// 0xCCFFFF (pale yellow), both written blue-green-red.
QColor CalloutColor();

// Marks a widget that stands for a whole working area (a designer's surface, say) rather than a
// control: a message about it stands in its middle without a tail, not at its corner, and so
// over it however large it is, maximised too.
void CentreMessagesOn(QWidget *area);

class CalloutDialog : public QDialog
{
    Q_OBJECT
public:
    // control may be nullptr; centreOn is where a callout without a control stands (nullptr:
    // the program's main window, else the screen).
    CalloutDialog(const QString &text, CalloutType type, std::vector<CalloutButton> buttons,
                  QWidget *control, int dx, int dy, QWidget *centreOn = nullptr);

    QString text() const { return text_; }
    CalloutType type() const { return type_; }
    const std::vector<CalloutButton> &buttonKinds() const { return kinds_; }
    FlatButton *button(CalloutButton kind) const;
    FlatButton *defaultButton() const { return defaultButton_; }
    FlatButton *cancelButton() const { return cancelButton_; }
    const CalloutPlacement &placement() const { return placement_; }

    void setHelpContext(int context) { helpContext_ = context; }
    // What the "Справка" button does with the help context.
    void setHelpHandler(std::function<void(int)> handler) { helpHandler_ = std::move(handler); }

    // Whether this window system lets the callout stand at its control.
    static bool canPointAtControls();

public slots:
    void reject() override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void buildButtons(int buttonWidth, const CalloutBody &body, int bodyTop);
    int buttonWidthFor(const QFontMetrics &fm, int minimum) const;

    QString text_;
    CalloutType type_;
    std::vector<CalloutButton> kinds_;
    std::vector<FlatButton *> buttons_;
    FlatButton *defaultButton_ = nullptr;
    FlatButton *cancelButton_ = nullptr;
    QPixmap icon_;
    QRect iconRect_;
    CalloutPlacement placement_;
    int helpContext_ = 0;
    std::function<void(int)> helpHandler_;
    QPoint dragOffset_;
};

// Builds, shows modally and frees a callout; the result of the button chosen.
common::DialogResult CalloutMessageDlg(const QString &text, CalloutType type,
                                       std::vector<CalloutButton> buttons, int helpContext,
                                       QWidget *control, int dx, int dy);

} // namespace gui
