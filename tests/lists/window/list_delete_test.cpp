// Delete in the list window on a copy of the demonstration base (pay month December 2025): the
// refusals and questions by kind, what "Да" removes and what it must leave, the employee marked
// for calculation after a pay row goes, and a record another workstation holds.
#include "../../common/qstring_printer.h"
#include "../list_fixture.h"

#include "lists/window/list_delete.h"
#include "lists/window/list_window.h"

#include "data/lookups.h"
#include "fake_window_host.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace liststest {
namespace {

using common::DialogResult;
using common::MessageKind;
using lists::DeleteRule;
using lists::ListWindow;

const fs::path &demoBase()
{
    static const testbase::GeneratedBase base("lists_delete_base_", testbase::writeDemoBase);
    return base.path();
}

class ListDeleteTest : public ListTest
{
protected:
    ListDeleteTest()
    {
        fs::remove_all(folder);
        fs::copy(demoBase(), folder, fs::copy_options::recursive);
        common::SetPayMonthProvider([] { return QStringLiteral("202512"); });
        host.dm = &dm;
    }
    ~ListDeleteTest() override
    {
        for (gui::ChildWindow *w : host.childWindows())
            delete w;
    }

    ListWindow *open(const QString &kind, int statement = 0)
    {
        ListWindow::Arguments a;
        a.kind = kind;
        a.statementRecNo = statement;
        return ListWindow::Execute(host, a);
    }

    // Stands on the row of the record and presses F8, answering a question with `answer`;
    // the messages the window showed.
    std::vector<common::MessageRequest> press(ListWindow &w, uint32_t recNo,
                                              DialogResult answer = DialogResult::Yes)
    {
        const int row = w.model().rowOf(recNo);
        EXPECT_GE(row, 0) << "record " << recNo << " is not in the list";
        w.grid()->setCurrentIndex(w.model().index(row, 1));
        host.messages.messages.clear();
        host.messages.defaultAnswer = answer;
        QTest::keyClick(w.grid(), Qt::Key_F8);
        host.messages.defaultAnswer = DialogResult::No;
        return host.messages.messages;
    }

    bool deleted(const std::string &name, uint32_t recNo)
    {
        xbase::OpenOptions o;
        o.path = table(name);
        o.readOnly = true;
        auto t = env.open(o);
        t->goTo(recNo);
        return t->isDeleted();
    }
    std::string field(const std::string &name, uint32_t recNo, const char *f)
    {
        xbase::OpenOptions o;
        o.path = table(name);
        o.readOnly = true;
        auto t = env.open(o);
        t->goTo(recNo);
        return t->text(t->fieldIndex(f));
    }
    void setField(const std::string &name, uint32_t recNo, const char *f, const std::string &v)
    {
        xbase::OpenOptions o;
        o.path = table(name);
        o.exclusive = true;
        auto t = env.open(o);
        t->goTo(recNo);
        t->edit();
        t->setText(t->fieldIndex(f), v);
        t->post();
        t->close();
    }

    // ZSETUP.VOPDEL: payment types may be deleted.
    void allowDeletingTypes(bool allowed) { setSetting("VOPDEL", allowed); }

    DeleteRule rule(ListWindow &w, uint32_t recNo, bool group = false)
    {
        lists::CommandRow row;
        row.openKind = w.listKind();
        row.listKind = w.ListKind();
        row.recNo = int(recNo);
        row.groupRow = group;
        return lists::RowDelete(dm, host.messages, w.model()).rule(row);
    }

    gui::FakeWindowHost host;
};

const QString kHistory = QStringLiteral("Нельзя удалять работника, если по нему есть история!!!");

} // namespace

