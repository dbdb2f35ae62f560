// The five pay figures over (type, amount) rows and the panel they are rendered into.
#include "payroll/entries/pay_totals.h"

#include "richtext/document.h"
#include "richtext/styles.h"

#include <gtest/gtest.h>

#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <set>

namespace {

using payroll::PayAmount;
using payroll::PayTotals;

// Accruals of the test: 100, 120, 299; every other type (325, 200, and 555 that the directory
// lacks) is a deduction.
bool accrual(int vop)
{
    return vop == 100 || vop == 120 || vop == 299;
}

// Fixes the two balance types for every call here: 299 is a balance brought in and 325 one held
// against the employee. The accrual predicate is also true for 299, yet the expected accrued
// figure leaves it out, because it goes to the saldo.
PayTotals sum(const std::vector<PayAmount> &rows)
{
    return payroll::SumPayTotals(rows, accrual, 299, 325);
}

TEST(PayTotals, FiguresOverRows)
{
    // The first case traced: saldo 1000 - 300 = 700.00, accrued 5000.00, deducted 650 + 300 =
    // 950.00. To pay is 1000 + 5000 - 950 = 5050.00, so debt is 0. When deductions are the larger
    // side, as 1000 against 800, the difference of 200.00 moves to debt and to pay becomes 0.
    const struct
    {
        const char *what;
        std::vector<PayAmount> rows;
        PayTotals expected; // kopecks: saldo, accrued, deducted, to pay, debt
    } cases[] = {
        {"balances both ways",
         {{299, 1000}, {100, 5000}, {200, 650}, {325, 300}},
         {70000, 500000, 95000, 505000, 0}},
        {"deductions above accruals", {{100, 800}, {200, 1000}}, {0, 80000, 100000, 0, 20000}},
        {"equal sides", {{100, 500}, {200, 200}, {325, 300}}, {-30000, 50000, 50000, 0, 0}},
        {"no rows", {}, {0, 0, 0, 0, 0}},
        {"a deduction balance alone", {{325, 300}}, {-30000, 0, 30000, 0, 30000}},
        {"a type the directory lacks deducts",
         {{100, 1000}, {555, 400}},
         {0, 100000, 40000, 60000, 0}},
        {"kopecks that doubles would miss",
         {{100, 0.10}, {120, 0.20}, {200, 0.30}},
         {0, 30, 30, 0, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The last case needs rounding to kopecks before adding: as doubles 0.10 + 0.20 comes out
        // slightly above 0.30, while 10 + 20 - 30 is exactly 0.
        EXPECT_EQ(sum(c.rows), c.expected);
    }
}

TEST(PayTotals, FiguresAreGroupedWithTwoDecimalsAndBlankForZero)
{
    // Zero gives an empty text rather than "0.00", which is why the panel tests below look for
    // empty cells where there is nothing to pay or owe. Amounts under a rouble keep their leading
    // zero, so 5 kopecks read "0.05".
    const struct
    {
        int64_t kopecks;
        const char *text;
    } cases[] = {{505000, "5 050.00"},
                 {-30000, "-300.00"},
                 {0, ""},
                 {5, "0.05"},
                 {123456789, "1 234 567.89"}};
    for (const auto &c : cases)
        EXPECT_EQ(payroll::TotalsFigure(c.kopecks), QString::fromUtf8(c.text)) << c.kopecks;
}

// The text styles used in a cell, by fragment.
std::set<int> stylesIn(const QTextTableCell &cell)
{
    // A set, so a style used by several fragments counts once and the callers can compare the
    // exact styles of a cell. Fragments without text are skipped, and a blank cell gives an empty
    // set.
    std::set<int> styles;
    for (QTextFrame::iterator it = cell.begin(); !it.atEnd(); ++it)
        for (QTextBlock::iterator f = it.currentBlock().begin(); !f.atEnd(); ++f)
            if (!f.fragment().text().isEmpty())
                styles.insert(richtext::Document::styleOf(f.fragment().charFormat()));
    return styles;
}

// Looks only at direct children of the root frame. The count is checked with EXPECT because
// gtest's ASSERT macros need a function returning void, so callers must test the result for null
// themselves.
QTextTable *onlyTable(const richtext::Document &doc)
{
    QTextTable *found = nullptr;
    int tables = 0;
    for (QTextFrame *f : doc.textDocument()->rootFrame()->childFrames())
        if (auto *t = qobject_cast<QTextTable *>(f)) {
            found = t;
            ++tables;
        }
    EXPECT_EQ(tables, 1);
    return found;
}

TEST(PayTotals, PanelIsOneTwoBySevenTableWithMergedHeading)
{
    richtext::Document doc(payroll::TotalsStyleSheet());
    // Text put in beforehand shows that rendering replaces the document's content instead of
    // adding to it.
    doc.addParagraph(QStringLiteral("what was shown before"));
    const PayTotals totals = sum({{299, 1000}, {100, 5000}, {200, 650}, {325, 300}});
    payroll::RenderPayTotals(
        doc, totals,
        {{}, QStringLiteral("Морозова Елена Андреевна"), QStringLiteral("Бухгалтерия")},
        QColor(212, 208, 200));

    EXPECT_FALSE(doc.textDocument()->toPlainText().contains(QStringLiteral("shown before")));
    QTextTable *t = onlyTable(doc);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->rows(), 2);
    ASSERT_EQ(t->columns(), 7);
    EXPECT_EQ(t->cellAt(0, 0).rowSpan(), 2);
    // Qt returns the merged cell for any position it covers, so asking for row 1 answers with the
    // cell's top row, 0.
    EXPECT_EQ(t->cellAt(1, 0).row(), 0); // row 1 of column 0 is the merged cell

    // Selects from the first to the last position inside one cell, so the comparison covers its
    // whole text and nothing of its neighbours.
    const auto text = [&](int r, int c) {
        QTextCursor a = t->cellAt(r, c).firstCursorPosition();
        a.setPosition(t->cellAt(r, c).lastCursorPosition().position(), QTextCursor::KeepAnchor);
        return a.selectedText();
    };
    EXPECT_EQ(text(0, 0), QStringLiteral("Морозова Елена Андреевна ( Бухгалтерия )"));
    EXPECT_EQ(stylesIn(t->cellAt(0, 0)), (std::set<int>{1, 2}));

    // Odd columns hold captions and even ones figures. The amounts are those of the first case
    // above, 70000 kopecks reading "700.00". The debt caption stays even when its figure is blank.
    const struct
    {
        int row, col;
        const char *text;
        int style;
    } cells[] = {
        {0, 1, "Сальдо", 3},   {0, 2, "700.00", 1},   {0, 3, "Начислено", 3},
        {0, 4, "5 000.00", 1}, {1, 3, "Удержано", 3}, {1, 4, "950.00", 6},
        {0, 5, "На руки", 3},  {0, 6, "5 050.00", 1}, {1, 5, "Долг", 3},
    };
    for (const auto &c : cells) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(text(c.row, c.col), QString::fromUtf8(c.text));
        EXPECT_EQ(stylesIn(t->cellAt(c.row, c.col)), (std::set<int>{c.style}));
        // The mask drops the vertical alignment bits, leaving only the horizontal part to compare.
        EXPECT_EQ(t->cellAt(c.row, c.col).firstCursorPosition().blockFormat().alignment() &
                      Qt::AlignHorizontal_Mask,
                  Qt::AlignRight);
    }
    EXPECT_TRUE(text(1, 6).isEmpty()); // no debt
    EXPECT_TRUE(text(1, 1).isEmpty() && text(1, 2).isEmpty());

    // Column 0, the heading, is left out of the width check; captions are 80 wide and figures 100.
    const QList<QTextLength> widths = t->format().columnWidthConstraints();
    ASSERT_EQ(widths.size(), 7);
    for (int c = 1; c < 7; ++c)
        EXPECT_EQ(widths[c].rawValue(), c % 2 == 1 ? 80 : 100) << c;
    EXPECT_EQ(t->format().background().color(), QColor(212, 208, 200));

    // Styles: the heading bold blue, captions maroon, the deducted figure red.
    const richtext::StyleSheet &s = doc.styles();
    EXPECT_TRUE(s.textStyle(1).bold);
    EXPECT_EQ(s.textStyle(1).color, QColor(Qt::blue));
    EXPECT_EQ(s.textStyle(2).color, QColor(0, 0, 128));
    EXPECT_EQ(s.textStyle(3).color, QColor(128, 0, 0));
    EXPECT_EQ(s.textStyle(6).color, QColor(Qt::red));
}

TEST(PayTotals, ArchiveHeadingNamesTheMonthFirst)
{
    richtext::Document doc(payroll::TotalsStyleSheet());
    payroll::RenderPayTotals(
        doc, {},
        {QStringLiteral("Ноябрь 2025 года"), QStringLiteral("Иванов"), QStringLiteral("Цех")},
        Qt::lightGray);
    QTextTable *t = onlyTable(doc);
    ASSERT_NE(t, nullptr);
    QTextCursor a = t->cellAt(0, 0).firstCursorPosition();
    a.setPosition(t->cellAt(0, 0).lastCursorPosition().position(), QTextCursor::KeepAnchor);
    // selectedText() marks a paragraph break with U+2029 instead of a newline, so this expects the
    // month and the name as two paragraphs of the merged cell. With an empty month, as in the test
    // above, the first paragraph is absent.
    EXPECT_EQ(a.selectedText(), QStringLiteral("Итоги за Ноябрь 2025 года") +
                                    QChar(QChar::ParagraphSeparator) +
                                    QStringLiteral("Иванов ( Цех )"));
    EXPECT_EQ(stylesIn(t->cellAt(0, 0)), (std::set<int>{1, 2, 3}));
    for (int c = 2; c < 7; c += 2) // five empty figures
        EXPECT_TRUE(t->cellAt(0, c).firstCursorPosition().block().text().isEmpty());
}

} // namespace
