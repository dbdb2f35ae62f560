// Rows a report appends and fills are held back from Qt; whatever reaches Qt later must be what
// the same calls made directly would have made.
#include "richtext/deferred_rows.h"
#include "richtext/rtf.h"
#include "richtext/rvf_format.h"
#include "richtext/search.h"
#include "richtext/table.h"
#include "structure_dump.h"

#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <functional>
#include <gtest/gtest.h>

using namespace richtext;

namespace {

// Runs `script` on a fresh document twice: once as it comes (rows held back) and once with the
// Qt document asked for after every call, so nothing is held. Every value the script reads
// back is logged; logs, structures and .rvf bytes must agree.
struct Run
{
    QString dump;
    QByteArray rvf;
    QStringList log;
};

using Script =
    std::function<void(Document &, Table &, const std::function<void()> &sync, QStringList &log)>;

Run run(const Script &script, bool holdRows)
{
    Run out;
    Document doc(StyleSheet::tableDefault());
    doc.addParagraph(QStringLiteral("Ведомость"), 11, 1);
    Table t = doc.addTable(1, 4);
    const auto sync = [&] {
        if (!holdRows)
            doc.textDocument();
    };
    script(doc, t, sync, out.log);
    sync();
    out.rvf = writeRvf(doc); // held rows are written from where they are held
    out.dump = dumpStructure(doc);
    return out;
}

void expectSameAsDirect(const Script &script)
{
    const Run held = run(script, true);
    const Run direct = run(script, false);
    EXPECT_EQ(held.log, direct.log);
    EXPECT_EQ(dumpDifference(direct.dump, held.dump), "");
    EXPECT_EQ(held.rvf, direct.rvf);
}

} // namespace

TEST(HeldRows, ReachQtAsTheSameCallsMadeDirectlyWould)
{
    expectSameAsDirect([](Document &, Table &t, const auto &sync, QStringList &log) {
        for (int c = 0; c < 4; ++c) {
            t.setCellText(0, c, QStringLiteral("Графа %1").arg(c), 12, 1);
            t.setCellFill(0, c, QColor(0xE0, 0xE0, 0xE0));
        }
        t.appendRows(5);
        sync();
        log << QString::number(t.rows());
        t.setCellText(1, 0, QStringLiteral("1"), 11, 2);
        t.setCellText(1, 1, QStringLiteral("две\r\nстроки"), 11, 0);
        t.setCellText(2, 1, QStringLiteral("\nпервая\r\rпосле пустой\r"), 8, 1);
        t.appendCellText(2, 1, QStringLiteral(" и ещё\rстрока"), 12, 2);
        t.appendCellText(3, 2, QString(), 8);
        t.setCellText(3, 3, QStringLiteral("заменится"), 11);
        t.setCellText(3, 3, QStringLiteral("заменила"), 12, 2);
        sync();
        t.setCellFill(2, 0, Qt::yellow);
        t.setCellFill(1, 0, QColor());
        log << t.cellText(2, 1) << QString::number(t.columnSpan(2, 1));
        EXPECT_TRUE(t.merge(4, 0, 3, 1));
        sync();
        EXPECT_FALSE(t.merge(4, 1, 3, 1)) << "cuts the merged cell";
        t.setCellText(4, 2, QStringLiteral("Итого"), 12); // lands in the merged cell
        log << QString::number(t.columnSpan(4, 1)) << t.cellText(4, 0)
            << QString::number(t.rowSpan(4, 0));
    });
}

TEST(HeldRows, RowByRowAppendsTakeTheLookOfTheRowAbove)
{
    expectSameAsDirect([](Document &, Table &t, const auto &sync, QStringList &log) {
        t.setCellFill(0, 1, Qt::cyan);
        for (int r = 1; r <= 6; ++r) {
            t.appendRows(1);
            sync();
            // Column 3 is left empty in even rows: they show the style of the row above.
            for (int c = 0; c < (r % 2 ? 4 : 3); ++c)
                t.setCellText(r, c, QString::number(r * 10 + c), r % 3 == 0 ? 12 : 11, r % 4);
            if (r == 2)
                t.setCellFill(r, 2, Qt::magenta); // rows after it copy the fill
            if (r == 4)
                EXPECT_TRUE(t.merge(r, 1, 2, 1)); // and then the merge: held no more
            sync();
        }
        log << QString::number(t.rows()) << t.cellText(6, 1) << QString::number(t.columnSpan(6, 1));
    });
}

