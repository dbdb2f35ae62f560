// "Восстановление индексных файлов ": the child window of the main window's "Реиндексация
// файлов". It lists the base's files by description with a tick each ("Все файлы" ticks them
// all), counts the ticked ones in its status bar, and rebuilds their indexes (IndexRecovery)
// under the data module's index progress. Closing it opens the main tables again.
#pragma once

#include "gui/child_window.h"
#include "payroll/reindex/index_recovery.h"
#include "richtext/document.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QStatusBar;

namespace gui {
class WindowHost;
}
namespace richtext {
class DocumentView;
}

namespace payroll {

class ReindexWindow : public gui::ChildWindow
{
    Q_OBJECT
public:
    static constexpr const char *kFormId = "FormReindex";
    static constexpr const char *kHelpTopic = "zarreindex.htm";

    // The main window's "Реиндексация файлов": an open index window is brought forward, else a
    // new one is shown in the host. nullptr while no base is open or when other windows would
    // not close.
    static ReindexWindow *Execute(gui::WindowHost &host);

    explicit ReindexWindow(gui::WindowHost &host);
    ~ReindexWindow() override;

    // "Восстановить".
    void SBindexClick();
    // "Все файлы" clicked: every item takes its state.
    void CheckBox1Click();

    IndexRecovery &recovery() { return recovery_; }
    richtext::Document &text() { return doc_; }
    richtext::DocumentView *view() const { return view_; }
    QCheckBox *allFilesBox() const { return all_; }
    QListWidget *fileList() const { return list_; }
    QPushButton *rebuildButton() const { return rebuild_; }
    QPushButton *closeButton() const { return close_; }
    QLabel *statusLine() const { return status_; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    bool FillFileList();
    // An item's tick changed: the count and the button follow.
    void ClickCheck();
    // The ticks of the list as the recovery has them.
    void showTicks();
    void ShowReindexText(int kind, int number = 0);

    gui::WindowHost &host_;
    IndexRecovery recovery_;
    richtext::Document doc_;
    richtext::DocumentView *view_;
    QCheckBox *all_;
    QListWidget *list_;
    QPushButton *rebuild_;
    QPushButton *close_;
    QStatusBar *statusBar_;
    QLabel *status_;
    bool filling_ = false;
};

} // namespace payroll
