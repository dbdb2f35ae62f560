// System functions of the language: code-page conversions over every byte, amounts in words,
// messages, sounds, lock keys, memory and disk figures through replaceable services.
#include "lang/stdlib/stdlib_system.h"
#include "stdlib_test_util.h"

#include "common/messenger.h"
#include "xbase/codepage.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace stdlibtest;

namespace {

std::string byteString(int b)
{
    return std::string(1, char(b));
}

std::string oem(const std::string &bytes)
{
    return call("ANSITOOEM", {lang::Value::text(bytes)}).rawText().data();
}

} // namespace

TEST(StdCodePages, EveryByteConvertsOneForOne)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += byteString(b);
    const lang::Value toOem = call("ANSITOOEM", {lang::Value::text(all)});
    const lang::Value toAnsi = call("OEMTOANSI", {lang::Value::text(all)});
    ASSERT_EQ(toOem.rawText().size(), 256u);
    ASSERT_EQ(toAnsi.rawText().size(), 256u);

    for (int b = 0; b < 256; ++b) {
        const char32_t ansiChar = xbase::toUnicode((unsigned char)b, xbase::CodePage::Cp1251);
        const int inOem = xbase::fromUnicode(ansiChar, xbase::CodePage::Cp866);
        const unsigned char o = (unsigned char)toOem.rawText()[size_t(b)];
        if (inOem >= 0) {
            // A character both pages hold keeps its identity and comes back unchanged.
            EXPECT_EQ(o, inOem) << "ANSI byte " << b;
            const std::string back(call("OEMTOANSI", {lang::Value::text(byteString(o))}).rawText());
            EXPECT_EQ((unsigned char)back[0], b) << "round trip of ANSI byte " << b;
        }
        const char32_t oemChar = xbase::toUnicode((unsigned char)b, xbase::CodePage::Cp866);
        const int inAnsi = xbase::fromUnicode(oemChar, xbase::CodePage::Cp1251);
        if (inAnsi >= 0)
            EXPECT_EQ((unsigned char)toAnsi.rawText()[size_t(b)], inAnsi) << "OEM byte " << b;
    }
    // Letters of both alphabets, Ё and №.
    EXPECT_EQ(oem("\xC0\xFF\xA8\xB8\xB9"
                  "Az"),
              "\x80\xEF\xF0\xF1\xFC"
              "Az");
    EXPECT_EQ(eval("OEMTOANSI(ANSITOOEM('Съешь же ещё этих мягких булок, Ёж №5'))"),
              "Съешь же ещё этих мягких булок, Ёж №5");
    EXPECT_EQ(eval("DOSTOWIN(WINTODOS('Я'))"), "Я");
}

TEST(StdWords, AmountsAndNumbers)
{
    expectCases({
        {"SUMPROP(123.45)", "Сто двадцать три рубля 45 копеек"},
        {"SUMPROP(5)", "Пять рублей 00 копеек"},
        {"SUMPROP(5, .F.)", "Пять рублей"},
        {"SUMPROP(5, .T.)", "Пять рублей 00 копеек"},
        {"СУМПРОП(1001)", "Одна тысяча один рубль 00 копеек"},
        {"ЦИФПРОП(123.45)", "Сто двадцать три"},
        {"NUMPROP(2000)", "Две тысячи"},
        {"ЦИФПРОП(0)", ""},
    });
}

