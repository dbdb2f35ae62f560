// The record window's logic on the demonstration base: the table of each kind, the plan of a
// description, the values a record loads with, the personnel numbers, the captions and the first
// focus by kind and mode.
#include "record_fixture.h"

#include "common/dates.h"
#include "data/order_services.h"

#include <QDate>

namespace liststest {
namespace {

using lists::RecordControl;
using lists::RecordForm;

// Exercises the record window's form logic directly, with no window opened. A test prepares rows
// or a description on its own copy of the base, builds a RecordForm with make(), runs load() on it
// and checks the returned values, caption and focus, or reads the plans the form made at creation.
// The order matters: the form takes its kind and sub-kind from the data module when it is created,
// so the hand-over fields and any description must be in place before make(). Elements, plans and
// loaded values are parallel lists, so one element index serves all three.
class RecordFormTest : public RecordTest
{
protected:
    // The constructor gets no kind as an argument: it picks it up from EditKind and EditId1, which
    // is why both are set just before it runs.
    std::unique_ptr<RecordForm> make(const QString &kind, const QString &subKind = {})
    {
        dm.EditKind = kind;
        dm.EditId1 = subKind;
        return std::make_unique<RecordForm>(dm, host.user);
    }

    // Kind and sub-kind come from the form and not from dm, whose hand-over fields are already
    // cleared once the form exists. recNo is the row to edit, or for a new record the row the
    // caller stands on.
    lists::RecordLoad load(RecordForm &form, char mode, int recNo)
    {
        return form.load({form.kind(), form.subKind(), QLatin1Char(mode), 0, recNo});
    }

    // The result refers into l, so a load passed as a temporary may be read only within the same
    // statement. A name that was not built fails the test without stopping it, and the static
    // empty value keeps the reference valid.
    const lists::ElementValue &value(const RecordForm &form, const lists::RecordLoad &l,
                                     const char *name)
    {
        const int i = form.builtElement(QString::fromLatin1(name));
        EXPECT_GE(i, 0) << name;
        static const lists::ElementValue none;
        return i >= 0 ? l.values[size_t(i)] : none;
    }

    // A negative focus index means no element was chosen; it becomes an empty name, which the case
    // tables write as "".
    QString focusName(const RecordForm &form, const lists::RecordLoad &l)
    {
        return l.focus >= 0 ? form.elements()[size_t(l.focus)].Name : QString();
    }

