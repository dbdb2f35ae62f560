// The colour-rule memo: the line the writer makes, the three readers on the same lines, the
// strict reader's refusals, and values that must survive a reading and a writing.
#include "data/color_rules.h"

#include "../common/qstring_printer.h"

#include <gtest/gtest.h>

namespace {

using data::ColorRulesReader;

const QString kBaseLine = QStringLiteral(
    "Name=\"Основной шрифт и фон списка\", Condition=\"\", Column=0, Column2=0, "
    "Color=\"-16777201\", Font=\"-16777208\", Srift=\"MS Sans Serif\", Size=\"8\", Bold=false, "
    "Italic=false, UnderLine=false, StrikeOut=false;");

data::ColorRule baseRule()
{
    data::ColorRule r;
    r.name = QStringLiteral("Основной шрифт и фон списка");
    r.background = data::kButtonFaceColor;
    r.fontColor = data::kWindowTextColor;
    r.fontName = QStringLiteral("MS Sans Serif");
    r.size = 8;
    return r;
}

data::ColorRule readOne(const QString &line, ColorRulesReader reader)
{
    const data::ColorRulesRead read = data::ReadColorRules(line, reader);
    EXPECT_TRUE(read.ok()) << read.error.toStdString();
    EXPECT_EQ(read.rules.size(), 1u);
    return read.rules.empty() ? data::ColorRule{} : read.rules[0];
}

TEST(ColorRules, BaseRuleAloneReadsAndWritesAsStored)
{
    for (ColorRulesReader reader :
         {ColorRulesReader::List, ColorRulesReader::Strict, ColorRulesReader::Dialog})
        EXPECT_EQ(readOne(kBaseLine + QStringLiteral("\r\n"), reader), baseRule());
    EXPECT_EQ(data::WriteColorRules({baseRule()}), kBaseLine + QStringLiteral("\r\n"));
}

TEST(ColorRules, ReadersDifferAsTheirWindowsNeed)
{
    const QString line = QStringLiteral(
        "Name=\"Удержания\", Condition=\".not. PVP\", Column=%1, Column2=%2, Color=\"255\", "
        "Font=\"8388608\", Srift=\"Arial\", Size=\"10\", Bold=%3, Italic=TRUE, UnderLine=true, "
        "StrikeOut=0;");
    const struct
    {
        const char *column, *column2, *bold;
        ColorRulesReader reader;
        int wantColumn, wantColumn2;
        bool wantBold;
    } cases[] = {
        {"3", "5", "1", ColorRulesReader::Dialog, 3, 5, true},
        {"3", "5", "1", ColorRulesReader::List, 3, 0, false},
        {"3", "5", "1", ColorRulesReader::Strict, 3, 0, false},
        {"-2", "-7", "true", ColorRulesReader::Dialog, 0, 0, true},
        {"-2", "-7", "true", ColorRulesReader::List, 0, 0, true},
        {"-2", "-7", "TRUE", ColorRulesReader::Strict, 0, 0, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + c.bold + " reader " +
                     std::to_string(int(c.reader)));
        const data::ColorRule r = readOne(
            line.arg(QLatin1String(c.column), QLatin1String(c.column2), QLatin1String(c.bold)),
            c.reader);
        EXPECT_EQ(r.column, c.wantColumn);
        EXPECT_EQ(r.column2, c.wantColumn2);
        EXPECT_EQ(r.bold, c.wantBold);
        EXPECT_TRUE(r.italic && r.underline && !r.strikeOut);
        EXPECT_EQ(r.background, 255);
        EXPECT_EQ(r.fontColor, 8388608);
        EXPECT_EQ(r.fontName, QStringLiteral("Arial"));
        EXPECT_EQ(r.size, 10);
    }
}

TEST(ColorRules, StrictReaderRefusesMissingNumbersNamingTheLine)
{
    const QString rule = QStringLiteral("Name=\"П\", Condition=\"NP=1\", Column=0, Color=%1, "
                                        "Font=\"0\", Srift=\"\", Size=%2, Bold=false;");
    const struct
    {
        const char *color, *size;
        const char *error; // nullptr: read
    } cases[] = {
        {"\"\"", "\"8\"", "Ошибка в правилах раскраски, строка 3: не задано значение Color."},
        {"\"-16777201\"", "\"abc\"",
         "Ошибка в правилах раскраски, строка 3: значение Size \"abc\" не целое число."},
        {"\"1\"", "\"8\"", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.size);
        // The line number counts the empty line, as an editor shows the memo.
        const QString memo = kBaseLine + QStringLiteral("\r\n\r\n") +
                             rule.arg(QLatin1String(c.color), QLatin1String(c.size));
        const data::ColorRulesRead strict = data::ReadColorRules(memo, ColorRulesReader::Strict);
        EXPECT_EQ(strict.error, c.error ? QString::fromUtf8(c.error) : QString());
        // The refused line is left out; the base line still reads.
        ASSERT_EQ(strict.rules.size(), c.error ? 1u : 2u);
        EXPECT_EQ(strict.rules[0].fontName, QStringLiteral("MS Sans Serif"));
        // The list window reads the same memo: what is not a number is 0.
        const data::ColorRulesRead list = data::ReadColorRules(memo, ColorRulesReader::List);
        ASSERT_TRUE(list.ok());
        ASSERT_EQ(list.rules.size(), 2u);
    }
    // A memo without the Column key on its base line and a bad Size on its last: the strict
    // reader names both lines, keeps the plain look as the base and the rule between them.
    const data::ColorRulesRead both = data::ReadColorRules(
        QStringLiteral("Color=\"1\", Font=\"2\", Size=\"8\";\r\n") +
            rule.arg(QStringLiteral("\"255\""), QStringLiteral("\"8\"")) + QStringLiteral("\r\n") +
            rule.arg(QStringLiteral("\"1\""), QStringLiteral("\"x\"")),
        ColorRulesReader::Strict);
    EXPECT_EQ(both.error,
              QStringLiteral("Ошибка в правилах раскраски, строка 1: не задано значение Column.\n"
                             "Ошибка в правилах раскраски, строка 3: значение Size \"x\" не "
                             "целое число."));
    ASSERT_EQ(both.rules.size(), 2u);
    EXPECT_EQ(both.rules[0], data::PlainBaseRule());
    EXPECT_EQ(both.rules[1].background, 255);
}

TEST(ColorRules, TheStrictReaderReadsANumberAsTheListReaderOrRefusesIt)
{
    const QString line = QStringLiteral("Name=\"П\", Condition=\"\", Column=0, Color=\"%1\", "
                                        "Font=\"0\", Srift=\"\", Size=\"8\", Bold=false;");
    const struct
    {
        QString color;
        bool strictReads; // else refused
    } cases[] = {
        {QStringLiteral("-16777201"), true},
        {QStringLiteral(" 255 "), true},
        {QStringLiteral("-1677720") + QString(110, QLatin1Char(' ')) + QStringLiteral("1"), false},
        {QStringLiteral("\u00a0-5"), false}, // a no-break space is no blank to either reader
        {QStringLiteral("\u3000-5"), false},
        {QStringLiteral("+5"), false},
        {QStringLiteral("-"), false},
        {QStringLiteral("99999999999"), false},
        {QStringLiteral("\uff11\uff12"), false}, // digits of another script
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.color.toStdString());
        const QString memo = line.arg(c.color);
        const data::ColorRulesRead strict = data::ReadColorRules(memo, ColorRulesReader::Strict);
        const data::ColorRulesRead list = data::ReadColorRules(memo, ColorRulesReader::List);
        ASSERT_EQ(list.rules.size(), 1u);
        EXPECT_EQ(strict.ok(), c.strictReads) << strict.error.toStdString();
        if (strict.ok())
            EXPECT_EQ(strict.rules, list.rules);
    }
}

