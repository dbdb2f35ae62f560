// The quick-start guide: a child window that walks through the first month's work in twelve
// steps, with links that run the main window's commands and show help topics. Its check box
// "Показывать при запуске" is written into the base's settings when the window closes.
#pragma once

#include "app/extras/quick_start_steps.h"
#include "gui/child_window.h"

#include <functional>

class QCheckBox;
class QPushButton;
class QTextBrowser;
class QUrl;

namespace common {
class Messenger;
}

namespace app {

class MainWindow;
class ShellSettings;

class FormStart : public gui::ChildWindow
{
    Q_OBJECT
public:
    static constexpr const char *kFormId = "FormStart";

    using ShowHelp = std::function<void(const QString &topic)>;
    FormStart(MainWindow &main, ShellSettings &settings, common::Messenger &messenger,
              ShowHelp showHelp);

    // Step 1, the check box from the settings, and the window in the panel.
    void Execute();
    void showStep(int n);
    // Grows the window until the step shows whole (GrowFormToFit); done for every step shown.
    void growToFit();

    const GuideStepModel &model() const { return model_; }
    QTextBrowser *view() const { return rv_; }
    QCheckBox *showAtStartBox() const { return showAtStart_; }
    QPushButton *previousButton() const { return previous_; }
    QPushButton *nextButton() const { return next_; }
    QPushButton *closeButton() const { return close_; }

    // What a link of the page does: "cmd:..." runs the command, "help:..." shows the topic.
    void followLink(const QUrl &link);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    MainWindow &main_;
    ShellSettings &settings_;
    common::Messenger &messenger_;
    ShowHelp showHelp_;
    GuideStepModel model_;
    QTextBrowser *rv_;
    QCheckBox *showAtStart_;
    QPushButton *previous_;
    QPushButton *next_;
    QPushButton *close_;
    bool written_ = false;
};

} // namespace app
