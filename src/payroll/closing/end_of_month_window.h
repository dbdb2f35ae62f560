// The month-closing window ("Завершить Март 2025 года"): the text of the closing's stages, the
// buttons "Продолжить", "Справка" and "Отменить" (later "Выход"), and a status bar that takes the
// main window's progress gauge while a stage runs. It is thin over MonthClosing, which does the
// work; the window only shows its phases and passes the clicks on.
//
// The window is modal over the main window and has no tab: nothing else on this workstation runs
// between the stages. While stage 2 or 3 runs it cannot be closed; while stage 1 or 2 runs
// "Отменить" (or Esc) asks the stage to stop, which leaves the base unchanged.
#pragma once

#include "gui/child_window.h"
#include "payroll/closing/month_closing.h"
#include "richtext/document.h"

#include <memory>

class QLabel;
class QPushButton;
class QStatusBar;

namespace gui {
class WindowHost;
}
namespace richtext {
class DocumentView;
}

namespace payroll {

class EndOfMonthWindow : public gui::ChildWindow
{
    Q_OBJECT
public:
    static constexpr const char *kFormId = "FormEndOfMonth";

    // The main window's "Завершить месяц" (EndItemClick): brings an open closing window forward,
    // else opens one over `over` and runs the pre-check. The window frees itself when closed.
    // nullptr while no base is open.
    static EndOfMonthWindow *Execute(gui::WindowHost &host, QWidget *over);
    // The open closing window, nullptr when none.
    static EndOfMonthWindow *Open();

    // The host must have a base open (dataModule()).
    EndOfMonthWindow(gui::WindowHost &host, QWidget *over, ClosingHooks hooks = {});
    ~EndOfMonthWindow() override;

    MonthClosing &closing() { return *closing_; }
    richtext::Document &text() { return doc_; }
    QPushButton *continueButton() const { return ok_; }
    QPushButton *helpButton() const { return help_; }
    QPushButton *exitButton() const { return esc_; }
    QLabel *statusLine() const { return status_; }
    QStatusBar *statusBar() const { return statusBar_; }

    // Runs the pre-check and shows the window.
    void start();

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    class Progress;

    void showSteps();
    void onContinue();
    void onExit();
    void layOutButtons();
    // Centred over the main window (on the screen without one), inside the work area.
    void placeOverParent();

    gui::WindowHost &host_;
    richtext::Document doc_;
    richtext::DocumentView *view_;
    QPushButton *ok_;
    QPushButton *help_;
    QPushButton *esc_;
    QStatusBar *statusBar_;
    QLabel *firstPanel_ = nullptr; // the lent gauge covers it
    QLabel *status_;
    QString savedTopic_;
    std::unique_ptr<Progress> progress_;
    std::unique_ptr<MonthClosing> closing_;
};

} // namespace payroll
