// What base/demo/EXPECTED.md promises of the demonstration base's December: for each employee
// worked out by hand, the amount of each payment type and what he is to be paid. The tests of the
// main calculation and of month closing read it.
#pragma once

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace demoexpected {

// What EXPECTED.md promises for one employee: the amount of each payment type (absent when the
// table says there is none) and the amount to pay.
struct Expected
{
    std::map<int, double> amounts;
    std::vector<int> absent;
    double toPay = 0;
};

inline double amountOf(QString cell)
{
    cell.remove(QLatin1Char('*')).remove(QLatin1Char(' ')).remove(QChar(0x00A0));
    bool ok = false;
    const double v = cell.toDouble(&ok);
    return ok ? v : -1;
}

inline std::map<int, Expected> expectedRows()
{
    QFile f(QStringLiteral(MARDIAN_SOURCE_DIR "/base/demo/EXPECTED.md"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    std::map<int, Expected> out;
    Expected *current = nullptr;
    static const QRegularExpression section(QStringLiteral("^## (\\d+) "));
    static const QRegularExpression payRow(QStringLiteral("^\\| (\\d{3}) "));
    for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        if (auto m = section.match(line); m.hasMatch()) {
            current = &out[m.captured(1).toInt()];
            continue;
        }
        if (!current || !line.startsWith(QLatin1Char('|')))
            continue;
        const QStringList cells = line.split(QLatin1Char('|'));
        if (cells.size() < 4)
            continue;
        const QString last = cells[cells.size() - 2].trimmed();
        if (cells[1].trimmed() == QStringLiteral("К выплате")) {
            current->toPay = amountOf(last);
        } else if (auto m = payRow.match(line); m.hasMatch()) {
            const double v = amountOf(last);
            if (v < 0)
                current->absent.push_back(m.captured(1).toInt());
            else
                current->amounts[m.captured(1).toInt()] = v;
        }
    }
    return out;
}

} // namespace demoexpected
