// The list window on a copy of the demonstration base (pay month December 2025), in a fake host
// whose Services the tests provide: the kinds' captions, columns and toolbars, the picker, the
// record commands, the search keys and the row published to the rest of the program.
#include "../../common/qstring_printer.h"
#include "../list_fixture.h"

#include "lists/window/list_services.h"
#include "lists/window/list_window.h"

#include "data/lookups.h"
#include "fake_window_host.h"
#include "gui/child_window.h"
#include "gui/picker_caller.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <set>

namespace liststest {
namespace {

using lists::ListWindow;

const fs::path &demoBase()
{
    static const testbase::GeneratedBase base("lists_window_base_", testbase::writeDemoBase);
    return base.path();
}

// A window that asks for a picker: an edit for the code, and the fields a persons' picker
// hands over.
class Caller : public gui::ChildWindow, public gui::PickerCaller
{
public:
    Caller() : gui::ChildWindow(QStringLiteral("FormCaller"))
    {
        auto *layout = new QVBoxLayout(this);
        edit = new QLineEdit(this);
        layout->addWidget(edit);
    }
    void FillCallerForm(const std::vector<gui::PickedField> &fields) override
    {
        for (const gui::PickedField &f : fields)
            filled[f.name] = f.text.trimmed();
    }
    QLineEdit *edit;
    std::map<QString, QString> filled;
};

class ListWindowTest : public ListTest
{
protected:
    ListWindowTest()
    {
        fs::remove_all(folder);
        fs::copy(demoBase(), folder, fs::copy_options::recursive);
        common::SetPayMonthProvider([] { return QStringLiteral("202512"); });
        host.dm = &dm;
    }
    ~ListWindowTest() override
    {
        for (gui::ChildWindow *w : host.childWindows())
            delete w;
    }

    ListWindow *open(const QString &kind, const QString &key = {}, int statement = 0)
    {
        ListWindow::Arguments a;
        a.kind = kind;
        a.key = key;
        a.statementRecNo = statement;
        return ListWindow::Execute(host, a);
    }
    ListWindow *pick(const QString &kind, Caller &caller)
    {
        ListWindow::Arguments a;
        a.kind = kind;
        a.target = caller.edit;
        a.callerName = caller.objectName();
        return ListWindow::Execute(host, a);
    }
    // The toolbar buttons the kind shows.
    static std::set<QString> shown(ListWindow &w)
    {
        std::set<QString> out;
        for (const char *n : {"SbNew", "SbCopy", "SbEdit", "SbListVop", "SbDelete", "SbFind",
                              "SbFiltr", "SBrasSR", "SbView", "SbDate", "SbInitTab", "SbSelect",
                              "SbNewFolder", "SbMoveFolder", "SbOkFolder"})
            // The toolbar's own action: a narrow window moves buttons into its overflow menu.
            if (w.findChild<QAction *>(QString::fromLatin1(n) + QStringLiteral("Action"))
                    ->isVisible())
                out.insert(QString::fromLatin1(n));
        return out;
    }
    static void moveTo(ListWindow &w, int row)
    {
        w.grid()->setCurrentIndex(w.model().index(row, 1));
    }
    std::vector<QString> errors() const
    {
        std::vector<QString> out;
        for (const common::MessageRequest &m : host.messages.messages)
            out.push_back(m.text);
        return out;
    }

    gui::FakeWindowHost host;
};

} // namespace

TEST_F(ListWindowTest, EachKindOpensWithItsCaptionColumnsCountAndToolbar)
{
    using S = std::set<QString>;
    // The shipped filters: every kind here but the archive has some.
    const S always{"SbNew", "SbEdit", "SbDelete", "SbFind", "SbView", "SbFiltr"};
    const auto with = [&always](std::initializer_list<const char *> more) {
        S s = always;
        for (const char *m : more)
            s.insert(QString::fromLatin1(m));
        return s;
    };
    const S groups = with({"SbNewFolder", "SbMoveFolder", "SbOkFolder"});
    struct Case
    {
        const char *kind;
        bool picker;
        const char *caption;
        int firstColumns; // columns of the layout (with the code column)
        int rows;         // -1: not compared
        S buttons;
        const char *help;
    };
    S srButtons = groups;
    srButtons.insert(QStringLiteral("SBrasSR"));
    S tabButtons = srButtons;
    tabButtons.insert(QStringLiteral("SbInitTab"));
    S pickerButtons = groups;
    pickerButtons.insert(QStringLiteral("SbSelect"));
    const Case cases[] = {
        {"SR", false, "Список сотрудников", 9, 25, srButtons, "zarsprsr.htm"},
        {"SR", true, "Список сотрудников: выбор", 9, 25, pickerButtons, "zarsprsr.htm"},
        {"TAB", false, "Табельные данные", -1, 25, tabButtons, "zartab.htm"},
        {"VOP", false, "Виды оплат", -1, -1, always, "zarsprvop.htm"},
        {"ZAR", false, "Журнал начислений расчетного месяца", -1, -1, with({"SbCopy"}),
         "zarjurzar.htm"},
        {"ARC", false, "Журнал начислений за  Ноябрь 2025", -1, -1,
         S{"SbNew", "SbEdit", "SbDelete", "SbFind", "SbView", "SbDate"}, "zarjurarc.htm"},
        {"VED", false, "Ведомости по заработной плате Декабрь 2025", -1, -1,
         with({"SbListVop", "SbDate"}), "zarved.htm"},
        {"KADRS", false, "Кадровые приказы", -1, 4, always, "zarkadrs.htm"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.kind) + (c.picker ? " picker" : ""));
        Caller caller;
        caller.showInHost(host);
        ListWindow *w = c.picker ? pick(QString::fromLatin1(c.kind), caller)
                                 : open(QString::fromLatin1(c.kind));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_GT(w->model().columnCount(), 1);
        if (c.firstColumns > 0)
            EXPECT_EQ(w->model().columnCount(), c.firstColumns);
        if (c.rows >= 0)
            EXPECT_EQ(w->model().RowCount(), c.rows);
        EXPECT_EQ(w->countLabel()->text(), QString::number(w->model().RowCount()));
        EXPECT_EQ(shown(*w), c.buttons);
        EXPECT_EQ(w->helpTopic(), QString::fromLatin1(c.help));
        EXPECT_EQ(dm.LastListKind, QString::fromLatin1(c.kind));
        EXPECT_FALSE(w->sumLabel()->isVisibleTo(w));
        EXPECT_EQ(w->pathBar()->isVisibleTo(w), w->model().source().grouped);
        delete w;
    }
    EXPECT_TRUE(errors().empty() && messenger.messages.empty());
}

