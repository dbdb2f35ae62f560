// Pictures of the program settings window under a real X server (Xvfb), on the demonstration
// base: its three pages over the main window, the look page with the panel moved to the left,
// and the delete question's callout. Not a test.
//   app_settings_screenshots <folder>
#include "app/extras/help_services.h"
#include "app/login/operator_services.h"
#include "app/main_window.h"
#include "app/program_shell.h"
#include "app/settings/settings_window.h"
#include "app/startup/base_list_editor.h"
#include "common/dates.h"
#include "data/base_list.h"
#include "data/data_module.h"
#include "gui/callout_messenger.h"
#include "xbase/environment.h"

#include "base_source.h"
#include "base_writer.h"
#include "demo_source.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Builds a throwaway demonstration base, opens the settings window in a main window over it and
// writes pictures of it to the folder given as the argument, or to the current one. The base has
// to be written before the data module opens it, and the services have to be set before the
// settings command runs. settle() lets the window system and layout catch up before grab() takes a
// picture. The delete question blocks its caller, so a timer takes that picture.
void settle()
{
    // Handling one round of events can post new ones, such as a repaint after a layout change, so
    // a single pass may not be enough.
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
}

void grab(QWidget &window, const QString &file)
{
    settle();
    window.grab().save(file);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(out);

    // The folder is removed with this object. It is declared before the environment, the data
    // module and the window, so these are destroyed first.
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("demo"));
    mkbase::BaseSource source = mkbase::loadBaseSource(MARDIAN_SOURCE_DIR "/base");
    mkbase::addDemoRows(source, MARDIAN_SOURCE_DIR "/base/demo");
    mkbase::writeBase(source, base.toStdString());

    xbase::Environment env;
    env.settings().hideDeleted = true;
    common::RecordingMessenger messenger;
    data::TDMform dm(env, messenger, base);
    dm.SetBaseFolder(base);
    // A fixed pay month keeps what is derived from it the same from run to run, whatever the clock
    // says.
    common::SetPayMonthProvider([] { return QStringLiteral("202512"); });
    data::PrepareBaseList(dm);
    {
        // A base can be deleted only when the list has more than one, so the delete picture needs
        // this second entry. The block lets go of the list table before the settings window uses
        // it.
        data::TableObject object(QStringLiteral("TableList"));
        app::BaseListEditor list(dm, object);
        list.open();
        list.add(QStringLiteral("Филиал \"Уральский\""), dir.filePath(QStringLiteral("ural")));
    }

    app::MainWindow main;
    main.resize(1000, 700);
    main.operatorServices().setDataModule(&dm);
    main.operatorServices().setMessenger(&messenger);
    app::BaseShellSettings shell(dm);
    main.helpServices().setShellSettings(&shell);
    app::ProvideSettingsCommand(main);
    main.show();
    main.runCommand(QStringLiteral("SetItemClick"));
    // value(0) gives null for an empty list and the cast passes null on, so a window that did not
    // open ends the program with code 1.
    auto *w = qobject_cast<app::FormSet *>(main.childWindows().value(0));
    if (!w)
        return 1;

    // The names follow the order of the pages, since the page number is the index into this array.
    const char *names[] = {"settings-general.png", "settings-look.png", "settings-bases.png"};
    for (int page = 0; page < 3; ++page) {
        w->pages()->setCurrentIndex(page);
        grab(main, QDir(out).filePath(QLatin1String(names[page])));
    }
    w->pages()->setCurrentIndex(1);
    auto *position = w->control<QComboBox>(QStringLiteral("ComboPanelOr"));
    position->setCurrentIndex(position->findText(QStringLiteral("Слева")));
    grab(main, QDir(out).filePath(QStringLiteral("settings-look-left.png")));

    // The delete question as the program shows it: a callout at the grid's row.
    gui::CalloutMessenger callouts;
    // The recording messenger shows nothing on the screen, so it is replaced before the delete
    // button is pressed.
    main.operatorServices().setMessenger(&callouts);
    w->pages()->setCurrentIndex(2);
    // Row 1 is the base added above, and the delete button works on the current row.
    w->grid()->setCurrentCell(1, 0);
    // The timer is set before the click because the click does not return while the question is
    // open. It fires inside the question's own event loop and closes the question at the end,
    // which lets the click return.
    QTimer::singleShot(500, [&] {
        QWidget *top = QApplication::activeModalWidget();
        QPixmap shot = main.grab();
        if (top) {
            QPainter p(&shot);
            // The callout is a window of its own and is missing from the main window's picture, so
            // it is painted in at its place, with screen coordinates turned into those of the main
            // window.
            p.drawPixmap(main.mapFromGlobal(top->frameGeometry().topLeft()), top->grab());
        }
        shot.save(QDir(out).filePath(QStringLiteral("settings-delete.png")));
        if (top)
            top->close();
    });
    w->control<QPushButton>(QStringLiteral("BitBtnDelete"))->click();
    w->close();
    settle();
    return 0;
}
