// Draws the main window with a few child windows in its panel, then an error callout pointing
// at a control, and saves both as pictures: a look at the real thing under an X server.
//   app_screenshots <folder> [<PANELOR> <PANELHV>]
#include "app/main_window.h"
#include "gui/callout_messenger.h"
#include "gui/child_window.h"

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
    window.mdiArea()->cascadeSubWindows();
    // Low enough for the callout to stand above the control, as it does away from the top.
    employees->subWindow()->move(260, 260);

    gui::CalloutMessenger messenger({}, [&](gui::CalloutDialog &dialog) {
        QTimer::singleShot(300, [&] {
            grab(folder + QStringLiteral("/callout.png"));
            dialog.accept();
        });
        return common::DialogResult(dialog.exec());
    });

    QTimer::singleShot(500, [&] {
        grab(folder + QStringLiteral("/main_window.png"));
        messenger.ErrorBox(employees->tn, QStringLiteral("Не найден табельный номер 77"));
        application.quit();
    });
    return application.exec();
}