TEST(StdSystem, ShowMessageDescribesTheValue)
{
    common::RecordingMessenger messenger;
    lang::setProgramMessenger(&messenger);
    expectCases({
        {"SHOWMESSAGE(.T.)", "Да (Логический)"},
        {"SHOWMESSAGE(.F.)", "Нет (Логический)"},
        {"SHOWMESSAGE(1234.5)", "1 234.50 (Цифровой)"},
        {"СООБЩЕНИЕ('abc')", "abc (Строка)"},
        {"SHOWMESSAGE(CTOD('05.01.2005'))", "05.01.2005 (Дата)"},
    });
    lang::setProgramMessenger(nullptr);
    ASSERT_EQ(messenger.messages.size(), 5u);
    EXPECT_EQ(messenger.messages[0].kind, common::MessageKind::Info);
    EXPECT_EQ(messenger.messages[0].text, QStringLiteral("Да (Логический)"));
    EXPECT_EQ(messenger.messages[4].text, QStringLiteral("05.01.2005 (Дата)"));
    // Without a messenger nothing is shown and the text still comes back.
    EXPECT_EQ(eval("SHOWMESSAGE(7)"), "7.00 (Цифровой)");
}

namespace {

class FakeServices : public lang::SystemServices
{
public:
    bool playSound(const QString &path) override
    {
        played.push_back(path);
        return false; // no audio device: BEEP still reports the file
    }
    bool lockKeyOn(lang::LockKey key) override { return on[int(key)]; }
    void setLockKey(lang::LockKey key, bool value) override
    {
        ++presses;
        on[int(key)] = value;
    }
    uint64_t totalMemory() override { return 8ull << 30; }
    uint64_t availableMemory() override { return 3ull << 29; }
    int64_t freeDiskSpace(const QString &) override { return 123456789; }

    std::vector<QString> played;
    bool on[3] = {false, true, false};
    int presses = 0;
};

struct ServicesScope
{
    explicit ServicesScope(lang::SystemServices *s) { lang::setSystemServices(s); }
    ~ServicesScope() { lang::setSystemServices(nullptr); }
};

} // namespace

TEST(StdSystem, LockKeysSoundsMemoryAndDisk)
{
    FakeServices fake;
    ServicesScope scope(&fake);
    QTemporaryDir dir;
    const QString wav = dir.filePath("ding.wav");
    {
        QFile f(wav);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    expectCases({
        {"CAPSLOCK()", ".F."},
        {"NUMLOCK()", ".T."},
        {"CAPSLOCK(.T.)", ".T."},
        {"CAPSLOCK()", ".T."},
        {"NUMLOCK(.T.)", ".T."}, // already on: no key press
        {"INSMODE(.F.)", ".F."},
        {"MEMORY()", "8192"},
        {"MEMORY(1)", "1536"},
        {"MEMORY(2)", "8192"},
        {"DISKSPACE()", "123456789"},
        {"DISKSPACE(0)", "123456789"},
        {"DISKSPACE(3)", "-1"},
        {"OS()", "Linux"},
        {"BEEP('no such.wav')", ".F."},
    });
    EXPECT_EQ(fake.presses, 1);
    EXPECT_TRUE(fake.played.empty());
    EXPECT_EQ(eval("BEEP('" + wav.toStdString() + "')"), ".T.");
    EXPECT_EQ(fake.played, (std::vector<QString>{wav}));
}

TEST(StdSystem, DefaultServicesAnswerWithoutAScreen)
{
    EXPECT_EQ(eval("CAPSLOCK()"), ".F.");
    EXPECT_EQ(eval("MEMORY() > 0"), ".T.");
    EXPECT_EQ(eval("MEMORY(1) <= MEMORY()"), ".T.");
    EXPECT_EQ(eval("DISKSPACE() > 0"), ".T.");
}

TEST(StdLibrary, EveryStandardRowHasABody)
{
    for (const lang::TFunction &f : lang::StdFunctions())
        EXPECT_TRUE(f.implemented) << lang::fromCp1251(f.name).toStdString();
}

TEST(StdCodePages, DosBoxDrawingBecomesPlainLines)
{
    // ┌─┬─┐ │ ║ ═ ╬ and a shade, which has no plain form.
    const std::string dos("\xDA\xC4\xC2\xC4\xBF \xB3 \xBA \xCD \xCE \xB0");
    EXPECT_EQ(std::string(call("OEMTOANSI", {lang::Value::text(dos)}).rawText()),
              "+-+-+ | | - + ?");
}
