// The one-employee document headless, with a scripted host, on the run's small base (pay month
// March 2024, five employees): months and intervals, copies on pages, parameters with their
// saved values, the refusals and what each way of ending leaves behind.
#include "../output/output_fixture.h"
#include "../run/run_fixture.h"

#include "reports/definitions/saved_parms.h"
#include "reports/workspace/report_workspace.h"
#include "scripted_document_host.h"

#include "common/text_routines.h"
#include "data/lookups.h"
#include "richtext/rvf_format.h"

#include <gtest/gtest.h>

namespace {

using namespace runtest;
using Interval = EmployeeDocumentHost::Interval;
using employeetest::ScriptedDocumentHost;

class EmployeeDocumentTest : public RunTest
{
protected:
    void SetUp() override
    {
        RunTest::SetUp();
        doc.messages = &messenger;
        writeTemplate("doc.rtf", QStringLiteral("Таб ТАБ с НАЧ по КОН"));
        ASSERT_TRUE(data::FindSR(dm, 2));
    }

    void writeTemplate(const char *name, const QString &text)
    {
        richtext::Document t;
        t.addParagraph(text);
        workspacetest::writeBytes(QString::fromStdString(file(name).string()),
                                  richtext::writeRtf(t));
    }

    // A document with the employee's number and the two period variables.
    int defineDocument(const std::function<void(ReportDefinition &)> &adjust = {})
    {
        return define("DOC",
                      {{"Name=\"ТАБ\", Type=\"N\", Len=1", "SR.TN"},
                       {"Name=\"НАЧ\", Type=\"D\", Len=10", "ДатНач"},
                       {"Name=\"КОН\", Type=\"D\", Len=10", "ДатКон"}},
                      [&](ReportDefinition &d) {
                          d.ZAG = QStringLiteral("MaskMain=\"doc.rtf\";");
                          if (adjust)
                              adjust(d);
                      });
    }

    bool print(int recNo)
    {
        EmployeeDocumentSetup setup;
        setup.mainCalculation = calc.get();
        setup.workspace = &workspace;
        setup.copyHeight = copyHeight;
        setup.pageHeight = pageHeight;
        return PrintEmployeeDocument(dm, doc, setup, recNo);
    }

    std::vector<outputtest::Para> resultParagraphs()
    {
        richtext::Document result;
        QString error;
        EXPECT_TRUE(richtext::loadDocumentFile(
            QString::fromStdString(file("TXT/Temp0.rvf").string()), result, &error))
            << error.toStdString();
        return outputtest::paragraphs(result);
    }

    QStringList copies() { return outputtest::texts(resultParagraphs()).filter("Таб "); }

    // The copies that start a page (1-based).
    std::vector<int> pageStarts()
    {
        std::vector<int> out;
        int copy = 0;
        for (const outputtest::Para &p : resultParagraphs())
            if (p.text.startsWith(QStringLiteral("Таб "))) {
                ++copy;
                if (p.pageBreak)
                    out.push_back(copy);
            }
        return out;
    }

    // No row of MASSOT is the pay sheet (the base's own included).
    void clearTypeOne()
    {
        xbase::Table &ot = *dm.TableOt.get();
        for (ot.goTop(); !ot.eof(); ot.skip()) {
            ot.edit();
            ot.setText(ot.fieldIndex("TYPEOT"), "0");
            ot.post();
        }
    }

    QString errors() const
    {
        const auto e = messenger.texts(common::MessageKind::Error);
        return e.empty() ? QString() : e.back();
    }

