// The length of service headless: lengths of periods with both ends counted, the total of the
// ticked periods and the sick-leave date, the check of a period about to be added, and .stj files
// written and read, with their damaged lines and failed writes.
#include "payroll/seniority/staj_periods.h"

#include "common/messenger.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <filesystem>
#include <unistd.h>

namespace {

using common::StajPeriod;
using payroll::IntervalCheck;
using payroll::StajInterval;
using payroll::StajPeriods;

// Checks the seniority calculations and the .stj format without a window, by calling StajPeriods
// and the free functions beside it. Dates go in as dd.MM.yyyy text, lengths come out as years,
// months and days, and a list adds up the periods that are ticked. The file tests pass lists
// through a temporary folder and read the complaints from a recording messenger. The helper d
// gives an invalid QDate for text that is not a real date, so expected values must be written with
// care.
QDate d(const char *text)
{
    return QDate::fromString(QString::fromLatin1(text), QStringLiteral("dd.MM.yyyy"));
}

TEST(StajLength, BothEndsOfAPeriodAreDaysWorked)
{
    struct Case
    {
        const char *start, *end;
        StajPeriod length;
        const char *text;
    } cases[] = {
        {"01.01.2000", "31.12.2000", {1, 0, 0}, "1 год, 0 месяцев, 0 дней"},
        {"01.01.2000", "01.01.2001", {1, 0, 1}, "1 год, 0 месяцев, 1 день"},
        {"10.05.2005", "10.05.2005", {0, 0, 1}, "0 лет, 0 месяцев, 1 день"},
        // Month steps are taken from the start: the 31st is not lost after February.
        {"31.01.2005", "15.02.2005", {0, 0, 16}, "0 лет, 0 месяцев, 16 дней"},
        {"31.01.2005", "31.03.2005", {0, 2, 1}, "0 лет, 2 месяца, 1 день"},
        {"31.01.2005", "30.03.2005", {0, 2, 0}, "0 лет, 2 месяца, 0 дней"},
        // Over 29 February 2004.
        {"01.02.2004", "29.02.2004", {0, 1, 0}, "0 лет, 1 месяц, 0 дней"},
        {"28.02.2004", "28.02.2005", {1, 0, 1}, "1 год, 0 месяцев, 1 день"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(payroll::IntervalLength(d(c.start), d(c.end)), c.length) << c.start << c.end;
        EXPECT_EQ(payroll::IntervalText({d(c.start), d(c.end), true}),
                  QString::fromLatin1(c.start) + " - " + QString::fromLatin1(c.end) + " = " +
                      QString::fromUtf8(c.text));
    }
}

TEST(StajLength, AdjacentPeriodsAddUpToThePeriodTheySplit)
{
    StajPeriods list;
    ASSERT_TRUE(list.Add("01.01.2000", "30.06.2003"));
    ASSERT_TRUE(list.Add("01.07.2003", "31.12.2004"));
    // The parts are 3 years 6 months and 1 year 6 months; together 4 years and 12 months, which
    // carry over into 5 years.
    EXPECT_EQ(list.Total(), (StajPeriod{5, 0, 0}));
}

TEST(StajTotal, OnlyTickedPeriodsCountAndGiveTheSickLeaveDate)
{
    // Thirty days make a month in a sum: 20 + 15 = 35 days leave 5 and carry a month, and 11 + 1 =
    // 12 months carry a year.
    EXPECT_EQ(common::AddStaj({0, 11, 20}, {0, 0, 15}), (StajPeriod{1, 0, 5}));
    // The length is taken off years first, then months, then days: 01.06.2010 goes to 01.06.2005,
    // then 01.03.2005, then ten days back to 19.02.2005.
    EXPECT_EQ(payroll::SickLeaveDate({5, 3, 10}, d("01.06.2010")), d("19.02.2005"));
    EXPECT_EQ(common::DateToText(2, payroll::SickLeaveDate({5, 3, 10}, d("01.06.2010"))),
              "19 февраля 2005 года");
    // A day the target month lacks becomes its last day.
    EXPECT_EQ(payroll::SickLeaveDate({0, 1, 0}, d("31.03.2010")), d("28.02.2010"));

    StajPeriods list;
    ASSERT_TRUE(list.Add("01.01.2000", "31.12.2000"));
    ASSERT_TRUE(list.Add("01.02.2001", "15.02.2001"));
    EXPECT_EQ(list.TickedCount(), 2);
    EXPECT_EQ(list.Total(), (StajPeriod{1, 0, 15}));
    // Unticking takes the period out of the total but not out of the list, so count() stays at 2
    // below.
    list.setTicked(0, false);
    EXPECT_EQ(list.TickedCount(), 1);
    EXPECT_EQ(list.Total(), (StajPeriod{0, 0, 15}));
    EXPECT_EQ(list.count(), 2);
    list.Remove(5); // outside the list: nothing
    list.Remove(1);
    // The ticked period was the one removed; the one left is unticked, so the total is zero
    // although the list is not empty.
    EXPECT_EQ(list.Total(), StajPeriod{});
    EXPECT_EQ(list.count(), 1);
}

TEST(StajCheck, APeriodIsAddedOnlyInOrderAndWithoutSharedDays)
{
    StajPeriods list;
    ASSERT_TRUE(list.Add("01.03.2003", "30.06.2004"));
    list.setTicked(0, false); // unticked periods are still in the way
    struct Case
    {
        const char *start, *end;
        IntervalCheck::Verdict verdict;
        const char *text;
        // The defaults serve the rows whose dates are both readable; a reversed or overlapping
        // period is refused without marking either date as invalid.
        bool startValid = true, endValid = true;
    } cases[] = {
        {"20.05.2005", "10.05.2005", IntervalCheck::Reversed, "Дата увольнения < даты поступления"},
        {"01.01.2003", "31.12.2004", IntervalCheck::Overlap, "Пересечение интервалов"}, // encloses
        {"30.06.2004", "31.12.2004", IntervalCheck::Overlap,
         "Пересечение интервалов"}, // a shared day
        {"01.01.2002", "01.03.2003", IntervalCheck::Overlap, "Пересечение интервалов"},
        {"01.04.2003", "01.05.2003", IntervalCheck::Overlap, "Пересечение интервалов"}, // inside
        {"01.07.2004", "31.12.2004", IntervalCheck::Ok, "0 лет, 6 месяцев, 0 дней"},
        {"01.01.2002", "28.02.2003", IntervalCheck::Ok, "1 год, 2 месяца, 0 дней"},
        {"31.02.2004", "31.12.2004", IntervalCheck::BadDate, "Ошибка в дате", false, true},
        {"01.07.2004", "  .  .    ", IntervalCheck::BadDate, "Ошибка в дате", true, false},
        {"01.07.04", "31.12.2004", IntervalCheck::BadDate, "Ошибка в дате", false, true},
    };
    for (const Case &c : cases) {
        // The check works on the typed text, so it also has to refuse a day that does not exist
        // (31.02.2004), the blank input mask and a two-digit year. For a period that may be added
        // the text is its length.
        const IntervalCheck check =
            list.CheckInterval(QString::fromLatin1(c.start), QString::fromLatin1(c.end));
        EXPECT_EQ(check.verdict, c.verdict) << c.start << " " << c.end;
        EXPECT_EQ(check.text, QString::fromUtf8(c.text)) << c.start << " " << c.end;
        EXPECT_EQ(check.startValid, c.startValid) << c.start;
        EXPECT_EQ(check.endValid, c.endValid) << c.end;
        EXPECT_EQ(check.canAdd(), c.verdict == IntervalCheck::Ok);
    }
    // Add makes the same check itself and leaves the list as it was on refusal. The period
    // accepted below starts on 01.07.2004, the day after the existing one ends.
    EXPECT_FALSE(list.Add("01.01.2003", "31.12.2004"));
    EXPECT_EQ(list.count(), 1);
    EXPECT_TRUE(list.Add("01.07.2004", "31.12.2004"));
    EXPECT_EQ(list.count(), 2);
}

// "Записи о стаже" in the Windows code page.
const QByteArray kMark = QByteArray::fromHex("c7e0efe8f1e820ee20f1f2e0e6e5");

// Each test gets its own temporary folder, removed with the fixture, and its own messenger, which
// keeps the messages so that their texts can be compared.
class StajFiles : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return dir.filePath(name); }
    // Opening with WriteOnly empties an existing file, so the same name can be written again in a
    // loop. The destructor of QFile closes the file and flushes the bytes before a test reads it.
    void write(const QString &name, const QByteArray &bytes)
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray read(const QString &name)
    {
        QFile f(path(name));
        // An ASSERT cannot stand in a function that returns a value, so a file that does not open
        // comes back as empty bytes.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    common::RecordingMessenger messenger;
};

TEST_F(StajFiles, AWrittenFileHasItsColumnsInTheWindowsCodePage)
{
    StajPeriods list;
    ASSERT_TRUE(list.Add("01.01.2000", "31.12.2004"));
    ASSERT_TRUE(list.Add("10.01.2005", "20.05.2006"));
    list.setTicked(1, false);
    ASSERT_TRUE(list.SaveStajFile(path("a.stj"), "01.06.2010", messenger, nullptr));
    // The heading carries the calculation date, and lines end in CR LF. A ticked period ends in X;
    // an unticked one keeps the space before the missing X.
    EXPECT_EQ(read("a.stj"), kMark + " 01.06.2010\r\n"
                                     "01.01.2000 - 31.12.2004 X\r\n"
                                     "10.01.2005 - 20.05.2006 \r\n");
    EXPECT_FALSE(QFile::exists(path("a.stj.tmp")));

    // Read back as it was written.
    StajPeriods again;
    QString date;
    ASSERT_TRUE(again.LoadStajFile(path("a.stj"), date, messenger, nullptr));
    EXPECT_EQ(again.periods(), list.periods());
    EXPECT_EQ(date, "01.06.2010");
    EXPECT_TRUE(messenger.messages.empty());
}

TEST_F(StajFiles, BadLinesAreSkippedAndNamedAndABadDateKeepsTheCalculationDate)
{
    write("b.stj", kMark + " 3x.13.2010\r\n"
                           "01.01.2000 - 31.12.2004 X\r\n"
                           "31.02.2005 - 20.05.2006 X\r\n"
                           "garbage\r\n"
                           "\r\n"
                           "10.01.2005 - 20.05.2006");
    StajPeriods list;
    // This period is absent from the expected list: a successful load replaces what was there
    // instead of adding to it.
    ASSERT_TRUE(list.Add("01.01.1990", "31.12.1990"));
    QString date = "01.06.2010";
    ASSERT_TRUE(list.LoadStajFile(path("b.stj"), date, messenger, nullptr));
    const QList<StajInterval> expected = {{d("01.01.2000"), d("31.12.2004"), true},
                                          {d("10.01.2005"), d("20.05.2006"), false}};
    EXPECT_EQ(list.periods(), expected);
    EXPECT_EQ(date, "01.06.2010");
    EXPECT_EQ(
        messenger.texts(common::MessageKind::Info),
        std::vector<QString>{"В файле нет верных дат в строках: 3, 4. Эти строки пропущены."});
}

TEST_F(StajFiles, AFileWithoutTheMarkChangesNothing)
{
    // Three ways to lack the heading: a period line with none above it, an empty file, and a
    // heading cut off after 10 of its 14 bytes.
    for (const QByteArray &bytes :
         {QByteArray("01.01.2000 - 31.12.2004 X\r\n"), QByteArray(), kMark.left(10)}) {
        write("c.stj", bytes);
        StajPeriods list;
        ASSERT_TRUE(list.Add("01.01.1990", "31.12.1990"));
        const QList<StajInterval> before = list.periods();
        QString date = "01.06.2010";
        // The messenger is shared by the passes of the loop, so it is emptied for the comparison
        // with exactly one message.
        messenger.messages.clear();
        EXPECT_FALSE(list.LoadStajFile(path("c.stj"), date, messenger, nullptr));
        EXPECT_EQ(messenger.texts(common::MessageKind::Info),
                  std::vector<QString>{"Неверный формат файла"});
        EXPECT_EQ(list.periods(), before);
        EXPECT_EQ(date, "01.06.2010");
    }
}

TEST_F(StajFiles, AFailedSaveLeavesTheEarlierFile)
{
    namespace fs = std::filesystem;
    const QByteArray earlier = kMark + " 01.01.2009\r\n01.01.2000 - 31.12.2004 X\r\n";
    write("d.stj", earlier);
    StajPeriods list;
    ASSERT_TRUE(list.Add("01.01.2001", "31.12.2001"));
    // The folder is read-only; as root the save runs as an ordinary user.
    const fs::path folder = dir.path().toStdString();
    // Without write permission on the folder no file can be created or renamed in it. Read and
    // search rights for others let the user switched to below still reach the file.
    fs::permissions(folder,
                    fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                        fs::perms::others_exec,
                    fs::perm_options::replace);
    // Root is not bound by permission bits, so under it the save would succeed and the test would
    // show nothing; the effective user is changed for the save alone.
    const uid_t was = ::geteuid();
    if (was == 0) {
        ASSERT_EQ(::seteuid(65534), 0);
    }
    const bool saved = list.SaveStajFile(path("d.stj"), "01.06.2010", messenger, nullptr);
    if (was == 0) {
        // The rights must come back before the next step, because an ordinary user may not change
        // the permissions of a folder owned by root.
        ASSERT_EQ(::seteuid(0), 0);
    }
    // Restored before the checks, so that the temporary folder can be removed even when one of
    // them fails.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
    EXPECT_FALSE(saved);
    const auto errors = messenger.texts(common::MessageKind::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].startsWith("Не могу записать файл")) << errors[0].toStdString();
    EXPECT_EQ(read("d.stj"), earlier);
}

TEST(StajFileName, CharactersAFileNameCannotHoldBecomeUnderscores)
{
    EXPECT_EQ(payroll::StajFileName("Иванов Иван Иванович"), "Иванов Иван Иванович");
    // Each forbidden character gives one underscore: the slash, the tab and the line feed here.
    // The spaces in the name above stay.
    EXPECT_EQ(payroll::StajFileName("Ким/Ли\tА\nБ"), "Ким_Ли_А_Б");
}

} // namespace
