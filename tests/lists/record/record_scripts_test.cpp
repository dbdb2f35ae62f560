// Button scripts of the record window through the real language, offscreen on the
// demonstration base: the window's store, what a click hands to the script, compile and run
// errors, and the documents the buttons produce (through a fake one-employee document entry).
#include "record_fixture.h"

#include "common/dates.h"
#include "data/record_services.h"
#include "gui/date_edit.h"
#include "gui/numeric_edit.h"
#include "lang/analyzer.h"
#include "lang/vars.h"
#include "xbase/table.h"

#include <QPushButton>

namespace liststest {
namespace {

// A journal window with a counting script on BITBTN3, a report button and the save button.
const char kJournalForm[] = "Type=Form, Height=300, Width=508;\r\n"
                            "Type=List, Name=COM, Caption=\"Лист\";\r\n"
                            "Type=MaskEdit, Name=TN, Parent=COM;\r\n"
                            "Type=MaskEdit, Name=FIO, Parent=COM, Top=30;\r\n"
                            "Type=MaskEdit, Name=SM, Parent=COM, Top=60;\r\n"
                            "Type=MaskEdit, Name=DATN, Parent=COM, Top=90;\r\n"
                            "Type=MaskEdit, Name=DATK, Parent=COM, Top=120;\r\n"
                            "Type=BitBtn, Name=BITBTN3, Caption=\"Счет\";\r\n"
                            "<OnClick>\r\n"
                            "КЛИКИ = КЛИКИ + 1\r\n"
                            "ДВАЖДЫ = SM * 2\r\n"
                            "НАЧАЛО = DATN\r\n"
                            "НОВАЯ = НоваяЗапись\r\n"
                            "ИМЯ = FIO\r\n"
                            "</OnClick>\r\n"
                            "Type=BitBtn, Name=BITBTN4, Caption=\"Отчет\", "
                            "ActionReport=\"основнойрасчетзарплаты\";\r\n"
                            "Type=BitBtn, Name=BITBTN5, Caption=\"Нет отчета\", "
                            "ActionReport=\"НЕТТАКОГО\";\r\n";

class RecordScriptsTest : public RecordTest
{
protected:
    // The report engine's one-employee document, recording what it was asked for and where
    // the tables stood.
    void provideDocuments()
    {
        gui::Services::Handlers h;
        h.PrintEmployeeDocument = [this](int massotRecNo) {
            printed.push_back(massotRecNo);
            listKind = dm.LastListKind;
            kadrsRow =
                dm.TableKadrs.isOpen() && !dm.TableKadrs->eof() ? int(dm.TableKadrs->recno()) : 0;
            kadrsOrder = dm.TableKadrs.isOpen() ? dm.TableKadrs->order() : std::string();
            return true;
        };
        host.services().provide(h);
    }

    lang::Value var(lists::RecordWindow *w, const char *name)
    {
        lang::TVars &vars = w->scripts().vars();
        const int i = vars.IndexOf(QString::fromUtf8(name).toUpper());
        EXPECT_GE(i, 0) << name;
        return i >= 0 ? vars.GetValue(i) : lang::Value();
    }
    void click(lists::RecordWindow *w, const char *button)
    {
        control<QPushButton>(w, button)->click();
    }
    int journalRow()
    {
        return int(appendRow("JUR1", {{"TN", "1003"}, {"FIO", "Морозова"}, {"SM", "1234.5"}}));
    }

