// Bases for the pay-month tests: the month-closing fixture (pay month March 2025) and the same
// base with March closed by the month closing (pay month April 2025, ARC\202503.zip holding the
// base as it was before the closing); a workstation on a fresh copy with the pay-month logic.
#pragma once

#include "../archive/archive_fixture.h"

#include "payroll/paymonth/pay_month.h"
#include "platform/zip_archive.h"

#include <QFile>

namespace paymonthtest {

namespace fs = std::filesystem;
using closingtest::BaseFolder;
using closingtest::dumpBase;
using closingtest::rowsOf;
using closingtest::sameDumps;
using closingtest::Station;
using closingtest::TableRow;

inline const QDate kToday(2025, 4, 20);

// Closes the pay month of the base in `folder` as the month-closing window does; an existing
// archive of the month is answered "Да".
inline bool closeMonthIn(const fs::path &folder)
{
    common::RecordingMessenger messenger;
    messenger.defaultAnswer = common::DialogResult::Yes;
    Station station(QString::fromStdString(folder.string()), messenger);
    if (!station.open())
        return false;
    payroll::ClosingHooks hooks;
    hooks.clock = [] { return closingtest::ClosingSession::kClock; };
    payroll::MonthClosing closing(station.dm(), messenger, hooks);
    const bool closed = closing.PrepareEndOfMonth() && closing.CheckControlTotals() &&
                        closing.Continue() &&
                        closing.stage() == payroll::MonthClosing::Stage::Closed;
    if (!closed)
        for (const auto &m : messenger.messages)
            ADD_FAILURE() << m.text.toStdString();
    return closed;
}

// The dumps of the tables of a base with its tables closed, as a workstation leaves them.
inline std::map<std::string, std::string> dumpsOfOpenedBase(const fs::path &folder)
{
    common::RecordingMessenger messenger;
    Station station(QString::fromStdString(folder.string()), messenger);
    EXPECT_TRUE(station.open());
    station.close();
    return dumpBase(folder);
}

// The closing fixture before its closing (opened once, as the closing's workstation opens it),
// and the same base closed.
struct ClosedBase
{
    std::map<std::string, std::string> before; // dumps of DBF before the closing
    std::map<std::string, std::string> after;  // dumps of DBF after it
    fs::path path;
};

inline const ClosedBase &closedBase()
{
    static ClosedBase closed;
    static const testbase::GeneratedBase base("payroll_paymonth_closed_", [](const fs::path &out) {
        fs::copy(closingtest::pristineBase(), out, fs::copy_options::recursive);
        closed.before = dumpsOfOpenedBase(out);
        ASSERT_TRUE(closeMonthIn(out));
        closed.after = dumpBase(out);
    });
    closed.path = base.path();
    return closed;
}

// A workstation on a fresh copy of a base, opened as a start opens it, with its pay-month logic.
class Session : public BaseFolder
{
public:
    explicit Session(const fs::path &pristine = closedBase().path)
        : BaseFolder(pristine), station(qpath(), messenger)
    {
        EXPECT_TRUE(station.open());
    }
    data::TDMform &dm() { return station.dm(); }

    payroll::PayMonth logic(payroll::PayMonthHooks hooks = {})
    {
        if (!hooks.today)
            hooks.today = [] { return kToday; };
        if (!hooks.progress)
            hooks.progress = &progress;
        return payroll::PayMonth(dm(), messenger, std::move(hooks));
    }
    payroll::PayMonth::RollBackOutcome rollBack(payroll::PayMonthHooks hooks = {})
    {
        payroll::PayMonth pm = logic(std::move(hooks));
        const auto out = pm.RollBackMonth();
        safety = pm.SafetyArchive();
        used = pm.RollBackArchive();
        return out;
    }
    // The station opened again, as entering the base again does.
    void reopen()
    {
        station.close();
        EXPECT_TRUE(station.open());
    }
    std::string lastMessage() const
    {
        return messenger.messages.empty() ? std::string()
                                          : messenger.messages.back().text.toStdString();
    }
    QString payMonth() { return rowsOf(path(), "DBF/ZSETUP").at(0).at("DT_C").c_str(); }

    common::RecordingMessenger messenger;
    common::RecordingProgress progress;
    Station station;
    QString safety, used;
};

// Whether a zip verifies: listed and every entry read with its CRC.
inline bool verifies(const fs::path &zip)
{
    return archivetest::verifies(QString::fromStdString(zip.string()));
}

// The dumps of the tables an archive holds.
inline std::map<std::string, std::string> dumpsOfArchive(const fs::path &zip)
{
    platform::ZipReader r;
    EXPECT_TRUE(r.open(QString::fromStdString(zip.string()))) << r.error().toStdString();
    datatest::TempFolder unpacked;
    EXPECT_TRUE(r.extractAll(unpacked.qpath(), platform::ZipLayout::StoredFolders));
    return dumpBase(unpacked.path());
}

} // namespace paymonthtest
