// Records and memos through the table cursor: values, the edit state machine, record images,
// navigation in record-number order with deleted rows and filters, bulk operations.
#include "table_testkit.h"

#include "xbase/dbf_format.h"
#include "xbase/error.h"
#include "xbase/file_io.h"

#include <gtest/gtest.h>

#include <functional>

using namespace xbase;
using tabletest::openTable;
using tabletest::ScratchDir;

namespace {

class TableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = dir.file("T.DBF");
        env.createTable(path, tabletest::allKindsFields());
    }
    // Appends rows FAM = names[i], SUM = i + 1.
    void fill(Table &t, const std::vector<std::string> &names)
    {
        for (size_t i = 0; i < names.size(); ++i) {
            t.append();
            t.setText(0, names[i]);
            t.setNumber(1, double(i + 1));
            t.post();
        }
    }
    std::vector<uint32_t> walk(Table &t)
    {
        std::vector<uint32_t> seen;
        for (t.goTop(); !t.eof(); t.skip())
            seen.push_back(t.recno());
        return seen;
    }
    template <class F> ErrorCode errorOf(F &&f)
    {
        try {
            f();
        } catch (const Error &e) {
            return e.code;
        }
        ADD_FAILURE() << "no error";
        return ErrorCode::Io;
    }

    ScratchDir dir;
    Environment env;
    std::string path;
};

} // namespace

TEST_F(TableTest, ValuesOfEveryFieldTypeSurviveCloseAndReopen)
{
    {
        auto t = openTable(env, path);
        t->append();
        t->setText(0, "Ёжиков «Ёж» — ок");
        t->setNumber(1, -1234.565);
        t->setText(2, "29.02.2024");
        t->setLogical(3, true);
        t->setText(4, "строка 1\nстрока 2");
        t->post();
        t->append();
        t->post(); // a blank row
    }
    auto t = openTable(env, path);
    ASSERT_EQ(t->recCount(), 2u);
    t->goTo(1);
    EXPECT_EQ(t->text(0), "Ёжиков \"Ёж\" - ок    "); // typographic marks mapped, width kept
    EXPECT_EQ(t->rawField(1), "    -1234.57");
    EXPECT_DOUBLE_EQ(t->number(1), -1234.57);
    EXPECT_EQ(t->date(2), julianDay(2024, 2, 29));
    EXPECT_TRUE(t->logical(3));
    EXPECT_EQ(t->memoText(4), "строка 1\nстрока 2");
    t->goTo(2);
    for (int f = 0; f < 5; ++f)
        EXPECT_TRUE(t->isEmpty(f)) << f;
    EXPECT_EQ(t->date(2), 0);
    EXPECT_EQ(t->memoText(4), "");
}

TEST_F(TableTest, SettersConvertByTheFieldsType)
{
    auto t = openTable(env, path);
    t->append();
    t->setText(1, "  12.5abc"); // text into N by VAL
    EXPECT_EQ(t->rawField(1), "       12.50");
    t->setNumber(0, 1.5); // number into C as its shortest text
    EXPECT_EQ(t->text(0).substr(0, 4), "1.5 ");
    t->setText(3, "true");
    EXPECT_TRUE(t->logical(3));
    t->setText(3, "0");
    EXPECT_FALSE(t->logical(3));
    t->setText(2, "20240105"); // either date form
    EXPECT_EQ(t->date(2), julianDay(2024, 1, 5));
    t->setText(2, "");
    EXPECT_EQ(t->rawField(2), "        ");
    EXPECT_EQ(errorOf([&] { t->setText(2, "31.02.2005"); }), ErrorCode::BadValue);
    EXPECT_EQ(errorOf([&] { t->setNumber(1, 1e10); }), ErrorCode::NumericOverflow);
    EXPECT_EQ(errorOf([&] { t->setNumber(1, 1234567890.125); }), ErrorCode::NumericOverflow);
    EXPECT_EQ(errorOf([&] { t->setDate(1, 5); }), ErrorCode::TypeMismatch);
    // A value refused leaves the field as it was.
    EXPECT_EQ(t->rawField(1), "       12.50");
    EXPECT_EQ(t->rawField(2), "        ");
    t->cancel();
}