    ReportWorkspace workspace{messenger, EmployeeBlobs(dm)};
    ScriptedDocumentHost doc;
    std::function<double(richtext::Document &)> copyHeight;
    std::function<double()> pageHeight;
    std::unique_ptr<data::RunLock> heldLock;
};

// The interval asked, one document or one a month; the months are stored in DAT1 and DAT2.
TEST_F(EmployeeDocumentTest, TheIntervalGivesOneDocumentOrOneAMonth)
{
    struct Case
    {
        bool month;
        const char *from, *to;
        QStringList expected;
    } cases[] = {
        {true,
         "202401",
         "202403",
         {"Таб 2 с 01.01.2024 по 01.01.2024", "Таб 2 с 01.02.2024 по 01.02.2024",
          "Таб 2 с 01.03.2024 по 01.03.2024"}},
        {false, "202401", "202403", {"Таб 2 с 01.01.2024 по 01.03.2024"}},
        {true, "202402", "202402", {"Таб 2 с 01.02.2024 по 01.02.2024"}},
        {true, "202403", "202401", {}}, // a first month after the last fills nothing
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.from) + ".." + c.to + (c.month ? " MONTH" : ""));
        const int recNo = defineDocument([&](ReportDefinition &d) {
            d.PUT_DATE = true;
            d.MONTH = c.month;
            d.NAMEOT = QStringLiteral("Справка");
        });
        doc.chosenFrom = QString::fromLatin1(c.from);
        doc.chosenTo = QString::fromLatin1(c.to);
        doc.asked.clear();
        ASSERT_TRUE(print(recNo)) << errors().toStdString();
        EXPECT_EQ(copies(), c.expected);
        // First asked: the month before the pay month, both ends.
        ASSERT_EQ(doc.asked.size(), 1u);
        EXPECT_EQ(doc.asked[0], QStringList({"202402", "202402", "Справка"}));
        const std::optional<ReportDefinition> stored = LoadDefinition(dm, recNo);
        ASSERT_TRUE(stored);
        EXPECT_EQ(common::DateToKey(true, stored->DAT1), doc.chosenFrom);
        EXPECT_EQ(common::DateToKey(true, stored->DAT2), doc.chosenTo);
    }
    // The next call starts from the months stored.
    const int recNo = defineDocument([](ReportDefinition &d) {
        d.PUT_DATE = true;
        d.DAT1 = QDate(2023, 11, 1);
        d.DAT2 = QDate(2023, 12, 1);
    });
    doc.asked.clear();
    ASSERT_TRUE(print(recNo));
    EXPECT_EQ(doc.asked.at(0).mid(0, 2), QStringList({"202311", "202312"}));
}

// Without PUT_DATE the document is of the pay month: "ДатНач" and "ДатКон" its first day, and
// the window is captioned with the definition and the employee, read-only by EDITREP.
TEST_F(EmployeeDocumentTest, WithoutAnIntervalTheDocumentIsOfThePayMonth)
{
    const int recNo = defineDocument([](ReportDefinition &d) {
        d.NAMEOT = QStringLiteral("Расчетный листок");
        d.EDITREP = true;
        d.ORIENT = 1;
    });
    ASSERT_TRUE(print(recNo)) << errors().toStdString();
    EXPECT_TRUE(doc.asked.empty());
    EXPECT_EQ(copies(), QStringList({"Таб 2 с 01.03.2024 по 01.03.2024"}));
    ASSERT_EQ(doc.shown.size(), 1u);
    const gui::DocumentWindowRequest &w = doc.shown[0];
    EXPECT_EQ(w.caption, QStringLiteral("Расчетный листок: Андреев Иван "));
    EXPECT_EQ(w.loadFile, QStringLiteral("txt\\Temp0.rvf"));
    EXPECT_TRUE(w.readOnly);
    EXPECT_TRUE(w.landscape);
    EXPECT_FALSE(data::RunLock::Busy());
}

// Copies on pages: STRLIST a page without AUTOLIST, by height with it; a new page starts with
// the break before the new document's own first item, and every call counts from zero.
TEST_F(EmployeeDocumentTest, DocumentsAreArrangedOnPages)
{
    struct Case
    {
        const char *name;
        bool autoList;
        int strList;
        std::vector<int> starts;
    } cases[] = {
        {"two a page", false, 2, {3, 5}},
        {"by height: 600 on a page of 1220", true, 1, {3, 5}},
        {"one a page", false, 1, {2, 3, 4, 5}},
    };
    copyHeight = [](richtext::Document &) { return 600.0; };
    pageHeight = [] { return 1220.0; };
    doc.chosenFrom = QStringLiteral("202310");
    doc.chosenTo = QStringLiteral("202402");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int recNo = defineDocument([&](ReportDefinition &d) {
            d.PUT_DATE = true;
            d.MONTH = true;
            d.AUTOLIST = c.autoList;
            d.STRLIST = c.strList;
        });
        for (int call = 1; call <= 2; ++call) {
            ASSERT_TRUE(print(recNo)) << errors().toStdString();
            EXPECT_EQ(copies().size(), 5) << call;
            EXPECT_EQ(pageStarts(), c.starts) << "call " << call;
        }
    }
}

