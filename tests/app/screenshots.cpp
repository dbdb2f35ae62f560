// Draws the main window with a few child windows in its panel, then an error callout pointing
// at a control, a bad date in a date field and the progress window, and saves them as pictures:
// a look at the real thing under an X server.
//   app_screenshots <folder> [<PANELOR> <PANELHV>]
#include "app/main_window.h"
#include "gui/callout_messenger.h"
#include "gui/child_window.h"
#include "gui/date_edit.h"
#include "gui/progress_window.h"

#include <QApplication>
#include <QFormLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTimer>

namespace {

class SampleChild : public gui::ChildWindow
{
public:
    SampleChild(const QString &formId, const QString &caption) : gui::ChildWindow(formId)
    {
        setWindowTitle(caption);
        auto *form = new QFormLayout(this);
        tn = new QLineEdit(QStringLiteral("77"), this);
        tn->setObjectName(QStringLiteral("EditTn"));
        form->addRow(QStringLiteral("Табельный номер"), tn);
        form->addRow(QStringLiteral("Вид оплаты"), new QLineEdit(this));
        resize(420, 160);
    }
    QLineEdit *tn;
};

// A child with a period of two date fields, the second one mistyped.
class PeriodChild : public gui::ChildWindow
{
public:
    PeriodChild() : gui::ChildWindow(QStringLiteral("FormPeriod"))
    {
        setWindowTitle(QStringLiteral("Период приказов"));
        auto *form = new QFormLayout(this);
        from = new gui::DateEdit(this);
        to = new gui::DateEdit(this);
        from->setDate(QDate(2025, 1, 1));
        to->setText(QStringLiteral("31.04.2025"));
        form->addRow(QStringLiteral("С"), from);
        form->addRow(QStringLiteral("По"), to);
        form->addRow(QStringLiteral("Без даты"), new gui::DateEdit(this));
        resize(300, 150);
    }
    gui::DateEdit *from;
    gui::DateEdit *to;
};

void grab(const QString &file)
{
    QApplication::processEvents();
    QGuiApplication::primaryScreen()->grabWindow(0).save(file);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");

    app::MainWindow window;
    app::PanelSettings settings;
    if (argc > 3) {
        settings.PANELOR = QString::fromLocal8Bit(argv[2]).toInt();
        settings.PANELHV = QString::fromLocal8Bit(argv[3]).toInt();
    }
    window.applyPanelSettings(settings);
    window.setWindowTitle(QStringLiteral("Мардиан"));
    window.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    window.show();
    window.relayoutWindowPanel();

    SampleChild *employees = nullptr;
    const QStringList captions = {QStringLiteral("Сотрудники"), QStringLiteral("Виды оплат"),
                                  QStringLiteral("Начисления: Иванов И.И.")};
    for (const QString &caption : captions) {
        employees = new SampleChild(QStringLiteral("FormDoc"), caption);
        employees->showInHost(window);
    }
    auto *period = new PeriodChild;
    period->showInHost(window);
    window.mdiArea()->cascadeSubWindows();
    // Low enough for the callout to stand above the control, as it does away from the top.
    employees->subWindow()->move(260, 260);
    period->subWindow()->move(720, 300);

    gui::CalloutMessenger messenger({}, [&](gui::CalloutDialog &dialog) {
        QTimer::singleShot(300, [&] {
            grab(folder + QStringLiteral("/callout.png"));
            dialog.accept();
        });
        return common::DialogResult(dialog.exec());
    });

    gui::CalloutMessenger dateMessenger({}, [&](gui::CalloutDialog &dialog) {
        QTimer::singleShot(300, [&] {
            grab(folder + QStringLiteral("/date_callout.png"));
            dialog.accept();
        });
        return common::DialogResult(dialog.exec());
    });
    QTimer::singleShot(500, [&] {
        grab(folder + QStringLiteral("/main_window.png"));
        messenger.ErrorBox(employees->tn, QStringLiteral("Не найден табельный номер 77"));
        gui::CheckDateEdit(dateMessenger, *period->to);
        // The shared progress window of a run that may be stopped, half way.
        gui::ProgressWindow &progress = window.progressWindow();
        progress.Execute(40, 0,
                         gui::ProgressWindow::ReportTexts({}, {},
                                                          QStringLiteral("Расчетная ведомость"),
                                                          QStringLiteral("Иванов Иван Иванович")));
        progress.allowCancel();
        progress.setPosition(17);
        QTimer::singleShot(300, [&] {
            grab(folder + QStringLiteral("/progress_window.png"));
            progress.end();
            application.quit();
        });
    });
    return application.exec();
}