TEST_F(TableTest, TextTheCodePageCannotHoldIsRefusedNamingFieldAndCharacter)
{
    auto t = openTable(env, path);
    t->append();
    t->setText(0, "цена 5");
    try {
        t->setText(0, "цена 5 €");
        FAIL() << "accepted a character CP866 lacks";
    } catch (const Error &e) {
        EXPECT_EQ(e.code, ErrorCode::BadValue);
        EXPECT_NE(std::string(e.what()).find("FAM"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("€"), std::string::npos);
    }
    EXPECT_EQ(errorOf([&] { t->setText(4, "☺"); }), ErrorCode::BadValue);
    // Past the field's end too; and the field keeps what it had.
    EXPECT_EQ(errorOf([&] { t->setText(0, "Смирнова Анна Петровна ☺"); }), ErrorCode::BadValue);
    EXPECT_EQ(t->text(0), "цена 5              ");
    t->cancel();
}

TEST_F(TableTest, EditStateMachine)
{
    auto t = openTable(env, path);
    fill(*t, {"A", "B"});
    t->goTo(1);
    // Writing outside an edit is refused rather than silently lost.
    EXPECT_EQ(errorOf([&] { t->setText(0, "X"); }), ErrorCode::NotPositioned);
    t->edit();
    EXPECT_EQ(t->state(), Table::State::Edit);
    t->setText(0, "X");
    t->cancel();
    EXPECT_EQ(t->state(), Table::State::Browse);
    EXPECT_EQ(t->text(0).substr(0, 1), "A");
    t->edit();
    t->setText(0, "Y");
    t->skip(); // moving posts, as in xBase
    t->goTo(1);
    EXPECT_EQ(t->text(0).substr(0, 1), "Y");
    t->goBottom();
    t->skip();
    ASSERT_TRUE(t->eof());
    EXPECT_EQ(errorOf([&] { t->edit(); }), ErrorCode::NotPositioned);
}

TEST_F(TableTest, CancelledAppendLeavesADeletedRowNotALiveBlankOne)
{
    for (bool exclusive : {false, true}) {
        auto t = openTable(env, path, exclusive);
        uint32_t before = t->recCount();
        uint32_t r = t->append();
        t->setText(0, "junk");
        t->cancel();
        EXPECT_EQ(t->recCount(), before + 1);
        t->goTo(r);
        EXPECT_TRUE(t->isDeleted());
        EXPECT_TRUE(t->isEmpty(0));
        t->close();
    }
}

TEST_F(TableTest, FailedPostCancelsTheEditAndReleasesTheLock)
{
    auto t = openTable(env, path);
    fill(*t, {"A"});
    t->goTo(1);
    t->edit();
    t->setText(0, "changed");
    t->setText(4, "new memo");
    // Another workstation holds the memo allocation lock, so the post cannot complete.
    File memoHolder(dir.file("T.FPT"), File::Mode::ReadWrite);
    ASSERT_TRUE(memoHolder.tryLock(0, 1, true));
    env.settings().lockWaitMs = 50;
    EXPECT_EQ(errorOf([&] { t->post(); }), ErrorCode::LockConflict);
    EXPECT_EQ(t->state(), Table::State::Browse);
    EXPECT_EQ(t->text(0).substr(0, 1), "A");
    // The record lock of the failed edit is gone: another workstation can edit the row.
    Environment other;
    auto t2 = openTable(other, path);
    t2->goTo(1);
    EXPECT_NO_THROW(t2->edit());
    t2->cancel();
    memoHolder.unlock(0, 1);
}

TEST_F(TableTest, EditStartsFromWhatAnotherWorkstationPosted)
{
    Environment stationB;
    auto a = openTable(env, path);
    fill(*a, {"A"});
    auto b = openTable(stationB, path);
    b->goTo(1);
    EXPECT_DOUBLE_EQ(b->number(1), 1); // B reads its row now
    a->goTo(1);
    a->edit();
    a->setNumber(1, 100);
    a->post();
    // B read the row before A's post; its edit re-reads under the lock (read-modify-write
    // such as "free units + delta" must not lose A's change).
    EXPECT_DOUBLE_EQ(b->number(1), 1);
    b->edit();
    EXPECT_DOUBLE_EQ(b->number(1), 100);
    b->setNumber(1, b->number(1) + 5);
    b->post();
    a->goTo(1);
    EXPECT_DOUBLE_EQ(a->number(1), 105);
}

// Rows read while a shared table is held for reading come from windows read ahead; the row the
// cursor stands on when the hold ends stays readable (the windows go with the hold).
TEST_F(TableTest, TheRowUnderTheCursorOutlivesAReadHold)
{
    auto t = openTable(env, path);
    fill(*t, {"first", "second", "third"});
    {
        Table::ReadHold hold(*t);
        t->goTo(2);
        EXPECT_EQ(t->text(0), "second              ");
    }
    EXPECT_EQ(t->text(0), "second              ");
    EXPECT_DOUBLE_EQ(t->number(1), 2);
}

TEST_F(TableTest, RecordImageCopiesMemoValuesNotBlockReferences)
{
    auto t = openTable(env, path);
    t->append();
    t->setText(0, "source");
    t->setText(4, "original memo");
    t->post();
    RecordImage image = t->recordImage();
    t->append();
    t->putRecordImage(image);
    t->post();
    ASSERT_EQ(t->recno(), 2u);
    EXPECT_EQ(t->memoText(4), "original memo");
    // Changing the copy's memo leaves the source's intact.
    t->edit();
    t->setText(4, "changed in the copy");
    t->post();
    t->goTo(1);
    EXPECT_EQ(t->memoText(4), "original memo");
    t->goTo(2);
    EXPECT_EQ(t->memoText(4), "changed in the copy");
    std::string copyRef(t->rawField(4));
    t->goTo(1);
    EXPECT_NE(std::string(t->rawField(4)), copyRef);
    // An image of another structure is refused.
    RecordImage wrong{std::string(5, ' '), {}};
    t->edit();
    EXPECT_EQ(errorOf([&] { t->putRecordImage(wrong); }), ErrorCode::BadValue);
    t->cancel();
}

TEST_F(TableTest, MemoChangesAppendAndNeverRewriteABlock)
{
    auto t = openTable(env, path);
    t->append();
    t->setText(4, "first");
    t->post();
    std::string firstRef(t->rawField(4));
    size_t sizeBefore = std::filesystem::file_size(dir.file("T.FPT"));
    std::string memoBefore = tabletest::readAll(dir.file("T.FPT"));
    t->edit();
    t->setText(4, "second");
    t->post();
    EXPECT_NE(std::string(t->rawField(4)), firstRef);
    std::string memoAfter = tabletest::readAll(dir.file("T.FPT"));
    ASSERT_GT(memoAfter.size(), sizeBefore);
    // Everything but the next-free pointer is byte for byte as before.
    EXPECT_EQ(memoAfter.substr(4, sizeBefore - 4), memoBefore.substr(4));
    t->edit();
    t->setText(4, "");
    t->post();
    EXPECT_EQ(t->rawField(4), "          ");
}

TEST_F(TableTest, DeletedRowsAreHiddenFromNavigationButCounted)
{
    auto t = openTable(env, path);
    fill(*t, {"A", "B", "C", "D", "E"});
    for (uint32_t r : {1u, 3u, 5u}) {
        t->goTo(r);
        t->remove();
    }
    EXPECT_EQ(t->recCount(), 5u);
    env.settings().hideDeleted = true;
    EXPECT_EQ(walk(*t), (std::vector<uint32_t>{2, 4}));
    EXPECT_EQ(t->countRows(), 2u);
    t->goBottom();
    EXPECT_EQ(t->recno(), 4u);
    t->skip(-1);
    EXPECT_EQ(t->recno(), 2u);
    t->skip(-1); // before the first visible row: BOF, staying on it
    EXPECT_TRUE(t->bof());
    EXPECT_EQ(t->recno(), 2u);
    env.settings().hideDeleted = false;
    EXPECT_EQ(walk(*t), (std::vector<uint32_t>{1, 2, 3, 4, 5}));
    t->goTo(3);
    t->recall();
    env.settings().hideDeleted = true;
    EXPECT_EQ(walk(*t), (std::vector<uint32_t>{2, 3, 4}));
}

TEST_F(TableTest, NavigationAtTheEnds)
{
    auto t = openTable(env, path);
    t->goTop(); // empty table: both ends at once
    EXPECT_TRUE(t->eof());
    EXPECT_TRUE(t->bof());
    fill(*t, {"A", "B", "C"});
    t->goTop();
    EXPECT_FALSE(t->bof());
    t->skip(5);
    EXPECT_TRUE(t->eof());
    EXPECT_EQ(t->recno(), 4u); // past the last row
    EXPECT_TRUE(t->isEmpty(0));
    t->skip(-1); // from EOF one step back is the last row
    EXPECT_EQ(t->recno(), 3u);
    EXPECT_FALSE(t->eof());
    t->skip(-2);
    EXPECT_EQ(t->recno(), 1u);
    t->skip(0);
    EXPECT_EQ(t->recno(), 1u);
    t->goTo(99);
    EXPECT_TRUE(t->eof());
    t->goTo(2);
    EXPECT_EQ(t->text(0).substr(0, 1), "B");
}

TEST_F(TableTest, FiltersLocateAndCountsUseXbaseConditions)
{
    auto t = openTable(env, path);
    fill(*t, {"ИВАНОВ", "ПЕТРОВ", "ИВАНОВА", "СИДОРОВ"});
    t->goTo(2);
    t->remove();
    env.settings().hideDeleted = true;
    t->setFilter("SUM>1 .and. FAM=\"ИВАН\"");
    EXPECT_EQ(walk(*t), (std::vector<uint32_t>{3}));
    EXPECT_EQ(t->countRows(), 1u);
    t->clearFilter();
    EXPECT_EQ(t->locate("alltrim(FAM)==\"СИДОРОВ\""), 4u);
    EXPECT_EQ(t->recno(), 4u);
    EXPECT_EQ(t->locate("FAM=\"НЕТ\""), 0u);
    EXPECT_TRUE(t->eof());
    // A deleted row is not found while deleted rows are hidden.
    EXPECT_EQ(t->locate("SUM=2"), 0u);
    env.settings().hideDeleted = false;
    EXPECT_EQ(t->locate("SUM=2"), 2u);
    // The EXACT switch is read at evaluation time.
    env.settings().exact = true;
    EXPECT_EQ(t->locate("FAM=\"ИВАН\""), 0u);
    env.settings().exact = false;
    EXPECT_EQ(t->locate("FAM=\"ИВАН\""), 1u);
    t->goTo(3);
    EXPECT_EQ(t->evaluate("SUM*2").num, 6);
    EXPECT_EQ(t->typeOf("FAM"), ExprType::Char);
    EXPECT_EQ(t->typeOf("FAM+1"), ExprType::Error);
    auto code = [&](auto f) {
        try {
            f();
        } catch (const Error &e) {
            return e.code;
        }
        return ErrorCode::Io;
    };
    EXPECT_EQ(code([&] { t->setFilter("SUM+"); }), ErrorCode::BadExpression);
    EXPECT_EQ(code([&] { t->setFilter("SUM"); }), ErrorCode::TypeMismatch);
}

TEST_F(TableTest, AppendFromMatchesFieldsByNameAndConvertsTypes)
{
    {
        auto t = openTable(env, path);
        fill(*t, {"Ёлкин", "Deleted", "Петров"});
        t->goTo(1);
        t->edit();
        t->setText(2, "05.01.2024");
        t->setLogical(3, true);
        t->setText(4, "memo of 1");
        t->post();
        t->goTo(2);
        t->remove();
    }
    std::string target = dir.file("NEW.DBF");
    env.createTable(target, {{"SUM", 'C', 0, 10, 0},    // N -> C keeps the stored text
                             {"FAM", 'C', 0, 3, 0},     // narrower: cut
                             {"D", 'C', 0, 10, 0},      // D -> C as dd.mm.yyyy
                             {"NOTE", 'M', 0, 10, 0},   // memo copied as a new block
                             {"EXTRA", 'N', 0, 5, 0}}); // not in the source: left empty
    env.settings().hideDeleted = true;
    auto n = openTable(env, target);
    n->appendFrom(path);
    ASSERT_EQ(n->recCount(), 2u); // the deleted source row is skipped while deleted rows hide
    n->goTo(1);
    EXPECT_EQ(n->text(0), "1.00      ");
    EXPECT_EQ(n->text(1), "Ёлк");
    EXPECT_EQ(n->text(2), "05.01.2024");
    EXPECT_EQ(n->memoText(3), "memo of 1");
    EXPECT_TRUE(n->isEmpty(4));
    n->goTo(2);
    EXPECT_EQ(n->text(1), "Пет");
    EXPECT_EQ(n->memoText(3), "");
}

TEST_F(TableTest, AppendFromCopiesCharacterBytesRawUnlessAskedToTranslate)
{
    std::string src = dir.file("SETUP.DBF");
    env.createTable(src, {{"NAME", 'C', 0, 10, 0}}, CodePage::Cp1251);
    {
        OpenOptions o;
        o.path = src;
        o.codePage = CodePage::Cp1251;
        auto s = env.open(o);
        s->append();
        s->setText(0, "База");
        s->post();
    }
    std::string raw1251 = fromUtf8("База", CodePage::Cp1251).bytes;
    std::string target = dir.file("BASES.DBF");
    env.createTable(target, {{"NAME", 'C', 0, 10, 0}});
    {
        auto t = openTable(env, target);
        t->appendFrom(src);
        t->goTo(1);
        EXPECT_EQ(t->rawField(0).substr(0, 4), raw1251);
        t->appendFrom(src, {.convertCodePage = true});
        t->goTo(2);
        EXPECT_EQ(t->text(0).substr(0, 8), "База");
    }
}

TEST_F(TableTest, ZapAndPackNeedTheTableAloneAndKeepMemos)
{
    auto shared = openTable(env, path);
    fill(*shared, {"A", "B", "C"});
    EXPECT_EQ(errorOf([&] { shared->pack(); }), ErrorCode::SharingViolation);
    EXPECT_EQ(errorOf([&] { shared->zap(); }), ErrorCode::SharingViolation);
    shared->goTo(3);
    shared->edit();
    shared->setText(4, "memo of C");
    shared->post();
    shared->goTo(2);
    shared->remove();
    shared->close();

    auto t = openTable(env, path, true);
    t->pack();
    EXPECT_EQ(t->recCount(), 2u);
    t->goTo(2);
    EXPECT_EQ(t->text(0).substr(0, 1), "C");
    EXPECT_EQ(t->memoText(4), "memo of C");
    EXPECT_FALSE(std::filesystem::exists(path + ".bak"));
    t->zap();
    EXPECT_EQ(t->recCount(), 0u);
    t->close();
    // The files on disk agree: header count, size, and a memo file back to its header.
    auto again = openTable(env, path);
    EXPECT_EQ(again->recCount(), 0u);
    EXPECT_EQ(std::filesystem::file_size(dir.file("T.FPT")), 512u);
}

TEST_F(TableTest, ReadOnlyTablesRefuseWrites)
{
    auto t = openTable(env, path, false, true);
    EXPECT_EQ(errorOf([&] { t->append(); }), ErrorCode::ReadOnly);
}

TEST_F(TableTest, HeaderCountIsRepairedOnExclusiveOpen)
{
    {
        auto t = openTable(env, path, true);
        fill(*t, {"A", "B"});
    }
    std::string bytes = tabletest::readAll(path);
    EXPECT_EQ(uint8_t(bytes[4]), 2);
    bytes[4] = 7; // a header that disagrees with the file
    tabletest::writeAll(path, bytes);
    auto shared = openTable(env, path);
    EXPECT_EQ(shared->recCount(), 2u); // the file size decides
    shared->close();
    auto t = openTable(env, path, true);
    t->close();
    EXPECT_EQ(uint8_t(tabletest::readAll(path)[4]), 2);
}

// An exclusive table asked to keep appended rows back writes them together. Flush, unlock, the
// end of keeping back and close are where other programs may look: each leaves the file whole
// (every row, the end mark and the header's count), rows changed while kept back included.
TEST_F(TableTest, AppendsKeptBackReachTheFileAtFlushUnlockAndClose)
{
    auto t = openTable(env, path, true);
    t->setWriteBehind(true);
    auto fileHolds = [&](const std::vector<std::string> &names) {
        std::string bytes = tabletest::readAll(path);
        const size_t header = 32 + 5 * 32 + 1, length = 52;
        ASSERT_EQ(bytes.size(), header + names.size() * length + 1);
        EXPECT_EQ(bytes.back(), '\x1A');
        EXPECT_EQ(uint8_t(bytes[4]) | uint8_t(bytes[5]) << 8, names.size());
        for (size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ(bytes.substr(header + i * length + 1, names[i].size()), names[i]);
    };
    const std::pair<const char *, std::function<void()>> boundaries[] = {
        {"flush", [&] { t->flush(); }},
        {"unlock", [&] { t->unlockAll(); }},
        {"end of keeping back", [&] { t->setWriteBehind(false); }},
        {"close", [&] { t->close(); }},
    };
    std::vector<std::string> names;
    for (const auto &[what, boundary] : boundaries) {
        SCOPED_TRACE(what);
        for (int i = 0; i < 300; ++i) {
            names.push_back(std::string(what, 3) + std::to_string(i)); // within FAM's 20
            t->append();
            t->setText(0, names.back());
            t->post();
        }
        t->goTo(uint32_t(names.size()) - 1); // a row still kept back changes
        t->edit();
        names[names.size() - 2] += "x";
        t->setText(0, names[names.size() - 2]);
        t->post();
        EXPECT_EQ(t->text(0).substr(0, names[names.size() - 2].size()), names[names.size() - 2]);
        boundary();
        fileHolds(names);
    }
}

TEST_F(TableTest, CreatedFilesCarryTheFormatMarks)
{
    std::string bytes = tabletest::readAll(path);
    EXPECT_EQ(uint8_t(bytes[0]), 0xF5); // memo field present
    EXPECT_EQ(uint8_t(bytes[29]), 0x26);
    EXPECT_EQ(bytes.back(), '\x1A');
    std::string plain = dir.file("P.dbf");
    env.createTable(plain, {{"A", 'C', 0, 3, 0}}, CodePage::Cp1251);
    std::string p = tabletest::readAll(plain);
    EXPECT_EQ(uint8_t(p[0]), 0x03);
    EXPECT_EQ(uint8_t(p[29]), 0xC9);
    EXPECT_EQ(p.size(), 32u + 32u + 1u + 1u);
    EXPECT_FALSE(std::filesystem::exists(dir.file("P.fpt")));
}