// Parameters: the values saved for all employees come back as Init, the variables take the
// dialog's values (a list's index for a number), and the values are saved; a cancelled dialog
// saves nothing and makes no document.
TEST_F(EmployeeDocumentTest, ParametersAreAskedSavedAndSeenByTheCode)
{
    const int recNo = define(
        "DOC",
        {{"Name=\"ВИД\", Type=\"N\", Len=1", "Вид"}, {"Name=\"КОМУ\", Type=\"C\", Len=20", "Кому"}},
        [](ReportDefinition &d) {
            d.ZAG = QStringLiteral("MaskMain=\"doc.rtf\";");
            d.NO_OT = 7;
            d.PARM = QStringLiteral("Name=\"Вид\", Type=\"Н\", Len=1, List=\"по месту "
                                    "работы;в банк;в суд;\", Init=\"0\";\r\n"
                                    "Name=\"Кому\", Type=\"C\", Len=20, Init=\"\";\r\n");
        });
    writeTemplate("doc.rtf", QStringLiteral("Справка ВИД КОМУ"));

    doc.answerParameters = [](std::vector<InfoParm> &p) {
        p[0].Init = QStringLiteral("2"); // the dialog stores a list's item index
        p[1].Init = QStringLiteral("в суд района");
        return true;
    };
    ASSERT_TRUE(print(recNo)) << errors().toStdString();
    EXPECT_EQ(outputtest::texts(resultParagraphs()).filter("Справка"),
              QStringList({"Справка 2 в суд района"}));
    EXPECT_EQ(doc.shownParameters.at(0).Type, QStringLiteral("N"));
    const QString saved = LoadPS(dm, ReportKey(false, 7));
    EXPECT_EQ(SavedParmValue(saved, QStringLiteral("Кому")), QStringLiteral("в суд района"));

    // The next call shows the saved values; cancelling it saves nothing and shows nothing.
    doc.answerParameters = [](std::vector<InfoParm> &p) {
        p[1].Init = QStringLiteral("другое");
        return false;
    };
    doc.shown.clear();
    EXPECT_FALSE(print(recNo));
    EXPECT_EQ(doc.shownParameters.at(1).Init, QStringLiteral("в суд района"));
    EXPECT_EQ(LoadPS(dm, ReportKey(false, 7)), saved);
    EXPECT_TRUE(doc.shown.empty());
    EXPECT_FALSE(data::RunLock::Busy());
}

// An algorithm's document keeps its values under "o" and its number, as every one-employee
// document does: it takes what is saved there and saves nothing under "r".
TEST_F(EmployeeDocumentTest, AnAlgorithmsDocumentKeepsItsValuesUnderTheReportKey)
{
    const int recNo =
        define("DOC", {{"Name=\"КОМУ\", Type=\"C\", Len=20", "Кому"}}, [](ReportDefinition &d) {
            d.ID = QStringLiteral("RAS");
            d.NO_OT = 8;
            d.ZAG = QStringLiteral("MaskMain=\"doc.rtf\";");
            d.PARM = QStringLiteral("Name=\"Кому\", Type=\"C\", Len=20;\r\n");
        });
    writeTemplate("doc.rtf", QStringLiteral("Справка КОМУ"));
    ASSERT_TRUE(SavePS(dm, ReportKey(false, 8), QStringLiteral("Name=Кому,Value=\"в банк\";\r\n")));
    doc.answerParameters = [](std::vector<InfoParm> &p) {
        p[0].Init += QStringLiteral(" города");
        return true;
    };
    ASSERT_TRUE(print(recNo)) << errors().toStdString();
    EXPECT_EQ(doc.shownParameters.at(0).Init, QStringLiteral("в банк"));
    EXPECT_EQ(SavedParmValue(LoadPS(dm, ReportKey(false, 8)), QStringLiteral("Кому")),
              QStringLiteral("в банк города"));
    EXPECT_TRUE(LoadPS(dm, ReportKey(true, 8)).isEmpty());
}