TEST_F(ListWindowTest, JournalTakesItsNameFromTheSysfileRowTheMenuStandsOn)
{
    data::OpenRequest r;
    r.folder = QStringLiteral("DBF\\");
    r.name = QStringLiteral("SYSFILE");
    ASSERT_TRUE(dm.OpenApDBF(dm.TableSys, r).ok());
    xbase::Table &sys = *dm.TableSys.get();
    for (sys.goTop(); !sys.eof(); sys.skip())
        if (QString::fromStdString(sys.text(sys.fieldIndex("TYPE"))).trimmed() == "JUR")
            break;
    ASSERT_FALSE(sys.eof());
    ListWindow *w = open(QStringLiteral("JUR1"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Журнал \"Больничные листы\"");
    EXPECT_EQ(w->helpTopic(), "zarmain.htm");
    EXPECT_EQ(w->button(QStringLiteral("SbFind"))->menu(), w->menu(QStringLiteral("RxMenuJurKey")));
    EXPECT_EQ(w->menu(QStringLiteral("RxMenuJurKey"))->actions().size(), 2);
    EXPECT_EQ(w->model().order(), "JUR1");
}

TEST_F(ListWindowTest, EmployeeListShowsTheShippedLayout)
{
    ListWindow *w = open(QStringLiteral("SR"));
    ASSERT_NE(w, nullptr);
    QStringList titles;
    for (int c = 1; c < w->model().columnCount(); ++c)
        titles << w->model().headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titles.join(u'|'), "Таб.№|Фамилия|Имя|Отчество|Подразделение|Должность|Оклад|Расчет");
    EXPECT_EQ(w->grid()->columnWidth(0), 20);
    EXPECT_EQ(w->grid()->columnWidth(2), 130);
    EXPECT_FALSE(w->grid()->wordWrap());
    EXPECT_EQ(w->countLabel()->text(), "25");
    // Key 0 of a grouped list: its title is the highlighted one.
    EXPECT_EQ(w->highlightedTitle(), 1);
}

TEST_F(ListWindowTest, MissingTableUnknownKindAndMissingLayout)
{
    // A missing table: the opener's message, and no window.
    fs::remove(folder / "DBF" / "VED.dbf");
    EXPECT_EQ(open(QStringLiteral("VED")), nullptr);
    ASSERT_FALSE(messenger.messages.empty());
    EXPECT_TRUE(messenger.messages.back().text.startsWith("Не нахожу файл "))
        << messenger.messages.back().text.toStdString();
    EXPECT_TRUE(host.childWindows().isEmpty());

    // A kind without a layout, and one the kinds do not cover: the message; the window stays
    // without rows.
    writeForms(QStringLiteral("JUR1"), data::FormsMemo::List, QString());
    for (const char *kind : {"JUR1", "ZZZ"}) {
        host.messages.messages.clear();
        ListWindow *w = open(QString::fromLatin1(kind));
        ASSERT_NE(w, nullptr) << kind;
        EXPECT_EQ(w->model().columnCount(), 0);
        ASSERT_EQ(host.messages.messages.size(), 1u) << kind;
        EXPECT_EQ(host.messages.messages[0].text, "Не описаны поля для вывода списком");
        EXPECT_EQ(host.messages.messages[0].kind, common::MessageKind::Attention);
        EXPECT_FALSE(w->button(QStringLiteral("SbNew"))->isEnabled()) << kind;
    }
}

