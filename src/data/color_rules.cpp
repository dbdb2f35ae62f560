#include "data/color_rules.h"

#include "common/key_value.h"
#include "common/numbers.h"
#include "common/text_routines.h"
#include "data/stored_values.h"

#include <optional>

namespace data {

using detail::ClampToInt;
using detail::NthValue;

namespace {

using Values = QHash<QString, QStringList>;

// The one reading of a stored number, TextToInt's, for every reader. The strict reader takes
// only a number that reading takes whole: an optional '-' and digits, nothing else but the
// blanks it trims, within 32 bits. So where it accepts a value, it reads what the others read.
std::optional<int> wholeInt(const QString &text)
{
    const QString t = common::TrimText(text);
    const qsizetype first = t.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (t.size() == first)
        return std::nullopt;
    for (qsizetype i = first; i < t.size(); ++i)
        if (t[i] < QLatin1Char('0') || t[i] > QLatin1Char('9'))
            return std::nullopt;
    const qint64 value = common::TextToInt(t);
    if (value != ClampToInt(value))
        return std::nullopt;
    return int(value);
}

bool styleOf(const QString &text, ColorRulesReader reader)
{
    if (reader == ColorRulesReader::Dialog)
        return common::TextToBool(text);
    return text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
}

// Reads the numbers of a line into the rule; the Strict reader's refusal, else empty.
QString readNumbers(const Values &v, ColorRulesReader reader, int lineNumber, ColorRule &rule)
{
    const struct
    {
        const char *key;   // as the line stores it, upper case
        const char *shown; // as the writer spells it
        int *target;
    } numbers[] = {
        {"COLOR", "Color", &rule.background},
        {"COLUMN", "Column", &rule.column},
        {"FONT", "Font", &rule.fontColor},
        {"SIZE", "Size", &rule.size},
    };
    for (const auto &n : numbers) {
        const QString text = NthValue(v, n.key);
        if (reader != ColorRulesReader::Strict) {
            *n.target = ClampToInt(common::TextToInt(text));
            continue;
        }
        const std::optional<int> value = wholeInt(text);
        if (!value) {
            const QString what =
                common::TrimText(text).isEmpty()
                    ? QStringLiteral("не задано значение %1").arg(n.shown)
                    : QStringLiteral("значение %1 \"%2\" не целое число").arg(n.shown, text);
            return QStringLiteral("Ошибка в правилах раскраски, строка %1: %2.")
                .arg(lineNumber)
                .arg(what);
        }
        *n.target = *value;
    }
    if (reader == ColorRulesReader::Dialog)
        rule.column2 = std::max(0, ClampToInt(common::TextToInt(NthValue(v, "COLUMN", 1))));
    rule.column = std::max(0, rule.column);
    return {};
}

} // namespace

ColorRule PlainBaseRule()
{
    ColorRule base;
    base.fontColor = kWindowTextColor;
    base.background = kWindowColor;
    return base;
}

ColorRulesRead ReadColorRules(const QString &memo, ColorRulesReader reader)
{
    ColorRulesRead read;
    const QStringList lines = common::KeyValueLines(memo);
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        const Values v = common::KeyValuesByKey(lines[i]);
        ColorRule rule;
        const QString refused = readNumbers(v, reader, i + 1, rule);
        if (!refused.isEmpty()) {
            read.error += (read.error.isEmpty() ? QString() : QStringLiteral("\n")) + refused;
            // The rules after it still apply: a refused base line leaves the plain look of a
            // list in its place, a refused rule colours nothing.
            if (read.rules.empty())
                read.rules.push_back(PlainBaseRule());
            continue;
        }
        rule.name = NthValue(v, "NAME");
        rule.condition = NthValue(v, "CONDITION");
        rule.fontName = NthValue(v, "SRIFT");
        rule.bold = styleOf(NthValue(v, "BOLD"), reader);
        rule.italic = styleOf(NthValue(v, "ITALIC"), reader);
        rule.underline = styleOf(NthValue(v, "UNDERLINE"), reader);
        rule.strikeOut = styleOf(NthValue(v, "STRIKEOUT"), reader);
        read.rules.push_back(std::move(rule));
    }
    return read;
}

QString WriteColorRules(const std::vector<ColorRule> &rules)
{
    QString memo;
    for (const ColorRule &r : rules) {
        common::KeyValueWriter w;
        w.addQuoted(QStringLiteral("Name"), r.name)
            .addQuoted(QStringLiteral("Condition"), r.condition)
            .add(QStringLiteral("Column"), QString::number(r.column))
            .add(QStringLiteral("Column2"), QString::number(r.column2))
            .addQuoted(QStringLiteral("Color"), QString::number(r.background))
            .addQuoted(QStringLiteral("Font"), QString::number(r.fontColor))
            .addQuoted(QStringLiteral("Srift"), r.fontName)
            .addQuoted(QStringLiteral("Size"), QString::number(r.size))
            .addBool(QStringLiteral("Bold"), r.bold)
            .addBool(QStringLiteral("Italic"), r.italic)
            .addBool(QStringLiteral("UnderLine"), r.underline)
            .addBool(QStringLiteral("StrikeOut"), r.strikeOut);
        memo += w.line() + QStringLiteral("\r\n");
    }
    return memo;
}

} // namespace data