// The refusals: each told with its message, no window, the lock free afterwards.
TEST_F(EmployeeDocumentTest, RefusalsAreToldAndLeaveNoWindow)
{
    struct Case
    {
        const char *name;
        std::function<int()> prepare;
        common::MessageKind kind;
        QString message;
    } cases[] = {
        {"no employee",
         [this] {
             dm.TableSR->goTo(dm.TableSR->recCount());
             dm.TableSR->skip();
             return defineDocument();
         },
         common::MessageKind::Info, "Не выбран сотрудник"},
        {"no pay sheet row",
         [this] {
             clearTypeOne();
             return 0;
         },
         common::MessageKind::Error, "Не нахожу \"Расчетную ведомость\""},
        {"missing template",
         [this] {
             return defineDocument(
                 [](ReportDefinition &d) { d.ZAG = QStringLiteral("MaskMain=\"нет.rtf\";"); });
         },
         common::MessageKind::Attention, "Не нахожу шаблон документа \"нет.rtf\" !!!"},
        {"missing title",
         [this] {
             return defineDocument([](ReportDefinition &d) {
                 d.ZAG = QStringLiteral("MaskMain=\"doc.rtf\"; MaskTitle=\"титул.rtf\";");
             });
         },
         common::MessageKind::Attention, "Не нахожу шаблон документа \"титул.rtf\" !!!"},
        {"interval question not available",
         [this] {
             doc.intervalAnswer = Interval::Unavailable;
             return defineDocument([](ReportDefinition &d) { d.PUT_DATE = true; });
         },
         common::MessageKind::Warning, "Запрос интервала дат пока недоступен"},
        {"compile error",
         [this] { return defineDocument([](ReportDefinition &d) { d.FORMULA = "IF А = 1"; }); },
         common::MessageKind::Error, ""},
        {"run-time error",
         [this] {
             return defineDocument([](ReportDefinition &d) { d.FORMULA = "А = 1 / НЕТФУНКЦИИ()"; });
         },
         common::MessageKind::Error, ""},
        {"another run active",
         [this] {
             heldLock = std::make_unique<data::RunLock>(QStringLiteral("отчет"));
             return defineDocument();
         },
         common::MessageKind::Warning, data::RunLock::BusyMessage()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        messenger.messages.clear();
        doc.shown.clear();
        doc.intervalAnswer = Interval::Confirmed;
        ASSERT_TRUE(data::FindSR(dm, 2));
        const int recNo = c.prepare();
        EXPECT_FALSE(print(recNo));
        const std::vector<QString> told = messenger.texts(c.kind);
        ASSERT_FALSE(told.empty());
        EXPECT_TRUE(told.front().startsWith(c.message)) << told.front().toStdString();
        EXPECT_TRUE(doc.shown.empty());
        heldLock.reset();
        EXPECT_FALSE(data::RunLock::Busy());
    }
}

// A cancelled interval makes no document, yet the months of the dialog are stored.
TEST_F(EmployeeDocumentTest, ACancelledIntervalStillStoresItsMonths)
{
    const int recNo = defineDocument([](ReportDefinition &d) { d.PUT_DATE = true; });
    doc.intervalAnswer = Interval::Cancelled;
    doc.chosenFrom = QStringLiteral("202305");
    doc.chosenTo = QStringLiteral("202306");
    EXPECT_FALSE(print(recNo));
    EXPECT_TRUE(doc.shown.empty());
    const std::optional<ReportDefinition> stored = LoadDefinition(dm, recNo);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->DAT1, QDate(2023, 5, 1));
    EXPECT_EQ(stored->DAT2, QDate(2023, 6, 1));
}

// A template that is neither RTF nor RVF: the document is skipped with the loader's message and
// the (empty) window still opens.
TEST_F(EmployeeDocumentTest, ATemplateOfAnotherFormatIsSkippedAndTheWindowStillOpens)
{
    workspacetest::writeBytes(QString::fromStdString(file("doc.txt").string()), "Таб ТАБ");
    const int recNo = defineDocument(
        [](ReportDefinition &d) { d.ZAG = QStringLiteral("MaskMain=\"doc.txt\";"); });
    print(recNo);
    EXPECT_FALSE(messenger.messages.empty());
    ASSERT_EQ(doc.shown.size(), 1u);
    EXPECT_TRUE(copies().isEmpty());
}

