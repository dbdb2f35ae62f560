// The pay algorithms that come with the base: each compiles the way the program compiles it (a
// fresh store holding "Дата" and "ТекДата"), and each program and report column text is stored
// as the program's editors store a text, with CR LF line ends and no TAB, which a stricter
// reader of the language would refuse.
#include "base_source.h"
#include "test_files.h"

#include "lang/analyzer.h"
#include "lang/lang_error.h"
#include "lang/value.h"
#include "lang/vars.h"

#include <QString>

#include <gtest/gtest.h>

#include <string>

namespace {

using mkbase::valueOf;
using mkbasetest::baseSource;

const mkbase::RowSpec *algorithm(const std::string &id)
{
    const mkbase::TableSpec *massot = baseSource().find("DBF", "MASSOT");
    for (const auto &row : massot->rows)
        if (valueOf(row, "ID_SYSTEM") == id)
            return &row;
    return nullptr;
}

// Compiles as the main window does: "Дата" and "ТекДата" first, the first day of the pay month.
// Returns the compile error text, empty on success.
QString compileError(const std::string &text, int *count = nullptr)
{
    lang::TVars vars;
    lang::CurrentVarsScope scope(&vars);
    const lang::Value firstDay = lang::Value::date(45992); // 01.12.2025
    vars.Add(QStringLiteral("Дата"), firstDay);
    vars.Add(QStringLiteral("ТекДата"), firstDay);
    lang::TLexicalAnalyzer analyzer;
    try {
        int n = analyzer.CompileText(QString::fromStdString(text));
        if (count)
            *count = n;
        return {};
    } catch (const lang::Error &e) {
        return e.message();
    }
}

TEST(BaseAlgorithms, EveryPayAlgorithmCompiles)
{
    for (const char *id : {"ОСНОВНОЙРАСЧЕТЗАРПЛАТЫ", "ЗАВЕРШИТЬМЕСЯЦ", "АВАНС"}) {
        const mkbase::RowSpec *row = algorithm(id);
        ASSERT_NE(row, nullptr) << id;
        EXPECT_EQ(valueOf(*row, "ID"), "RAS") << id;
        EXPECT_EQ(valueOf(*row, "ID_OT"), "SR") << id;
        int count = 0;
        EXPECT_EQ(compileError(valueOf(*row, "FORMULA"), &count).toStdString(), "") << id;
        EXPECT_GT(count, 10) << id << ": a real program, not a placeholder";
    }
}

TEST(BaseAlgorithms, StoredWithCrLfAndWithoutTabs)
{
    const mkbase::TableSpec *massot = baseSource().find("DBF", "MASSOT");
    for (const auto &row : massot->rows) {
        // An algorithm is its program; reports and groups may have none.
        if (valueOf(row, "ID") == "RAS")
            ASSERT_FALSE(valueOf(row, "FORMULA").empty()) << valueOf(row, "NAMEOT");
        for (const char *memo : {"FORMULA", "BEFOR", "REC"}) {
            const std::string text = valueOf(row, memo);
            EXPECT_EQ(text.find('\t'), std::string::npos) << valueOf(row, "NAMEOT") << " " << memo;
            for (size_t i = 0; i < text.size(); ++i) {
                if (text[i] == '\n') {
                    ASSERT_TRUE(i > 0 && text[i - 1] == '\r')
                        << valueOf(row, "NAMEOT") << " " << memo << " at " << i;
                }
            }
        }
    }
}

// The check above is only worth something if a fault in a program shows: a program that uses a
// variable before giving it a value, or a name the language lacks, must fail here too.
TEST(BaseAlgorithms, CompileCheckCatchesFaults)
{
    struct Case
    {
        const char *text, *message;
    } cases[] = {
        {"X = НеЗадана + 1\r\n", "Неизвестная переменная"},
        {"ФОРМИРОВАТ(1, 110)\r\n", "не определена"},
        {"IF Дата > 0\r\nX = 1\r\nENDIF\r\nENDIF\r\n", "If..Else..EndIf"},
    };
    for (const Case &c : cases)
        EXPECT_TRUE(compileError(c.text).contains(QString::fromUtf8(c.message)))
            << c.text << " -> " << compileError(c.text).toStdString();
}

} // namespace
