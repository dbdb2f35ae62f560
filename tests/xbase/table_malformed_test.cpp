// Damaged files: every mutation of a sound table gives a typed error (or a sound reading of
// what is left), never a crash, a hang or undefined behaviour. Run under ASan/UBSan too.
#include "table_testkit.h"

#include "xbase/error.h"

#include <gtest/gtest.h>

#include <functional>

using namespace xbase;
using tabletest::ScratchDir;

namespace {

void put16(std::string &b, size_t at, uint16_t v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}

struct Case
{
    const char *name;
    std::function<void(std::string &dbf, std::string &fpt)> damage;
    std::optional<ErrorCode> expected; // nullopt: the table reads without error
};

// Opens the table and reads every field and memo of every record; the first error's code.
std::optional<ErrorCode> readEverything(const std::string &path)
{
    try {
        Environment env;
        env.settings().hideDeleted = false;
        auto t = tabletest::openTable(env, path);
        for (t->goTop(); !t->eof(); t->skip())
            for (size_t i = 0; i < t->fields().size(); ++i) {
                t->text(int(i));
                t->isEmpty(int(i));
            }
        t->append(); // writing after the damage must not make it worse or crash
        t->post();
        return std::nullopt;
    } catch (const Error &e) {
        return e.code;
    }
}

} // namespace

TEST(MalformedFiles, GiveTypedErrorsNeverCrashes)
{
    const size_t fieldDesc = 32, recordStart = 32 + 5 * 32 + 1;
    const Case cases[] = {
        {"sound table", [](std::string &, std::string &) {}, std::nullopt},
        {"empty file", [](std::string &d, std::string &) { d.clear(); }, ErrorCode::CorruptTable},
        {"shorter than a header", [](std::string &d, std::string &) { d.resize(20); },
         ErrorCode::CorruptTable},
        {"header length below 32", [](std::string &d, std::string &) { put16(d, 8, 10); },
         ErrorCode::CorruptTable},
        {"header length past the end", [](std::string &d, std::string &) { put16(d, 8, 60000); },
         ErrorCode::CorruptTable},
        {"record length 0", [](std::string &d, std::string &) { put16(d, 10, 0); },
         ErrorCode::CorruptTable},
        {"fields past the record", [](std::string &d, std::string &) { put16(d, 10, 12); },
         ErrorCode::CorruptTable},
        {"field of length 0", [&](std::string &d, std::string &) { d[fieldDesc + 16] = 0; },
         ErrorCode::CorruptTable},
        {"date field of width 3",
         [&](std::string &d, std::string &) { d[fieldDesc + 2 * 32 + 16] = 3; },
         ErrorCode::CorruptTable},
        {"numeric wider than 20",
         [&](std::string &d, std::string &) { d[fieldDesc + 32 + 16] = 40; },
         ErrorCode::CorruptTable},
        {"no field terminator", [&](std::string &d, std::string &) { d[recordStart - 1] = 'X'; },
         ErrorCode::CorruptTable},
        {"unknown version", [](std::string &d, std::string &) { d[0] = char(0x42); },
         ErrorCode::Unsupported},
        {"encrypted", [](std::string &d, std::string &) { d[15] = 1; }, ErrorCode::Unsupported},
        {"truncated last record", [](std::string &d, std::string &) { d.resize(d.size() - 20); },
         std::nullopt},
        {"header count far too high", [](std::string &d, std::string &) { d[6] = 0x7F; },
         std::nullopt},
        {"memo reference garbage",
         [&](std::string &d, std::string &) { d.replace(recordStart + 42, 10, "  12ab    "); },
         ErrorCode::CorruptMemo},
        {"memo reference past the end",
         [&](std::string &d, std::string &) { d.replace(recordStart + 42, 10, "   9999999"); },
         ErrorCode::CorruptMemo},
        {"memo reference into the memo header",
         [&](std::string &d, std::string &) { d.replace(recordStart + 42, 10, "         1"); },
         ErrorCode::CorruptMemo},
        {"memo length past the end", [](std::string &, std::string &f) { f[512 + 4] = char(0x7F); },
         ErrorCode::CorruptMemo},
        {"memo block size 0", [](std::string &, std::string &f) { f[6] = 0, f[7] = 0; },
         ErrorCode::CorruptMemo},
        {"memo file shorter than its header", [](std::string &, std::string &f) { f.resize(100); },
         ErrorCode::CorruptMemo},
        {"memo next-free pointer into the header",
         [](std::string &, std::string &f) { f[0] = f[1] = f[2] = f[3] = 0; }, std::nullopt},
        {"memo file missing", [](std::string &, std::string &f) { f = "<remove>"; },
         ErrorCode::FileNotFound},
    };
    ScratchDir dir;
    std::string path = dir.file("T.DBF"), memo = dir.file("T.FPT");
    {
        Environment env;
        env.createTable(path, tabletest::allKindsFields());
        auto t = tabletest::openTable(env, path);
        for (int i = 0; i < 2; ++i) {
            t->append();
            t->setText(0, "Строка");
            t->setNumber(1, 12.5);
            t->setText(2, "01.01.2024");
            t->setText(4, "примечание");
            t->post();
        }
    }
    const std::string soundDbf = tabletest::readAll(path), soundFpt = tabletest::readAll(memo);
    for (const Case &c : cases) {
        std::string dbf = soundDbf, fpt = soundFpt;
        c.damage(dbf, fpt);
        tabletest::writeAll(path, dbf);
        if (fpt == "<remove>")
            std::filesystem::remove(memo);
        else
            tabletest::writeAll(memo, fpt);
        std::optional<ErrorCode> got = readEverything(path);
        EXPECT_EQ(got.has_value(), c.expected.has_value()) << c.name;
        if (got && c.expected)
            EXPECT_EQ(int(*got), int(*c.expected)) << c.name;
    }
}