TEST_F(ListWindowTest, EscClosesAndASecondRequestBringsTheSameWindowForward)
{
    host.serviceSet.provide(lists::ListWindowHandlers(host));
    ASSERT_EQ(host.serviceSet.OpenList({QStringLiteral("SR"), {}, 0}), gui::ServiceAnswer::Done);
    ASSERT_EQ(host.childWindows().size(), 1);
    auto *w = qobject_cast<ListWindow *>(host.childWindows().front());
    EXPECT_TRUE(host.ShowOpenDoc(QStringLiteral("SR"), {}));
    EXPECT_EQ(host.broughtForward, w);
    EXPECT_FALSE(host.ShowOpenDoc(QStringLiteral("KADRS"), {}));

    // The one-employee order list is known by the padded key.
    ListWindow *orders = open(QStringLiteral("KADRS"), QStringLiteral("1003"));
    ASSERT_NE(orders, nullptr);
    EXPECT_TRUE(host.ShowOpenDoc(QStringLiteral("KADRS"), QStringLiteral("  1003")));
    EXPECT_FALSE(host.ShowOpenDoc(QStringLiteral("KADRS"), {}));
    EXPECT_TRUE(orders->windowTitle().startsWith("Кадровые приказы: "));
    EXPECT_TRUE(shown(*orders).count(QStringLiteral("SbFind")) == 0);

    QPointer<ListWindow> guard(w);
    EXPECT_TRUE(w->previewKey(w->grid(), Qt::Key_Escape, Qt::NoModifier));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull() || !guard->isVisible());
}

TEST_F(ListWindowTest, ActivationGoesToTheHandedBackRowsAndMovingPublishesTheRow)
{
    ListWindow *sr = open(QStringLiteral("SR"));
    ASSERT_NE(sr, nullptr);
    const uint32_t fifth = sr->model().recNoAt(4);
    dm.ReselectRow = int(fifth);
    sr->FormActivate();
    EXPECT_EQ(sr->model().currentRecNo(), fifth);
    EXPECT_EQ(sr->grid()->currentIndex().row(), 4);
    EXPECT_EQ(dm.ReselectRow, 0);
    EXPECT_EQ(dm.CurrentKey, "1005");
    ASSERT_TRUE(dm.TableSR.isOpen());
    EXPECT_EQ(dm.TableSR->recno(), fifth);

    // ReselectRow first, then ReselectRow2: -1 is the first row.
    dm.ReselectRow = int(sr->model().recNoAt(7));
    dm.ReselectRow2 = -1;
    sr->FormActivate();
    EXPECT_EQ(sr->model().currentRow(), 0);
    EXPECT_EQ(dm.ReselectRow + dm.ReselectRow2, 0);

    // In the pay month's entries the row's employee becomes the current one.
    ListWindow *zar = open(QStringLiteral("ZAR"));
    ASSERT_NE(zar, nullptr);
    const int last = zar->model().RowCount() - 1;
    moveTo(*zar, last);
    const QString tn = zar->model().recordText(zar->model().recNoAt(last), "TN").trimmed();
    EXPECT_EQ(dm.CurrentKey, tn);
    EXPECT_EQ(dm.ListRecNo, int(zar->model().recNoAt(last)));
    EXPECT_EQ(QString::fromStdString(dm.TableSR->text(dm.TableSR->fieldIndex("TN"))).trimmed(), tn);

    // The archive list does not publish the rows it passes.
    ListWindow *arc = open(QStringLiteral("ARC"));
    ASSERT_NE(arc, nullptr);
    ASSERT_GT(arc->model().RowCount(), 2);
    dm.ListRecNo = 77;
    moveTo(*arc, 2);
    EXPECT_EQ(dm.ListRecNo, 77);
}

// "Приказы по сотруднику" lists the orders of the data module's current employee (the
// employee list's row), whose name its caption shows, whichever list it is asked from.
TEST_F(ListWindowTest, TheEmployeesOrdersAreThoseOfTheCurrentEmployee)
{
    host.serviceSet.provide(lists::ListWindowHandlers(host));
    append("KADRS", {{{"ID", "ОТПУСК"}, {"NUMP", "1"}, {"DATP", "01.12.2025"}, {"TN", "1003"}},
                     {{"ID", "ОТПУСК"}, {"NUMP", "2"}, {"DATP", "02.12.2025"}, {"TN", "1010"}}});
    ListWindow *sr = open(QStringLiteral("SR"));
    ASSERT_NE(sr, nullptr);
    const auto standOn = [&](ListWindow &list, const char *tn) {
        for (int row = 0; row < list.model().RowCount(); ++row)
            if (list.model().recordText(list.model().recNoAt(row), "TN").trimmed() ==
                QLatin1String(tn)) {
                moveTo(list, row);
                return;
            }
        ADD_FAILURE() << "no row of " << tn;
    };
    const auto ordersOf = [&](ListWindow &asker) -> ListWindow * {
        const int before = int(host.childWindows().size());
        asker.findChild<QAction *>(QStringLiteral("ItemKadrTn"))->trigger();
        if (int(host.childWindows().size()) != before + 1)
            return nullptr;
        return qobject_cast<ListWindow *>(host.childWindows().back());
    };
    const auto tnsOf = [](ListWindow &list) {
        std::set<QString> out;
        for (int row = 0; row < list.model().RowCount(); ++row)
            out.insert(list.model().recordText(list.model().recNoAt(row), "TN").trimmed());
        return out;
    };
    struct Case
    {
        const char *employee; // the employee list's row
        bool fromOrders;      // asked from the order list standing on the other one's order
        const char *name;
    };
    const Case cases[] = {{"1010", true, "Кузнецов"}, {"1003", false, "Морозова"}};
    ListWindow *all = open(QStringLiteral("KADRS"));
    ASSERT_NE(all, nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.employee);
        standOn(*sr, c.employee);
        sr->FormDeactivate();
        ListWindow *asker = sr;
        if (c.fromOrders) {
            standOn(*all, QString::fromLatin1(c.employee) == "1010" ? "1003" : "1010");
            all->FormActivate();
            asker = all;
        }
        ListWindow *orders = ordersOf(*asker);
        ASSERT_NE(orders, nullptr);
        EXPECT_EQ(tnsOf(*orders), std::set<QString>{QString::fromLatin1(c.employee)});
        EXPECT_TRUE(orders->windowTitle().contains(QString::fromUtf8(c.name)))
            << orders->windowTitle().toStdString();
    }
}

