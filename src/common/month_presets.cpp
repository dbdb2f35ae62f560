#include "common/month_presets.h"

#include "common/dates.h"

namespace common {

const QStringList &MonthPresetCaptions()
{
    static const QStringList captions = [] {
        QStringList c{QStringLiteral("I Квартал"),   QStringLiteral("II Квартал"),
                      QStringLiteral("III квартал"), QStringLiteral("IV квартал"),
                      QStringLiteral("Полугодие"),   QStringLiteral("9 месяцев"),
                      QStringLiteral("Год")};
        for (int m = 1; m <= 12; ++m)
            c.append(MonthName(m));
        return c;
    }();
    return captions;
}

std::pair<int, int> MonthPresetSpan(int item)
{
    static constexpr std::pair<int, int> spans[7] = {{1, 3}, {4, 6}, {7, 9}, {10, 12},
                                                     {1, 6}, {1, 9}, {1, 12}};
    if (item < 0 || item >= kMonthPresetCount)
        return {0, 0};
    if (item < 7)
        return spans[item];
    return {item - 6, item - 6};
}

} // namespace common
