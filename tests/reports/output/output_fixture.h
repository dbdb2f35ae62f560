// Helpers of the output document's tests: an engine whose columns are compiled from texts (no
// base needed: formulas are constants), the run's workspace and its document, templates written
// as RTF files under a base folder of the test, and the document read back as a test sees it:
// its top-level paragraphs and tables.
#pragma once

#include "../workspace/workspace_fixture.h"

#include "reports/definitions/text_formats.h"
#include "reports/engine/report_engine.h"
#include "reports/output/report_document.h"

#include "common/messenger.h"
#include "data/data_module.h"
#include "lang/analyzer.h"
#include "lang/vars.h"
#include "richtext/rtf.h"
#include "xbase/environment.h"

#include <QDir>
#include <QTextBlock>

#include <functional>
#include <memory>

namespace outputtest {

using namespace reports;
using workspacetest::rowTexts;
using workspacetest::tablesIn;

// A column as a definition stores it: its keys and its formula.
inline TInfoColumn entry(const QString &keys, const QString &formula = QStringLiteral("0"))
{
    const QString text = keys + QStringLiteral(";\r\n<Formula>\r\n") + formula +
                         QStringLiteral("\r\n<\\Formula>\r\n\r\n");
    const ColumnDefs defs = LoadColumnDefs(text);
    EXPECT_EQ(defs.columns.size(), 1u) << keys.toStdString();
    return defs.columns.empty() ? TInfoColumn{} : defs.columns.front();
}

// A top-level paragraph: its text, text style of its first character and page break.
struct Para
{
    QString text;
    int style = -1;
    bool pageBreak = false;
};

inline std::vector<Para> paragraphs(richtext::Document &doc)
{
    std::vector<Para> out;
    QTextFrame *root = doc.textDocument()->rootFrame();
    for (auto it = root->begin(); !it.atEnd(); ++it) {
        const QTextBlock b = it.currentBlock();
        if (!b.isValid())
            continue;
        Para p;
        p.text = b.text();
        QTextCursor c(b);
        c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        p.style = richtext::Document::styleOf(b.text().isEmpty() ? b.charFormat() : c.charFormat());
        p.pageBreak = b.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore;
        out.push_back(p);
    }
    return out;
}

inline QStringList texts(const std::vector<Para> &ps)
{
    QStringList out;
    for (const Para &p : ps)
        if (!p.text.isEmpty())
            out << p.text;
    return out;
}

class DocumentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        dm.SetBaseFolder(dir.path());
    }

    // Compiles the definition's columns and sum lines, describes them and starts the document.
    void load(const char *kind, const std::vector<TInfoColumn> &rec,
              const std::vector<TInfoColumn> &sums = {},
              const std::function<void(ReportDefinition &)> &adjust = {})
    {
        ReportDefinition def;
        def.ID = QStringLiteral("OT");
        def.ID_OT = QString::fromLatin1(kind);
        def.NO_OT = 5;
        if (adjust)
            adjust(def);
        engine.ctx.setDefinition(def);
        engine.ctx.vars = &vars;
        DefinitionTexts texts;
        texts.columns = rec;
        texts.sums = sums;
        texts.headingGroups = std::any_of(rec.begin(), rec.end(),
                                          [](const TInfoColumn &c) { return !c.Group.isEmpty(); });
        engine.StartRun();
        engine.LoadColumnDefinitions(texts, true);
        engine.ctx.analyzer = &analyzer;
        engine.DescribeColumns();
        doc.heading = {QStringLiteral("Ведомость"), QStringLiteral("ООО Ромашка"),
                       QStringLiteral("декабрь 2025 г."),
                       QDateTime(QDate(2025, 12, 31), QTime(17, 5, 9))};
        doc.StartRun();
    }

    // A body row of texts, one per visible column.
    BodyRow body(const QStringList &cells, int color = 0) const
    {
        BodyRow row;
        row.color = color;
        for (int i = 0; i < cells.size(); ++i) {
            OutputCell c;
            c.column = i;
            c.text = cells[i];
            c.align = ColumnParagraph(engine.columns.entries[size_t(i)]);
            row.cells.push_back(c);
        }
        return row;
    }
    // A total row: the caption and the values of the summed columns (empty: not summed).
    static TotalRow total(const QString &caption, const QStringList &values)
    {
        TotalRow row;
        row.caption = caption;
        int first = -1;
        for (int i = 0; i < values.size(); ++i) {
            OutputCell c;
            c.column = i;
            c.align = 2;
            c.summed = !values[i].isEmpty();
            c.text = values[i];
            if (c.summed && first < 0)
                first = i;
            row.cells.push_back(c);
        }
        row.firstSummedColumn = std::max(first, 0);
        return row;
    }

    // A template file under the base folder made from a document of text paragraphs.
    QString writeTemplate(const QString &name, const QStringList &lines)
    {
        richtext::Document t;
        for (const QString &line : lines)
            t.addParagraph(line);
        workspacetest::writeBytes(dir.filePath(name), richtext::writeRtf(t));
        return name;
    }

    richtext::Document &main() { return workspace.main(); }
    std::vector<richtext::Table> tables() { return tablesIn(main()); }

    QTemporaryDir dir;
    xbase::Environment env;
    common::RecordingMessenger messenger;
    data::TDMform dm{env, messenger, dir.path()};
    lang::TVars vars;
    lang::TLexicalAnalyzer analyzer;
    ReportEngine engine{dm};
    ReportWorkspace workspace{messenger};
    ReportDocument doc{engine, workspace};
};

} // namespace outputtest