// The shipped layouts give the department column room for the demonstration base's longest
// department name, in the lists and journals that show it.
TEST_F(ListWindowTest, TheDepartmentColumnShowsTheDemosNamesWhole)
{
    append(
        "KADRS",
        {{{"ID", "ПРИЕМ"}, {"NUMP", "1"}, {"DATP", "01.12.2025"}, {"TN", "1009"}, {"NC1", "2"}}});
    for (const char *kind : {"SR", "TAB", "ZAR", "KADRS"}) {
        SCOPED_TRACE(kind);
        ListWindow *w = open(QString::fromLatin1(kind));
        ASSERT_NE(w, nullptr);
        int column = -1;
        for (int c = 0; c < w->model().columnCount(); ++c)
            if (w->model().headerData(c, Qt::Horizontal).toString() ==
                QStringLiteral("Подразделение"))
                column = c;
        ASSERT_GE(column, 0);
        const QFontMetrics metrics(w->grid()->font());
        for (const char *name : {"Администрация", "Производственный цех", "Уральский филиал"})
            EXPECT_GE(w->grid()->columnWidth(column),
                      metrics.horizontalAdvance(QString::fromUtf8(name)) + 8)
                << name;
    }
}

TEST_F(ListWindowTest, RecordCommandsAskForTheirWindowsThroughServices)
{
    std::vector<QString> asked;
    const auto record = [&](const gui::RecordRequest &r) {
        asked.push_back(QStringLiteral("record %1 %2 %3 %4 %5|%6 %7")
                            .arg(r.kind, r.subKind, QString(r.mode))
                            .arg(r.parentGroup)
                            .arg(r.recNo)
                            .arg(dm.EditKind, dm.EditId1));
        return true;
    };
    host.serviceSet.provide({.OpenRecordWindow = record});

    // New in the timesheet: the employee's record window, in the current group.
    ListWindow *tab = open(QStringLiteral("TAB"));
    ASSERT_NE(tab, nullptr);
    QTest::keyClick(tab->grid(), Qt::Key_Insert);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].startsWith("record SR  n 0 ")) << asked[0].toStdString();
    EXPECT_TRUE(asked[0].endsWith("|SR ")) << asked[0].toStdString();

    // The order list: each order opens where it is edited. These three come after the
    // demonstration base's four orders.
    const auto recs = append(
        "KADRS", {{{"ID", "ШТАТ"}, {"NUMP", "1"}, {"DATP", "01.12.2026"}},
                  {{"ID", "ПО ПРЕДПРИЯТИЮ"}, {"NUMP", "2"}, {"DATP", "02.12.2026"}},
                  {{"ID", "ОТПУСК"}, {"NUMP", "3"}, {"DATP", "03.12.2026"}, {"TN", "1003"}}});
    std::vector<QString> orders;
    host.serviceSet.provide(
        {.OpenCompanyOrder =
             [&](const gui::OrderRequest &r) {
                 orders.push_back(
                     QStringLiteral("company %1 %2").arg(QString(r.mode)).arg(r.recNo));
                 return true;
             },
         .OpenStaffChangeOrder =
             [&](const gui::OrderRequest &r) {
                 orders.push_back(QStringLiteral("staff %1 %2").arg(QString(r.mode)).arg(r.recNo));
                 return true;
             }});
    ListWindow *kadrs = open(QStringLiteral("KADRS"));
    ASSERT_NE(kadrs, nullptr);
    ASSERT_EQ(kadrs->model().RowCount(), 7);
    EXPECT_EQ(kadrs->model().currentRow(), 6) << "the order list opens on its last row";
    asked.clear();
    for (int row = 4; row < 7; ++row) {
        moveTo(*kadrs, row);
        QTest::keyClick(kadrs->grid(), Qt::Key_F4);
    }
    EXPECT_EQ(orders, (std::vector<QString>{QStringLiteral("staff k %1").arg(recs[0]),
                                            QStringLiteral("company k %1").arg(recs[1])}));
    ASSERT_EQ(asked.size(), 1u) << asked[0].toStdString();
    EXPECT_EQ(asked[0], QStringLiteral("record KADRS ОТПУСК k 0 %1|KADRS ОТПУСК").arg(recs[2]));
    // The New button drops the order menu; a click on the button itself does nothing.
    QToolButton *newButton = kadrs->button(QStringLiteral("SbNew"));
    EXPECT_EQ(newButton->popupMode(), QToolButton::MenuButtonPopup);
    asked.clear();
    orders.clear();
    newButton->click();
    EXPECT_TRUE(asked.empty() && orders.empty());
    QMenu *menu = kadrs->menu(QStringLiteral("RxMenuKadrIns"));
    for (QAction *a : menu->actions())
        if (a->text() == "Предоставление отпуска" || a->text() == "Приказ по предприятию")
            a->trigger();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].startsWith("record KADRS ОТПУСК n 0 ")) << asked[0].toStdString();
    EXPECT_EQ(orders, (std::vector<QString>{"company n 0"}));

    // The archive is corrected elsewhere.
    ListWindow *arc = open(QStringLiteral("ARC"));
    ASSERT_NE(arc, nullptr);
    host.messages.messages.clear();
    QTest::keyClick(arc->grid(), Qt::Key_F2);
    ASSERT_EQ(host.messages.messages.size(), 1u);
    EXPECT_EQ(host.messages.messages[0].kind, common::MessageKind::Warning);
    EXPECT_EQ(host.messages.messages[0].text,
              "Корректировка архива возможна только через функцию \"Архив по работнику\"");

    // The pay-month entries: nobody offers them yet, so New and Edit stay disabled until
    // someone does.
    ListWindow *zar = open(QStringLiteral("ZAR"));
    ASSERT_NE(zar, nullptr);
    EXPECT_FALSE(zar->button(QStringLiteral("SbNew"))->isEnabled());
    EXPECT_FALSE(zar->button(QStringLiteral("SbCopy"))->isEnabled());
    std::vector<int> entries;
    host.serviceSet.provide({.OpenPayEntries = [&](int recNo, gui::PayEntriesMode mode) {
        entries.push_back(recNo * 10 + int(mode));
        return true;
    }});
    EXPECT_TRUE(zar->button(QStringLiteral("SbNew"))->isEnabled());
    EXPECT_TRUE(zar->button(QStringLiteral("SbCopy"))->isEnabled());
    zar->button(QStringLiteral("SbCopy"))->click();
    QTest::keyClick(zar->grid(), Qt::Key_Return);
    const int current = int(zar->model().currentRecNo());
    EXPECT_EQ(entries, (std::vector<int>{current * 10 + 2, current * 10 + 3}));
    // Delete and the view settings need no other subsystem's window; the report menu stays
    // disabled while nobody prints.
    EXPECT_TRUE(zar->button(QStringLiteral("SbDelete"))->isEnabled());
    EXPECT_TRUE(zar->button(QStringLiteral("SbView"))->isEnabled());
    EXPECT_FALSE(zar->button(QStringLiteral("SBrasSR"))->isEnabled());
}

