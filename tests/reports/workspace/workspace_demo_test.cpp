// The work buffers on the demonstration base: employees' rich-text fields put into templates,
// and the tables a program fills employee by employee put into templates, made by the program
// or found in the template.
#include "workspace_fixture.h"

#include "../../lang/generated_base.h"

#include "common/dates.h"
#include "common/text_routines.h"
#include "data/lookups.h"
#include "demo_source.h"
#include "lang/payroll/report_tables.h"
#include "richtext/rvf_format.h"

using namespace workspacetest;
using reports::Buffer;

namespace {

const fs::path &demoBase()
{
    static const testbase::GeneratedBase base("workspace_demo_", [](const fs::path &out) {
        mkbase::BaseSource source = mkbase::loadBaseSource(MARDIAN_SOURCE_DIR "/base");
        mkbase::addDemoRows(source, MARDIAN_SOURCE_DIR "/base/demo");
        langbase::writeIndexedBase(source, out);
    });
    return base.path();
}

class WorkspaceDemo : public ::testing::Test, protected langbase::BaseCopy
{
protected:
    WorkspaceDemo() : BaseCopy(demoBase(), "workspace_demo_") {}
    void SetUp() override
    {
        common::SetPayMonthProvider([] { return QStringLiteral("202512"); });
        open();
    }
    void TearDown() override
    {
        close();
        common::SetPayMonthProvider({});
    }

    // The employees in the order of their numbers, groups left out.
    std::vector<int> employees()
    {
        std::vector<int> out;
        xbase::Table &sr = *dm->TableSR.get();
        dm->SetOrder(dm->TableSR, QStringLiteral("SR_1"));
        for (sr.goTop(); !sr.eof(); sr.skip())
            if (sr.number(sr.fieldIndex("IS_FOLDER")) == 0)
                out.push_back(int(sr.number(sr.fieldIndex("TN"))));
        return out;
    }
    // An employee's rich-text field, as the record window stores it.
    void addField(int tn, int number, const QByteArray &bytes)
    {
        data::OpenRequest r{QStringLiteral("DBF\\"), QStringLiteral("INFO"),
                            QStringLiteral("Inf1")};
        ASSERT_TRUE(dm->OpenApDBF(dm->TableInfo, r).ok());
        xbase::Table &t = *dm->TableInfo.get();
        t.append();
        t.setText(t.fieldIndex("ID"), "SR");
        t.setText(t.fieldIndex("NUMBER"), common::PadLeft(QString::number(tn), 20).toStdString());
        t.setNumber(t.fieldIndex("NPP"), number);
        t.setMemoBytes(t.fieldIndex("INFO"), std::string_view(bytes.constData(), bytes.size()));
        t.post();
    }
    // Writes a template made in code as an RTF file.
    QString rtfTemplate(const QString &name, const std::function<void(richtext::Document &)> &make)
    {
        richtext::Document doc;
        make(doc);
        const QString path = folderOfTemplates.filePath(name);
        writeBytes(path, richtext::writeRtf(doc));
        return path;
    }

