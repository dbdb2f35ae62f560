// The find panel, the stored filters and the report menu of the list window, offscreen in a
// fake host on copies of the demonstration base (pay month December 2025, the shipped filters).
#include "../../common/qstring_printer.h"
#include "../list_fixture.h"

#include "lists/window/list_window.h"

#include "data/lookups.h"
#include "fake_window_host.h"
#include "lang/payroll/pay_main_calc.h"
#include "lang/tables/base_work_areas.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace liststest {
namespace {

using lists::ListWindow;

// Drives real list windows through key presses and menu actions, then checks what their model,
// labels, focus and messages show. One generated base serves the whole run, and the fixture copies
// it for every test, so rows appended by one test never reach another. A test first appends its
// records or sets its settings, then opens a window through the fixture, which hands the shared
// data module to the fake host, and then works on that window. The helpers at the top turn
// captions, field names and texts into what the widgets need.
const fs::path &demoBase()
{
    // A function-local static is built at the first call and kept until the program ends, so the
    // costly generation happens once.
    static const testbase::GeneratedBase base("lists_find_base_", testbase::writeDemoBase);
    return base.path();
}

// Types the text as keys (Cyrillic too), each pressed and released.
void type(QWidget *w, const QString &text)
{
    // The characters travel as the event's text with Key_unknown, because Cyrillic letters have no
    // key code to send. A line edit inserts that text, subject to its own validator and length
    // limit.
    for (const QChar ch : text) {
        QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

class FindFilterTest : public ListTest
{
protected:
    FindFilterTest()
    {
        // The folder is emptied first: a recursive copy without an overwrite option reports an
        // error on a file that already exists.
        fs::remove_all(folder);
        fs::copy(demoBase(), folder, fs::copy_options::recursive);
        common::SetPayMonthProvider([] { return QStringLiteral("202512"); });
        host.dm = &dm;
    }
    ~FindFilterTest() override
    {
        // The windows go in the destructor body, while the host member and the base class's data
        // module still exist.
        for (gui::ChildWindow *w : host.childWindows())
            delete w;
    }

    ListWindow *open(const QString &kind, const QString &key = {})
    {
        ListWindow *w = ListWindow::Execute(host, {kind, key});
        // Qt reports a focus widget only for the active window, so without this the tests'
        // focusWidget() checks would fail. Opening may yield null, which callers check.
        if (w)
            QApplication::setActiveWindow(w->window());
        return w;
    }
    static QString current(ListWindow &w, const char *field)
    {
        // Trimmed, so that expected values can be written without the padding of the table's
        // fields.
        return w.model().recordText(w.model().currentRecNo(), field).trimmed();
    }
    // The tick items of the filter menu by caption.
    static QAction *filterItem(ListWindow &w, const char *caption)
    {
        for (QAction *a : w.filterMenu()->items())
            if (a->text() == QString::fromUtf8(caption))
                return a;
        // ADD_FAILURE records the failure without returning, so it can stand in a function that
        // returns a value; the FAIL and ASSERT macros need a void one.
        ADD_FAILURE() << "no filter " << caption;
        return nullptr;
    }
    static QStringList ticked(ListWindow &w)
    {
        // The captions come in menu order, not in the order of ticking.
        QStringList out;
        for (QAction *a : w.filterMenu()->items())
            if (a->isChecked())
                out << a->text();
        return out;
    }
    void setVopFind() { setSetting("VOPFIND", true); }

    gui::FakeWindowHost host;
};

TEST_F(FindFilterTest, TypedNumberOrNameLandsOnTheEmployee)
{
    ListWindow *sr = open(QStringLiteral("SR"));
    ASSERT_NE(sr, nullptr);
    QLineEdit *edit = sr->findEdit();
    // A key-menu item enters the panel: emptied, focused, the key's limit.
    sr->menu(QStringLiteral("RxMenuKey"))->actions()[0]->trigger();
    EXPECT_EQ(QApplication::focusWidget(), edit);
    QWidget *panel = sr->findChild<QWidget *>(QStringLiteral("PanelFind"));
    // The pixel is read from a rendering of the panel, near its corner, so what is checked is the
    // painted colour and not a property.
    EXPECT_EQ(panel->grab().toImage().pixelColor(1, 1), QColor(255, 215, 174))
        << "the panel's colour while it has the focus";
    // The letter is dropped, which leaves 101012345, and the limit of six cuts that to 101012.
    type(edit, QStringLiteral("10a1012345"));
    EXPECT_EQ(edit->text(), "101012") << "digits only, six of them";
    edit->clear();
    type(edit, QStringLiteral("1010"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(current(*sr, "TN"), "1010");
    EXPECT_EQ(current(*sr, "FAM"), "Кузнецов");
    EXPECT_EQ(QApplication::focusWidget(), sr->grid())
        << QApplication::focusWidget()->objectName().toStdString();
    // The data module's current key follows the row that the search landed on, so it changes
    // together with the list.
    EXPECT_EQ(dm.CurrentKey, "1010");
    EXPECT_NE(panel->grab().toImage().pixelColor(1, 1), QColor(255, 215, 174));

    // Ctrl+F and F6 from the grid enter the panel again, emptied; the name key takes letters,
    // in capitals.
    for (const QKeySequence &keys : {QKeySequence(QKeySequence::Find), QKeySequence(Qt::Key_F6)}) {
        // The previous round left the focus in the edit; the shortcut must start from the grid
        // again to prove anything.
        sr->grid()->setFocus();
        QTest::keySequence(sr->grid(), keys);
        EXPECT_EQ(QApplication::focusWidget(), edit) << keys.toString().toStdString();
        EXPECT_TRUE(edit->text().isEmpty());
    }
    sr->menu(QStringLiteral("RxMenuKey"))->actions()[1]->trigger();
    type(edit, QStringLiteral("кузн"));
    EXPECT_EQ(edit->text(), "КУЗН");
    // The number search above already stood on this employee. Moving to the first row makes the
    // next check depend on the name search alone.
    sr->model().goToRecNo(sr->model().recNoAt(0));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(current(*sr, "FAM"), "Кузнецов");
    EXPECT_TRUE(messenger.messages.empty() && host.messages.messages.empty());
}

TEST_F(FindFilterTest, OneEmployeesOrderListHasNoFindPanelToEnter)
{
    ListWindow *orders = open(QStringLiteral("KADRS"), QStringLiteral("1003"));
    ASSERT_NE(orders, nullptr);
    orders->grid()->setFocus();
    // Both shortcuts that enter the panel elsewhere are tried, and the focus has to stay where it
    // was put.
    QTest::keySequence(orders->grid(), QKeySequence(QKeySequence::Find));
    QTest::keyClick(orders->grid(), Qt::Key_F6);
    EXPECT_EQ(QApplication::focusWidget(), orders->grid());
}

TEST_F(FindFilterTest, TickedFiltersMakeTheListsFilterAndSwitchingOffShowsAll)
{
    ListWindow *sr = open(QStringLiteral("SR"));
    ASSERT_NE(sr, nullptr);
    QMenu *menu = sr->menu(QStringLiteral("RxMenuFiltr"));
    EXPECT_EQ(sr->button(QStringLiteral("SbFiltr"))->menu(), menu);
    ASSERT_EQ(menu->actions().size(), 6); // "Отключить фильтр", a line, four filters
    EXPECT_EQ(menu->actions()[0]->text(), "Отключить фильтр");
    EXPECT_TRUE(menu->actions()[1]->isSeparator());

    // One FLAG: the second replaces the first.
    filterItem(*sr, "Рассчитываемые")->trigger();
    // Triggering works like a click, so ticks and filter text change together; the text must hold
    // the second condition alone.
    filterItem(*sr, "Не рассчитываемые")->trigger();
    EXPECT_EQ(sr->model().filterText(), "(IS_FOLDER=1 .or. .not. YES_RAS)");
    EXPECT_EQ(ticked(*sr), QStringList{"Не рассчитываемые"});
    EXPECT_EQ(sr->countLabel()->text(), QString::number(sr->model().RowCount()));

    menu->actions()[0]->trigger();
    EXPECT_TRUE(ticked(*sr).isEmpty());
    EXPECT_TRUE(sr->model().filterText().isEmpty());
    EXPECT_EQ(sr->countLabel()->text(), "25");

    // FLAG 0: joined in menu order.
    filterItem(*sr, "Без подразделения")->trigger();
    // Ticked second, yet its condition comes first in the text below, which shows that the menu's
    // order decides and not the order of the clicks.
    filterItem(*sr, "Требуют перерасчета")->trigger();
    EXPECT_EQ(sr->model().filterText(),
              "(IS_FOLDER=1 .or. (YES_RAS .and. .not. NO_RAS)) and (IS_FOLDER=1 .or. NC=0)");
    filterItem(*sr, "Требуют перерасчета")->trigger(); // untick
    EXPECT_EQ(sr->model().filterText(), "(IS_FOLDER=1 .or. NC=0)");
    EXPECT_TRUE(messenger.messages.empty() && host.messages.messages.empty());
}

// The shipped filters of the employees keep group rows, so the employees inside a group stay
// within reach in group view; those of the statements take the kind in any case, as the
// statement window writes it.
TEST_F(FindFilterTest, ShippedFiltersKeepGroupsAndTakeStatementKindsInAnyCase)
{
    // append gives back the record numbers of the new rows; they identify a row whatever position
    // the list shows it in.
    const uint32_t group =
        append("SPRRAB", {{{"COD", "900"}, {"FAM", "Цех"}, {"IS_FOLDER", "1"}}})[0];
    const auto ved = append("VED", {{{"MES", "202512"}, {"NP", "51"}, {"IDDOC", "касса"}},
                                    {{"MES", "202512"}, {"NP", "52"}, {"IDDOC", "КАССА"}},
                                    {{"MES", "202512"}, {"NP", "53"}, {"IDDOC", "банк"}}});
    const struct
    {
        const char *kind, *filter;
        uint32_t row;
        bool shown;
    } cases[] = {
        {"SR", "Рассчитываемые", group, true},
        {"SR", "Не рассчитываемые", group, true},
        {"SR", "Требуют перерасчета", group, true},
        {"SR", "Без подразделения", group, true},
        {"VED", "Касса", ved[0], true},
        {"VED", "Касса", ved[1], true},
        {"VED", "Касса", ved[2], false},
        {"VED", "Банк", ved[2], true},
    };
    std::map<std::string, ListWindow *> windows;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.filter);
        // A reference into the map: a new kind starts as null and is opened once, and later cases
        // of that kind reuse the same window.
        ListWindow *&w = windows[c.kind];
        if (!w)
            w = open(QString::fromLatin1(c.kind));
        ASSERT_NE(w, nullptr);
        // Everything is switched off before each case. Filters that join would otherwise add up:
        // "Без подразделения" would be tested together with "Требуют перерасчета" from the case
        // before.
        w->menu(QStringLiteral("RxMenuFiltr"))->actions()[0]->trigger();
        filterItem(*w, c.filter)->trigger();
        // A negative row means the record is not in the list as filtered.
        EXPECT_EQ(w->model().rowOf(c.row) >= 0, c.shown);
    }
    // What a filter of the employees shows of the employees themselves stays as it was.
    windows["SR"]->menu(QStringLiteral("RxMenuFiltr"))->actions()[0]->trigger();
    filterItem(*windows["SR"], "Рассчитываемые")->trigger();
    lists::ListModel &m = windows["SR"]->model();
    for (int r = 0; r < m.RowCount(); ++r) {
        const uint32_t recNo = m.recNoAt(r);
        // The group row passes through the IS_FOLDER part of the condition and not through
        // YES_RAS, so it is left out of the check.
        if (recNo != group)
            EXPECT_EQ(m.recordText(recNo, QStringLiteral("YES_RAS")), "T") << recNo;
    }
    EXPECT_TRUE(messenger.messages.empty() && host.messages.messages.empty());
}

TEST_F(FindFilterTest, AConditionTheEngineRefusesLeavesTheListAndNamesTheFilter)
{
    // The condition names a field that does not exist. The record is added before the window
    // opens, so that its menu contains it.
    append("SELECT", {{{"ID", "SR"},
                       {"NPP", "5"},
                       {"NAME", "Ошибочный"},
                       {"EVAL", "NOSUCH=1"},
                       {"FFIL", "T"},
                       {"FLAG", "1"}}});
    ListWindow *sr = open(QStringLiteral("SR"));
    ASSERT_NE(sr, nullptr);
    filterItem(*sr, "Рассчитываемые")->trigger();
    const int rows = sr->model().RowCount();
    filterItem(*sr, "Ошибочный")->trigger();
    EXPECT_EQ(sr->model().filterText(), "(IS_FOLDER=1 .or. YES_RAS)");
    EXPECT_EQ(sr->model().RowCount(), rows);
    EXPECT_EQ(ticked(*sr), QStringList{"Рассчитываемые"}) << "the ticks the list's filter has";
    // The message may come through either messenger, so the two are counted together: exactly one
    // in all. The line below then takes it from whichever has it.
    ASSERT_EQ(messenger.messages.size() + host.messages.messages.size(), 1u);
    const QString said =
        messenger.messages.empty() ? host.messages.messages[0].text : messenger.messages[0].text;
    EXPECT_TRUE(said.contains("Ошибочный")) << said.toStdString();
}

TEST_F(FindFilterTest, NameFragmentFiltersThePaymentTypesAsTyped)
{
    setVopFind();
    append("SPRVOP", {{{"VOP", "901"}, {"NAMEO", "Доплата \"ночная\""}, {"PVP", "T"}},
                      {{"VOP", "902"}, {"NAMEO", "Доплата д'Артаньяна"}, {"PVP", "T"}}});
    ListWindow *vop = open(QStringLiteral("VOP"));
    ASSERT_NE(vop, nullptr);
    const int all = vop->model().RowCount();
    QLineEdit *edit = vop->findEdit();
    vop->menu(QStringLiteral("RxMenuVopKey"))->actions()[1]->trigger(); // "Наименование"
    // Reads the rows anew at each call, so it always gives the list as the filter leaves it at
    // that moment.
    const auto names = [vop] {
        QStringList out;
        for (int r = 0; r < vop->model().RowCount(); ++r)
            out << vop->model().recordText(vop->model().recNoAt(r), "NAMEO").trimmed();
        return out;
    };
    // The last two fragments contain a double quote and an apostrophe, characters that could end a
    // text literal early if the typed text were put into a condition as it is.
    const struct
    {
        const char *typed;
        const char *contained; // in capitals
    } cases[] = {{"окл", "ОКЛ"}, {"\"ноч", "\"НОЧ"}, {"д'а", "Д'А"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        edit->clear();
        type(edit, QString::fromUtf8(c.typed));
        const QStringList shown = names();
        EXPECT_FALSE(shown.isEmpty());
        // Fewer rows than the whole list, otherwise a fragment that filtered nothing could go
        // unnoticed.
        EXPECT_LT(shown.size(), all);
        for (const QString &n : shown)
            EXPECT_TRUE(n.toUpper().contains(QString::fromUtf8(c.contained))) << n.toStdString();
        EXPECT_EQ(vop->countLabel()->text(), QString::number(shown.size()));
    }
    EXPECT_EQ(names(), QStringList{"Доплата д'Артаньяна"});
    // A stored filter replaces the fragment, and the fragment the stored filter.
    filterItem(*vop, "Начисления")->trigger();
    EXPECT_EQ(vop->model().filterText(), "(PVP)");
    EXPECT_TRUE(edit->text().isEmpty());
    // Three letters, so the three Backspaces further down empty the edit exactly.
    type(edit, QStringLiteral("окл"));
    EXPECT_TRUE(ticked(*vop).isEmpty());
    // Emptied, the edit shows every row.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(vop->model().RowCount(), all);
    EXPECT_TRUE(messenger.messages.empty() && host.messages.messages.empty());
}

TEST_F(FindFilterTest, ReportMenuPrintsTheDocumentForTheCurrentEmployee)
{
    ListWindow *sr = open(QStringLiteral("SR"));
    ASSERT_NE(sr, nullptr);
    QToolButton *button = sr->button(QStringLiteral("SBrasSR"));
    QMenu *menu = sr->menu(QStringLiteral("RxMenuRas"));
    EXPECT_EQ(button->menu(), menu);
    ASSERT_EQ(menu->actions().size(), 1);
    QAction *sheet = menu->actions()[0];
    EXPECT_EQ(sheet->text(), "Расчетный листок");
    EXPECT_FALSE(button->isEnabled()) << "nobody prints documents yet";

    std::vector<std::pair<int, QString>> printed;
    host.serviceSet.provide({.PrintEmployeeDocument = [&](int recNo) {
        printed.emplace_back(recNo, dm.CurrentKey);
        return true;
    }});
    EXPECT_TRUE(button->isEnabled());
    for (int r = 0; r < sr->model().RowCount(); ++r)
        if (sr->model().recordText(sr->model().recNoAt(r), "TN").trimmed() == "1003")
            sr->grid()->setCurrentIndex(sr->model().index(r, 1));
    dm.CurrentKey = QStringLiteral("1010"); // another window moved meanwhile
    // The window has to put its own row's key back before calling the service: 1003 is expected
    // although the key was just set to 1010.
    sheet->trigger();
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].first, sheet->data().toInt());
    EXPECT_EQ(printed[0].second, "1003");
    // The number handed to the service is a record number in MASSOT, so the record itself is read
    // to confirm that it is the document the menu named.
    xbase::OpenOptions o;
    o.path = table("MASSOT");
    auto massot = env.open(o);
    massot->goTo(uint32_t(printed[0].first));
    EXPECT_EQ(QString::fromStdString(massot->text(massot->fieldIndex("NAMEOT"))).trimmed(),
              "Расчетный листок");
}

// The demonstration month's advance rows under «Другие алгоритмы», before and after the
// month's calculation adds its own rows.
TEST_F(FindFilterTest, OtherAlgorithmsShowTheAdvanceRowsAlsoAfterTheCalculation)
{
    lang::BaseWorkAreas areas{dm};
    lang::SetDefaultWorkAreas(&areas);
    // Opens a fresh window and deletes it again, so the second call reads the tables as the
    // calculation left them. The total is taken before the filter is ticked.
    const auto advanceRows = [this](int &total) {
        ListWindow *zar = open(QStringLiteral("ZAR"));
        // ASSERT cannot be used in a lambda that returns a value, hence EXPECT followed by an
        // early return of an empty list.
        EXPECT_NE(zar, nullptr);
        if (!zar)
            return QStringList();
        total = zar->model().RowCount();
        filterItem(*zar, "Другие алгоритмы")->trigger();
        QStringList tns;
        for (int r = 0; r < zar->model().RowCount(); ++r) {
            const uint32_t recNo = zar->model().recNoAt(r);
            EXPECT_EQ(zar->model().recordText(recNo, "NP").trimmed(), "99998");
            tns << zar->model().recordText(recNo, "TN").trimmed();
        }
        EXPECT_EQ(zar->countLabel()->text(), QString::number(tns.size()));
        delete zar;
        return tns;
    };
    int before = 0, after = 0;
    const QStringList advance = advanceRows(before);
    // The base has 25 employees and 1025 has no advance row, which leaves 24.
    EXPECT_EQ(advance.size(), 24);
    EXPECT_FALSE(advance.contains("1025"));

    lang::MainCalculation calc(dm);
    // The order matters: the algorithm is found, then compiled, and only then run for one employee
    // after another.
    ASSERT_TRUE(calc.FindSystemAlgorithm(QStringLiteral("ОСНОВНОЙРАСЧЕТЗАРПЛАТЫ")));
    ASSERT_TRUE(calc.CompileMainCalc()) << calc.StartupError().toStdString();
    for (int tn = 1001; tn <= 1025; ++tn)
        if (data::FindSR(dm, tn))
            calc.RunMainCalc();
    // Comparing the lists checks the numbers and their order, not just how many there are.
    EXPECT_EQ(advanceRows(after), advance);
    EXPECT_GT(after, before) << "the main calculation's rows are there too";
    lang::SetDefaultWorkAreas(nullptr);
}

} // namespace
} // namespace liststest