TEST_F(ListWindowTest, PickerWritesTheCodeIntoTheCallersEditAndCloses)
{
    Caller caller;
    caller.showInHost(host);
    ListWindow *sr = pick(QStringLiteral("SR"), caller);
    ASSERT_NE(sr, nullptr);
    EXPECT_TRUE(sr->button(QStringLiteral("SbSelect"))->isEnabled());
    QPointer<ListWindow> guard(sr);
    moveTo(*sr, 2);
    QTest::keyClick(sr->grid(), Qt::Key_Return);
    EXPECT_EQ(caller.edit->text(), "1003");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull() || !guard->isVisible());
    EXPECT_TRUE(caller.filled.empty()) << "only the persons' picker fills the caller";

    // A journal's picker hands back no code.
    append("JUR1", {{{"TN", "1004"}, {"FIO", "Тест"}}});
    caller.edit->setText(QStringLiteral("x"));
    ListWindow *jur = pick(QStringLiteral("JUR1"), caller);
    ASSERT_NE(jur, nullptr);
    jur->SbSelectClick();
    EXPECT_EQ(caller.edit->text(), "");

    // The persons' picker fills the caller's fields too.
    append(
        "SPRFL",
        {{{"TN", "7"}, {"FAM", "Павлов"}, {"IMIA", "Петр"}, {"IS_FOLDER", "0"}, {"PARENT", "0"}}});
    ListWindow *psr = pick(QStringLiteral("PSR"), caller);
    ASSERT_NE(psr, nullptr);
    ASSERT_EQ(psr->model().RowCount(), 1);
    psr->SbSelectClick();
    EXPECT_EQ(caller.edit->text(), "7");
    EXPECT_EQ(caller.filled["FAM"], "Павлов");
    EXPECT_EQ(caller.filled["IMIA"], "Петр");
}

TEST_F(ListWindowTest, PickerOpensOnTheEmployeeTheEditNames)
{
    Caller caller;
    caller.showInHost(host);
    for (const bool groupView : {true, false}) {
        host.groupView = groupView;
        ListWindow::Arguments a;
        a.kind = QStringLiteral("SR");
        a.key = QStringLiteral("1007");
        a.target = caller.edit;
        a.callerName = caller.objectName();
        ListWindow *w = ListWindow::Execute(host, a);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->model().recordText(w->model().currentRecNo(), "TN").trimmed(), "1007")
            << groupView;
        EXPECT_EQ(w->grid()->currentIndex().row(), w->model().currentRow());
        delete w;
    }
}