    std::vector<int> printed;
    QString listKind;
    int kadrsRow = 0;
    std::string kadrsOrder;
};

// The store: the three standard variables, then one per field-bound element of type N, C, D
// or L in element order (no personnel number: it is a button edit), then what scripts assign.
TEST_F(RecordScriptsTest, TheWindowsStore)
{
    describe(QStringLiteral("JUR1"), {}, QString::fromUtf8(kJournalForm));
    lists::RecordWindow *w = open(QStringLiteral("JUR1"), {}, 'k', journalRow());
    ASSERT_NE(w, nullptr);
    lang::TVars &vars = w->scripts().vars();
    QStringList names;
    for (int i = 0; i < vars.Count(); ++i)
        names << vars.GetName(i);
    EXPECT_EQ(names, QStringList({"ДАТА", "ТЕКДАТА", "НОВАЯЗАПИСЬ", "FIO", "SM", "DATN", "DATK",
                                  "КЛИКИ", "ДВАЖДЫ", "НАЧАЛО", "НОВАЯ", "ИМЯ"}));
    const double payMonthStart =
        double(common::DayNumber(common::PayMonthBound(QStringLiteral("min"))));
    EXPECT_EQ(vars.GetValue(0).toDate(), payMonthStart);
    EXPECT_EQ(vars.GetValue(1).toDate(), payMonthStart);
    EXPECT_EQ(vars.GetValue(4).toNumber(), 1);
    EXPECT_EQ(vars.GetValue(5).toDate(), payMonthStart);
    EXPECT_GT(w->scripts().programCount(w->form().builtElement(QStringLiteral("BITBTN3"))), 0);
    EXPECT_TRUE(messages().messages.empty());
}

// A click hands what the controls show to the script: a blank date as 31.12.1899, the number
// of a numeric edit; two clicks run twice against one store, which another program compiled
// and run in between does not disturb.
TEST_F(RecordScriptsTest, AClickHandsTheControlsToTheScript)
{
    describe(QStringLiteral("JUR1"), {}, QString::fromUtf8(kJournalForm));
    lists::RecordWindow *w = open(QStringLiteral("JUR1"), {}, 'k', journalRow());
    ASSERT_NE(w, nullptr);
    control<gui::DateEdit>(w, "DATN")->clear();
    control<gui::NumericEdit>(w, "SM")->setText(QStringLiteral("1 234.50"));
    click(w, "BITBTN3");
    EXPECT_TRUE(messages().messages.empty());
    EXPECT_EQ(var(w, "НАЧАЛО").kind(), lang::ValueKind::Date);
    EXPECT_EQ(var(w, "НАЧАЛО").toDate(), 1); // 31.12.1899
    EXPECT_EQ(var(w, "ДВАЖДЫ").toNumber(), 2469);
    EXPECT_EQ(var(w, "ИМЯ").toQString(), "Морозова");
    EXPECT_FALSE(var(w, "НОВАЯ").toLogical());
    EXPECT_EQ(var(w, "КЛИКИ").toNumber(), 1);

    {
        // Another window's program, compiled and run against its own store meanwhile.
        lang::TVars other;
        other.Add(QStringLiteral("КЛИКИ"), lang::Value::number(100));
        lang::CurrentVarsScope current(&other);
        lang::TLexicalAnalyzer analyzer;
        lang::Program program;
        const int n = analyzer.CompileText(QStringLiteral("КЛИКИ = КЛИКИ * 3\r\nЛИШНЯЯ = 5"));
        analyzer.CopyProgram(program);
        lang::Value result;
        analyzer.RunProgram(n, program, result);
        EXPECT_EQ(other.GetValue(0).toNumber(), 300);
    }

    control<gui::DateEdit>(w, "DATN")->setText(QStringLiteral("05.12.2025"));
    click(w, "BITBTN3");
    EXPECT_EQ(var(w, "КЛИКИ").toNumber(), 2);
    EXPECT_EQ(var(w, "НАЧАЛО").toDate(), double(common::DayNumber(QDate(2025, 12, 5))));
    EXPECT_EQ(w->scripts().vars().IndexOf(QStringLiteral("ЛИШНЯЯ")), -1);
    EXPECT_TRUE(messages().messages.empty());
}

// In a new record "НоваяЗапись" is true from the first click; after the record was saved, it
// is false.
TEST_F(RecordScriptsTest, ANewRecordIsNewFromTheFirstClick)
{
    describe(QStringLiteral("JUR1"), {}, QString::fromUtf8(kJournalForm));
    lists::RecordWindow *w = open(QStringLiteral("JUR1"), {}, 'n', 0);
    ASSERT_NE(w, nullptr);
    click(w, "BITBTN3");
    EXPECT_TRUE(var(w, "НОВАЯ").toLogical());
    EXPECT_TRUE(w->PlainSave());
    click(w, "BITBTN3");
    EXPECT_FALSE(var(w, "НОВАЯ").toLogical());
    EXPECT_TRUE(messages().messages.empty());
}

// A script that does not compile is told once, when the window is built, naming its button;
// the button then runs nothing but still produces its document. A run-time error ends the
// click: no document, and the save button's window stays open with the record saved.
TEST_F(RecordScriptsTest, CompileAndRunErrors)
{
    provideDocuments();
    describe(QStringLiteral("JUR1"), {},
             QStringLiteral("Type=List, Name=COM, Caption=\"Лист\";\r\n"
                            "Type=MaskEdit, Name=SM, Parent=COM;\r\n"
                            "Type=BitBtn, Name=BITBTN3, Caption=\"Плохо\", "
                            "ActionReport=\"ОСНОВНОЙРАСЧЕТЗАРПЛАТЫ\";\r\n"
                            "<OnClick>\r\n"
                            "X = (SM + \r\n"
                            "</OnClick>\r\n"
                            "Type=BitBtn, Name=BITBTN1, Caption=\"Записать\", "
                            "ActionReport=\"ОСНОВНОЙРАСЧЕТЗАРПЛАТЫ\";\r\n"
                            "<OnClick>\r\n"
                            "X = 1 / (SM - SM)\r\n"
                            "</OnClick>\r\n"));
    const int row = journalRow();
    lists::RecordWindow *w = open(QStringLiteral("JUR1"), {}, 'k', row);
    ASSERT_NE(w, nullptr);
    const auto compileErrors = messages().texts(common::MessageKind::Error);
    ASSERT_EQ(compileErrors.size(), 1u);
    EXPECT_TRUE(compileErrors[0].startsWith("Ошибка этапа компиляции поле \"BITBTN3\"!!!\r"))
        << compileErrors[0].toStdString();
    EXPECT_GT(compileErrors[0].size(), 40);
    EXPECT_EQ(messages().messages[0].control, w->control(QStringLiteral("BITBTN3")));
    messages().messages.clear();

    click(w, "BITBTN3");
    click(w, "BITBTN3");
    EXPECT_EQ(printed.size(), 2u);
    EXPECT_TRUE(messages().messages.empty());

    QPointer<lists::RecordWindow> alive(w);
    control<gui::NumericEdit>(w, "SM")->setValue(77);
    click(w, "BITBTN1");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(alive.isNull());
    EXPECT_EQ(messages().texts(common::MessageKind::Error).size(), 1u);
    EXPECT_EQ(printed.size(), 2u) << "no document after a failing script";
    EXPECT_EQ(rowWhere(QStringLiteral("JUR1"), "SM = 77"), uint32_t(row));
}

// Documents: an unknown id is told; a found one runs for the current employee, with the
// window's kind as the last list kind; an order's window first puts the orders' table on the
// edited order. Until the report engine provides the document, the user is told so.
TEST_F(RecordScriptsTest, Documents)
{
    describe(QStringLiteral("JUR1"), {}, QString::fromUtf8(kJournalForm));
    lists::RecordWindow *w = open(QStringLiteral("JUR1"), {}, 'k', journalRow());
    ASSERT_NE(w, nullptr);
    click(w, "BITBTN5");
    EXPECT_EQ(messages().texts(common::MessageKind::Error),
              std::vector<QString>{"Не нахожу отчет \"НЕТТАКОГО"});
    messages().messages.clear();
    click(w, "BITBTN4");
    EXPECT_EQ(messages().texts(common::MessageKind::Info),
              std::vector<QString>{"Документы по сотруднику пока не формируются"});
    messages().messages.clear();

    provideDocuments();
    click(w, "BITBTN4");
    const int report = data::FindOt(dm, QStringLiteral("ОСНОВНОЙРАСЧЕТЗАРПЛАТЫ"));
    EXPECT_EQ(printed, std::vector<int>{report});
    EXPECT_EQ(listKind, "JUR1");
    EXPECT_EQ(kadrsRow, 0);

    describe(QStringLiteral("KADRS"), QStringLiteral("ОТПУСК"),
             QStringLiteral("Type=List, Name=COM, Caption=\"Приказ\";\r\n"
                            "Type=MaskEdit, Name=NUMP, Parent=COM;\r\n"
                            "Type=BitBtn, Name=BITBTN4, Caption=\"Приказ\", "
                            "ActionReport=\"ОСНОВНОЙРАСЧЕТЗАРПЛАТЫ\";\r\n"));
    appendRow("KADRS", {{"ID", "ОТПУСК"}, {"NUMP", "1-О"}, {"TN", "1001"}});
    const int edited = int(appendRow("KADRS", {{"ID", "ОТПУСК"}, {"NUMP", "2-О"}, {"TN", "1003"}}));
    lists::RecordWindow *o = open(QStringLiteral("KADRS"), QStringLiteral("ОТПУСК"), 'k', edited);
    ASSERT_NE(o, nullptr);
    click(o, "BITBTN4");
    EXPECT_EQ(printed.size(), 2u);
    EXPECT_EQ(listKind, "KADRS");
    EXPECT_EQ(kadrsRow, edited);
    EXPECT_EQ(QString::fromStdString(kadrsOrder).toUpper(), "KD1");
    for (const common::MessageRequest &m : messages().messages)
        ADD_FAILURE() << m.text.toStdString();
}

} // namespace
} // namespace liststest
