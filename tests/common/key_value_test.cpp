#include "common/key_value.h"

#include "qstring_printer.h"

#include <gtest/gtest.h>

using namespace common;

TEST(GetKeyValue, ReadsTheStoredExamples)
{
    struct Case
    {
        const char *line, *key, *value;
    } cases[] = {
        {"Column=3, Column2=5, Color=\"255\";", "Column", "3"},
        {"Column=3, Column2=5, Color=\"255\";", "Column2", ""},
        {"Column=3, Column2=5, Color=\"255\";", "color", "255"},
        {"Name=\"Итого, руб.\", Width=120;", "Name", "Итого, руб."},
        {"Name=\"Итого, руб.\", Width=120;", "width", "120"},
        {"A=1, B=2", "A", "1"},
        {"A=1, B=2", "B", ""},
        {"V=-12.50;", "V", "-1250"},
        {"V=\"-12.50\";", "V", "-12.50"},
        {"Name=\"ООО \"Ромашка\"\";", "Name", "ООО Ромашка"},
        {"Flag, Name=x;", "Flag", ""},
        {"Flag, Name=x;", "Name", "x"},
        {"Имя=x;", "ИМЯ", "x"},
        {"Имя=x;", "Имя", ""},
        {"имя=x;", "ИМЯ", "x"}, // the stored key is upper-cased with Cyrillic letters too
        {"Name=a, Name=b;", "Name", "a"},
        {"", "Name", ""},
        {"Sub Total=7;", "SUBTOTAL", "7"},
        {"Ёж=1;", "Ж", "1"}, // Ё is no letter and is dropped from the key
        {"A=1=2;", "A", "12"},
        {"A=\"x\"yz, B=1;", "A", "xyz"},
        {"Text=\"строка 1\nстрока 2\";", "Text", "строка 1\nстрока 2"},
        {"Name=\"Сумма\", Caption=\"Начислено\", Width=80, Sprav=\"\", UseSprav=false;", "UseSprav",
         "false"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetKeyValue(QString::fromUtf8(c.line), QString::fromUtf8(c.key)),
                  QString::fromUtf8(c.value))
            << c.line << " / " << c.key;
}

TEST(GetKeyValue, EscapedQuoteAndOldBackslashes)
{
    struct Case
    {
        const char *line, *key, *value;
    } cases[] = {
        {R"(Name="ООО \"Ромашка\"", W=1;)", "Name", R"(ООО "Ромашка")"},
        {R"(Name="a \"b\" c";)", "Name", R"(a "b" c)"},
        // Texts written before the escape: a backslash before the closing quote stays.
        {R"(Path="TXT\", Name="x";)", "Path", R"(TXT\)"},
        {R"(Path="TXT\", Name="x";)", "Name", "x"},
        {R"(Path="C:\DOC\";)", "Path", R"(C:\DOC\)"},
        {R"(Path="\\server\share\";)", "Path", R"(\\server\share\)"},
        {R"(Note="a\b";)", "Note", R"(a\b)"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetKeyValue(QString::fromUtf8(c.line), QString::fromUtf8(c.key)),
                  QString::fromUtf8(c.value))
            << c.line << " / " << c.key;
}

TEST(KeyValueWriter, EveryValueReadsBackExactly)
{
    const char *values[] = {
        "plain", "12.5",   "Итого, руб.",    "ООО \"Ромашка\"", "\"",    "a\",b",
        "a\";b", "x\\",    "\\\\server\\",   "a\\\"b",          "end\"", "\"\"",
        "",      "a=b; c", "строка\nстрока", "a\\\",\"",        "-5",    "Ёлка",
    };
    for (const char *v : values) {
        const QString value = QString::fromUtf8(v);
        KeyValueWriter w;
        w.add("First", value).addQuoted("Second", value).addBool("Flag", true);
        const QString line = w.line();
        EXPECT_EQ(GetKeyValue(line, "First"), value) << line.toStdString();
        EXPECT_EQ(GetKeyValue(line, "Second"), value) << line.toStdString();
        EXPECT_EQ(GetKeyValue(line, "Flag"), "true") << line.toStdString();
    }
}

TEST(KeyValueWriter, LineLayout)
{
    KeyValueWriter w;
    w.add("Name", "Сумма").add("Width", "80").addBool("ReadOnly", true).addNumber("Size", 8.5);
    EXPECT_EQ(w.line(), QString::fromUtf8("Name=Сумма, Width=80, ReadOnly=true, Size=\"8.5\";"));
    KeyValueWriter params(QStringLiteral(","));
    params.add("Name", "Dat1").addQuoted("Value", "01.01.2005");
    EXPECT_EQ(params.line(), "Name=Dat1,Value=\"01.01.2005\";");
    EXPECT_EQ(QuoteKeyValue("a\"b"), "\"a\\\"b\"");
}

TEST(ReadKeyValuePairs, EveryPairInOrderByTheReadersLetters)
{
    using L = KeyLetters;
    struct Case
    {
        const char *line;
        L letters;
        const char *pairs; // key=value followed by the pair's end, pairs joined by '|'
    } cases[] = {
        {"Type=MaskEdit, Name=FAM, Caption=Фамилия, Top=10;", L::Latin,
         "Type=MaskEdit,|Name=FAM,|Caption=,|Top=10;"},
        {"Type=MaskEdit, Name=FAM, Caption=Фамилия, Top=10;", L::Cyrillic,
         "Type=MaskEdit,|Name=FAM,|Caption=Фамилия,|Top=10;"},
        {"Caption=\"Фамилия, имя\", Font=\"Times New Roman\";", L::Latin,
         "Caption=Фамилия, имя,|Font=Times New Roman;"},
        {"Font=Times New Roman;", L::Latin, "Font=TimesNewRoman;"},
        {"Имя=x;", L::Latin, "=x;"},
        {"Имя=x;", L::Cyrillic, "Имя=x;"},
        {"Ёж=Ёлка;", L::Cyrillic, "ж=лка;"},
        {"Ёж=Ёлка;", L::CyrillicWithYo, "Ёж=Ёлка;"},
        {"Color=-16777201, Left=-5;", L::Latin, "Color=-16777201,|Left=-5;"},
        {"A=1, A=2;", L::Latin, "A=1,|A=2;"}, // both kept, in order
        {"A=1, B=2", L::Latin, "A=1,"},       // the open pair at the end is lost
        {",,;", L::Latin, "=,|=,|=;"},        // empty pairs are pairs
        {"Flag, Name=x;", L::Latin, "Flag=,|Name=x;"},
        {"Script=\"a=1; b=2\";", L::Latin, "Script=a=1; b=2;"},
        // A quote in the key opens the quotes of the value: the rest of the line is inside them.
        {"Na\"me=1, B=2;", L::Latin, ""},
        {"Kladr=\"INDEX,RESP,,CITY\";", L::Latin, "Kladr=INDEX,RESP,,CITY;"},
        {"", L::Latin, ""},
    };
    for (const Case &c : cases) {
        QStringList shown;
        for (const KeyValuePair &p : ReadKeyValuePairs(QString::fromUtf8(c.line), c.letters))
            shown << p.key + QLatin1Char('=') + p.value + p.end;
        EXPECT_EQ(shown.join(QLatin1Char('|')), QString::fromUtf8(c.pairs))
            << c.line << " / " << int(c.letters);
    }
}

TEST(ReadKeyValuePairs, KeysCompareAsGetKeyValueCompares)
{
    const std::vector<KeyValuePair> pairs =
        ReadKeyValuePairs(QStringLiteral("caption=a, имя=b, Sub_Total=c;"));
    ASSERT_EQ(pairs.size(), 3u);
    EXPECT_TRUE(pairs[0].keyIs("CAPTION"));
    EXPECT_TRUE(pairs[0].keyIs("Caption"));
    EXPECT_TRUE(pairs[1].keyIs("ИМЯ"));
    EXPECT_FALSE(pairs[1].keyIs("имя")) << "a Cyrillic key is asked for in capitals";
    EXPECT_TRUE(pairs[2].keyIs("sub_total"));
}