// Statements: lines are counted by the statement's month and number, in ZARVX for the pay month
// and in ZARVED for another; a statement with lines stays, an empty one is asked for and goes.
TEST_F(ListDeleteTest, StatementWithLinesIsRefusedAndAnEmptyOneDeleted)
{
    const auto ved = append(
        "VED", {{{"MES", "202512"}, {"NP", "41"}, {"NAME", "Аванс"}, {"DATDOC", "15.12.2025"}},
                {{"MES", "202601"}, {"NP", "42"}, {"NAME", "Январь"}},
                {{"MES", "202601"}, {"NP", "41"}, {"NAME", "Премия"}, {"DATDOC", "20.01.2026"}}});
    append("ZARVX", {{{"TN", "1003"}, {"VOP", "320"}, {"NP", "41"}, {"SM", "1000.50"}},
                     {{"TN", "1004"}, {"VOP", "320"}, {"NP", "41"}, {"SM", "2000"}}});
    append("ZARVED", {{{"MES", "202601"}, {"TN", "1003"}, {"VOP", "320"}, {"NP", "42"}},
                      {{"MES", "202601"}, {"TN", "1004"}, {"VOP", "320"}, {"NP", "42"}}});
    ListWindow *w = open(QStringLiteral("VED"));
    ASSERT_NE(w, nullptr);

    const auto shown = press(*w, ved[0]);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, MessageKind::Error);
    EXPECT_EQ(shown[0].text, "В ведомости записано 2документа!!!");
    EXPECT_EQ(shown[0].control, static_cast<QObject *>(w->button(QStringLiteral("SbDelete"))));
    EXPECT_EQ(shown[0].dx, 50);
    EXPECT_LT(shown[0].dy, 0) << "the callout reaches down to the row";
    EXPECT_FALSE(deleted("VED", ved[0]));

    // Statements of January are not in December's list: their rules, then the delete itself.
    const DeleteRule january = rule(*w, ved[1]);
    EXPECT_EQ(january.kind, DeleteRule::Kind::Refuse);
    EXPECT_EQ(january.text, "В ведомости записано 2документа!!!");
    const DeleteRule sharesNp = rule(*w, ved[2]);
    EXPECT_EQ(sharesNp.kind, DeleteRule::Kind::Ask);
    EXPECT_EQ(sharesNp.text,
              "Ведомость Премия от 20.01.2026\rбудет удалена. Подтвердите удаление !");
    lists::CommandRow row;
    row.openKind = row.listKind = QStringLiteral("VED");
    row.recNo = int(ved[2]);
    host.messages.defaultAnswer = DialogResult::Yes;
    EXPECT_TRUE(lists::RowDelete(dm, host.messages, w->model()).run(row, nullptr, 0, 0));
    EXPECT_TRUE(deleted("VED", ved[2]));
    EXPECT_FALSE(deleted("VED", ved[1]));
}

// The sum of a statement's lines after one goes is the sum of those left.
TEST_F(ListDeleteTest, StatementLinesAfterADeleteShowTheSumOfThoseLeft)
{
    const auto ved = append("VED", {{{"MES", "202512"}, {"NP", "41"}, {"NAME", "Аванс"}}});
    const auto lines =
        append("ZARVX", {{{"TN", "1003"}, {"VOP", "320"}, {"NP", "41"}, {"SM", "1000.50"}},
                         {{"TN", "1004"}, {"VOP", "320"}, {"NP", "41"}, {"SM", "2000"}}});
    ListWindow *w = open(QStringLiteral("ZARVED"), int(ved[0]));
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->sumLabel()->text(), "3 000.50");
    const auto shown = press(*w, lines[1]);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, MessageKind::Confirm);
    EXPECT_TRUE(shown[0].text.startsWith("Документ \"")) << shown[0].text.toStdString();
    EXPECT_TRUE(shown[0].text.contains(" на сумму 2000")) << shown[0].text.toStdString();
    EXPECT_TRUE(deleted("ZARVX", lines[1]));
    EXPECT_EQ(w->model().RowCount(), 1);
    EXPECT_EQ(w->sumLabel()->text(), "1 000.50");
}

// A pay row of the main calculation stays; deleting the last row of an employee marks him (not
// the employee whose row the list then stands on) for calculation. "Нет" leaves the row.
TEST_F(ListDeleteTest, PayRowsRefuseTheMainCalculationAndMarkTheirEmployee)
{
    const auto people = append("SPRRAB", {{{"TN", "15"}, {"FAM", "Первый"}, {"NO_RAS", "T"}},
                                          {{"TN", "16"}, {"FAM", "Второй"}, {"NO_RAS", "T"}}});
    const auto rows = append("ZARVX", {{{"TN", "15"}, {"VOP", "320"}, {"NP", "99999"}, {"SM", "5"}},
                                       {{"TN", "15"}, {"VOP", "321"}, {"NP", "1"}, {"SM", "100"}},
                                       {{"TN", "16"}, {"VOP", "320"}, {"NP", "1"}, {"SM", "200"}}});
    ListWindow *w = open(QStringLiteral("ZAR"));
    ASSERT_NE(w, nullptr);

    auto shown = press(*w, rows[0]);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, MessageKind::Error);
    EXPECT_EQ(shown[0].text, data::RetMsg(1));
    EXPECT_FALSE(deleted("ZARVX", rows[0]));

    shown = press(*w, rows[1], DialogResult::No);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, MessageKind::Confirm);
    EXPECT_FALSE(deleted("ZARVX", rows[1]));
    EXPECT_EQ(field("SPRRAB", people[0], "NO_RAS"), "T");

    press(*w, rows[1]);
    EXPECT_TRUE(deleted("ZARVX", rows[1]));
    EXPECT_EQ(w->model().currentRecNo(), rows[2]) << "the list stands on the neighbour";
    EXPECT_EQ(field("SPRRAB", people[0], "NO_RAS"), "F");
    EXPECT_EQ(field("SPRRAB", people[1], "NO_RAS"), "T");
}