// A report's rows: each body row takes the look of the sheet's first body row, also after a
// total row whose caption is merged, and total rows get lines and fills of their own.
TEST(HeldRows, RowsAppendedLikeAnEarlierRowAndCellLinesAreHeld)
{
    expectSameAsDirect([](Document &doc, Table &t, const auto &sync, QStringList &log) {
        t.appendRows(1);
        for (int c = 0; c < 4; ++c) {
            t.setCellLineColor(1, c, Qt::green);
            t.setCellVAlign(1, c, c == 3 ? VAlign::Bottom : VAlign::Top);
            t.setCellText(1, c, QString::number(c), 0, c % 3);
        }
        sync();
        for (int r = 2; r <= 9; ++r) {
            t.insertRows(t.rows(), 1, 1);
            if (r % 3 == 0) {
                EXPECT_TRUE(t.merge(r, 0, 2, 1));
                t.setCellText(r, 0, QStringLiteral("Итого %1").arg(r), 2);
                for (int c = 0; c < 4; c += c == 0 ? 2 : 1) {
                    t.setCellLineColors(r, c, {Qt::red, Qt::blue, Qt::red, Qt::blue});
                    t.setCellFill(r, c, Qt::yellow);
                }
            } else {
                for (int c = 0; c < 4; ++c)
                    t.setCellText(r, c, QString::number(r * 10 + c), 0, 2);
                if (r == 5) {
                    t.setCellFill(r, 1, Qt::cyan);
                    t.setCellLineColor(r, 3, Qt::magenta); // lines alone
                }
            }
            if (r == 7)
                sync();
        }
        // A second sheet: its rows are held too, and the first table's stay held.
        doc.addParagraph(QStringLiteral("Лист 2"), 10, 0, true);
        Table second = doc.addTable(1, 2);
        second.setCellText(0, 0, QStringLiteral("Графа"), 1, 1);
        for (int r = 1; r <= 3; ++r) {
            second.insertRows(r, 1, r == 1 ? 0 : 1);
            second.setCellText(r, 0, QStringLiteral("строка %1\rвторая").arg(r), 0, 0);
            second.appendCellText(r, 1, QStringLiteral("а"), 0, 2);
            second.appendCellText(r, 1, QStringLiteral("б"), 0, 2);
        }
        sync();
        log << QString::number(second.rows()) << second.cellText(3, 0);
        log << QString::number(t.rows()) << QString::number(t.columnSpan(4, 0))
            << QString::number(t.columnSpan(6, 0)) << t.cellText(6, 0)
            << t.cellLineColors(6, 2).top.name() << t.cellLineColors(8, 1).left.name()
            << QString::number(int(t.cellVAlign(8, 3)));
        EXPECT_EQ(t.cellLineColors(6, 2).top, QColor(Qt::blue));
        EXPECT_EQ(t.cellLineColors(6, 2).left, QColor(Qt::red));
        EXPECT_EQ(t.cellLineColors(8, 1).left, QColor(Qt::green));
        EXPECT_EQ(t.cellFill(6, 0), QColor(Qt::yellow));
        EXPECT_EQ(t.cellVAlign(8, 3), VAlign::Bottom);
        EXPECT_EQ(t.columnSpan(8, 0), 1);
        EXPECT_EQ(t.cellLineColors(5, 3).bottom, QColor(Qt::magenta));
    });
}

// Heading rows in Qt with a caption over both: rows appended like the last heading row span
// one row each.
TEST(HeldRows, RowsAppendedUnderACaptionOverTwoRowsSpanOneRow)
{
    expectSameAsDirect([](Document &, Table &t, const auto &sync, QStringList &log) {
        t.appendRows(1);
        sync();
        EXPECT_TRUE(t.merge(0, 0, 1, 2));
        t.setCellText(0, 0, QStringLiteral("Таб"), 1, 1);
        t.setCellFill(0, 0, Qt::lightGray);
        t.appendRows(2);
        t.setCellText(2, 0, QStringLiteral("1"), 0, 2);
        t.setCellText(3, 0, QStringLiteral("2"), 0, 2);
        sync();
        log << QString::number(t.rowSpan(2, 0)) << QString::number(t.rows());
    });
}

// Rows held for a table inside a cell, and for the table after it, are written as Qt would hold
// them.
TEST(HeldRows, RowsOfANestedTableAreWrittenAsQtWouldHoldThem)
{
    expectSameAsDirect([](Document &doc, Table &t, const auto &, QStringList &log) {
        Table nested = t.insertNestedTable(0, 1, 1, 2);
        nested.setCellText(0, 0, QStringLiteral("код"), 1, 1);
        nested.appendRows(2);
        nested.setCellText(2, 1, QStringLiteral("сумма"), 0, 2);
        Table after = doc.addTable(1, 2);
        after.appendRows(1);
        after.setCellText(1, 0, QStringLiteral("ниже"), 0, 0);
        log << QString::number(nested.rows()) << QString::number(after.rows());
    });
}

