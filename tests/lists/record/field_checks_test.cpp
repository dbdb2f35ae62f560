// The checks a record window runs when the user leaves a field, headless on the demonstration
// base: which control gets which handler, unique numbers and codes on the window's own cursor,
// the employee of an order with what he fills in, dates, the vacation arithmetic and the days of
// a sick-leave sheet.
#include "record_fixture.h"

#include "lists/record/field_checks.h"

#include "data/table_fields.h"

#include <QFile>
#include <QRegularExpression>

namespace liststest {
namespace {

using lists::ButtonAction;
using lists::ChangeAction;
using lists::ExitCheck;
using lists::RecordControl;

// The record kind decides as much as the element name: DATK gets SickLeaveDays on JUR1 or JUR3 but
// a plain Date check on SR, and TN gets UniqueNumber on SR but Employee on KADRS. Names match
// without regard to case, as the "datk" row shows.
TEST(FieldHandlers, ByControlKindAndElement)
{
    struct Case
    {
        RecordControl control;
        // When both kladr and buttonSprav are set, kladr wins: the ADR row has "IND,REG" and
        // "VOP", yet its button is Address and pickKind stays empty.
        const char *kind, *name, *kladr, *buttonSprav;
        ExitCheck exit;
        ChangeAction change;
        ButtonAction button;
        // The book the picker opens; empty in the rows whose button is not a Picker.
        const char *pickKind;
    };
    using C = RecordControl;
    const ExitCheck noExit = ExitCheck::None;
    const ChangeAction noChange = ChangeAction::None;
    const ButtonAction noButton = ButtonAction::None;
    // On KADRS even OSNOV and X are given OrderArithmetic. That does no harm, because
    // OrderArithmetic returns nothing for a field it has no rule for, as the NUMP row of the
    // arithmetic test shows.
    const Case cases[] = {
        {C::DateEdit, "SR", "DATP", "", "", ExitCheck::Date, noChange, noButton, ""},
        {C::DateEdit, "KADRS", "DAT2", "", "", ExitCheck::DateThenArithmetic, noChange, noButton,
         ""},
        // A journal takes any date; a sick-leave sheet's dates set its days.
        {C::DateEdit, "JUR1", "DAT", "", "", noExit, noChange, noButton, ""},
        {C::DateEdit, "JUR1", "DATN", "", "", ExitCheck::SickLeaveDays, noChange, noButton, ""},
        {C::DateEdit, "JUR3", "datk", "", "", ExitCheck::SickLeaveDays, noChange, noButton, ""},
        {C::DateEdit, "SR", "DATK", "", "", ExitCheck::Date, noChange, noButton, ""},
        {C::NumericEdit, "KADRS", "DAYOTP", "", "", ExitCheck::OrderArithmetic, noChange, noButton,
         ""},
        {C::NumericEdit, "VOP", "VOP", "", "", ExitCheck::UniqueNumber, noChange, noButton, ""},
        {C::MaskEdit, "KADRS", "OSNOV", "", "", ExitCheck::OrderArithmetic, noChange, noButton, ""},
        {C::MaskEdit, "JUR1", "MSG", "", "", noExit, noChange, noButton, ""},
        {C::ButtonEdit, "SR", "TN", "", "", ExitCheck::UniqueNumber, noChange, ButtonAction::Picker,
         "PSR"},
        // The employee pickers replace a ButtonSprav picker.
        {C::ButtonEdit, "KADRS", "TN", "", "PSR", ExitCheck::Employee, ChangeAction::EmployeeName,
         ButtonAction::Picker, "SR"},
        {C::ButtonEdit, "JUR2", "TN", "", "", ExitCheck::Employee, ChangeAction::EmployeeName,
         ButtonAction::Picker, "SR"},
        {C::ButtonEdit, "SR", "VOPX", "", "VOP", noExit, noChange, ButtonAction::Picker, "VOP"},
        {C::ButtonEdit, "VOP", "VOP", "", "", ExitCheck::UniqueNumber, noChange, noButton, ""},
        {C::ButtonEdit, "SR", "ADR", "IND,REG", "VOP", noExit, ChangeAction::TakeAddress,
         ButtonAction::Address, ""},
        {C::ButtonEdit, "PSR", "NAME", "", "", noExit, noChange, noButton, ""},
        {C::LookupBox, "KADRS", "NC1", "", "", ExitCheck::OrderArithmetic, noChange, noButton, ""},
        {C::LookupBox, "SR", "NC", "", "", noExit, noChange, noButton, ""},
        {C::CheckBox, "KADRS", "X", "", "", ExitCheck::OrderArithmetic, noChange, noButton, ""},
        {C::CheckBox, "SR", "X", "", "", noExit, noChange, noButton, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.name);
        lists::TObjInfo e;
        e.Name = QString::fromUtf8(c.name);
        e.Kladr = QString::fromUtf8(c.kladr);
        e.ButtonSprav = QString::fromUtf8(c.buttonSprav);
        const lists::FieldHandlers h = lists::HandlersOf(c.control, QString::fromUtf8(c.kind), e);
        EXPECT_EQ(h.exit, c.exit);
        EXPECT_EQ(h.change, c.change);
        EXPECT_EQ(h.button, c.button);
        EXPECT_EQ(h.pickKind, c.pickKind);
        // Not a column of the table: the flag follows from the control kind alone, so it must be
        // true for a LookupBox on KADRS and on SR, and false for the other controls.
        EXPECT_EQ(h.prepareBook, c.control == C::LookupBox);
    }
}

TEST(FieldChecks, DatesAndTheVacationArithmetic)
{
    // A blank date is accepted, whether it is an empty string or the bare dots of an empty input
    // mask. Otherwise the value must exist in the calendar: 29.02.2004 passes as a leap day,
    // 31.02.2005 does not.
    EXPECT_EQ(lists::CheckDate("  .  .    "), "");
    EXPECT_EQ(lists::CheckDate(""), "");
    EXPECT_EQ(lists::CheckDate("29.02.2004"), "");
    EXPECT_EQ(lists::CheckDate("31.02.2005"), "Дата задана неверно !!!");
    EXPECT_EQ(lists::CheckDate("01.13.2005"), "Дата задана неверно !!!");

    struct Case
    {
        const char *exiting;
        // No value here means the form has no such control; an empty string means the control is
        // there but blank.
        std::optional<QString> dat1, dat2, dayotp;
        // No value here means the control must be left as it is, which is not the same as writing
        // an empty string into it.
        std::optional<QString> newDat2, newDayotp;
        const char *error;
    };
    // Both end days count. Leaving DAYOTP gives DAT2 = DAT1 + days - 1, so 28.12.2005 with 7 days
    // ends on 03.01.2006; leaving DAT2 gives DAYOTP = DAT2 - DAT1 + 1. The number of days is
    // checked before the first date is looked at: "-3" is refused even with a blank DAT1, while
    // "14" with a blank DAT1 gives nothing.
    const Case cases[] = {
        {"DAYOTP", "01.07.2005", "  .  .    ", "14", "14.07.2005", {}, ""},
        {"dayotp", "01.07.2005", "", "14.7", "14.07.2005", {}, ""}, // whole days
        {"DAYOTP", "28.12.2005", "", "7", "03.01.2006", {}, ""},
        {"DAYOTP", "  .  .    ", "", "14", {}, {}, ""}, // no first day: nothing
        {"DAYOTP", "01.07.2005", "", "", {}, {}, ""},
        {"DAYOTP", "01.07.2005", {}, "14", {}, {}, ""}, // no DAT2 control
        {"DAT2", "01.07.2005", "14.07.2005", "", {}, "14", ""},
        {"DAT2", "01.07.2005", "01.07.2005", "3", {}, "1", ""},
        {"DAT2", "01.07.2005", "14.07.2005", {}, {}, {}, ""}, // no DAYOTP control
        {"DAT2", "10.07.2005", "01.07.2005", "3", {}, {}, "Неправильно заданы даты"},
        {"DAT2", "02.07.2005", "01.07.2005", "3", {}, {}, "Неправильно заданы даты"}, // 0 days
        {"DAYOTP", "01.07.2005", "", "0", {}, {}, "Неправильно задано количество дней отпуска"},
        {"DAYOTP", "  .  .    ", "", "-3", {}, {}, "Неправильно задано количество дней отпуска"},
        {"DAT2", "01.07.2005", "  .  .    ", "3", {}, {}, ""},
        {"DAT2", "  .  .    ", "01.07.2005", "3", {}, {}, ""},
        {"DAT1", "01.07.2005", "14.07.2005", "3", {}, {}, ""},
        {"NUMP", "01.07.2005", "14.07.2005", "3", {}, {}, ""},
    };
    for (const Case &c : cases) {
        // A missing control is traced as "-", so that a failing case can be told from one with a
        // blank date.
        SCOPED_TRACE(std::string(c.exiting) + " " + c.dat1.value_or("-").toStdString() + " " +
                     c.dat2.value_or("-").toStdString());
        const lists::ArithmeticResult r =
            lists::OrderArithmetic(QString::fromLatin1(c.exiting), {c.dat1, c.dat2, c.dayotp});
        EXPECT_EQ(r.dat2, c.newDat2);
        EXPECT_EQ(r.dayotp, c.newDayotp);
        EXPECT_EQ(r.error, c.error);
    }
}

// The count includes both days: 03.02 to 07.02 is 7 - 3 + 1 = 5, and 28.02 to 02.03.2026 is 28, 1
// and 2, so 3. A blank or impossible date gives neither days nor an error here, while a last day
// before the first gives an error and no days.
TEST(FieldChecks, TheSickLeaveDaysFollowItsDates)
{
    const struct
    {
        const char *first, *last;
        std::optional<QString> days;
        const char *error;
    } cases[] = {
        {"03.02.2026", "07.02.2026", "5", ""},
        {"28.02.2026", "02.03.2026", "3", ""}, // across a month
        {"07.02.2026", "07.02.2026", "1", ""},
        {"08.02.2026", "07.02.2026", {}, "Неправильно заданы даты"},
        {"03.02.2026", "  .  .    ", {}, ""}, // the last day still to come
        {"", "07.02.2026", {}, ""},
        {"31.02.2026", "07.03.2026", {}, ""}, // no date: nothing to count from
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.first) + " " + c.last);
        const lists::SickLeaveResult r =
            lists::SickLeaveArithmetic(QString::fromLatin1(c.first), QString::fromLatin1(c.last));
        EXPECT_EQ(r.days, c.days);
        EXPECT_EQ(r.error, QString::fromUtf8(c.error));
    }
}