TEST_F(ListWindowTest, PickerWhoseCallerClosedChoosesNothingEvenForANewWindowOfItsName)
{
    auto *caller = new Caller;
    caller->showInHost(host);
    QPointer<QLineEdit> edit = caller->edit;
    ListWindow *sr = pick(QStringLiteral("SR"), *caller);
    ASSERT_NE(sr, nullptr);
    delete caller;
    // Another window now has the caller's name.
    Caller other;
    other.showInHost(host);
    ASSERT_EQ(other.objectName(), "FormCaller");
    sr->SbSelectClick();
    EXPECT_TRUE(sr->isVisible()) << "the picker stays open";
    EXPECT_TRUE(other.edit->text().isEmpty());
    EXPECT_TRUE(other.filled.empty());
}

TEST_F(ListWindowTest, KeyMenusAndTitlesSelectTheKeysTagAndHighlightItsTitle)
{
    ListWindow *ved = open(QStringLiteral("VED"));
    ASSERT_NE(ved, nullptr);
    EXPECT_EQ(ved->model().order(), "VED1");
    QMenu *keys = ved->menu(QStringLiteral("RxMenuVedKey"));
    EXPECT_EQ(ved->button(QStringLiteral("SbFind"))->menu(), keys);
    ASSERT_EQ(keys->actions().size(), 4);
    keys->actions()[3]->trigger(); // "Наименование"
    EXPECT_EQ(ved->ActiveKey(), 3);
    EXPECT_EQ(ved->model().order(), "VED4");
    const int nameColumn = ved->searchKeys()[3].column;
    EXPECT_GE(nameColumn, 0);
    EXPECT_EQ(ved->highlightedTitle(), nameColumn);
    ved->titleClicked(ved->searchKeys()[1].column); // "Дата"
    EXPECT_EQ(ved->model().order(), "VED2");
    EXPECT_EQ(ved->highlightedTitle(), ved->searchKeys()[1].column);

    // Grouped lists take the group-view tag or, with the groups off, the flat one.
    for (const bool groupView : {true, false}) {
        host.groupView = groupView;
        ListWindow *sr = open(QStringLiteral("SR"));
        ASSERT_NE(sr, nullptr);
        EXPECT_EQ(sr->model().order(), groupView ? "SR_4" : "SR_1");
        sr->titleClicked(sr->searchKeys()[1].column);
        EXPECT_EQ(sr->ActiveKey(), 1);
        EXPECT_EQ(sr->model().order(), groupView ? "SR_5" : "SR_2");
        EXPECT_EQ(sr->highlightedTitle(), 2);
        EXPECT_EQ(sr->model().RowCount(), 25);
        delete sr;
    }
}

TEST_F(ListWindowTest, OperatorsCopyOfTheLayoutThatCannotBeWrittenStillOpensTheList)
{
    // Another workstation holds FORMS: the operator's own copy of the layout cannot be added.
    Station other;
    ASSERT_EQ(other.ask("lockfile " + table("FORMS")), "ok");
    host.user.UserId = 5;
    ListWindow *sr = open(QStringLiteral("SR"));
    ASSERT_NE(sr, nullptr);
    ASSERT_EQ(messenger.messages.size(), 1u);
    EXPECT_TRUE(messenger.messages[0].text.startsWith("Не могу записать в FORMS!!!"))
        << messenger.messages[0].text.toStdString();
    EXPECT_EQ(sr->model().columnCount(), 9) << "the common layout is shown";
    EXPECT_EQ(sr->model().RowCount(), 25);
}

TEST_F(ListWindowTest, FilterButtonShowsOnlyForAKindWithAStoredFilter)
{
    // A row not offered in the menu (FFIL false) makes no button.
    append("SELECT",
           {{{"ID", "JUR1"}, {"NPP", "1"}, {"NAME", "Скрытый"}, {"EVAL", "TN>0"}, {"FFIL", "F"}}});
    for (const char *kind : {"VOP", "JUR1", "PSR"}) {
        ListWindow *w = open(QString::fromLatin1(kind));
        ASSERT_NE(w, nullptr);
        const bool has = kind == std::string("VOP");
        EXPECT_EQ(shown(*w).count(QStringLiteral("SbFiltr")), has ? 1u : 0u) << kind;
        EXPECT_EQ(w->button(QStringLiteral("SbFiltr"))->menu() != nullptr, has) << kind;
    }
}