// A pattern cell merged over two columns with a paragraph style of its own: the new rows' cells
// are merged alike and keep that paragraph style.
TEST(HeldRows, RowsLikeAMergedCellKeepItsParagraphStyle)
{
    expectSameAsDirect([](Document &, Table &t, const auto &sync, QStringList &log) {
        t.setCellText(0, 0, QStringLiteral("шапка"), 1, 3);
        EXPECT_TRUE(t.merge(0, 0, 2, 1));
        sync();
        t.appendRows(1);
        t.insertRows(2, 1, 0);
        t.setCellLineColor(2, 0, Qt::red);
        log << QString::number(t.columnSpan(2, 0));
    });
}

TEST(HeldRows, CallsQtMustMakeItselfAndOtherContentTakeTheRowsToQtFirst)
{
    expectSameAsDirect([](Document &doc, Table &t, const auto &sync, QStringList &log) {
        t.appendRows(3);
        t.setCellText(1, 0, QStringLiteral("перевод\nстроки внутри")); // Qt splits it itself
        t.setCellText(2, 0, QStringLiteral("a"));
        t.setCellText(2, 1, QStringLiteral("b"));
        EXPECT_TRUE(t.merge(2, 0, 2, 1)); // over filled cells: Qt joins their text
        sync();
        log << t.cellText(2, 0);
        t.appendRows(2);
        t.setCellText(4, 3, QStringLiteral("до абзаца"));
        doc.addParagraph(QStringLiteral("После таблицы"));
        t.appendRows(1); // the paragraph stands after the table: the rows go in before it
        t.setCellText(5, 3, QStringLiteral("после абзаца"));
        t.setCellVAlign(5, 3, VAlign::Middle);
        t.insertRows(1, 1);
        log << QString::number(t.rows()) << t.cellText(5, 3) << t.cellText(6, 3);
    });
}

TEST(HeldRows, AreHeldUntilSomethingAsksForTheQtDocument)
{
    Document doc(StyleSheet::tableDefault());
    Table t = doc.addTable(1, 2);
    t.appendRows(100);
    t.setCellText(77, 1, QStringLiteral("Сидоров"), 11);
    t.setCellText(78, 1, QStringLiteral("\nс переводом строки в начале"), 11);
    // Reading back what a report wrote keeps the rows held.
    EXPECT_EQ(t.rows(), 101);
    EXPECT_EQ(t.cellText(77, 1), QStringLiteral("Сидоров"));
    EXPECT_EQ(t.cellText(78, 1), QStringLiteral("с переводом строки в начале"));
    EXPECT_EQ(t.columnSpan(77, 1), 1);
    EXPECT_EQ(t.rowSpan(77, 1), 1);
    auto *qt = qobject_cast<QTextTable *>(doc.textDocumentAsIs()->rootFrame()->childFrames()[0]);
    ASSERT_NE(qt, nullptr);
    EXPECT_EQ(qt->rows(), 1) << "only the first row is in Qt";
    ASSERT_NE(doc.deferredRows(qt), nullptr);
    EXPECT_EQ(doc.deferredRows(qt)->rowCount(), 100);

    // Search goes through Qt: the rows are there for it.
    doc.moveCaretToStart();
    ASSERT_TRUE(findNext(doc, QStringLiteral("Сидоров")));
    const std::optional<Table> at = doc.tableAtCaret();
    ASSERT_TRUE(at.has_value());
    EXPECT_EQ(at->qtTable()->cellAt(doc.caret().position()).row(), 77);
    EXPECT_EQ(qt->rows(), 101);
    EXPECT_EQ(doc.deferredRows(qt), nullptr);
}

// A template's row whose paragraph starts a page (as an RTF file may have it): rows appended
// like it do not start pages, whether held back or in Qt, and are written the same either way.
TEST(HeldRows, RowsLikeAParagraphThatStartsAPageDoNotStartPages)
{
    Document doc;
    QString error;
    ASSERT_TRUE(
        readRtf("{\\rtf1 \\trowd\\cellx2000\\cellx4000 \\pard\\intbl\\pagebb a\\cell b\\cell\\row}",
                doc, &error))
        << error.toStdString();
    Table t(&doc, qobject_cast<QTextTable *>(doc.textDocument()->rootFrame()->childFrames().at(0)));
    ASSERT_EQ(t.rows(), 1);
    ASSERT_TRUE(t.qtTable()->cellAt(0, 0).firstCursorPosition().blockFormat().pageBreakPolicy() &
                QTextFormat::PageBreak_AlwaysBefore);
    t.appendRows(2);
    t.setCellText(1, 0, QStringLiteral("1"));
    const QByteArray held = writeRvf(doc);
    doc.textDocument();
    EXPECT_EQ(writeRvf(doc), held);
    for (int r = 1; r <= 2; ++r)
        EXPECT_FALSE(
            t.qtTable()->cellAt(r, 0).firstCursorPosition().blockFormat().pageBreakPolicy() &
            QTextFormat::PageBreak_AlwaysBefore)
            << r;
}
