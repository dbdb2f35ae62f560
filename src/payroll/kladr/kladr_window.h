// "Общероссийский классификатор адресов КЛАДР": the window of the main window's "Классификатор
// адресов" over KladrLoader. The regions to load are marked in a list, the folder of KLADR.DBF and
// STREET.DBF is chosen, the code page detected (or chosen); "Обновить КЛАДР" loads under the main
// window's gauge in the status bar, "Прервать обновление КЛАДР" asks at the next row whether to
// stop, "Смотреть КЛАДР" opens the address window as a viewer of the classifier.
#pragma once

#include "gui/child_window.h"
#include "payroll/kladr/kladr_loader.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QStatusBar;

namespace gui {
class ButtonEdit;
class WindowHost;
} // namespace gui

namespace payroll {

class KladrWindow : public gui::ChildWindow
{
    Q_OBJECT
public:
    static constexpr const char *kFormId = "FORMKLADR";
    static constexpr const char *kHelpTopic = "zarkladr.htm";
    // The settings value with the address of the classifier's download page; the link is hidden
    // while it is empty.
    static constexpr const char *kDownloadSetting = "KladrDownloadAddress";

    // An open loader is brought forward; else a new one is shown. nullptr when none was made.
    static KladrWindow *Execute(gui::WindowHost &host);

    explicit KladrWindow(gui::WindowHost &host);
    ~KladrWindow() override;

    // "Обновить КЛАДР".
    void BitBtnKladrOkClick();
    // "Прервать обновление КЛАДР": the question comes at the next row.
    void BitBtnKladrEscClick();
    // "Смотреть КЛАДР".
    void BitBtnLookClick();
    // The folder button; `chooseFolder` (a folder dialog unless a test sets it) gives the folder.
    void RzButtonEdit1ButtonClick();
    std::function<QString(const QString &start)> chooseFolder;

    KladrLoader &loader() { return loader_; }
    QListWidget *regionList() const { return regions_; }
    QCheckBox *allRegions() const { return all_; }
    QLabel *markedLabel() const { return marked_; }
    gui::ButtonEdit *folderEdit() const { return folder_; }
    QComboBox *codePageBox() const { return codePage_; }
    QCheckBox *clearBox() const { return clear_; }
    QCheckBox *replaceBox() const { return replace_; }
    QPushButton *loadButton() const { return load_; }
    QPushButton *abortButton() const { return abort_; }
    QPushButton *lookButton() const { return look_; }
    QPushButton *closeButton() const { return close_; }
    QLabel *downloadLink() const { return download_; }
    QLabel *statusText() const { return status_; }
    bool loading() const { return loading_; }

protected:
    void closeEvent(QCloseEvent *event) override;
    bool escapeCloses(QWidget *focused) const override;

private:
    class Progress;
    bool fillRegions();
    void countMarks();
    void folderCheck();
    void setRunning(bool running);

    gui::WindowHost &host_;
    KladrLoader loader_;
    QListWidget *regions_;
    QCheckBox *all_;
    QLabel *marked_;
    gui::ButtonEdit *folder_;
    QComboBox *codePage_;
    QCheckBox *clear_, *replace_;
    QPushButton *load_, *abort_, *look_, *close_;
    QLabel *download_;
    QStatusBar *statusBar_;
    QLabel *status_;
    QLabel *gaugePanel_ = nullptr;
    bool loading_ = false;
    bool abortAsked_ = false;
    bool filling_ = false;
    QString rowStatus_; // the row being loaded, shown at the gauge's next move
};

} // namespace payroll