TEST_F(ListWindowTest, TimesheetEditsItsCellsInPlaceAndKeepsEscForTheEditor)
{
    ListWindow *tab = open(QStringLiteral("TAB"));
    ASSERT_NE(tab, nullptr);
    lists::ListModel &m = tab->model();
    const int den = columnOf(m, "DEN"), tn = columnOf(m, "TN");
    ASSERT_GE(den, 0);
    EXPECT_TRUE(m.flags(m.index(2, den)) & Qt::ItemIsEditable);
    EXPECT_FALSE(m.flags(m.index(2, tn)) & Qt::ItemIsEditable) << "TN is never edited";
    EXPECT_FALSE(m.flags(m.index(2, columnOf(m, "FAM"))) & Qt::ItemIsEditable) << "read-only";
    EXPECT_FALSE(m.flags(m.index(2, 0)) & Qt::ItemIsEditable) << "the code column";

    // Typing into a cell and leaving it writes the record.
    tab->grid()->setFocus();
    tab->grid()->setCurrentIndex(m.index(2, den));
    QTest::keyClick(tab->grid(), '1');
    ASSERT_TRUE(tab->editingCell());
    auto *editor = tab->grid()->viewport()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "7x"); // the field takes digits only
    EXPECT_EQ(editor->text(), "17");
    EXPECT_FALSE(tab->previewKey(QApplication::focusWidget(), Qt::Key_Escape, Qt::NoModifier))
        << "Esc stays with the cell editor";
    tab->FormDeactivate(); // posts the pending edit
    const uint32_t recNo = m.recNoAt(2);
    xbase::OpenOptions o;
    o.path = table("SPRRAB");
    o.readOnly = true;
    auto t = env.open(o);
    t->goTo(recNo);
    EXPECT_EQ(t->text(t->fieldIndex("DEN")), "17");
    EXPECT_EQ(m.data(m.index(2, den), Qt::EditRole).toString(), "17");

    // A record another workstation holds: the message, and the value stays.
    Station other;
    ASSERT_EQ(other.ask("lock " + table("SPRRAB") + " " + std::to_string(recNo)), "ok");
    messenger.messages.clear();
    EXPECT_FALSE(m.setData(m.index(2, den), QStringLiteral("5")));
    EXPECT_EQ(messenger.messages.size(), 1u);
    t->goTo(recNo);
    EXPECT_EQ(t->text(t->fieldIndex("DEN")), "17");

    // Other lists select rows and edit nothing.
    ListWindow *sr = open(QStringLiteral("SR"));
    ASSERT_NE(sr, nullptr);
    EXPECT_FALSE(sr->model().flags(sr->model().index(2, columnOf(sr->model(), "OKLAD"))) &
                 Qt::ItemIsEditable);
    EXPECT_TRUE(sr->previewKey(sr->grid(), Qt::Key_Escape, Qt::NoModifier));
}

TEST_F(ListWindowTest, StatementLinesShowTheirSum)
{
    // A statement of the pay month with two lines.
    const auto ved = append(
        "VED", {{{"MES", "202512"}, {"NP", "41"}, {"NAME", "Аванс"}, {"DATDOC", "15.12.2025"}}});
    append("ZARVX", {{{"TN", "1003"}, {"VOP", "320"}, {"NP", "41"}, {"SM", "1000.50"}},
                     {{"TN", "1004"}, {"VOP", "320"}, {"NP", "41"}, {"SM", "2000"}}});
    ListWindow *lines = open(QStringLiteral("ZARVED"), {}, int(ved[0]));
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->ListKind(), "ZAR");
    EXPECT_EQ(lines->listKind(), "ZARVED");
    EXPECT_EQ(lines->windowTitle(), "Список начислений по ведомости \"Аванс\" Декабрь 2025 года");
    EXPECT_EQ(lines->model().RowCount(), 2);
    EXPECT_TRUE(lines->sumLabel()->isVisibleTo(lines));
    EXPECT_EQ(lines->sumLabel()->text(), "3 000.50");
    EXPECT_EQ(shown(*lines).count(QStringLiteral("SbCopy")), 1u);
    EXPECT_EQ(lines->menu(QStringLiteral("RxMenuZarKey"))->actions().size(), 2);

    // The line window saved a line and left its change: the list takes the rows, the count and
    // the sum again from the table at once (the change is not added on top of them).
    Station other;
    ASSERT_EQ(other.ask("append " + table("ZARVX") + " TN=1005|VOP=320|NP=41|SM=100").substr(0, 3),
              "ok ");
    dm.LineSumDelta = 100;
    dm.LineCountDelta = 1;
    static_cast<gui::ChildWindow *>(lines)->refreshRows();
    EXPECT_EQ(lines->model().RowCount(), 3);
    EXPECT_EQ(lines->sumLabel()->text(), "3 100.50");
    EXPECT_EQ(lines->countLabel()->text(), "3");
    EXPECT_EQ(dm.LineSumDelta, 0);
    EXPECT_EQ(dm.LineCountDelta, 0);

    // Enter on the statement in the statements' list opens its lines as a list of their own.
    ListWindow *statements = open(QStringLiteral("VED"));
    ASSERT_NE(statements, nullptr);
    const int row = statements->model().rowOf(ved[0]);
    ASSERT_GE(row, 0);
    moveTo(*statements, row);
    const int before = host.childWindows().size();
    QTest::keyClick(statements->grid(), Qt::Key_Return);
    ASSERT_EQ(host.childWindows().size(), before + 1);
    auto *opened = qobject_cast<ListWindow *>(host.childWindows().back());
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->listKind(), "ZARVED");
    EXPECT_EQ(opened->model().RowCount(), 3);
}