// Adds to the record fixture a way to run a shipped order form with other Init expressions,
// without touching the file on disk.
class FieldChecksTest : public RecordTest
{
protected:
    // The order form of a kind with the Init of some elements set.
    void describeOrderWithInits(const QString &subKind, const QString &file,
                                const std::map<QString, QString> &inits)
    {
        QFile f(QStringLiteral(MARDIAN_SOURCE_DIR "/base/DBF/memo/forms/") + file);
        // The gtest ASSERT macros return from the function they stand in, so this helper has to be
        // void.
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(f.readAll());
        for (const auto &[name, init] : inits) {
            // The pattern follows the exact spacing and attribute order of the form file, and the
            // element must already have an Init, though it may be empty.
            const QRegularExpression stored(QStringLiteral("Name=") + name +
                                            QStringLiteral(" ,Parent=COM ,Init=\"[^\"]*\""));
            // replace() does nothing when the pattern is not found, so a changed form file would
            // otherwise leave the old Init in place and the test would fail later for no clear
            // reason.
            ASSERT_TRUE(text.contains(stored)) << name.toStdString();
            text.replace(stored, QStringLiteral("Name=") + name +
                                     QStringLiteral(" ,Parent=COM ,Init=\"") + init +
                                     QStringLiteral("\""));
        }
        describe(QStringLiteral("KADRS"), subKind, text);
    }
};

