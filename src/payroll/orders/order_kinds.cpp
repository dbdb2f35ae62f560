/*
 * Maps a kind index from 0 to 4 to its texts, number letter and report id, and maps a stored ID
 * back to the index. The ID texts come from data::CompanyOrderMemberKind, while descriptions and
 * titles come from a local table in the same order, so the two must stay aligned.
 */
#include "payroll/orders/order_kinds.h"

#include "data/order_services.h"

#include <array>

namespace payroll {

namespace {

// By kind index; the individual orders' KADRS.ID is data::CompanyOrderMemberKind.
struct KindInfo
{
    const char *description;
    const char *title; // in the list of linked orders
};

const std::array<KindInfo, kOrderKindCount> &kinds()
{
    // The position is the index stored in TYPEPR, so reordering the entries would change the
    // meaning of saved orders.
    static const std::array<KindInfo, kOrderKindCount> table{{
        {"О приеме сотрудников на работу", "Приказ о приеме на работу"},
        {"О переводе сотрудников на другую работу", "Приказ о кадровом перемещении"},
        {"О предоставлении отпуска сотрудникам", "Приказ на отпуск"},
        {"О прекращении действия трудового договора (контракта) с сотрудниками",
         "Приказ об увольнении"},
        {"О направлении сотрудников в командировку", "Приказ на командировку"},
    }};
    return table;
}

bool valid(int index)
{
    return index >= 0 && index < kOrderKindCount;
}

} // namespace

QString KindId(int index)
{
    return data::CompanyOrderMemberKind(index);
}

std::optional<int> OrderKind(const QString &kind)
{
    // Only the input is upper-cased, so the match relies on the member kinds being in capitals.
    const QString k = kind.trimmed().toUpper();
    for (int i = 0; i < kOrderKindCount; ++i)
        if (k == data::CompanyOrderMemberKind(i))
            return i;
    return std::nullopt;
}

QString KindDescription(int index)
{
    return valid(index) ? QString::fromUtf8(kinds()[index].description) : QString();
}

QString KindLetter(int index)
{
    return index == 2 ? kLeaveLetter : kStaffLetter;
}

QString KindReportId(int index)
{
    return KindId(index).left(7) + QStringLiteral("_СП");
}

int OrderNumberOf(const QString &number)
{
    QString digits;
    for (const QChar c : number) {
        // Stops at the first separator: "7/2-К" gives 7, "№ 12-К" gives 12 and "-К" gives 0.
        if (c == QLatin1Char('-') || c == QLatin1Char('/') || c == QLatin1Char('\\'))
            break;
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    }
    // Digits too large for an int also give 0, because toInt() returns 0 on overflow.
    return digits.isEmpty() ? 0 : digits.toInt();
}

QString LinkedOrderTitle(const QString &kind)
{
    const std::optional<int> k = OrderKind(kind);
    // An index found by OrderKind() is within the table, so it needs no range check.
    return k ? QString::fromUtf8(kinds()[*k].title) : QString();
}

} // namespace payroll