// The lines of another month's statement follow the pay rows' rule: a main-calculation row is
// refused, another asked for and deleted with its employee marked first, so that a mark that
// cannot be written keeps the line. The find button offers the list's keys.
TEST_F(ListDeleteTest, LinesOfAnotherMonthsStatementFollowThePayRowsRule)
{
    const auto people = append("SPRRAB", {{{"TN", "15"}, {"FAM", "Первый"}, {"NO_RAS", "T"}},
                                          {{"TN", "16"}, {"FAM", "Второй"}, {"NO_RAS", "T"}}});
    const auto ved = append("VED", {{{"MES", "202601"}, {"NP", "42"}, {"NAME", "Январь"}}});
    const auto lines = append(
        "ZARVED", {{{"MES", "202601"}, {"TN", "15"}, {"VOP", "320"}, {"NP", "99999"}, {"SM", "5"}},
                   {{"MES", "202601"}, {"TN", "15"}, {"VOP", "320"}, {"NP", "42"}, {"SM", "100"}},
                   {{"MES", "202601"}, {"TN", "16"}, {"VOP", "320"}, {"NP", "42"}, {"SM", "200"}}});
    ListWindow *w = open(QStringLiteral("ZARVED"), int(ved[0]));
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->ListKind(), "ZARVED");
    QMenu *keys = w->menu(QStringLiteral("RxMenuZarKey"));
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(w->button(QStringLiteral("SbFind"))->menu(), keys);
    ASSERT_EQ(keys->actions().size(), 2);
    EXPECT_EQ(keys->actions()[1]->text(), "ФИО");

    // A main-calculation row is no line of this statement's list; the rule refuses it still.
    const DeleteRule calculated = rule(*w, lines[0]);
    EXPECT_EQ(calculated.kind, DeleteRule::Kind::Refuse);
    EXPECT_EQ(calculated.text, data::RetMsg(1));

    std::vector<common::MessageRequest> shown;
    indexAll(); // before the other workstation opens the tables
    {
        Station other; // holds the employee's row: his mark cannot be written
        ASSERT_EQ(other.ask("lock " + table("SPRRAB") + " " + std::to_string(people[0])), "ok");
        shown = press(*w, lines[1]);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].kind, MessageKind::Confirm);
        EXPECT_EQ(messenger.texts(MessageKind::Error).size(), 1u) << "the mark's failure told";
        EXPECT_FALSE(deleted("ZARVED", lines[1]));
    }
    shown = press(*w, lines[1]);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, MessageKind::Confirm);
    EXPECT_EQ(shown[0].text.left(10), "Документ \"");
    EXPECT_TRUE(deleted("ZARVED", lines[1]));
    EXPECT_EQ(field("SPRRAB", people[0], "NO_RAS"), "F");
    EXPECT_EQ(field("SPRRAB", people[1], "NO_RAS"), "T");
    EXPECT_EQ(w->sumLabel()->text(), "200.00");
}