TEST(ColorRules, EmptyMemoHasNoRulesAndEmptyLinesAreSkipped)
{
    EXPECT_TRUE(
        data::ReadColorRules(QStringLiteral(" \r\n "), ColorRulesReader::Dialog).rules.empty());
    const data::ColorRulesRead read = data::ReadColorRules(
        QStringLiteral("\r\n\r\n   ") + kBaseLine + QStringLiteral("   \r\n\r\n") + kBaseLine,
        ColorRulesReader::List);
    EXPECT_EQ(read.rules.size(), 2u);
}

TEST(ColorRules, ValuesSurviveReadingAndWriting)
{
    data::ColorRule quoted = baseRule();
    quoted.name = QStringLiteral("Прием; \"новые\"");
    quoted.condition = QStringLiteral("ID=\"ПРИЕМ\" .or. ID=\"ПЕРЕВОД\"");
    quoted.column = 4;
    quoted.column2 = 6;
    quoted.background = data::kWhiteColor;
    quoted.fontColor = -16777192; // button text
    quoted.bold = quoted.strikeOut = true;
    const QString memo = data::WriteColorRules({baseRule(), quoted});
    const data::ColorRulesRead read = data::ReadColorRules(memo, ColorRulesReader::Dialog);
    ASSERT_EQ(read.rules.size(), 2u);
    EXPECT_EQ(read.rules[0], baseRule());
    EXPECT_EQ(read.rules[1], quoted);
    EXPECT_EQ(data::WriteColorRules(read.rules), memo);

    // Texts written before the quotes were escaped read as they always did.
    const data::ColorRule old =
        readOne(QStringLiteral(
                    "Condition=\"ID=\"ПРИЕМ\"\", Column=0, Color=\"0\", Font=\"0\", Size=\"8\";"),
                ColorRulesReader::Strict);
    EXPECT_EQ(old.condition, QStringLiteral("ID=ПРИЕМ"));
}

} // namespace