    QTemporaryDir folderOfTemplates; // template files
};

TEST_F(WorkspaceDemo, AnEmployeesFieldIsFoundByTheRecordWindowsKey)
{
    EXPECT_EQ(data::InfoKey(QStringLiteral("SR"), QStringLiteral("1001"), 999),
              QStringLiteral("SR ") + QString(16, QLatin1Char(' ')) + QStringLiteral("1001") +
                  QString(9, QLatin1Char(' ')) + QStringLiteral("1"));
    EXPECT_EQ(data::InfoKey(QStringLiteral("VOP"), QStringLiteral("310"), 7).right(10),
              QStringLiteral("         7"));

    richtext::Document field;
    field.addParagraph(QStringLiteral("Лучший работник года"), 8);
    addField(1001, 1, richtext::writeRvf(field));
    const QByteArray foreign("-8 1 3\r\n\x7f\x01\x02 чужой", 20);
    addField(1002, 1, foreign);

    reports::ReportWorkspace ws(messenger, reports::EmployeeBlobs(*dm));
    const struct
    {
        int tn;
        int number;
        bool replaced;
    } cases[] = {
        // Element numbers 0 and 999 are stored as 1.
        {1001, 0, true},  {1001, 1, true},  {1001, 999, true},  {1001, 2, false},
        {1003, 0, false}, {1003, 1, false}, {1003, 999, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tn * 10000 + c.number);
        standOn(c.tn);
        ws.Clear(Buffer::Work);
        ws.work().addParagraph(QStringLiteral("Сведения: ИНФО"));
        EXPECT_EQ(ws.SubstituteField(Buffer::Work,
                                     hypertextColumn(QStringLiteral("ИНФО"), c.number), QString()),
                  c.replaced ? 1 : 0);
        EXPECT_EQ(ws.work().textDocument()->firstBlock().text(),
                  c.replaced ? QStringLiteral("Сведения: Лучший работник года")
                             : QStringLiteral("Сведения: ИНФО"));
    }
    EXPECT_TRUE(messenger.messages.empty());

    // A field another program wrote is named and left as it is.
    standOn(1002);
    ws.Clear(Buffer::Work);
    ws.work().addParagraph(QStringLiteral("Сведения: ИНФО"));
    EXPECT_EQ(
        ws.SubstituteField(Buffer::Work, hypertextColumn(QStringLiteral("ИНФО"), 1), QString()), 0);
    ASSERT_EQ(messenger.messages.size(), 1u);
    EXPECT_EQ(messenger.messages[0].text,
              QStringLiteral("Документ сотрудника 1002 (номер 1) записан в формате, который "
                             "программа не читает"));
    EXPECT_EQ(ws.work().textDocument()->firstBlock().text(), QStringLiteral("Сведения: ИНФО"));
    EXPECT_EQ(data::InfoBlob(*dm, data::InfoKey(QStringLiteral("SR"), QStringLiteral("1002"), 1)),
              foreign);
}

// One program, compiled once and run for every employee, adds the employee's row to its table;
// the same rows come out of a table the program makes and of one it finds in the template.
TEST_F(WorkspaceDemo, AProgramFillsATableEmployeeByEmployeeIntoATemplate)
{
    reports::ReportWorkspace ws(messenger, reports::EmployeeBlobs(*dm));
    lang::ReportTablesScope scope(&ws.scriptTables());
    const std::vector<int> people = employees();
    ASSERT_EQ(people.size(), 25u);
    const auto runForEveryone = [&](Compiled &program) {
        for (int tn : people) {
            standOn(tn);
            ASSERT_EQ(program.run(), QString()) << tn;
        }
    };
    const QString fill =
        QStringLiteral("R = COUNTROWS(T) - 1\n"
                       "SETVALUECELL(T, R, 0, ALLTRIM(SR.FAM) + \" \" + ALLTRIM(SR.IMIA))\n"
                       "SETVALUECELL(T, R, 1, SR.OKLAD)");

    // A table the program makes, put in place of the column's name.
    Compiled made(QStringLiteral("IF T = 0\n T = CREATETABLE(1, 2)\nELSE\n"
                                 " INSERTROWS(T, COUNTROWS(T), 1)\nENDIF\n") +
                      fill,
                  {{QStringLiteral("T"), lang::Value::integer(0)}});
    runForEveryone(made);
    const QString list = rtfTemplate(QStringLiteral("список.rtf"), [](richtext::Document &d) {
        d.addParagraph(QStringLiteral("Сотрудники"), 1, 1);
        d.addParagraph(QStringLiteral("СПИСОК"));
        d.addParagraph(QStringLiteral("Конец"));
    });
    ASSERT_TRUE(ws.LoadTemplate(Buffer::Work, list));
    EXPECT_EQ(ws.SubstituteField(Buffer::Work, column(QStringLiteral("СПИСОК"), 0, 1), QString()),
              1);
    ws.AppendFromEditor(Buffer::Work, Buffer::Main);
    // The result as it is saved.
    richtext::Document saved;
    QString error;
    ASSERT_TRUE(richtext::readRvf(richtext::writeRvf(ws.main()), saved, &error))
        << error.toStdString();
    const std::vector<richtext::Table> tables = tablesIn(saved);
    ASSERT_EQ(tables.size(), 1u);
    const std::vector<QString> rows = rowTexts(tables[0]);
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows.front(), QStringLiteral("Волков Андрей | 200000"));
    EXPECT_EQ(rows.at(1), QStringLiteral("Соколова Ирина | 120000"));

    // A table of the template found by its label and extended below it.
    const QString labelled =
        rtfTemplate(QStringLiteral("ведомость.rtf"), [](richtext::Document &d) {
            d.addParagraph(QStringLiteral("Ведомость"));
            richtext::Table t = d.addTable(1, 2);
            t.setCellText(0, 0, QStringLiteral("#Список"));
            t.setCellText(0, 1, QStringLiteral("Оклад"));
        });
    ASSERT_TRUE(ws.LoadTemplate(Buffer::Work, labelled));
    Compiled found(QStringLiteral("IF T = 0\n T = FINDTABLE(\"#Список\")\nENDIF\n"
                                  "ДОБАВИТЬСТРОКИНИЖЕ(T)\n") +
                       fill,
                   {{QStringLiteral("T"), lang::Value::integer(0)}});
    runForEveryone(found);
    std::vector<QString> filled = rowTexts(tablesIn(ws.work()).at(0));
    ASSERT_EQ(filled.size(), 26u);
    EXPECT_EQ(filled.front(), QStringLiteral("#Список | Оклад"));
    filled.erase(filled.begin());
    EXPECT_EQ(filled, rows);
    EXPECT_TRUE(messenger.messages.empty());
}

} // namespace