// Employees: the archive and (so that nothing is left nameless) HR orders and hand-entered pay
// rows refuse; an employee with only the main calculation's rows goes together with them.
TEST_F(ListDeleteTest, EmployeeWithHistoryIsRefusedAndOneWithoutGoesWithHisCalculatedRows)
{
    const auto people =
        append("SPRRAB", {{{"TN", "21"}, {"FAM", "Архивный"}},
                          {{"TN", "22"}, {"FAM", "Приказной"}},
                          {{"TN", "23"}, {"FAM", "Ручной"}},
                          {{"TN", "24"}, {"FAM", "Иванов"}, {"IMIA", "Иван"}, {"OTCH", "Ив"}}});
    append("ARCHIV", {{{"TN", "21"}, {"MES", "202511"}}});
    append("KADRS", {{{"TN", "22"}, {"ID", "ПРИЕМ"}, {"NUMP", "7"}}});
    append("ZARVX", {{{"TN", "23"}, {"VOP", "321"}, {"NP", "0"}, {"SM", "10"}}});
    const auto calculated =
        append("ZARVX", {{{"TN", "24"}, {"VOP", "320"}, {"NP", "99999"}, {"SM", "10"}},
                         {{"TN", "24"}, {"VOP", "321"}, {"NP", "99999"}, {"SM", "20"}},
                         {{"TN", "25"}, {"VOP", "320"}, {"NP", "99999"}, {"SM", "30"}}});
    ListWindow *w = open(QStringLiteral("SR"));
    ASSERT_NE(w, nullptr);
    for (int i = 0; i < 3; ++i) {
        const auto shown = press(*w, people[size_t(i)]);
        ASSERT_EQ(shown.size(), 1u) << i;
        EXPECT_EQ(shown[0].kind, MessageKind::Error) << i;
        EXPECT_EQ(shown[0].text, kHistory) << i;
        EXPECT_FALSE(deleted("SPRRAB", people[size_t(i)])) << i;
    }
    const auto shown = press(*w, people[3]);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Табельный 24 Иванов Иван Ив\rбудет удален. Подтвердите удаление !");
    EXPECT_TRUE(deleted("SPRRAB", people[3]));
    EXPECT_TRUE(deleted("ZARVX", calculated[0]));
    EXPECT_TRUE(deleted("ZARVX", calculated[1]));
    EXPECT_FALSE(deleted("ZARVX", calculated[2])) << "another employee's row";
}

// An employee goes with his rich-text notes, so that one given his number later does not show
// them; a natural person of his number keeps them, and other numbers' notes stay.
TEST_F(ListDeleteTest, EmployeeGoesWithHisNotesUnlessAPersonOfHisNumberHasThem)
{
    const auto number = [](const char *tn) { return QString(tn).rightJustified(20).toStdString(); };
    const auto people = append(
        "SPRRAB", {{{"TN", "24"}, {"FAM", "Заметный"}}, {{"TN", "26"}, {"FAM", "Принятый"}}});
    append("SPRFL", {{{"TN", "26"}, {"FAM", "Принятый"}}});
    const auto notes = append("INFO", {{{"ID", "SR"}, {"NUMBER", number("24")}, {"NPP", "1"}},
                                       {{"ID", "SR"}, {"NUMBER", number("24")}, {"NPP", "2"}},
                                       {{"ID", "SR"}, {"NUMBER", number("240")}, {"NPP", "1"}},
                                       {{"ID", "VOP"}, {"NUMBER", number("24")}, {"NPP", "1"}},
                                       {{"ID", "SR"}, {"NUMBER", number("26")}, {"NPP", "1"}}});
    ListWindow *w = open(QStringLiteral("SR"));
    ASSERT_NE(w, nullptr);
    press(*w, people[0]);
    press(*w, people[1]);
    ASSERT_TRUE(deleted("SPRRAB", people[0]));
    ASSERT_TRUE(deleted("SPRRAB", people[1]));
    const struct
    {
        const char *what;
        bool gone;
    } expected[] = {{"his first note", true},
                    {"his second note", true},
                    {"the note of employee 240", false},
                    {"the note of payment type 24", false},
                    {"the note a natural person of the number shares", false}};
    for (size_t i = 0; i < notes.size(); ++i)
        EXPECT_EQ(deleted("INFO", notes[i]), expected[i].gone) << expected[i].what;
}

