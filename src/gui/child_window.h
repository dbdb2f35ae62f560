// The base of every child window of the main window: lists, entry windows, documents, report
// runners. Windows of every subsystem derive from it; it knows its host only through the
// WindowHost interface (window_host.h), never the main window itself. It carries what the host
// needs to manage its children:
//  - the form identifier ("FormZarVx"); a second window of the same form gets the instance suffix
//    "_1", "_2" ... in its object name, never in its form identifier;
//  - its key, set only by windows that are looked up by key (the kind of a list-settings window
//    or expression builder, the book code of a reference-book list, the personnel number of an
//    employee's pay entries, archive, previous-employer and start-of-year windows, the key of a
//    document window); every other window keeps an empty key;
//  - the kind of a list window (empty for every other window);
//  - its help topic, which becomes the main window's topic while the window is active;
//  - its tab handle (tag): 0 until the window has a tab in the panel.
// A window in a frame of the window area receives WindowActivate and WindowDeactivate when its
// frame becomes the active one or stops being so, as a top-level window does.
// The window closes on Esc, Enter moves the focus to its next control, and Ctrl+Enter presses
// the window's save button when it has one (saveKeyPressed). However it closes
// (Esc, its own button calling close(), the frame, the tab), it closes with its frame and tab.
#pragma once

#include <QWidget>

class QMdiSubWindow;

namespace gui {

class WindowHost;

class ChildWindow : public QWidget
{
    Q_OBJECT
public:
    explicit ChildWindow(const QString &formId, QWidget *parent = nullptr);
    ~ChildWindow() override;

    QString formId() const { return formId_; }
    QString windowKey() const { return key_; }
    virtual QString listKind() const { return {}; }

    // Whether ShowOpenChild(formId, key) brings this window forward: the form id compared whole
    // without regard to case ("FormStart" is not "FormStartDohod"), and an empty key or one equal
    // to the window's own.
    bool isOpenChildOf(const QString &formId, const QString &key) const;
    // Whether ShowOpenDoc(kind, key) brings this window forward: a list window of that kind and
    // exactly that key.
    bool isOpenDocOf(const QString &kind, const QString &key) const;
    // The object name for a new window of the form among the open ones: the form id for the
    // first, then the form id with "_1", "_2" ... The suffix never reaches the form id.
    static QString instanceName(const QList<ChildWindow *> &open, const QString &formId);
    QString helpTopic() const { return helpTopic_; }
    void setHelpTopic(const QString &topic);

    // The handle that names this window in the panel; unique in the process, never 0.
    int handle() const { return handle_; }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    QMdiSubWindow *subWindow() const;
    // Whether the activation or deactivation the window hears now is its own: its frame's, or
    // the main window's while this is the window in use. In the window area Qt tells every
    // window of the main window's, the ones standing behind another too.
    bool activationIsOwn() const;

    // The last steps of every Execute: the window joins the host's window area, is shown and
    // gets its tab (WindowHost::AddChild).
    void showInHost(WindowHost &host);
    // The same for a small window that works as a dialog: its frame offers only the system menu
    // (no minimise or maximise button, never maximised) and stands in the middle of the window
    // area (of the screen without a frame).
    void showAsDialog(WindowHost &host);
    // The host the window was shown in; nullptr before showInHost and after the host went.
    WindowHost *host() const { return host_; }

    // Called by the host when it goes away first, so that the window no longer reports to it.
    void detachFromHost() { host_ = nullptr; }

    // Another window wrote rows this window shows (the statement-line window, into the list
    // that opened it): a window with rows reads them, their count and sums again at once;
    // the others ignore it.
    virtual void refreshRows() {}

    // What a key pressed anywhere in the window does before the control sees it; true when used.
    bool previewKey(QWidget *receiver, int key, Qt::KeyboardModifiers modifiers);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void setWindowKey(const QString &key) { key_ = key; }
    // Whether Enter in this control moves to the next one. Multi-line text editors keep Enter
    // for their new lines; windows with other needs (a grid that opens a row) override this.
    virtual bool enterMovesFocus(QWidget *focused) const;
    // Whether Esc closes the window now; a window whose grid is editing a cell keeps Esc for the
    // editor.
    virtual bool escapeCloses(QWidget *focused) const;
    // Ctrl+Enter anywhere in the window: a window with a save button saves as the button does
    // and answers true; the others leave the key to the control.
    virtual bool saveKeyPressed() { return false; }

private:
    void focusNextControl(QWidget *from);
    // The frame became active or stopped being so: the window gets WindowActivate or
    // WindowDeactivate, as a top-level window does.
    void frameStateChanged(Qt::WindowStates before, Qt::WindowStates now);

    QString formId_;
    QString key_;
    QString helpTopic_;
    int handle_;
    int tag_ = 0;
    WindowHost *host_ = nullptr;
    bool frameClosing_ = false; // the frame asks this window whether it may close
    bool frameTelling_ = false; // the frame's activation or deactivation is being told
};

} // namespace gui