    // The catalogue row of the journal, as the journal's list leaves TableSys.
    void standOnJournal()
    {
        data::OpenRequest r;
        r.folder = QStringLiteral("DBF\\");
        r.name = QStringLiteral("SYSFILE");
        // The ASSERTs leave only this helper, so a caller goes on after a failure here. TableSys
        // stays open and on the found row, since the forms created afterwards read it there.
        ASSERT_TRUE(dm.OpenApDBF(dm.TableSys, r).ok());
        ASSERT_GT(dm.TableSys->locate("IMREC = 'JUR1'"), 0u);
    }
};

// Kinds are matched without regard to case: "jur12" finds table JUR12. A journal needs a number
// that is known as one, so "JUR" and "JURX" give no table, and neither does an empty kind. JUR1
// and JUR12 are different tables under the same tag name, JUR1.
TEST(RecordTables, EachKindEditsItsTable)
{
    const struct
    {
        const char *kind, *table, *tag;
    } cases[] = {
        {"SR", "SPRRAB", "SR_1"}, {"PSR", "SPRFL", "SR_1"},   {"VOP", "SPRVOP", "SVOP_1"},
        {"PRM", "PARM", "Parm1"}, {"ARC", "ARCHIV", "ARC_1"}, {"KADRS", "KADRS", "KD1"},
        {"JUR1", "JUR1", "JUR1"}, {"jur12", "JUR12", "JUR1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        const auto t = lists::RecordTableOf(QString::fromLatin1(c.kind));
        ASSERT_TRUE(t.has_value());
        EXPECT_EQ(t->table, QString::fromLatin1(c.table));
        EXPECT_EQ(t->tag, QString::fromLatin1(c.tag));
    }
    for (const char *kind : {"TAB", "ZAR", "JUR", "JURX", ""})
        EXPECT_FALSE(lists::RecordTableOf(QString::fromLatin1(kind)).has_value()) << kind;
}

// The sub-kind is given in small letters to show that the form raises it to capitals. Both
// hand-over fields must be empty afterwards, or the next form created could pick up a stale kind.
TEST_F(RecordFormTest, CreationTakesTheHandOverFields)
{
    auto form = make(QStringLiteral("KADRS"), QStringLiteral("прием"));
    EXPECT_EQ(form->kind(), "KADRS");
    EXPECT_EQ(form->subKind(), "ПРИЕМ");
    EXPECT_TRUE(form->described());
    EXPECT_TRUE(dm.EditKind.isEmpty());
    EXPECT_TRUE(dm.EditId1.isEmpty());
}

TEST_F(RecordFormTest, CaptionsAndFocusByKindAndMode)
{
    standOnEmployee(1003);
    // The number is taken now because TableSR is the cursor the list shares with the form, and
    // later steps may move it.
    const int employee = int(dm.TableSR->recno());
    const int person = int(appendRow("SPRFL", {{"TN", "5001"}, {"FAM", "Котов"}}));
    const int type = int(rowWhere("SPRVOP", "VOP = 110"));
    const int december = int(rowWhere("PARM", "DTOS(DTTAR) = '20251201'"));
    const int archived = int(rowWhere("ARCHIV", "TN = 1003 .AND. MES = '202511'"));
    // The order's ID is what ties the row to its sub-kind, so it has to equal the capitalised
    // ПРИЕМ used in the cases below.
    const int hiring = int(appendRow(
        "KADRS", {{"ID", "ПРИЕМ"}, {"NUMP", "1-К"}, {"DATP", "01.12.2025"}, {"TN", "1003"}}));
    const int sickLeave = int(appendRow("JUR1", {{"TN", "1003"}, {"FIO", "Морозова"}}));
    standOnJournal();
    const struct
    {
        const char *kind, *subKind;
        char mode;
        int recNo;
        // No caption at all (nullopt, a new archive record) is a different result from an empty
        // one, so the comparison below is made on the optional itself.
        std::optional<QString> caption;
        const char *focus;
    } cases[] = {
        {"SR", "", 'n', employee, "Новый сотрудник", "TN"},
        {"SR", "", 'k', employee, "Правка: Морозова Елена Андреевна", "FAM"},
        {"PSR", "", 'n', person, "Новое физическое лицо", "FAM"},
        {"PSR", "", 'k', person, "Правка", "IMIA"},
        // VOP is a masked edit of a numeric field: typing goes into the code at once.
        {"VOP", "", 'n', type, "Новый вид оплаты", "VOP"},
        {"VOP", "", 'k', type, "Правка вида оплаты", "NAMEO"},
        {"PRM", "", 'n', december, "Программные параметры", ""},
        {"PRM", "", 'k', december, "Общие параметры за Декабрь 2025 года", ""},
        {"ARC", "", 'n', archived, std::nullopt, ""},
        {"ARC", "", 'k', archived, "Архив данных за Ноябрь 2025 года: Морозова Елена Андреевна",
         ""},
        {"KADRS", "ПРИЕМ", 'n', hiring, "Новый \"Приказ о приеме на работу\"", "NUMP"},
        // TN of an order is a button edit, and the rule asks for a masked one.
        {"KADRS", "ПРИЕМ", 'k', hiring, "Правка \"Приказ о приеме на работу\"", ""},
        {"JUR1", "", 'n', sickLeave, "Новый \"Больничные листы\"", "TN"},
        // FIO first, then the first enabled control of page COM.
        {"JUR1", "", 'k', sickLeave, "Правка", "TN"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.mode);
        auto form = make(QString::fromUtf8(c.kind), QString::fromUtf8(c.subKind));
        ASSERT_TRUE(form->described());
        if (c.kind == std::string("SR"))
            standOnEmployee(1003); // pFio reads the employee the list stands on
        // The form is built anew for each case, so nothing loaded in one mode can carry over into
        // the next.
        const lists::RecordLoad l = load(*form, c.mode, c.recNo);
        EXPECT_EQ(l.caption, c.caption);
        EXPECT_EQ(focusName(*form, l), QString::fromLatin1(c.focus));
    }
    EXPECT_TRUE(messages().messages.empty());
}

TEST_F(RecordFormTest, PersonnelNumbers)
{
    standOnEmployee(1003);
    const int employee = int(dm.TableSR->recno());
    auto sr = make(QStringLiteral("SR"));
    // A new employee gets the next free number in an enabled, editable TN.
    lists::RecordLoad l = load(*sr, 'n', employee);
    EXPECT_EQ(value(*sr, l, "TN").text, "1026");
    EXPECT_EQ(value(*sr, l, "TN").enabled, true);
    EXPECT_TRUE(value(*sr, l, "TN").editable);
    // The same form is loaded a second time, now for editing: the stored number replaces the
    // proposed 1026, and TN is locked because the record already exists.
    l = load(*sr, 'k', employee);
    EXPECT_EQ(value(*sr, l, "TN").text, "1003");
    EXPECT_EQ(value(*sr, l, "TN").enabled, false);

    // A natural person: 5001 in an empty table, else the highest number + 1; never editable.
    auto psr = make(QStringLiteral("PSR"));
    // Row 0 stands for no current row; a new record must load without one, as happens when the
    // table is empty.
    l = load(*psr, 'n', 0);
    EXPECT_EQ(value(*psr, l, "TN").text, "5001");
    EXPECT_EQ(value(*psr, l, "TN").enabled, false);
    appendRow("SPRFL", {{"TN", "5007"}});
    appendRow("SPRFL", {{"TN", "5003"}});
    // The rows are appended out of order on purpose: the highest number, 5007, gives 5008, while
    // the last row, 5003, would have given 5004.
    EXPECT_EQ(value(*psr, load(*psr, 'n', 0), "TN").text, "5008");

    // The archive never changes the number and hides its button.
    auto arc = make(QStringLiteral("ARC"));
    // Any archived month of the employee will do, as only the state of the number is checked and
    // not its value.
    l = load(*arc, 'k', int(rowWhere("ARCHIV", "TN = 1003")));
    EXPECT_EQ(value(*arc, l, "TN").enabled, false);
    EXPECT_TRUE(value(*arc, l, "TN").hideButton);
    EXPECT_TRUE(messages().messages.empty());
}

TEST_F(RecordFormTest, AnEditedRecordShowsItsFields)
{
    standOnEmployee(1003);
    const uint32_t employee = dm.TableSR->recno();
    {
        // The row is changed through a separate cursor and posted before the form loads, so the
        // load has to read it from the table. The address is written twice, in its own fields and
        // as the joined text in ADDRES, and the two agree.
        data::TableObject t(QStringLiteral("writer"));
        ASSERT_TRUE(dm.OpenApDBF(t, {QStringLiteral("DBF\\"), QStringLiteral("SPRRAB"), {}}).ok());
        t->goTo(employee);
        t->edit();
        t->setText(t->fieldIndex("INDEKSR"), "620014");
        t->setText(t->fieldIndex("CITYR"), "Екатеринбург");
        t->setText(t->fieldIndex("FLATR"), "12");
        // Empty parts keep their commas, so position decides the meaning: counting from 0, the
        // index is part 0, the city part 3 and the flat part 8.
        t->setText(t->fieldIndex("ADDRES"), "620014,,,Екатеринбург,,,,,12");
        t->setText(t->fieldIndex("ZT"), "20");
        t->post();
        dm.CloseTable(t);
    }
    auto form = make(QStringLiteral("SR"));
    const lists::RecordLoad l = load(*form, 'k', int(employee));
    EXPECT_EQ(value(*form, l, "FAM").text, "Морозова"); // without the field's blanks
    // Numeric elements carry a number beside the text; hasNumber tells a real value from one that
    // was never set.
    EXPECT_TRUE(value(*form, l, "OKLAD").hasNumber);
    EXPECT_EQ(value(*form, l, "OKLAD").number, 40000);
    EXPECT_EQ(value(*form, l, "DATR").text, "25.01.1992");
    EXPECT_EQ(value(*form, l, "DATU").text, ""); // an empty date
    EXPECT_EQ(value(*form, l, "NC").number, 1);  // a book code by number
    EXPECT_EQ(value(*form, l, "ZT").text, "20"); // and by text
    EXPECT_TRUE(value(*form, l, "YES_RAS").checked);
    EXPECT_FALSE(value(*form, l, "PROF").checked);

    const int address = form->builtElement(QStringLiteral("ADDRES"));
    ASSERT_GE(address, 0);
    EXPECT_EQ(form->elements()[size_t(address)].EditorKind, "Addres");
    EXPECT_EQ(l.values[size_t(address)].text, "620014,,,Екатеринбург,,,,,12");
    // The separate parts live in the form's element, while the load's value holds only the joined
    // text. A part left blank, such as the street, comes back as an empty string.
    const data::InfoAddres &parts = form->elements()[size_t(address)].Address;
    EXPECT_EQ(parts[data::InfoAddres::Index], "620014");
    EXPECT_EQ(parts[data::InfoAddres::City], "Екатеринбург");
    EXPECT_EQ(parts[data::InfoAddres::Flat], "12");
    EXPECT_EQ(parts[data::InfoAddres::Street], "");
}

TEST_F(RecordFormTest, ANewRecordTakesItsInitialValues)
{
    // An order: NUMP the next number of the kind this year, DATP today; Init "NC" is written
    // for the employee's row and cannot be worked out on an order's: the box stays empty.
    appendRow("KADRS", {{"ID", "УВОЛЬНЕНИЕ"},
                        {"NUMP", "4-К"},
                        {"DATP", common::ShortDateText(QDate::currentDate()).toStdString()}});
    // The row with 4-К must be in the table before the load, since the proposed number is worked
    // out from the orders already there: 4 gives 5-К.
    auto form = make(QStringLiteral("KADRS"), QStringLiteral("УВОЛЬНЕНИЕ"));
    const lists::RecordLoad l = load(*form, 'n', int(rowWhere("KADRS", "NUMP = '4-К'")));
    // Checked twice: against the shared numbering function, so the form cannot drift from it, and
    // against the literal, so a change in that function shows too.
    EXPECT_EQ(value(*form, l, "NUMP").text,
              data::DefNewNumKadr(dm, QStringLiteral("УВОЛЬНЕНИЕ"), QDate::currentDate()));
    EXPECT_EQ(value(*form, l, "NUMP").text, "5-К");
    EXPECT_EQ(value(*form, l, "NUMP").enabled, true);
    EXPECT_EQ(value(*form, l, "DATP").text, common::ShortDateText(QDate::currentDate()));
    // The box has a number, and it is 0: an Init that cannot be worked out gives the empty choice
    // and, as checked below, no message.
    EXPECT_TRUE(value(*form, l, "NC1").hasNumber);
    EXPECT_EQ(value(*form, l, "NC1").number, 0);
    EXPECT_EQ(value(*form, l, "TN").text, "");
    EXPECT_TRUE(messages().messages.empty());

    // A check box of a new record shows the caller's current row.
    auto vop = make(QStringLiteral("VOP"));
    const int accrual = int(rowWhere("SPRVOP", "VOP = 110"));
    const int deduction = int(rowWhere("SPRVOP", "VOP = 302"));
    // Both loads use one form, so the second also proves that the tick from the accrual row does
    // not remain when the current row is a deduction.
    EXPECT_TRUE(value(*vop, load(*vop, 'n', accrual), "PVP").checked);
    EXPECT_FALSE(value(*vop, load(*vop, 'n', deduction), "PVP").checked);
}

TEST_F(RecordFormTest, AMissingDescriptionIsTold)
{
    // The warning comes from creation itself, as nothing has been loaded when it is checked. It
    // names both kind and sub-kind, which together select a description.
    auto form = make(QStringLiteral("KADRS"), QStringLiteral("ОБУЧЕНИЕ"));
    EXPECT_FALSE(form->described());
    EXPECT_TRUE(form->elements().empty());
    const auto warnings = messages().texts(common::MessageKind::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "Не нахожу описание формы для KADRS ОБУЧЕНИЕ\n"
                           "Для решения данной проблемы\n"
                           "опишите форму в окне \"Администрирование\"");
    // It still loads and names itself.
    EXPECT_EQ(load(*form, 'n', 0).caption, "Новый \"\"");
}

TEST_F(RecordFormTest, PlansEachElement)
{
    // Written before make(), because the description is read and planned at creation. Each line
    // becomes one element, the blank one included, so the case numbers below are line positions
    // counted from 0.
    describe(QStringLiteral("JUR1"), {},
             QStringLiteral("Type=Form, Height=300, Width=500, Size=10;\r\n"
                            "Type=List, Name=COM, Caption=\"Лист\";\r\n"
                            "Type=Panel, Name=P1, Caption=\"Группа\", Parent=COM;\r\n"
                            "Type=MaskEdit, Name=TN;\r\n"
                            "Type=MaskEdit, Name=SM, Parent=P1;\r\n"
                            "Type=MaskEdit, Name=DATN, Parent=p1;\r\n"
                            "Type=MaskEdit, Name=FIO, EditMask=\">LL\";\r\n"
                            "Type=MaskEdit, Name=fio;\r\n"
                            "Type=CheckBox, Name=NOSUCH;\r\n"
                            "Type=ComboBox, Name=DNI;\r\n"
                            "Type=Image, Name=PIC;\r\n"
                            "Type=StringGrid, Name=GRID;\r\n"
                            "\r\n"
                            "Type=RichView, Name=RV, Parent=COM;\r\n"
                            "Type=BitBtn, Name=BitBtn1, Parent=P1;\r\n"));
    auto form = make(QStringLiteral("JUR1"));
    const struct
    {
        // The container is the position of the parent's element, for example 2 for P1, or one of
        // the special values for no container and the main panel. An element with no Parent goes
        // to the page, COM, at 1.
        int element;
        RecordControl control;
        int container;
        const char *fieldType, *editorKind;
    } cases[] = {
        {0, RecordControl::Form, lists::kNoContainer, "", ""},
        {1, RecordControl::Page, lists::kNoContainer, "", ""},
        {2, RecordControl::Panel, 1, "", ""},
        {3, RecordControl::ButtonEdit, 1, "", ""}, // TN is a button edit whatever its type
        {4, RecordControl::NumericEdit, 2, "N", "NumericEdit"},
        {5, RecordControl::DateEdit, 2, "D", "DateEdit"}, // parents compare without case
        {6, RecordControl::MaskEdit, 1, "C", "MaskEdit"},
        {7, RecordControl::None, lists::kNoContainer, "", ""}, // no field "fio": names are exact
        {8, RecordControl::None, lists::kNoContainer, "", ""}, // no such field
        {9, RecordControl::LookupBox, 1, "N", ""},
        {10, RecordControl::None, lists::kNoContainer, "", ""},
        {11, RecordControl::None, lists::kNoContainer, "", ""},
        {12, RecordControl::None, lists::kNoContainer, "", ""}, // an empty line
        {13, RecordControl::RichText, 1, "", ""},
        {14, RecordControl::Button, lists::kMainPanel, "", ""}, // always on the main panel
    };
    // An ASSERT, because the loop and the checks after it index the plans by position.
    ASSERT_EQ(form->plans().size(), std::size(cases));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.element);
        const lists::ElementPlan &p = form->plans()[size_t(c.element)];
        const lists::TObjInfo &e = form->elements()[size_t(c.element)];
        EXPECT_EQ(p.control, c.control);
        EXPECT_EQ(p.container, c.container);
        EXPECT_EQ(e.FieldType, QString::fromLatin1(c.fieldType));
        EXPECT_EQ(e.EditorKind, QString::fromLatin1(c.editorKind));
    }
    // Decimals and length come from the table's field, as the description gives neither for SM or
    // FIO. The mask is translated to the edit control's own form: ">LL" becomes ">AA;_".
    EXPECT_EQ(form->plans()[4].decimals, 2);
    EXPECT_EQ(form->plans()[6].length, 50);
    EXPECT_EQ(form->plans()[6].mask.inputMask, ">AA;_");
    // The described parent, P1, is overwritten in the element too, so its Parent agrees with the
    // plan.
    EXPECT_EQ(form->elements()[14].Parent, "PanelMain");
    EXPECT_TRUE(messages().messages.empty()); // a missing field is no fault of the form
}

// One warning collects the faulty names in the order of their lines. NUMDOC names a label, which
// cannot hold controls; FIO names a panel that comes only later; SM names nothing that exists; l1
// repeats L1, as repeats are found without regard to case; COM is a plain repeat.
TEST_F(RecordFormTest, ABrokenDescriptionIsNamedOnce)
{
    describe(QStringLiteral("JUR1"), {},
             QStringLiteral("Type=List, Name=COM;\r\n"
                            "Type=Label, Name=L1, Caption=\"Номер\";\r\n"
                            "Type=MaskEdit, Name=NUMDOC, Parent=L1;\r\n"
                            "Type=MaskEdit, Name=FIO, Parent=LATER;\r\n"
                            "Type=Panel, Name=LATER;\r\n"
                            "Type=MaskEdit, Name=SM, Parent=NOWHERE;\r\n"
                            "Type=Label, Name=l1, Caption=\"Второй\";\r\n"
                            "Type=List, Name=COM;\r\n"
                            "Type=MaskEdit, Name=DNI;\r\n"));
    auto form = make(QStringLiteral("JUR1"));
    const auto warnings = messages().texts(common::MessageKind::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "В описании формы неверные элементы: NUMDOC, FIO, SM, l1, COM");
    // The first of a name is built; a control without its container is kept but not placed.
    EXPECT_EQ(form->plans()[1].control, RecordControl::Label);
    // Repeats keep their place in the list with no control, so the positions of the elements after
    // them do not shift.
    EXPECT_EQ(form->plans()[6].control, RecordControl::None);
    EXPECT_EQ(form->plans()[7].control, RecordControl::None);
    EXPECT_EQ(form->plans()[2].control, RecordControl::MaskEdit);
    EXPECT_EQ(form->plans()[2].container, lists::kNoContainer);
    EXPECT_EQ(form->plans()[3].container, lists::kNoContainer);
    EXPECT_EQ(form->plans()[5].container, lists::kNoContainer);
    // DNI names no parent and lands on the first COM, at 0; the repeated page just before it, at
    // 7, was not built and takes no controls.
    EXPECT_EQ(form->plans()[8].container, 0);
}

} // namespace
} // namespace liststest
