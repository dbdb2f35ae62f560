// Pictures of the list window on the demonstration base, taken under an X server (not a test):
// the employees with the name title highlighted, the pay month's entries, an employee picker
// over the window that asked for it, and the new-order menu of the HR orders.
//   lists_window_screenshots <folder>
#include "lists/window/list_window.h"

#include "../../data/base_copies.h"
#include "common/dates.h"
#include "common/messenger.h"
#include "data/data_module.h"
#include "fake_window_host.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTableView>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Opens real list windows in a fake host over a generated base, brings each to a chosen state and
// saves it as a picture. Whole-screen pictures show whatever is open, so windows are deleted or
// closed between scenes; menus and the filled caller are grabbed as single widgets. Before each
// grab the event loop runs for 20 rounds with 25 ms pauses, at least half a second, so that
// painting and posted events are done.
void settle()
{
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QThread::msleep(25);
    }
}

void grabScreen(const QString &file)
{
    settle();
    // Window id 0 stands for the whole screen, which lets the picker and the window behind it
    // appear together.
    QGuiApplication::primaryScreen()->grabWindow(0).save(file);
}

class Caller : public gui::ChildWindow
{
public:
    Caller() : gui::ChildWindow(QStringLiteral("FormCaller"))
    {
        setWindowTitle(QStringLiteral("Окно, которому нужен табельный номер"));
        auto *layout = new QVBoxLayout(this);
        edit = new QLineEdit(this);
        layout->addWidget(edit);
        layout->addStretch();
        resize(420, 200);
    }
    // Owned by the window through its Qt parent; the picker only writes into it.
    QLineEdit *edit;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    // Declared before the data module, so it is destroyed after it and the files outlast their
    // user.
    const testbase::GeneratedBase base("lists_window_shots_", testbase::writeDemoBase);
    // A fixed pay month keeps captions and rows independent of the day the program is run.
    common::SetPayMonthProvider([] { return QStringLiteral("202512"); });
    xbase::Environment env;
    common::RecordingMessenger messenger;
    data::TDMform dm(env, messenger, QString());
    dm.SetBaseFolder(QString::fromStdString(base.path().string()));
    gui::FakeWindowHost host;
    host.dm = &dm;

    const auto open = [&host](const QString &kind) {
        lists::ListWindow::Arguments a;
        a.kind = kind;
        lists::ListWindow *w = lists::ListWindow::Execute(host, a);
        w->move(10, 10);
        return w;
    };
    lists::ListWindow *sr = open(QStringLiteral("SR"));
    sr->titleClicked(2); // "Фамилия"
    // The fifth row, in the column whose title was just clicked; column 0 is the code column.
    sr->grid()->setCurrentIndex(sr->model().index(4, 2));
    grabScreen(folder + QStringLiteral("/list_window_sr.png"));
    delete sr;

    lists::ListWindow *zar = open(QStringLiteral("ZAR"));
    grabScreen(folder + QStringLiteral("/list_window_zar.png"));
    delete zar;

    Caller caller;
    caller.showInHost(host);
    caller.move(10, 10);
    lists::ListWindow::Arguments a;
    a.kind = QStringLiteral("SR");
    a.target = caller.edit;
    a.callerName = caller.objectName();
    lists::ListWindow *picker = lists::ListWindow::Execute(host, a);
    // Shifted so that part of the caller, at (10, 10) and 420 by 200, stays visible.
    picker->move(120, 90);
    picker->grid()->setCurrentIndex(picker->model().index(2, 1));
    grabScreen(folder + QStringLiteral("/list_window_picker.png"));
    // Choosing writes the code into the caller's edit and closes the picker, so the pointer must
    // not be used after this.
    picker->SbSelectClick();
    settle();
    caller.grab().save(folder + QStringLiteral("/list_window_picked.png"));

    lists::ListWindow *kadrs = open(QStringLiteral("KADRS"));
    QMenu *orders = kadrs->menu(QStringLiteral("RxMenuKadrIns"));
    // popup() returns at once, where exec() would block until the menu closed and no picture could
    // be taken.
    orders->popup(kadrs->mapToGlobal(QPoint(20, 40)));
    settle();
    orders->grab().save(folder + QStringLiteral("/list_window_order_menu.png"));
    orders->hide();
    QMenu *keys = kadrs->menu(QStringLiteral("RxMenuKadrKey"));
    keys->popup(kadrs->mapToGlobal(QPoint(60, 40)));
    settle();
    keys->grab().save(folder + QStringLiteral("/list_window_key_menu.png"));
    keys->hide();
    delete kadrs;

    for (const common::MessageRequest &m : host.messages.messages)
        qWarning("message: %s", qPrintable(m.text));
    return 0;
}