// The pay sheet without a record number is the row with TYPEOT 1; the employee's pay is
// calculated again first.
TEST_F(EmployeeDocumentTest, WithoutARecordNumberTheTypeOneRowIsPrintedAfterTheCalculation)
{
    compileMainCalculation();
    clearTypeOne();
    defineDocument([](ReportDefinition &d) { d.TYPEOT = 1; });
    ASSERT_TRUE(data::FindSR(dm, 1)); // marked for calculation, not yet calculated
    ASSERT_TRUE(print(0)) << errors().toStdString();
    EXPECT_EQ(copies(), QStringList({"Таб 1 с 01.03.2024 по 01.03.2024"}));
    EXPECT_EQ(calculated(), std::vector<int>{1});
}

// A result that cannot be written (here a folder stands where the file goes, which no
// permission lets through) is told, and no window opens.
TEST_F(EmployeeDocumentTest, AResultThatCannotBeWrittenIsToldAndShowsNoWindow)
{
    fs::create_directories(file("TXT/Temp0.rvf"));
    EXPECT_FALSE(print(defineDocument()));
    EXPECT_TRUE(errors().startsWith(QStringLiteral("Не удалось записать документ по сотруднику")))
        << errors().toStdString();
    EXPECT_TRUE(doc.shown.empty());
    EXPECT_FALSE(data::RunLock::Busy());
}

// A hypertext entry puts the employee's own rich-text field in its place (the runner leaves
// such a marker empty).
TEST_F(EmployeeDocumentTest, AHypertextEntryTakesTheEmployeesField)
{
    richtext::Document field;
    field.addParagraph(QStringLiteral("Лучший работник года"));
    const QByteArray bytes = richtext::writeRvf(field);
    ASSERT_TRUE(dm.OpenApDBF(dm.TableInfo, {QStringLiteral("DBF\\"), QStringLiteral("INFO"),
                                            QStringLiteral("Inf1")})
                    .ok());
    xbase::Table &info = *dm.TableInfo.get();
    info.append();
    info.setText(info.fieldIndex("ID"), "SR");
    info.setText(info.fieldIndex("NUMBER"), common::PadLeft(QStringLiteral("2"), 20).toStdString());
    info.setNumber(info.fieldIndex("NPP"), 1);
    info.setMemoBytes(info.fieldIndex("INFO"), std::string_view(bytes.constData(), bytes.size()));
    info.post();
    writeTemplate("doc.rtf", QStringLiteral("Таб ТАБ, ИНФО"));
    const int recNo =
        define("DOC",
               {{"Name=\"ТАБ\", Type=\"N\", Len=1", "SR.TN"},
                {"Name=\"ИНФО\", Type=\"G\", Len=1, Number=1", "\"\""}},
               [](ReportDefinition &d) { d.ZAG = QStringLiteral("MaskMain=\"doc.rtf\";"); });
    ASSERT_TRUE(print(recNo)) << errors().toStdString();
    EXPECT_EQ(outputtest::texts(resultParagraphs()),
              QStringList({QStringLiteral("Таб 2, Лучший работник года")}));
}

// Many entries show the progress window, close it, and let events through every 50 entries.
TEST_F(EmployeeDocumentTest, ManyEntriesShowTheProgressWindow)
{
    std::vector<std::string> keys;
    std::vector<Col> columns;
    for (int i = 0; i < 120; ++i)
        keys.push_back("Name=\"П" + std::to_string(i) + "\", Type=\"N\", Len=3");
    for (const std::string &k : keys)
        columns.push_back({k.c_str(), "SR.TN"});
    const int recNo = define("DOC", columns, [](ReportDefinition &d) {
        d.ZAG = QStringLiteral("MaskMain=\"doc.rtf\";");
    });
    ASSERT_TRUE(print(recNo)) << errors().toStdString();
    ASSERT_EQ(doc.progress.size(), 121u);
    EXPECT_EQ(doc.progress.front(), std::make_pair(119, 0));
    EXPECT_EQ(doc.progress[119], std::make_pair(119, 119));
    EXPECT_EQ(doc.progress.back().second, doc.progress.back().first); // closed
    EXPECT_GE(doc.events, 3);
}

} // namespace
