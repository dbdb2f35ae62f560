// A reference book headless on a copy of the empty base: its keys, the next code, what the
// editor proposes, finding, sorting, a picker's start row, the refusals at save, delete, and
// two workstations saving one code.
#include "book_fixture.h"

#include "../../common/qstring_printer.h"

#include <chrono>
#include <thread>

namespace bookstest {
namespace {

using payroll::BookOrder;
using payroll::BookRows;
using payroll::EntryField;

// A numeric book builds its key from the code's value, right-aligned in 10 after the book's
// prefix, while a character book takes the text left-aligned and filled with blanks. The later
// tests of finding, sorting and duplicates rest on these two layouts.
TEST_F(BookTest, HeaderAndKeysFollowTheKeyType)
{
    const payroll::BookHeader nc = header(kNc);
    EXPECT_EQ(nc.code, QStringLiteral("NC"));
    EXPECT_EQ(nc.title, QStringLiteral("Подразделения"));
    EXPECT_TRUE(nc.numeric());
    EXPECT_EQ(nc.codeDigits(), 3);
    EXPECT_EQ(header(kDolj).codeDigits(), 5);

    auto numeric = book(kNc);
    EXPECT_EQ(numeric->codeField(), QStringLiteral("NPP"));
    EXPECT_EQ(numeric->codeKey(QStringLiteral("5")),
              QStringLiteral("NC             ") + QStringLiteral("         5"));
    // Leading zeros must not reach the key: "005" and "5" give one key, so a duplicate check by
    // key sees them as one code.
    EXPECT_EQ(numeric->codeKey(QStringLiteral("005")), numeric->codeKey(QStringLiteral("5")));
    // A numeric find text is right-aligned in 10 after the prefix: nine blanks and "5".
    EXPECT_EQ(numeric->findKey(QStringLiteral(" 5 ")),
              QStringLiteral("NC             ") + QString(9, u' ') + QStringLiteral("5"));
    // The order selects both the index tag and the way find text becomes a key. By name, the
    // trimmed text follows the prefix without right-alignment, so a few first letters can match.
    numeric->setOrder(BookOrder::Name);
    EXPECT_EQ(numeric->tag(), QStringLiteral("ONE_3"));
    EXPECT_EQ(numeric->findKey(QStringLiteral(" СКЛ ")), QStringLiteral("NC             СКЛ"));

    auto character = book(kZt);
    EXPECT_EQ(character->codeField(), QStringLiteral("CODC"));
    EXPECT_EQ(character->tag(), QStringLiteral("ONE_2"));
    // A code key is filled to the full width of 20, here "20" and 18 blanks, so that it matches
    // one code exactly. The find key below stops after the trimmed text and can therefore match as
    // a prefix.
    EXPECT_EQ(character->codeKey(QStringLiteral("20")),
              QStringLiteral("ZT             20") + QString(18, u' '));
    EXPECT_EQ(character->findKey(QStringLiteral("20 ")), QStringLiteral("ZT             20"));
}

// Opening fails with one message, and the book still answers rows() with an empty list, so a
// caller may ask for rows after the failure.
TEST_F(BookTest, ABookWithoutKeyTypeSaysSoAndShowsNoRows)
{
    payroll::ReferenceBook b(dm);
    EXPECT_FALSE(b.open(header(kSr)));
    EXPECT_EQ(errors(), std::vector<QString>{QStringLiteral("Не указан тип ключевого слова")});
    EXPECT_TRUE(b.rows().empty());
}

// The rows of each case mix books and orders, so the result has to come from the highest code
// within NC. With 7, 1, 2 in NC and 90 in DOLJ the answer is 8, not 3 from the last NC row added
// and not 91 from the other book.
TEST_F(BookTest, NextCodeIsTheHighestOfTheBookPlusOne)
{
    struct Case
    {
        const char *what;
        std::vector<Entry> rows;
        bool deleteLast; // the highest code's row is deleted
        qint64 next;
    };
    const Case cases[] = {
        {"empty book", {{"DOLJ", "40", "Чужой"}}, false, 1},
        {"1, 2, 7",
         {{"NC", "7", "В"}, {"NC", "1", "А"}, {"NC", "2", "Б"}, {"DOLJ", "90", "X"}},
         false,
         8},
        {"a deleted row is no code",
         {{"NC", "1", "А"}, {"NC", "2", "Б"}, {"NC", "9", "В"}},
         true,
         3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        {
            // The cases share one copy of the base, so the table is emptied before each. Zapping
            // needs exclusive use of the table, and the book of the previous round is already gone
            // because it is local to the loop body.
            xbase::OpenOptions o;
            o.path = sprone();
            o.exclusive = true;
            env.open(o)->zap();
        }
        const auto recNos = add(c.rows);
        auto nc = book(kNc);
        if (c.deleteLast) {
            // The row deleted is the last one added, so a case with deleteLast must list its
            // highest code last. Here 9 goes, 2 is the highest left, and the next code is 3.
            ASSERT_TRUE(nc->remove(recNos.back()));
        }
        EXPECT_EQ(nc->nextCode(), c.next);
    }
}

// Copying turns into adding: mode c comes back as n, with the next free code and the source row's
// name, so saving cannot overwrite the source. Mode k keeps the row's own code and name. A
// character book has no next code to propose, and there even a copy starts with both fields blank.
TEST_F(BookTest, EditorStartsFromTheModeAndTheKeyType)
{
    const auto recNos = add({{"NC", "1", "Администрация"},
                             {"NC", "2", "Цех"},
                             {"NC", "7", "Филиал"},
                             {"ZT", "20", "Основное производство"}});
    auto nc = book(kNc);
    auto zt = book(kZt);
    struct Case
    {
        payroll::ReferenceBook *book;
        QChar mode;
        uint32_t recNo;
        QChar startMode;
        QString code, name;
    };
    // The highest NC code is 7, hence the proposed 8. Mode n gets a record number too, but that
    // row's name must not show up in the proposal.
    const Case cases[] = {
        {nc.get(), u'n', recNos[0], u'n', QStringLiteral("8"), {}},
        {nc.get(), u'c', recNos[1], u'n', QStringLiteral("8"), QStringLiteral("Цех")},
        {nc.get(), u'k', recNos[2], u'k', QStringLiteral("7"), QStringLiteral("Филиал")},
        {zt.get(), u'c', recNos[3], u'n', {}, {}},
        {zt.get(), u'n', recNos[3], u'n', {}, {}},
        {zt.get(), u'k', recNos[3], u'k', QStringLiteral("20"),
         QStringLiteral("Основное производство")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode.toLatin1());
        const payroll::EntryStart s = c.book->startEntry(c.mode, c.recNo);
        EXPECT_EQ(s.mode, c.startMode);
        EXPECT_EQ(s.code, c.code);
        EXPECT_EQ(s.name, c.name);
    }
}

TEST_F(BookTest, FindSortAndStartRowStayInsideTheBook)
{
    add({{"NC", "15", "Бухгалтерия"},
         {"NC", "5", "Склад"},
         {"NC", "50", "Архив"},
         {"DOLJ", "5", "Бухгалтер"},
         {"ZT", "91.02", "Прочие расходы"},
         {"ZT", "20", "Основное производство"},
         {"ZT", "23", "Вспомогательные"}});
    auto nc = book(kNc);
    // The row list works through the book it is given: sorting the list changes the book's tag.
    // The book is declared first so that it outlives the list.
    BookRows rows(*nc);
    rows.reload();
    // Right-aligned keys sort as numbers. Compared as plain text, 15 would come before 5.
    EXPECT_EQ(codes(rows), (std::vector<QString>{"5", "15", "50"}));
    EXPECT_EQ(rows.currentRow(), 0);

    // "5" is the code 5, not 15 or 50.
    EXPECT_EQ(rows.find(QStringLiteral("5")), 0);
    EXPECT_EQ(rows.find(QStringLiteral("50")), 2);
    EXPECT_EQ(rows.find(QStringLiteral("6")), -1);
    EXPECT_EQ(rows.currentRow(), 2) << "a find that fails stays where it was";
    EXPECT_EQ(rows.find(QString()), -1);

    // The name's title sorts by the names in capitals; the current record stays current.
    ASSERT_TRUE(rows.sortByColumn(BookRows::NameColumn));
    EXPECT_EQ(nc->tag(), QStringLiteral("ONE_3"));
    // Архив, Бухгалтерия, Склад is the order by name, which gives the codes 50, 15, 5. The record
    // made current by the last successful find, code 50, moves from row 2 to row 0 and must be
    // followed there.
    EXPECT_EQ(codes(rows), (std::vector<QString>{"50", "15", "5"}));
    EXPECT_EQ(rows.currentEntry().code, QStringLiteral("50"));
    EXPECT_EQ(rows.find(QStringLiteral("скл")), -1) << "the find text is not put in capitals";
    EXPECT_EQ(rows.find(QStringLiteral("СКЛ")), 2);
    // A column that is neither the code nor the name is refused, and the order stays as it was.
    EXPECT_FALSE(rows.sortByColumn(2));
    ASSERT_TRUE(rows.sortByColumn(BookRows::CodeColumn));
    EXPECT_EQ(codes(rows), (std::vector<QString>{"5", "15", "50"}));

    // A character book stands on the first code that begins with the start value; a numeric
    // book seeks the value unchanged, so it finds nothing.
    auto zt = book(kZt);
    // startRow gives a record number, not a row index, so its result goes to entry() and 0 means
    // that no record was found. The value is trimmed first: " 2 " stops at 20, the first of 20 and
    // 23.
    EXPECT_EQ(zt->entry(zt->startRow(QStringLiteral("9"))).code, QStringLiteral("91.02"));
    EXPECT_EQ(zt->entry(zt->startRow(QStringLiteral(" 2 "))).code, QStringLiteral("20"));
    EXPECT_EQ(zt->startRow(QStringLiteral("7")), 0u);
    // The book is back in code order by now, so the 0 comes from the value itself and not from
    // searching the names. Code 5 does exist, but its key has nine blanks before the digit.
    EXPECT_EQ(nc->startRow(QStringLiteral("5")), 0u);
    EXPECT_EQ(nc->startRow(QString()), 0u);
}

// A refused save names the field at fault, shows one message and leaves the row count alone. The
// duplicate check looks for the key within the book and ignores the row being edited, so a row may
// keep its own code and NC may use a code that DOLJ has.
TEST_F(BookTest, SaveRefusesEmptyCodeEmptyNameAndDuplicates)
{
    const auto recNos = add({{"NC", "1", "Администрация"},
                             {"NC", "2", "Цех"},
                             {"DOLJ", "3", "Бухгалтер"},
                             {"ZT", "20", "Основное производство"}});
    auto nc = book(kNc);
    auto dolj = book(kDolj);
    auto zt = book(kZt);
    struct Case
    {
        const char *what;
        payroll::ReferenceBook *book;
        QChar mode;
        uint32_t recNo;
        QString code, name;
        EntryField field; // None: saved
        QString message;
    };
    const QString dup = QStringLiteral("Повторение кода!");
    // The cases run in order on one base, and rows saved by a case stay for the next ones. A new
    // accepting case must not take a code that a later case expects to be free.
    const Case cases[] = {
        {"empty code", nc.get(), u'n', 0, QStringLiteral("  "), QStringLiteral("Склад"),
         EntryField::Code, QStringLiteral("Не указан код!")},
        {"empty name", nc.get(), u'n', 0, QStringLiteral("4"), QStringLiteral("  "),
         EntryField::Name, QStringLiteral("Не указано наименование!")},
        {"new with a taken code", nc.get(), u'n', 0, QStringLiteral("2"), QStringLiteral("Склад"),
         EntryField::Code, dup},
        {"leading zeros are the same code", nc.get(), u'n', 0, QStringLiteral("002"),
         QStringLiteral("Склад"), EntryField::Code, dup},
        {"edit to another's code", nc.get(), u'k', recNos[0], QStringLiteral("2"),
         QStringLiteral("Администрация"), EntryField::Code, dup},
        {"character duplicate", zt.get(), u'n', 0, QStringLiteral("20"), QStringLiteral("Х"),
         EntryField::Code, dup},
        {"edit keeping its own code",
         nc.get(),
         u'k',
         recNos[1],
         QStringLiteral("2"),
         QStringLiteral("Основной цех"),
         EntryField::None,
         {}},
        {"another book's code is free",
         nc.get(),
         u'n',
         0,
         QStringLiteral("3"),
         QStringLiteral("Склад"),
         EntryField::None,
         {}},
        {"five digits in a book of five",
         dolj.get(),
         u'n',
         0,
         QStringLiteral("12345"),
         QStringLiteral("Инженер"),
         EntryField::None,
         {}},
        {"character code",
         zt.get(),
         u'n',
         0,
         QStringLiteral("91.02"),
         QStringLiteral("Прочие расходы"),
         EntryField::None,
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so that errors() holds just the messages of this save.
        messenger.messages.clear();
        const size_t before = c.book->rows().size();
        const payroll::SaveResult r = c.book->save(c.mode, c.recNo, c.code, c.name);
        EXPECT_EQ(r.field, c.field);
        EXPECT_EQ(r.saved, c.field == EntryField::None);
        if (c.field != EntryField::None) {
            EXPECT_EQ(errors(), std::vector<QString>{c.message});
            EXPECT_EQ(c.book->rows().size(), before) << "nothing written";
            // The record number of the result is used below, and a refused save has no record to
            // look at.
            continue;
        }
        EXPECT_TRUE(errors().empty());
        // The row is read back from the book, which shows what was stored and not merely what
        // save() reported.
        const payroll::BookEntry e = c.book->entry(r.recNo);
        EXPECT_EQ(e.code, c.code.trimmed());
        EXPECT_EQ(e.name, c.name);
        // An edit has to write into the same record. A new entry adds exactly one row.
        if (c.mode == u'k')
            EXPECT_EQ(r.recNo, c.recNo);
        else
            EXPECT_EQ(c.book->rows().size(), before + 1);
    }
}

TEST_F(BookTest, DeleteAsksAndOnlyYesDeletes)
{
    add({{"NC", "1", "Администрация"}, {"NC", "2", "Цех"}});
    auto nc = book(kNc);
    BookRows rows(*nc);
    rows.reload();
    rows.setCurrentRow(1);

    // No answer is scripted yet, so the question does not return Yes and the row must survive.
    EXPECT_FALSE(rows.deleteCurrent(nullptr));
    EXPECT_EQ(rows.count(), 2);
    messenger.scriptAnswer(common::DialogResult::Yes);
    EXPECT_TRUE(rows.deleteCurrent(nullptr));
    EXPECT_EQ(codes(rows), std::vector<QString>{QStringLiteral("1")});
    // The deleted row was the last one, so the current row steps back from 1 to 0 and stays inside
    // the list.
    EXPECT_EQ(rows.currentRow(), 0);
    // Both attempts asked, the declined one as well, so the second message belongs to the deletion
    // that went through.
    ASSERT_EQ(messenger.messages.size(), 2u);
    EXPECT_EQ(
        messenger.messages[1].text,
        QStringLiteral("Документ \"Цех\" будет удален !!!\nПодтвердите удаление документа !"));
}

// Another workstation holds SPRONE's header lock and appends code 4 under it while this one
// saves code 4: this one waits for the lock, then sees the code taken. (A check made before
// taking the lock would have passed and written the code twice.)
TEST_F(BookTest, TwoWorkstationsSavingOneCodeWriteItOnce)
{
    add({{"NC", "1", "Администрация"}});
    auto nc = book(kNc);
    Station station;
    // The lock has to be confirmed before the thread starts, or the save could get in first and
    // succeed.
    ASSERT_EQ(station.ask("hold " + sprone()), "held");
    // The wait must be much longer than the pause below, or the save would give up on the lock and
    // return a different message.
    env.settings().lockWaitMs = 10000;
    payroll::SaveResult mine;
    // The save blocks on the lock, so it needs its own thread while this one drives the other
    // station. The result and the book are captured by reference and must not be touched here
    // until join().
    std::thread saving(
        [&] { mine = nc->save(u'n', 0, QStringLiteral("4"), QStringLiteral("Склад")); });
    // Gives the save time to reach the lock. If it were slower than this, the outcome would be the
    // same, but the waiting would go untested.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // EXPECT and not ASSERT: leaving the test here would destroy a thread that is still joinable,
    // which ends the whole process.
    EXPECT_EQ(station.ask("append ID=NC|NPP=4|NAME=Склад другого места").substr(0, 3), "ok ");
    saving.join();

    EXPECT_FALSE(mine.saved);
    EXPECT_EQ(mine.message, QStringLiteral("Повторение кода!"));
    BookRows rows(*nc);
    rows.reload();
    EXPECT_EQ(codes(rows), (std::vector<QString>{"1", "4"}));
}

// A row locked by another station can be neither edited nor deleted. The save returns the same
// message it shows, and the stored name stays. The station object lives to the end of the test, so
// the lock still holds for the remove() at the end.
TEST_F(BookTest, SavingARowAnotherWorkstationEditsGivesTheMessageAndWritesNothing)
{
    const auto recNos = add({{"NC", "1", "Администрация"}});
    auto nc = book(kNc);
    Station station;
    ASSERT_EQ(station.ask("lock " + sprone() + " " + std::to_string(recNos[0])), "ok");

    const payroll::SaveResult r =
        nc->save(u'k', recNos[0], QStringLiteral("1"), QStringLiteral("Дирекция"));
    EXPECT_FALSE(r.saved);
    EXPECT_FALSE(r.message.isEmpty());
    EXPECT_EQ(errors(), std::vector<QString>{r.message});
    EXPECT_EQ(nc->entry(recNos[0]).name, QStringLiteral("Администрация"));
    EXPECT_FALSE(nc->remove(recNos[0]));
}

} // namespace
} // namespace bookstest
