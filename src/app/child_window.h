// The base of every child window of the main window: lists, entry windows, documents, report
// runners. It carries what the main window needs to manage its children:
//  - the form identifier ("FormZarVx"); a second window of the same form gets the instance suffix
//    "_1", "_2" ... in its object name, never in its form identifier;
//  - its key, set only by windows that are looked up by key (the kind of a list-settings window
//    or expression builder, the book code of a reference-book list, the personnel number of an
//    employee's pay entries, archive, previous-employer and start-of-year windows, the key of a
//    document window); every other window keeps an empty key;
//  - the kind of a list window (empty for every other window);
//  - its help topic, which becomes the main window's topic while the window is active;
//  - its tab handle (tag): 0 until the window has a tab in the panel.
// The window closes on Esc, and Enter moves the focus to its next control.
#pragma once

#include <QPointer>
#include <QWidget>

class QMdiSubWindow;

namespace app {

class MainWindow;

class ChildWindow : public QWidget
{
    Q_OBJECT
public:
    explicit ChildWindow(const QString &formId, QWidget *parent = nullptr);
    ~ChildWindow() override;

    QString formId() const { return formId_; }
    QString windowKey() const { return key_; }
    virtual QString listKind() const { return {}; }
    QString helpTopic() const { return helpTopic_; }
    void setHelpTopic(const QString &topic);

    // The handle that names this window in the panel; unique in the process, never 0.
    int handle() const { return handle_; }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    QMdiSubWindow *subWindow() const;

    // The last steps of every Execute: the window joins the main window's window area, is shown
    // and gets its tab (AddWindowTabs).
    void showInMainWindow(MainWindow &main);

    // Called by the main window when it goes away first, so that the window no longer reports to
    // it.
    void detachFromMainWindow() { main_ = nullptr; }

    // What a key pressed anywhere in the window does before the control sees it; true when used.
    bool previewKey(QWidget *receiver, int key, Qt::KeyboardModifiers modifiers);

protected:
    void setWindowKey(const QString &key) { key_ = key; }
    // Whether Enter in this control moves to the next one. Multi-line text editors keep Enter
    // for their new lines; windows with other needs (a grid that opens a row) override this.
    virtual bool enterMovesFocus(QWidget *focused) const;

private:
    void focusNextControl(QWidget *from);

    QString formId_;
    QString key_;
    QString helpTopic_;
    int handle_;
    int tag_ = 0;
    QPointer<MainWindow> main_;
};

} // namespace app