// Mode 'n' compares the number with the existing rows, the one the window was opened on included;
// mode 'k' leaves the edited row out. So 1003 is refused for a new card opened from employee 1003
// but accepted when his own card is edited.
TEST_F(FieldChecksTest, UniqueNumbersAndCodes)
{
    standOnEmployee(1003);
    const int own = int(dm.TableSR->recno());
    const int vop110 = int(rowWhere("SPRVOP", "VOP = 110"));
    struct Case
    {
        const char *kind;
        char mode;
        int recNo;
        const char *element, *text, *message;
    };
    // The text is trimmed before the search and in the message: "  1012" is reported as 1012, and
    // " " counts as no number at all.
    const Case cases[] = {
        {"SR", 'n', own, "TN", "1003", " Табельный Номер=1003 уже существует !!!"},
        {"SR", 'n', own, "TN", "  1012", " Табельный Номер=1012 уже существует !!!"},
        {"SR", 'n', own, "TN", "1026", ""},
        {"SR", 'n', own, "TN", "", " Не задан табельный номер !!!"},
        {"SR", 'k', own, "TN", "1003", ""}, // his own number
        {"SR", 'k', own, "TN", "1004", " Табельный Номер=1004 уже существует !!!"},
        {"VOP", 'n', vop110, "VOP", "110", " Вид Оплаты=110 уже существует !!!"},
        {"VOP", 'k', vop110, "VOP", "110", ""},
        {"VOP", 'n', vop110, "VOP", "999", ""},
        {"VOP", 'n', vop110, "VOP", " ", " Не задан вид оплаты !!!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.kind) + c.mode + " " + c.text);
        lists::RecordWindow *w = open(QString::fromLatin1(c.kind), {}, c.mode, c.recNo);
        ASSERT_NE(w, nullptr);
        xbase::Table &t = *w->form().table().get();
        // The window's cursor on another order and row than the check uses.
        t.setOrder("");
        t.goTo(2);
        EXPECT_EQ(lists::CheckUniqueNumber(w->form(), QString::fromLatin1(c.element),
                                           QString::fromUtf8(c.text)),
                  QString::fromUtf8(c.message));
        // The check searches with the cursor the window itself uses, so it must put back both the
        // order and the row; otherwise the window would go on with another record.
        EXPECT_EQ(t.order(), "");
        EXPECT_EQ(t.recno(), 2u);
        w->close();
        // Closing only queues the deletion of the window. Sending the deferred delete here
        // destroys it before the next case opens its own.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(FieldChecksTest, TheEmployeeOfAnOrder)
{
    // NC1 and OKLAD are to take fields of the employee's row, while NUMP gets an expression that
    // cannot be evaluated, to show that one bad Init does not stop the others.
    describeOrderWithInits(QStringLiteral("ПРИЕМ"), QStringLiteral("kadrs_priem_form.txt"),
                           {{QStringLiteral("NC1"), QStringLiteral("NC")},
                            {QStringLiteral("OKLAD"), QStringLiteral("OKLAD")},
                            {QStringLiteral("NUMP"), QStringLiteral("no_such_function(1)")}});
    const uint32_t employee = rowWhere("SPRRAB", "TN = 1003");
    // Stands on somebody else first, so that finding TableSR on 1003 later proves that
    // CheckEmployee moved it.
    standOnEmployee(1010);
    lists::RecordWindow *fresh = open(QStringLiteral("KADRS"), QStringLiteral("ПРИЕМ"), 'n', 0);
    ASSERT_NE(fresh, nullptr);
    // The same object is passed to each call below, so the later expectations of empty values also
    // prove that CheckEmployee clears what an earlier call left.
    lists::EmployeeFill fill;
    EXPECT_EQ(lists::CheckEmployee(fresh->form(), dm, "9999", fill),
              " Табельный номер9999 не существует !!!");
    EXPECT_EQ(lists::CheckEmployee(fresh->form(), dm, "  ", fill), " Не задан Табельный номер !!!");
    // EmployeeName reports an unknown number only by an empty name, which lets the change handler
    // call it while the number is still being typed.
    EXPECT_EQ(lists::EmployeeName(dm, "9999"), "");

    EXPECT_EQ(lists::CheckEmployee(fresh->form(), dm, "1003", fill), "");
    EXPECT_EQ(dm.TableSR->recno(), employee) << "the current employee of the report actions";
    // Unlike CheckUniqueNumber, this check leaves the cursor moved on purpose: TableSR stays on
    // the employee found, in the order SR_1.
    EXPECT_EQ(dm.TableSR->order(), "SR_1");
    EXPECT_EQ(fill.fio, "Морозова Елена Андреевна");
    EXPECT_EQ(fill.fioElement, fresh->form().builtElement("FIO"));
    std::map<QString, lists::ElementValue> values;
    // The fill holds pairs of element index and value; keyed by name they can be checked whatever
    // the order of the elements on the form.
    for (const auto &[i, v] : fill.values)
        values[fresh->elements()[size_t(i)].Name] = v;
    // NUMP's Init cannot be worked out on the employee's row: NUMP stays as it is. DATP's
    // date() is today; the shipped form takes his position too.
    ASSERT_EQ(values.size(), 4u);
    EXPECT_EQ(values["DOLJ1"].number, 3);
    EXPECT_EQ(values.count("NUMP"), 0u);
    EXPECT_EQ(values["DATP"].text, QDate::currentDate().toString("dd.MM.yyyy"));
    // A look-up element receives its key as a number, an edit such as OKLAD receives text.
    EXPECT_TRUE(values["NC1"].hasNumber);
    EXPECT_EQ(values["NC1"].number, 1);
    EXPECT_EQ(values["OKLAD"].text, "40000");
    EXPECT_EQ(lists::EmployeeName(dm, " 1005 "), "Козлова Ольга Николаевна");

    // The same number left again takes no defaults; another number takes them again, but not
    // over what the user typed.
    EXPECT_EQ(lists::CheckEmployee(fresh->form(), dm, " 1003", fill), "");
    EXPECT_EQ(fill.fio, "Морозова Елена Андреевна");
    EXPECT_TRUE(fill.values.empty());
    fresh->form().markTyped(fresh->form().builtElement("DATP"));
    EXPECT_EQ(lists::CheckEmployee(fresh->form(), dm, "1005", fill), "");
    // Without this, DATP from the first fill would still be in the map and the count below would
    // be 1.
    values.clear();
    for (const auto &[i, v] : fill.values)
        values[fresh->elements()[size_t(i)].Name] = v;
    // The four values of the first fill less DATP, which is now marked as typed: DOLJ1, NC1 and
    // OKLAD.
    EXPECT_EQ(values.size(), 3u);
    EXPECT_EQ(values.count("DATP"), 0u);
    EXPECT_EQ(values.count("OKLAD"), 1u);

    // An edited order takes only the name.
    const uint32_t order = appendRow(QStringLiteral("KADRS"), {{"ID", "ПРИЕМ"}, {"TN", "1005"}});
    lists::RecordWindow *edited =
        open(QStringLiteral("KADRS"), QStringLiteral("ПРИЕМ"), 'k', int(order));
    ASSERT_NE(edited, nullptr);
    // The stored order has 1005, so 1003 is a changed number, and still no defaults come: here the
    // edit mode decides, not the comparison of numbers.
    EXPECT_EQ(lists::CheckEmployee(edited->form(), dm, "1003", fill), "");
    EXPECT_EQ(fill.fio, "Морозова Елена Андреевна");
    EXPECT_TRUE(fill.values.empty());
    // The checks hand their refusals back as return values and show nothing themselves; the Init
    // that failed for NUMP is silent too.
    EXPECT_TRUE(messages().messages.empty());
}

} // namespace
} // namespace liststest
