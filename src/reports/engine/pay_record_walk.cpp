#include "reports/engine/pay_record_walk.h"

#include "reports/engine/run_context.h"

#include "common/dates.h"
#include "data/data_module.h"
#include "data/lookups.h"
#include "data/table_fields.h"
#include "lang/analyzer.h"
#include "xbase/table.h"

namespace reports {

namespace {

// Puts the table, the analyzer and the data module back as they were before the walk.
class WalkGuard
{
public:
    WalkGuard(RunContext &ctx, data::TableObject &table, bool archive)
        : ctx_(ctx), table_(*table.get()), order_(table_.order())
    {
        ctx_.dm.PayRecordTable = &table;
        if (ctx_.analyzer)
            ctx_.analyzer->setArchiveMode(archive);
    }
    ~WalkGuard()
    {
        if (ctx_.analyzer)
            ctx_.analyzer->setArchiveMode(false);
        ctx_.dm.PayRecordTable = nullptr;
        try {
            table_.clearScope();
            table_.setOrder(order_);
        } catch (...) {
            // The walk's own error is the one the user sees.
        }
    }
    WalkGuard(const WalkGuard &) = delete;
    WalkGuard &operator=(const WalkGuard &) = delete;

private:
    RunContext &ctx_;
    xbase::Table &table_;
    std::string order_;
};

// Walks the records of the pay table in the key range (WalkPayRecords). A closed table is opened on
// its module object first (the data module tells why when it cannot be).
void WalkPayRecords(RunContext &ctx, data::TableObject &object, const char *name, const char *tag,
                    const QString &low, const QString &high, bool archive,
                    const std::function<void(xbase::Table &)> &each)
{
    if (!object.isOpen() && !data::detail::openBase(ctx.dm, object, name, tag))
        throw xbase::Error(xbase::ErrorCode::Io, std::string("Не могу открыть таблицу ") + name);
    xbase::Table &table = *object.get();
    WalkGuard guard(ctx, object, archive);
    data::detail::requireTag(ctx.dm, object, tag);
    table.setScope(low.toStdString(), high.toStdString());
    for (table.goTop(); !table.eof(); table.skip())
        each(table);
}

} // namespace

QString MonthKeyOf(const QString &key)
{
    return key.left(6);
}

void WalkPeriodPayRecords(RunContext &ctx, const QString &fromMonth, const QString &toMonth,
                          bool archiveFirst, const std::function<void(xbase::Table &)> &each)
{
    data::TDMform &dm = ctx.dm;
    const QString tn = data::RetKey(dm, 0);
    const auto closedMonths = [&] {
        if (!common::IsArchivedMonth(fromMonth))
            return;
        WalkPayRecords(ctx, dm.TableZarArc, "ZARARC", "NK_1", tn + fromMonth, tn + toMonth, true,
                       each);
    };
    const auto payMonth = [&] {
        if (!common::PayMonthInPeriod(fromMonth, toMonth))
            return;
        WalkPayRecords(ctx, dm.TableZar, "ZARVX", "ZAR_1", tn, tn, false, each);
    };
    if (archiveFirst) {
        closedMonths();
        payMonth();
    } else {
        payMonth();
        closedMonths();
    }
}

} // namespace reports