// When the main window goes and comes back (a dialog opened and closed), every window of its
// area hears of it; a list standing behind the window in use neither publishes its row as the
// current employee nor gives F1 its help topic. In use, it does both.
TEST_F(ListWindowTest, AListBehindTheWindowInUseLeavesItsEmployeeAndF1)
{
    QMdiArea area;
    area.show();
    ListWindow *list = open(QStringLiteral("SR"));
    ASSERT_NE(list, nullptr);
    area.addSubWindow(list)->show();
    Caller inUse;
    area.addSubWindow(&inUse)->show();
    area.setActiveSubWindow(inUse.subWindow());
    // What the window in use published.
    host.helpTopic = QStringLiteral("zarform.htm");
    dm.CurrentKey = QStringLiteral("1005");

    for (const QEvent::Type change : {QEvent::WindowDeactivate, QEvent::WindowActivate}) {
        QEvent mainWindow(change);
        QCoreApplication::sendEvent(&area, &mainWindow);
    }
    EXPECT_EQ(dm.CurrentKey, "1005");
    EXPECT_EQ(host.helpTopic, "zarform.htm");

    area.setActiveSubWindow(list->subWindow());
    EXPECT_EQ(dm.CurrentKey, "1001");
    EXPECT_EQ(host.helpTopic, list->helpTopic());
    area.removeSubWindow(&inUse);
}

} // namespace liststest

namespace liststest {

// The date button asks the month interval through Services (caption empty, the list's months
// in, the statements' period reaching the last month a statement is made for); a set interval
// scopes and recounts the rows and names the months in the caption, a cancelled one leaves the
// list on the months it shows.
TEST_F(ListWindowTest, DateButtonScopesTheStatementsToTheMonthsSet)
{
    const auto ved = append(
        "VED", {{{"MES", "202509"}, {"NP", "51"}, {"NAME", "Аванс"}, {"DATDOC", "15.09.2025"}},
                {{"MES", "202510"}, {"NP", "52"}, {"NAME", "Зарплата"}, {"DATDOC", "05.11.2025"}},
                {{"MES", "202512"}, {"NP", "53"}, {"NAME", "Аванс"}, {"DATDOC", "15.12.2025"}},
                {{"MES", "202603"}, {"NP", "1"}, {"NAME", "Касса"}, {"DATDOC", "10.03.2026"}}});
    ListWindow *list = open(QStringLiteral("VED"));
    ASSERT_NE(list, nullptr);
    QToolButton *date = list->button(QStringLiteral("SbDate"));
    EXPECT_FALSE(date->isEnabled()); // nobody provides the dialog yet

    QStringList asked;
    bool confirm = false;
    QString setTo = QStringLiteral("202510");
    host.serviceSet.provide({.AskMonthInterval = [&](QString &from, QString &to,
                                                     const QString &caption, const QString &limit) {
        asked = {from, to, caption, limit};
        from = QStringLiteral("202509");
        to = setTo;
        return confirm;
    }});
    ASSERT_TRUE(date->isEnabled());
    const int payMonthRows = list->model().RowCount();

    date->click(); // cancelled
    EXPECT_EQ(asked, QStringList({"202512", "202512", "", "202603"}));
    EXPECT_EQ(list->windowTitle(), "Ведомости по заработной плате Декабрь 2025");
    EXPECT_EQ(list->model().source().listFrom, "202512");
    EXPECT_EQ(list->model().RowCount(), payMonthRows);
    EXPECT_GE(list->model().rowOf(ved[2]), 0);

    confirm = true;
    date->click();
    EXPECT_EQ(list->windowTitle(), "Ведомости по заработной плате Сентябрь-Октябрь 2025");
    EXPECT_EQ(list->model().source().listFrom, "202509");
    EXPECT_EQ(list->model().source().listTo, "202510");
    EXPECT_GE(list->model().rowOf(ved[0]), 0);
    EXPECT_GE(list->model().rowOf(ved[1]), 0);
    EXPECT_LT(list->model().rowOf(ved[2]), 0);
    EXPECT_EQ(list->findChild<QLabel *>(QStringLiteral("LabelKol"))->text(),
              QString::number(list->model().RowCount()));

    // The next time the dialog opens on the months the list shows.
    date->click();
    EXPECT_EQ(asked, QStringList({"202509", "202510", "", "202603"}));

    // Set up to the last statement's month, the list shows that statement.
    setTo = QStringLiteral("202603");
    date->click();
    EXPECT_EQ(list->model().source().listTo, "202603");
    EXPECT_GE(list->model().rowOf(ved[3]), 0);
}

// The archive of accruals: the months set replace the month before the pay month.
TEST_F(ListWindowTest, DateButtonScopesTheArchiveToTheMonthsSet)
{
    ListWindow *list = open(QStringLiteral("ARC"));
    ASSERT_NE(list, nullptr);
    const int november = list->model().RowCount();
    QString limit = QStringLiteral("?");
    host.serviceSet.provide({.AskMonthInterval = [&](QString &from, QString &to, const QString &,
                                                     const QString &asked) {
        limit = asked;
        from = QStringLiteral("202401");
        to = QStringLiteral("202401");
        return true;
    }});
    list->button(QStringLiteral("SbDate"))->click();
    EXPECT_EQ(list->windowTitle(), "Журнал начислений за  Январь 2024");
    EXPECT_TRUE(limit.isEmpty()) << "the archive ends at the pay month";
    EXPECT_EQ(list->model().RowCount(), 0) << "no month of 2024 is archived in the demo base";
    EXPECT_GT(november, 0);
}

} // namespace liststest
