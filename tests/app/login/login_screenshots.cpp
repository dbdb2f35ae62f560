// Pictures of the operator's side under a real X server (Xvfb): the login window, the main
// window with the "Отчеты" menu open on a coloured bold report item, the operators window and
// the lock.
//   app_login_screenshots <folder>
#include "app/login/lock_window.h"
#include "app/login/login_window.h"
#include "app/login/operator_services.h"
#include "app/login/operators_window.h"
#include "app/main_window.h"
#include "app/menu_builder.h"
#include "common/dates.h"
#include "data/data_module.h"
#include "data/users_setup.h"

#include "base_source.h"
#include "base_writer.h"
#include "xbase/table.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <map>

namespace {

void grab(const QString &file)
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    QGuiApplication::primaryScreen()->grabWindow(0).save(file);
}

void appendRow(data::TDMform &dm, const QString &table,
               const std::map<std::string, std::string> &values)
{
    data::OpenRequest r;
    r.folder = QStringLiteral("DBF\\");
    r.name = table;
    dm.OpenApDBF(dm.TableWork, r);
    xbase::Table &t = *dm.TableWork.get();
    t.append();
    for (const auto &[name, value] : values) {
        const int i = t.fieldIndex(name);
        if (t.fields()[size_t(i)].type == 'M')
            t.setMemoBytes(i, value);
        else
            t.setText(i, value);
    }
    t.post();
    dm.CloseTable(dm.TableWork);
}

// A report icon: a sheet with lines on a white ground (white becomes transparent).
void writeIcon(const QString &file, QColor color)
{
    QImage image(18, 18, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(color.darker(150));
    p.setBrush(color.lighter(170));
    p.drawRect(3, 1, 11, 15);
    for (int y = 5; y < 14; y += 3)
        p.drawLine(5, y, 12, y);
    p.end();
    image.save(file);
}

void fillReports(data::TDMform &dm, const QString &base)
{
    QDir(base).mkpath(QStringLiteral("ico"));
    writeIcon(base + QStringLiteral("/ico/sheet.bmp"), QColor(40, 90, 200));
    writeIcon(base + QStringLiteral("/ico/pay.bmp"), QColor(30, 150, 60));
    const std::vector<std::map<std::string, std::string>> rows{
        {{"ID", "OT"},
         {"ID_OT", "SR"},
         {"NO_OT", "10"},
         {"NPP", "1"},
         {"NAMEOT", "Расчетный листок"},
         {"MAIN_MENU", "T"},
         {"SPEED", "T"},
         {"LINEBEFOR", "T"},
         {"ZAG", "MaskIco=\"ico\\sheet.bmp\";"},
         {"BOLD_MENU", "T"},
         {"STYLE_MENU", "1000"},
         {"SIZE_MENU", "11"},
         {"COLOR_MENU", "255"},
         {"SHOW_ICO", "T"}},
        {{"ID", "OT"},
         {"ID_OT", "GRU"},
         {"NO_OT", "20"},
         {"NPP", "2"},
         {"NAMEOT", "Ведомости"},
         {"MAIN_MENU", "T"}},
        {{"ID", "OT"},
         {"ID_OT", "DOC"},
         {"ID_GR", "20"},
         {"NO_OT", "21"},
         {"NPP", "3"},
         {"NAMEOT", "Платежная ведомость"},
         {"MAIN_MENU", "T"},
         {"SPEED", "T"},
         {"ZAG", "MaskIco=\"ico\\pay.bmp\";"},
         {"SHOW_ICO", "T"}},
        {{"ID", "OT"},
         {"ID_OT", "GRU"},
         {"NO_OT", "30"},
         {"NPP", "4"},
         {"NAMEOT", "Налоговые отчеты"},
         {"MAIN_MENU", "T"}},
        {{"ID", "OT"},
         {"ID_OT", "SR"},
         {"NO_OT", "40"},
         {"NPP", "5"},
         {"NAMEOT", "-"},
         {"MAIN_MENU", "T"}},
        {{"ID", "OT"},
         {"ID_OT", "SUM"},
         {"NO_OT", "50"},
         {"NPP", "6"},
         {"NAMEOT", "Свод начислений и удержаний"},
         {"MAIN_MENU", "T"},
         {"BOLD_MENU", "T"},
         {"STYLE_MENU", "0100"},
         {"COLOR_MENU", "8388608"}},
    };
    for (const auto &row : rows)
        appendRow(dm, QStringLiteral("MASSOT"), row);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QTemporaryDir baseDir;
    const QString base = baseDir.path();
    mkbase::writeBase(mkbase::loadBaseSource(MARDIAN_SOURCE_DIR "/base"), base.toStdString());

    xbase::Environment env;
    common::RecordingMessenger quiet;
    data::TDMform dm(env, quiet, base);
    dm.SetBaseFolder(base);
    dm.ComputerName = QStringLiteral("BUH-01");
    common::SetPayMonthProvider([] { return QStringLiteral("202501"); });
    data::CheckUsers(dm);
    fillReports(dm, base);

    data::OperatorsStore store(*dm.TableUSE.get());
    store.AddOperator(QStringLiteral("ivanova"), QStringLiteral("1"), QStringLiteral("Петровна"),
                      QStringLiteral("Мария"), QStringLiteral("Иванова"), 2);
    store.AddOperator(QStringLiteral("kadry"), QStringLiteral("2"), {}, QStringLiteral("Ольга"),
                      QStringLiteral("Сидорова"), 3);

    // The login.
    {
        app::LoginWindow login(store, quiet);
        login.show();
        login.move(200, 150);
        login.passwordField()->setText(QStringLiteral("wurt"));
        grab(folder + QStringLiteral("/login.png"));
    }

    // The main window with the menus built for the operator.
    app::MainWindow window;
    window.applyPanelSettings(app::PanelSettings{});
    window.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    app::OperatorServices &services = window.operatorServices();
    services.setDataModule(&dm);
    services.setMessenger(&quiet);
    std::optional<data::OperatorRow> sv = store.findByName(QStringLiteral("supervisor"));
    services.userInfo() = data::UserFromRow(*sv);
    services.ApplyOperator();
    services.BuildMenus();
    services.ShowStatusBar();
    services.ShowPayMonth();
    services.menus().setBuiltItemHandler([](app::MenuItemKind, int, bool) {});
    window.show();
    window.relayoutWindowPanel();

    QMenu *reports = services.menus().menu(QStringLiteral("OtItem"));
    QTimer::singleShot(300, [&] {
        window.menuBar()->setActiveAction(reports->menuAction());
        QTimer::singleShot(300, [&] {
            grab(folder + QStringLiteral("/menus.png"));
            reports->close();
            window.menuBar()->setActiveAction(nullptr);
            services.ParolItemClick();
            auto *operators = window.findChild<app::OperatorsWindow *>();
            if (operators) {
                operators->pages()->setCurrentIndex(2);
                operators->resize(640, 380);
            }
            QTimer::singleShot(300, [&, operators] {
                grab(folder + QStringLiteral("/operators.png"));
                if (operators)
                    operators->close();
                app::LockWindow lock(services.userInfo(), quiet);
                QTimer::singleShot(300, [&] {
                    grab(folder + QStringLiteral("/lock.png"));
                    lock.allowSessionClose();
                    QApplication::quit();
                });
                window.hide();
                lock.Execute();
            });
        });
    });
    return application.exec();
}
