// Helpers of the work-buffer tests: a program compiled once and run as often as a report runs
// it, templates written as RTF files, and the tables and texts of a document as a test reads
// them.
#pragma once

#include "../printers.h"

#include "reports/definitions/text_entries.h"
#include "reports/workspace/report_workspace.h"

#include "lang/analyzer.h"
#include "lang/lang_error.h"
#include "lang/value_display.h"
#include "lang/vars.h"
#include "richtext/rtf.h"
#include "richtext/table.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace workspacetest {

namespace fs = std::filesystem;

// A program compiled once against its own variables; each run keeps them, as a runner's loop
// does. Variables given at the start exist before the compile.
class Compiled
{
public:
    explicit Compiled(const QString &source,
                      const std::vector<std::pair<QString, lang::Value>> &start = {})
    {
        for (const auto &[name, value] : start)
            vars_.Add(name, value);
        lang::CurrentVarsScope current(&vars_);
        count_ = analyzer_.CompileText(source);
        analyzer_.CopyProgram(program_);
    }
    // Runs once; the run error's text, empty when it ran.
    QString run()
    {
        lang::CurrentVarsScope current(&vars_);
        lang::Value result;
        try {
            analyzer_.RunProgram(count_, program_, result);
        } catch (const lang::Error &e) {
            return e.message();
        }
        return {};
    }
    // A variable as the calculator shows it.
    QString value(const QString &name) const
    {
        const int i = vars_.IndexOf(name);
        return i < 0 ? QStringLiteral("?") : lang::CalculatorText(vars_.GetValue(i));
    }

private:
    lang::TVars vars_;
    lang::TLexicalAnalyzer analyzer_;
    lang::Program program_;
    int count_ = 0;
};

// Compiles and runs a program once; the run error's text, empty when it ran.
inline QString runOnce(const QString &source)
{
    Compiled program(source);
    return program.run();
}

inline void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

inline QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The tables standing directly in a document or in a cell frame, in order.
inline std::vector<richtext::Table> tablesIn(richtext::Document &doc, QTextFrame *frame = nullptr)
{
    std::vector<richtext::Table> out;
    for (QTextFrame *f : (frame ? frame : doc.textDocument()->rootFrame())->childFrames())
        if (auto *t = qobject_cast<QTextTable *>(f))
            out.emplace_back(&doc, t);
    return out;
}

// The rows of every table standing directly in a document, in order, cells trimmed.
inline std::vector<QStringList> tableRows(richtext::Document &doc)
{
    std::vector<QStringList> rows;
    for (const richtext::Table &t : tablesIn(doc))
        for (int r = 0; r < t.rows(); ++r) {
            QStringList cells;
            for (int c = 0; c < t.columns(); ++c)
                cells << t.cellText(r, c).trimmed();
            rows.push_back(cells);
        }
    return rows;
}

// Every cell's text row by row, cells joined by " | ".
inline std::vector<QString> rowTexts(const richtext::Table &t)
{
    std::vector<QString> rows;
    for (int r = 0; r < t.rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < t.columns(); ++c)
            cells << t.cellText(r, c);
        rows.push_back(cells.join(QStringLiteral(" | ")));
    }
    return rows;
}

// The text style of the first character of a cell.
inline int cellStyle(const richtext::Table &t, int row, int column)
{
    QTextCursor c = t.qtTable()->cellAt(row, column).firstCursorPosition();
    c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    return richtext::Document::styleOf(c.charFormat());
}

inline reports::TInfoColumn column(const QString &name, int countIn = 0, int numberTable = 0)
{
    reports::TInfoColumn c;
    c.Name = name;
    c.Type = QStringLiteral("C");
    c.CountIn = countIn;
    c.NumberTable = numberTable;
    return c;
}

inline reports::TInfoColumn hypertextColumn(const QString &name, int number)
{
    reports::TInfoColumn c = column(name);
    c.Type = QStringLiteral("G");
    c.Number = number;
    return c;
}

} // namespace workspacetest
