// A workstation on a base for the month-closing tests and their tool: the data module over the
// base folder, opened as the program opens a base (the base entered, interrupted work recovered,
// the tables and the language's work areas open), with the pay month read from the settings
// table as the program reads it.
#pragma once

#include "common/dates.h"
#include "common/messenger.h"
#include "data/base_files/base_recovery.h"
#include "data/data_module.h"
#include "lang/tables/base_work_areas.h"
#include "payroll/archive/base_restore.h"
#include "payroll/closing/closing_commit.h"
#include "payroll/paymonth/pay_month.h"
#include "payroll/staff/staff_change_journal.h"
#include "xbase/environment.h"
#include "xbase/table.h"

#include <QDir>
#include <QString>

#include <memory>

namespace closingtest {

class Station
{
public:
    // A relative folder is taken from the current directory: the data module makes the base
    // folder current before it opens the tables under it.
    Station(const QString &folder, common::Messenger &messenger)
        : folder_(QDir::current().absoluteFilePath(folder)), messenger_(messenger)
    {
        env_.settings().softSeek = false;
        env_.settings().exact = false;
        env_.settings().hideDeleted = true;
        // The finishers the program registers at start.
        payroll::RegisterClosingFinisher();
        payroll::RegisterRestoreFinisher();
        payroll::RegisterRollBackFinisher();
        payroll::RegisterStaffChangeFinisher();
    }
    ~Station() { close(); }
    Station(const Station &) = delete;
    Station &operator=(const Station &) = delete;

    // Enters the base, finishes what a crash interrupted and opens the tables. False when the
    // start was refused (the messenger has the reason).
    bool open()
    {
        dm_ = std::make_unique<data::TDMform>(env_, messenger_, folder_);
        dm_->SetBaseFolder(folder_);
        dm_->AuthorName = QStringLiteral("Тест");
        installPayMonth();
        if (!data::EnterBase(*dm_) || !data::RecoverInterruptedWork(*dm_))
            return false;
        dm_->InitJournals();
        dm_->InitDbSet();
        if (!dm_->OpenAll() || !lang::OpenWorkAreaTables(*dm_))
            return false;
        areas_ = std::make_unique<lang::BaseWorkAreas>(*dm_);
        lang::SetDefaultWorkAreas(areas_.get());
        return true;
    }

    void close()
    {
        lang::SetDefaultWorkAreas(nullptr);
        areas_.reset();
        if (dm_)
            dm_->CloseAllFiles();
        dm_.reset();
        common::SetPayMonthProvider({});
    }

    data::TDMform &dm() { return *dm_; }
    bool isOpen() const { return dm_ != nullptr; }

    // ZSETUP.DT_C as the settings table has it now.
    QString payMonth() { return common::CurrentPayMonth(); }

private:
    // As the program does: DT_C of the open settings table, the last one read while it is closed.
    void installPayMonth()
    {
        data::TDMform *dm = dm_.get();
        auto last = std::make_shared<QString>();
        common::SetPayMonthProvider([dm, last] {
            if (dm->TableSet.isOpen()) {
                xbase::Table &t = *dm->TableSet.get();
                if (t.eof())
                    t.goTop();
                const int i = t.fieldIndex("DT_C");
                if (i >= 0 && !t.eof())
                    *last = QString::fromStdString(t.text(i)).trimmed();
            }
            return *last;
        });
    }

    QString folder_;
    common::Messenger &messenger_;
    xbase::Environment env_;
    std::unique_ptr<data::TDMform> dm_;
    std::unique_ptr<lang::BaseWorkAreas> areas_;
};

} // namespace closingtest