// A record another workstation holds, the employee's own or one of his calculated rows: an
// error naming him, and nothing is deleted, neither he nor any of his rows.
TEST_F(ListDeleteTest, RecordLockedElsewhereDeletesNothing)
{
    const auto people = append("SPRRAB", {{{"TN", "24"}, {"FAM", "Занятый"}}});
    const auto calculated = append("ZARVX", {{{"TN", "24"}, {"VOP", "320"}, {"NP", "99999"}},
                                             {{"TN", "24"}, {"VOP", "321"}, {"NP", "99999"}}});
    const struct
    {
        std::string table;
        uint32_t recNo;
    } held[] = {{"SPRRAB", people[0]}, {"ZARVX", calculated[1]}};
    ListWindow *w = open(QStringLiteral("SR"));
    ASSERT_NE(w, nullptr);
    for (const auto &h : held) {
        Station other;
        ASSERT_EQ(other.ask("lock " + table(h.table) + " " + std::to_string(h.recNo)), "ok");
        const auto shown = press(*w, people[0]);
        ASSERT_EQ(shown.size(), 2u) << h.table;
        EXPECT_EQ(shown[1].kind, MessageKind::Error) << h.table;
        EXPECT_EQ(shown[1].text, "Работник 24 не удален: его запись или записи его расчета "
                                 "заняты другим пользователем.")
            << h.table;
        EXPECT_FALSE(deleted("SPRRAB", people[0])) << h.table;
        EXPECT_FALSE(deleted("ZARVX", calculated[0])) << h.table;
        EXPECT_FALSE(deleted("ZARVX", calculated[1])) << h.table;
        EXPECT_GE(w->model().rowOf(people[0]), 0) << h.table;
    }
    // Once the other workstation lets go, the same delete goes through whole.
    press(*w, people[0]);
    EXPECT_TRUE(deleted("SPRRAB", people[0]));
    EXPECT_TRUE(deleted("ZARVX", calculated[0]));
    EXPECT_TRUE(deleted("ZARVX", calculated[1]));
}

// Payment types go only when the settings allow it; the other kinds' questions.
TEST_F(ListDeleteTest, PaymentTypesFollowTheSettingAndOtherKindsAsk)
{
    allowDeletingTypes(false);
    ListWindow *vop = open(QStringLiteral("VOP"));
    ASSERT_NE(vop, nullptr);
    const uint32_t type = vop->model().recNoAt(vop->model().RowCount() - 1);
    auto shown = press(*vop, type);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Нельзя удалять Вид оплаты!!!");
    EXPECT_FALSE(deleted("SPRVOP", type));
    allowDeletingTypes(true);
    EXPECT_EQ(rule(*vop, type).kind, DeleteRule::Kind::Ask);
    EXPECT_TRUE(rule(*vop, type).text.startsWith("Вид оплаты "));

    const auto order = append(
        "KADRS", {{{"TN", "1003"}, {"FIO", "Петров П.П."}, {"ID", "ПРИЕМ"}, {"NUMP", "12"}}});
    ListWindow *kadrs = open(QStringLiteral("KADRS"));
    ASSERT_NE(kadrs, nullptr);
    EXPECT_EQ(rule(*kadrs, order[0]).text, "Табельный 1003 Петров П.П.\rПриказ \"ПРИЕМ\" Номер 12\r"
                                           "будет удален. Подтвердите удаление !");
    const auto document = append("JUR1", {{{"TN", "1003"}, {"FIO", "Петров П.П."}}});
    ListWindow *journal = open(QStringLiteral("JUR1"));
    ASSERT_NE(journal, nullptr);
    EXPECT_EQ(rule(*journal, document[0]).text,
              "Табельный 1003 Петров П.П.\rДокумент будет удален. Подтвердите удаление !");
    const auto person = append("SPRFL", {{{"TN", "5"}, {"FAM", "Новый"}, {"IMIA", "Н"}}});
    ListWindow *psr = open(QStringLiteral("PSR"));
    ASSERT_NE(psr, nullptr);
    EXPECT_EQ(rule(*psr, person[0]).text,
              "\"Новый Н \" будет удален из предарительного списка.\r\nПодтвердите удаление !");
}

