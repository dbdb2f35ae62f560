// The definitions the demonstration base ships, end to end: each one's texts written back into
// its row through the engine read as the same entries, and its look and saved parameters read
// without a message.
#include "printers.h"

#include "base_source.h"
#include "base_writer.h"
#include "demo_source.h"

#include "reports/definitions/definition_record.h"
#include "reports/definitions/definition_texts.h"
#include "reports/definitions/report_kinds.h"
#include "reports/definitions/report_look.h"
#include "reports/definitions/saved_parms.h"
#include "reports/output/report_document.h"
#include "reports/runner/runner_rules.h"
#include "reports/workspace/report_workspace.h"

#include "common/messenger.h"
#include "data/data_module.h"
#include "richtext/document.h"
#include "richtext/page_setup.h"
#include "xbase/environment.h"
#include "xbase/table.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

#include <filesystem>
#include <memory>
#include <unistd.h>

using namespace reports;

namespace fs = std::filesystem;

TEST(DemoDefinitions, EveryShippedDefinitionReadsBackAsWrittenAndRunsItsLookAndParameters)
{
    const fs::path folder =
        fs::temp_directory_path() / ("reports_demo_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    mkbase::BaseSource source = mkbase::loadBaseSource(MARDIAN_SOURCE_DIR "/base");
    mkbase::addDemoRows(source, MARDIAN_SOURCE_DIR "/base/demo");
    mkbase::writeBase(source, folder);
    const QString base = QString::fromStdString(folder.string());

    {
        xbase::Environment env;
        common::RecordingMessenger messenger;
        data::TDMform dm(env, messenger, base);
        dm.SetBaseFolder(base);

        std::vector<int> rows;
        data::OpenRequest massot{QStringLiteral("DBF\\"), QStringLiteral("MASSOT"),
                                 QStringLiteral("ot1")};
        ASSERT_TRUE(dm.OpenApDBF(dm.TableOt, massot).ok());
        for (dm.TableOt->goTop(); !dm.TableOt->eof(); dm.TableOt->skip())
            rows.push_back(int(dm.TableOt->recno()));
        ASSERT_FALSE(rows.empty());

        for (int recNo : rows) {
            SCOPED_TRACE(recNo);
            const std::optional<ReportDefinition> def = LoadDefinition(dm, recNo);
            ASSERT_TRUE(def);
            std::vector<MemoBadNumber> bad;
            const DefinitionTexts texts =
                ReadDefinitionTexts(*def, MaskMode::Plain, ConditionMode::Edit, bad);
            EXPECT_TRUE(bad.empty());

            ReportDefinition written = *def;
            ASSERT_TRUE(PutDefinitionTexts(written, texts, base).ok());
            ASSERT_TRUE(WriteDefinition(dm, written, *def));
            const std::optional<ReportDefinition> again = LoadDefinition(dm, recNo);
            ASSERT_TRUE(again);
            EXPECT_EQ(again->FORMULA, def->FORMULA);
            EXPECT_EQ(ReadDefinitionTexts(*again, MaskMode::Plain, ConditionMode::Edit, bad),
                      texts);
            EXPECT_TRUE(bad.empty());

            SetReport(*again);
            ReadDefinitionTexts(*again, MaskMode::Run, ConditionMode::Run, messenger);
            for (const InfoParm &p : texts.params)
                InitPS(dm, ReportKey(*again), p.Name);
            LoadPS(dm, ReportKey(*again));
        }
        EXPECT_TRUE(messenger.messages.empty()) << messenger.messages.front().text.toStdString();
    }
    fs::remove_all(folder);
}

// The month reports the base ships open on the pay month whatever period their last run saved
// (so a closed month is not what they show next), and print with margins of at least 10 mm in
// type of at least 8 pt, a landscape table still one page wide.
TEST(DemoDefinitions, MonthReportsOpenOnThePayMonthAndPrintReadably)
{
    int argc = 1;
    char name[] = "reports_demo_tests";
    char *argv[] = {name, nullptr};
    std::unique_ptr<QGuiApplication> app;
    if (!QCoreApplication::instance())
        app = std::make_unique<QGuiApplication>(argc, argv);

    const fs::path folder =
        fs::temp_directory_path() / ("reports_demo_month_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    mkbase::BaseSource source = mkbase::loadBaseSource(MARDIAN_SOURCE_DIR "/base");
    mkbase::addDemoRows(source, MARDIAN_SOURCE_DIR "/base/demo");
    mkbase::writeBase(source, folder);
    const QString base = QString::fromStdString(folder.string());
    {
        xbase::Environment env;
        common::RecordingMessenger messenger;
        data::TDMform dm(env, messenger, base);
        dm.SetBaseFolder(base);
        data::OpenRequest massot{QStringLiteral("DBF\\"), QStringLiteral("MASSOT"),
                                 QStringLiteral("ot1")};
        ASSERT_TRUE(dm.OpenApDBF(dm.TableOt, massot).ok());
        std::vector<int> rows;
        for (dm.TableOt->goTop(); !dm.TableOt->eof(); dm.TableOt->skip())
            rows.push_back(int(dm.TableOt->recno()));

        int checked = 0;
        for (int recNo : rows) {
            std::optional<ReportDefinition> def = LoadDefinition(dm, recNo);
            ASSERT_TRUE(def);
            const ReportKind kind = KindOf(def->ID_OT);
            if (def->ID.trimmed() != QLatin1String("OT") ||
                (kind != ReportKind::SR && kind != ReportKind::SRS))
                continue;
            SCOPED_TRACE(def->NAMEOT.toStdString());
            ++checked;
            // The last run was November's; the pay month is January.
            def->DAT1 = QDate(2025, 11, 1);
            def->DAT2 = QDate(2025, 11, 30);
            const RunnerPeriod period = InitialPeriod(*def, QStringLiteral("202601"), QDate());
            EXPECT_EQ(period.fromKey, QStringLiteral("202601"));
            EXPECT_EQ(period.toKey, QStringLiteral("202601"));

            const ReportDefine look = SetReport(*def);
            const richtext::PageSetup page = DefinitionPage(look);
            for (double margin : {page.leftMm, page.rightMm, page.topMm, page.bottomMm})
                EXPECT_GE(margin, 10);
            for (int size : {look.SIZE, look.SIZE_TIT, look.SIZE_ITOG})
                EXPECT_GE(size, 8);

            richtext::StyleSheet styles = ReportWorkspace::RunnerDocumentStyles();
            DefineSrift(styles, look);
            richtext::Document doc;
            doc.setStyleSheet(styles);
            std::vector<MemoBadNumber> bad;
            const DefinitionTexts texts =
                ReadDefinitionTexts(*def, MaskMode::Plain, ConditionMode::Edit, bad);
            double width = 0;
            for (const TInfoColumn &c : texts.columns)
                width += c.Width != 0 ? c.Width : c.Len * doc.xWidth(0);
            if (page.landscape)
                EXPECT_LE(width, page.textRectPx().width());
        }
        EXPECT_EQ(checked, 4);
    }
    fs::remove_all(folder);
}
