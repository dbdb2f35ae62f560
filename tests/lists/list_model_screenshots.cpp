// Shows the list model of the demonstration base in a plain table view, as the list window will
// (its font, background and column widths from the model), and saves pictures of the screen:
// the employees in group view, the pay month's entries with the advance rows in green, the
// payment types with their icons.
//   lists_model_screenshots <folder>
#include "lists/model/list_model.h"

#include "../data/base_copies.h"
#include "common/messenger.h"
#include "data/user_info.h"

#include <QApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTableView>
#include <QThread>

namespace {

void grab(const QString &file)
{
    // Time for the window manager to map and the view to paint.
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QThread::msleep(25);
    }
    QGuiApplication::primaryScreen()->grabWindow(0).save(file);
}

void show(lists::ListModel &model, const QString &title, const QString &file)
{
    QTableView view;
    view.setWindowTitle(title);
    view.setModel(&model);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setSelectionMode(QAbstractItemView::SingleSelection);
    const gui::CellLook &base = model.painter().baseLook();
    view.setFont(base.font);
    QPalette palette = view.palette();
    palette.setColor(QPalette::Base, base.background);
    palette.setColor(QPalette::Text, base.foreground);
    view.setPalette(palette);
    view.verticalHeader()->setDefaultSectionSize(view.fontMetrics().height() + 4);
    for (int c = 0; c < model.columnCount(); ++c)
        if (model.columnWidth(c) > 0)
            view.setColumnWidth(c, model.columnWidth(c));
    view.resize(1000, 560);
    view.move(10, 10);
    view.show();
    view.selectRow(model.currentRow() + 2);
    grab(file);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    const testbase::GeneratedBase base("lists_screenshots_base_", testbase::writeDemoBase);
    xbase::Environment env;
    common::RecordingMessenger messenger;
    data::TDMform dm(env, messenger, QString());
    dm.SetBaseFolder(QString::fromStdString(base.path().string()));
    data::UserInfo user;
    {
        lists::ListModel sr(dm, user);
        sr.open({"SR"});
        show(sr, QStringLiteral("Список сотрудников"), folder + QStringLiteral("/list_sr.png"));
        lists::ListModel zar(dm, user);
        zar.open({"ZAR"});
        show(zar, QStringLiteral("Журнал начислений расчетного месяца"),
             folder + QStringLiteral("/list_zar.png"));
        lists::ListModel vop(dm, user);
        vop.open({"VOP"});
        show(vop, QStringLiteral("Виды оплат"), folder + QStringLiteral("/list_vop.png"));
    }
    for (const common::MessageRequest &m : messenger.messages)
        qWarning("message: %s", qPrintable(m.text));
    return messenger.messages.empty() ? 0 : 1;
}