// With deleting allowed, a payment type that rows of the pay month or the archive use is asked
// for once more with their count; "Нет" there keeps it. An unused one is asked for once.
TEST_F(ListDeleteTest, APaymentTypeInUseIsAskedForOnceMoreWithItsRows)
{
    allowDeletingTypes(true);
    const auto types = append("SPRVOP", {{{"VOP", "901"}, {"NAMEO", "Разовая премия"}},
                                         {{"VOP", "902"}, {"NAMEO", "Неиспользуемый"}}});
    append("ZARVX", {{{"TN", "1003"}, {"VOP", "901"}, {"NP", "0"}, {"SM", "10"}},
                     {{"TN", "1004"}, {"VOP", "901"}, {"NP", "99999"}, {"SM", "20"}},
                     {{"TN", "1004"}, {"VOP", "90"}, {"NP", "0"}, {"SM", "20"}}});
    append("ZARARC", {{{"MES", "202511"}, {"TN", "1003"}, {"VOP", "901"}, {"SM", "30"}}});
    ListWindow *vop = open(QStringLiteral("VOP"));
    ASSERT_NE(vop, nullptr);

    const struct
    {
        const char *what;
        uint32_t type;
        std::vector<DialogResult> answers;
        size_t questions;
        bool gone;
    } cases[] = {
        {"used, kept at the second question",
         types[0],
         {DialogResult::Yes, DialogResult::No},
         2,
         false},
        {"used, confirmed twice", types[0], {DialogResult::Yes, DialogResult::Yes}, 2, true},
        {"unused", types[1], {DialogResult::Yes}, 1, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        for (const DialogResult a : c.answers)
            host.messages.scriptAnswer(a);
        const auto shown = press(*vop, c.type, DialogResult::No);
        ASSERT_EQ(shown.size(), c.questions);
        if (c.questions == 2)
            EXPECT_EQ(shown[1].text, "Вид оплаты 901 есть в начислениях и удержаниях расчетного "
                                     "месяца и архива.\rСтрок с ним: 3. Все равно удалить его?");
        EXPECT_EQ(deleted("SPRVOP", c.type), c.gone);
    }
}

// Groups: one with rows stays, an empty one is asked for.
TEST_F(ListDeleteTest, GroupWithRowsIsRefusedAndAnEmptyOneAsked)
{
    const auto rows = append("SPRRAB", {{{"IS_FOLDER", "1"}, {"COD", "900"}, {"FAM", "Цех"}},
                                        {{"TN", "31"}, {"PARENT", "900"}, {"FAM", "Внутри"}}});
    ListWindow *w = open(QStringLiteral("SR"));
    ASSERT_NE(w, nullptr);
    const DeleteRule full = rule(*w, rows[0], true);
    EXPECT_EQ(full.kind, DeleteRule::Kind::Refuse);
    EXPECT_EQ(full.text, "Нельзя удалять группу, в которой есть записи!!!");
    Station other; // the list holds SPRRAB open: the row goes through a shared cursor
    ASSERT_EQ(other.ask("delete " + table("SPRRAB") + " " + std::to_string(rows[1])), "ok");
    const DeleteRule empty = rule(*w, rows[0], true);
    EXPECT_EQ(empty.kind, DeleteRule::Kind::Ask);
    EXPECT_EQ(empty.text, "Группа \"Цех\"\rбудет удалена. Подтвердите удаление !");
    w->FormActivate(); // reads what the other workstation wrote
    const auto shown = press(*w, rows[0]);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, empty.text);
    EXPECT_TRUE(deleted("SPRRAB", rows[0]));
    EXPECT_LT(w->model().rowOf(rows[0]), 0);
}

// A month without statements: the list is empty and Del asks nothing and deletes nothing.
TEST_F(ListDeleteTest, DelOnAnEmptyStatementListDoesNothing)
{
    common::SetPayMonthProvider([] { return QStringLiteral("202602"); });
    ListWindow *w = open(QStringLiteral("VED"));
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->model().RowCount(), 0);
    EXPECT_FALSE(w->button(QStringLiteral("SbDelete"))->isEnabled());
    host.messages.defaultAnswer = DialogResult::Yes;
    QTest::keyClick(w->grid(), Qt::Key_Delete);
    QTest::keyClick(w->grid(), Qt::Key_F8);
    w->SbDeleteClick();
    EXPECT_TRUE(host.messages.messages.empty());
    EXPECT_EQ(w->model().RowCount(), 0);
}

// In the timesheet Del while a cell is edited belongs to the editor: nobody is deleted.
TEST_F(ListDeleteTest, DelWhileACellIsEditedKeepsTheEmployee)
{
    ListWindow *tab = open(QStringLiteral("TAB"));
    ASSERT_NE(tab, nullptr);
    lists::ListModel &m = tab->model();
    const int den = columnOf(m, "DEN");
    ASSERT_GE(den, 0);
    tab->grid()->setFocus();
    tab->grid()->setCurrentIndex(m.index(2, den));
    const uint32_t recNo = m.recNoAt(2);
    QTest::keyClick(tab->grid(), '1');
    ASSERT_TRUE(tab->editingCell());
    host.messages.messages.clear();
    host.messages.defaultAnswer = DialogResult::Yes;
    auto *editor = tab->grid()->viewport()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Delete);
    host.messages.defaultAnswer = DialogResult::No;
    EXPECT_TRUE(host.messages.texts(MessageKind::Confirm).empty());
    EXPECT_FALSE(deleted("SPRRAB", recNo));
}

} // namespace liststest
