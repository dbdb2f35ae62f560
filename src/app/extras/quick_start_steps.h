// The twelve steps of the quick-start guide and the guide's place among them.
//
// A step's page: the heading "Шаг <n>" and its title, instruction lines, the link that runs the
// step's command (a command of the main window named by its handler), sometimes a second link
// to a help topic, a warning line, and "Подробнее..." leading to the step's help topic.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace app {

struct GuideStep
{
    QString title;          // shown after "Шаг " and the number
    QString commandCaption; // the menu path shown as the command link; empty: no link
    QString command;        // the main window's command the link runs
    QStringList lines;      // instruction lines after the command line (HTML, <b> for paths)
    QString secondLinkCaption;
    QString secondLinkTopic;
    QString warning; // a closing warning line; may be empty
    QString helpTopic;
};

// The steps, numbered from 1.
const std::vector<GuideStep> &GuideSteps();

// The guide's place: step 1 at first, moving by one within 1..12.
class GuideStepModel
{
public:
    static constexpr int kLastStep = 12;

    int current() const { return current_; }
    const GuideStep &step() const { return GuideSteps()[size_t(current_ - 1)]; }
    bool canGoBack() const { return current_ > 1; }
    bool canGoForward() const { return current_ < kLastStep; }
    void next();
    void previous();
    // Moves to step n, kept within 1..12.
    void go(int n);

private:
    int current_ = 1;
};

// Link addresses of a page: "cmd:<command>" runs a command, "help:<topic>" shows a help topic.
QString CommandLinkHref(const QString &command);
QString HelpLinkHref(const QString &topic);

// The HTML of step n's page. A command that `commandAvailable` says is not there yet is shown
// greyed, without a link.
QString GuideStepHtml(int n, const std::function<bool(const QString &)> &commandAvailable);

} // namespace app
