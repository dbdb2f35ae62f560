// The definitions the demonstration base ships, end to end: each one's texts written back into
// its row through the engine read as the same entries, and its look and saved parameters read
// without a message.
#include "printers.h"

#include "base_source.h"
#include "base_writer.h"
#include "demo_source.h"

#include "reports/definitions/definition_record.h"
#include "reports/definitions/definition_texts.h"
#include "reports/definitions/report_look.h"
#include "reports/definitions/saved_parms.h"

#include "common/messenger.h"
#include "data/data_module.h"
#include "xbase/environment.h"
#include "xbase/table.h"

#include <gtest/gtest.h>

#include <filesystem>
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
