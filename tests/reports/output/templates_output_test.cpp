// Templates around the table and the copies of the kind "DOC": sum lines filled into the title,
// the heading template per sheet, missing and damaged templates, and how many copies share a
// page by count and by height.
#include "output_fixture.h"

#include "richtext/page_setup.h"

#include <cmath>

using namespace outputtest;

namespace {

using common::MessageKind;

std::vector<TInfoColumn> oneColumn()
{
    return {
        entry(QStringLiteral("Name=\"ФИО\", Type=\"C\", Len=30"), QStringLiteral("\"Иванов\""))};
}

std::vector<TInfoColumn> twoSumLines()
{
    return {entry(QStringLiteral("Name=\"СуммаНач\", Type=\"N\", Len=12, Dec=2, Format=1")),
            entry(QStringLiteral("Name=\"СуммаУд\", Type=\"N\", Len=12, Dec=2"))};
}

class TemplatesTest : public DocumentTest
{
protected:
    int pageBreaks()
    {
        const std::vector<Para> ps = paragraphs(main());
        return int(std::count_if(ps.begin(), ps.end(), [](const Para &p) { return p.pageBreak; }));
    }
};

TEST_F(TemplatesTest, TheTitleTemplateShowsTheSumLinesSums)
{
    load("SR", oneColumn(), twoSumLines());
    doc.masks.MaskTitle = writeTemplate(QStringLiteral("Шаблоны/Титул.rtf").section('/', 1),
                                        {"Начислено СуммаНач, удержано СуммаУд", "СуммаНач."});
    engine.columns.entries[1].GroupSum = 15300.5;
    engine.columns.entries[2].GroupSum = 1989;
    ASSERT_TRUE(doc.LoadTemplateMasks());
    doc.AddTitle();
    EXPECT_EQ(texts(paragraphs(main())),
              QStringList({"Начислено 15 300.50, удержано 1989.00", "СуммаНач."}))
        << "a marker followed by a dot is another word";
    EXPECT_TRUE(messenger.messages.empty());
}

TEST_F(TemplatesTest, AHypertextMarkerIsReplacedByNothingInTheRunnersTemplates)
{
    load("SR", oneColumn(), {entry(QStringLiteral("Name=\"Фото\", Type=\"G\", Number=1"))});
    doc.masks.MaskTitle = writeTemplate(QStringLiteral("title.rtf"), {"Титул Фото конец"});
    doc.AddTitle();
    EXPECT_EQ(texts(paragraphs(main())), QStringList({"Титул  конец"}));
    EXPECT_TRUE(messenger.messages.empty());
}

TEST_F(TemplatesTest, TheHeadingTemplateStandsOnEverySheetOrWithHeadFirstOnTheFirstOnly)
{
    for (const bool first : {false, true}) {
        SCOPED_TRACE(first);
        load("SR", oneColumn(), {}, [first](ReportDefinition &d) { d.HEADFIRST = first; });
        doc.masks.MaskHeading = writeTemplate(QStringLiteral("head.rtf"), {"Шапка ведомости"});
        for (int sheet = 0; sheet < 3; ++sheet) {
            doc.StartSheet();
            doc.AddBodyRow(body({"Иванов"}));
            doc.EndSheet();
        }
        const QStringList lines = texts(paragraphs(main()));
        EXPECT_EQ(lines.count(QStringLiteral("Шапка ведомости")), first ? 1 : 3);
        EXPECT_FALSE(lines.contains(QStringLiteral("Ведомость (ООО Ромашка )")))
            << "the template replaces the heading lines";
        EXPECT_EQ(tables().size(), 3u);
    }
}

// Under every sheet, or with "Подвал только на последнем листе" under the last one only: after
// the last table, before the sum sheet.
TEST_F(TemplatesTest, TheFooterTemplateStandsUnderEverySheetOrWithFootLastUnderTheLastOnly)
{
    for (const bool last : {false, true}) {
        SCOPED_TRACE(last);
        load("SR", oneColumn(), {}, [last](ReportDefinition &d) { d.FOOTLAST = last; });
        doc.masks.MaskFooter = writeTemplate(QStringLiteral("foot.rtf"), {"Подвал ведомости"});
        for (int sheet = 0; sheet < 3; ++sheet) {
            doc.StartSheet();
            doc.AddBodyRow(body({"Иванов"}));
            doc.EndSheet();
        }
        doc.AddClosingParts();
        const std::vector<Para> ps = paragraphs(main());
        QStringList order; // footers and page breaks in document order
        for (const Para &p : ps) {
            if (p.pageBreak)
                order << QStringLiteral("|");
            if (p.text == QStringLiteral("Подвал ведомости"))
                order << QStringLiteral("F");
        }
        EXPECT_EQ(order.join(QString()), last ? "||F" : "F|F|F");
        EXPECT_EQ(tables().size(), 3u);
    }
}

TEST_F(TemplatesTest, MissingAndDamagedTemplates)
{
    workspacetest::writeBytes(dir.filePath(QStringLiteral("broken.rvf")),
                              QByteArray("MARDIAN-RVF 1\n999\n{\"body\":[]}"));
    writeTemplate(QStringLiteral("title.rtf"), {"Титул"});
    struct Case
    {
        const char *name;
        const char *title, *sumSheet;
        bool runs;
        MessageKind kind;
        QString message;
    } cases[] = {
        {"a missing title stops the run", "нет.rtf", "", false, MessageKind::Attention,
         "Не нахожу шаблон документа \"нет.rtf\" !!!"},
        {"a missing sum sheet is told and the run goes on", "title.rtf", "Итоги\\нет.rtf", true,
         MessageKind::Attention, "Не нахожу шаблон документа \"Итоги\\нет.rtf\" !!!"},
        {"a damaged title stops the run", "broken.rvf", "", false, MessageKind::Error,
         "не прочитан"},
        {"an old definition's absolute path is a missing template", "C:\\ZAR\\title.rtf", "", false,
         MessageKind::Attention, "Не нахожу шаблон документа \"C:\\ZAR\\title.rtf\" !!!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        messenger.messages.clear();
        load("SR", oneColumn(), {}, [](ReportDefinition &d) { d.ITOG_LIST = true; });
        doc.masks.MaskTitle = QString::fromUtf8(c.title);
        doc.masks.MaskSumSheet = QString::fromUtf8(c.sumSheet);
        EXPECT_EQ(doc.LoadTemplateMasks(), c.runs);
        ASSERT_EQ(messenger.messages.size(), 1u);
        EXPECT_EQ(messenger.messages[0].kind, c.kind);
        EXPECT_TRUE(messenger.messages[0].text.contains(c.message))
            << messenger.messages[0].text.toStdString();
        if (c.runs) {
            doc.AddClosingParts();
            EXPECT_TRUE(main().isEmpty()) << "the sum sheet is left out";
        }
    }

    // A damaged or missing heading or footer template is told in the user's words and left
    // out; the sheets are built all the same.
    struct Part
    {
        const char *name;
        QString InfoMask::*mask;
        const char *file, *message;
    } parts[] = {
        {"damaged heading", &InfoMask::MaskHeading, "broken.rvf", "broken.rvf не прочитан"},
        {"missing heading", &InfoMask::MaskHeading, "нет.rtf", "нет.rtf\": файл не найден"},
        {"missing footer", &InfoMask::MaskFooter, "нет.rtf", "нет.rtf\": файл не найден"},
    };
    for (const Part &p : parts) {
        SCOPED_TRACE(p.name);
        messenger.messages.clear();
        load("SR", oneColumn());
        doc.masks = {};
        doc.masks.*p.mask = QString::fromUtf8(p.file);
        doc.StartSheet();
        doc.AddBodyRow(body({"Иванов"}));
        doc.EndSheet();
        doc.AddClosingParts();
        ASSERT_EQ(messenger.messages.size(), 1u) << messenger.messages.back().text.toStdString();
        EXPECT_TRUE(messenger.messages[0].text.contains(QString::fromUtf8(p.message)))
            << messenger.messages[0].text.toStdString();
        ASSERT_EQ(tables().size(), 1u);
        EXPECT_EQ(tables()[0].cellText(1, 0), "Иванов");
    }
}

TEST_F(TemplatesTest, AWorkbookSumSheetIsLeftToTheWorkbookOfTheRun)
{
    for (const char *name : {"itog.xls", "itog.xlsx", "itog.xlsm"}) {
        SCOPED_TRACE(name);
        workspacetest::writeBytes(dir.filePath(QString::fromLatin1(name)), "workbook");
        load("SUM", oneColumn(), {}, [](ReportDefinition &d) { d.ITOG_LIST = true; });
        doc.masks.MaskSumSheet = QString::fromLatin1(name).toUpper();
        EXPECT_TRUE(doc.LoadTemplateMasks());
        doc.AddClosingParts();
        EXPECT_TRUE(messenger.messages.empty());
        EXPECT_TRUE(main().isEmpty()) << "neither read as rich text nor the plain sum sheet";
    }
}

TEST(FitsOnSheet, ThreeCopiesOf390OnAPageOf1200)
{
    // The height used after each copy and whether it fits; a copy that does not fit starts a
    // new page whose height used is its own.
    double used = 0;
    std::vector<bool> fits;
    for (int copy = 1; copy <= 7; ++copy) {
        const bool f = FitsOnSheet(1200, used, 390);
        if (!f)
            used = 390;
        fits.push_back(f);
    }
    EXPECT_EQ(fits, (std::vector<bool>{true, true, true, false, true, true, false}));
}

class DocumentKindTest : public TemplatesTest
{
protected:
    void loadDoc(const std::function<void(ReportDefinition &)> &adjust)
    {
        load("DOC", oneColumn(), {}, adjust);
        doc.masks.MaskMain =
            writeTemplate(QStringLiteral("doc.rtf"), {"Справка", "Выдана ФИО", "по месту работы"});
        ASSERT_TRUE(doc.LoadTemplateMasks());
    }
    // The height of one filled copy at the definition's page width.
    double copyHeight()
    {
        loadDoc([](ReportDefinition &) {});
        doc.FillTemplateForEmployee();
        return workspace.work().layoutHeight();
    }
    // The pages' first lines: copies that start a page.
    QList<int> copiesStartingAPage()
    {
        QList<int> out;
        int copy = 0;
        for (const Para &p : paragraphs(main()))
            if (p.text == QStringLiteral("Справка")) {
                ++copy;
                if (p.pageBreak)
                    out << copy;
            }
        return out;
    }
};

TEST_F(DocumentKindTest, WithoutAutoListStrListCopiesShareAPage)
{
    loadDoc([](ReportDefinition &d) { d.STRLIST = 2; });
    for (int i = 0; i < 5; ++i)
        doc.FillTemplateForEmployee();
    EXPECT_EQ(texts(paragraphs(main())).count(QStringLiteral("Выдана Иванов")), 5);
    EXPECT_EQ(copiesStartingAPage(), QList<int>({3, 5}));
}

TEST_F(DocumentKindTest, WithAutoListCopiesShareAPageByHeight)
{
    const double h = copyHeight();
    ASSERT_GT(h, 0);
    struct Case
    {
        const char *name;
        double textHeightPx; // at least this much text height on the page
        QList<int> starts;
    } cases[] = {
        {"three copies a page", 3 * (h + 10), {4, 7}},
        {"a copy taller than a page has a page of its own", h / 2, {2, 3, 4, 5, 6, 7}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        loadDoc([&](ReportDefinition &d) {
            d.AUTOLIST = true;
            d.TOP = d.BOTTOM = 10;
            d.PAGEWIDTH = 210;
            d.PAGEHEIGHT = qint64(std::ceil(richtext::pxToMm(c.textHeightPx))) + 20;
        });
        for (int i = 0; i < 7; ++i)
            doc.FillTemplateForEmployee();
        EXPECT_EQ(copiesStartingAPage(), c.starts);
    }
}

TEST_F(DocumentKindTest, AMissingDocumentTemplateStopsTheRun)
{
    load("DOC", oneColumn());
    doc.masks.MaskMain = QStringLiteral("нет.rvf");
    doc.masks.MaskTitle = QStringLiteral("не проверяется.rtf");
    EXPECT_FALSE(doc.LoadTemplateMasks());
    EXPECT_EQ(messenger.texts(MessageKind::Attention),
              std::vector<QString>{"Не нахожу шаблон документа \"нет.rvf\" !!!"});
}

} // namespace
