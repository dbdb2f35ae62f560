// A save of a .stj file killed at each of its named steps: the file on disk is the earlier one
// or the new one, each whole, and the next save succeeds.
#include "payroll/seniority/staj_periods.h"

#include "common/messenger.h"
#include "data/base_files/step_hook.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using payroll::StajPeriods;

// Forks a child for each named step of a save and lets the step hook end the child there, while
// the parent waits and compares the file's bytes with the two whole versions. The parent then
// saves again over whatever the child left behind. readAll returns an empty array when the file
// cannot be opened, so a missing file matches neither version.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(StajKill, AKilledSaveLeavesTheEarlierFileOrTheNewOneWhole)
{
    StajPeriods earlierList, newList;
    ASSERT_TRUE(earlierList.Add("01.01.2000", "31.12.2004"));
    ASSERT_TRUE(newList.Add("01.01.1990", "31.12.1995"));
    ASSERT_TRUE(newList.Add("01.01.1996", "31.12.2004"));
    const QByteArray earlier = payroll::StajFileBytes("01.06.2010", earlierList.periods());
    const QByteArray next = payroll::StajFileBytes("01.06.2010", newList.periods());

    const struct
    {
        // Up to the rename the old bytes stay under the real name; after it the new ones are
        // there, so the expected content changes between these two steps.
        const char *step;
        bool newOnDisk;
    } cases[] = {{"scratch written", false}, {"renamed", true}};
    for (const auto &c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath("Иванов.stj");
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(earlier);
        }
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const QString step = QString::fromLatin1(c.step);
            // The hook is set in the child alone, so the parent's later save runs through. _exit
            // ends the process without running destructors, so nothing tidies up after the stopped
            // save.
            data::SetStepHook([step](const QString &s) {
                if (s.endsWith(step))
                    ::_exit(9);
            });
            common::RecordingMessenger messenger;
            newList.SaveStajFile(path, "01.06.2010", messenger, nullptr);
            ::_exit(0); // the step was never passed
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        // 9 comes from the hook and 0 from a save that ran to its end, so a renamed step fails
        // here instead of passing unnoticed.
        EXPECT_EQ(WEXITSTATUS(status), 9) << c.step;
        EXPECT_EQ(readAll(path), c.newOnDisk ? next : earlier) << c.step;

        common::RecordingMessenger messenger;
        ASSERT_TRUE(newList.SaveStajFile(path, "01.06.2010", messenger, nullptr));
        EXPECT_EQ(readAll(path), next);
        EXPECT_FALSE(QFile::exists(path + ".tmp")) << c.step;
    }
}

} // namespace
