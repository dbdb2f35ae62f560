// The big report output the benchmarks measure: a heading, a table of 10,000 body rows of 8
// columns with a grey heading row and a totals row.
#pragma once

#include "richtext/table.h"

#include <memory>

namespace benchreport {

constexpr int kRows = 10000;
constexpr int kCols = 8;

inline std::unique_ptr<richtext::Document> buildReport()
{
    using namespace richtext;
    auto doc = std::make_unique<Document>(StyleSheet::tableDefault());
    doc->addParagraph(QStringLiteral("Свод начислений за январь"), 11, 1);
    Table t = doc->addTable(1, kCols);
    for (int c = 0; c < kCols; ++c) {
        t.setColumnWidth(c, ColumnWidth::fromCaption(*doc, c == 1 ? 24 : 10, 11));
        t.setCellText(0, c,
                      c == 1 ? QStringLiteral("Фамилия И.О.") : QStringLiteral("Графа %1").arg(c),
                      12, 1);
        t.setCellFill(0, c, QColor(0xE0, 0xE0, 0xE0));
    }
    t.appendRows(kRows + 1);
    double totals[kCols] = {};
    for (int r = 1; r <= kRows; ++r) {
        t.setCellText(r, 0, QString::number(r), 11, 2);
        t.setCellText(r, 1, QStringLiteral("Сотрудник %1").arg(r), 11, 0);
        for (int c = 2; c < kCols; ++c) {
            const double v = (r * 37 + c * 11) % 100000 / 100.0;
            totals[c] += v;
            t.setCellText(r, c, QString::number(v, 'f', 2), 11, 2);
        }
    }
    const int last = kRows + 1;
    t.merge(last, 0, 2, 1);
    t.setCellText(last, 0, QStringLiteral("Итого по ведомости"), 12);
    for (int c = 2; c < kCols; ++c)
        t.setCellText(last, c, QString::number(totals[c], 'f', 2), 12, 2);
    return doc;
}

} // namespace benchreport
