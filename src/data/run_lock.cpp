#include "data/run_lock.h"

namespace data {

namespace {
// The user-interface thread is the only one that runs programs, so plain globals do.
bool gBusy = false;
QString gHolder;
} // namespace

RunLock::RunLock(const QString &holder)
{
    if (gBusy)
        return;
    gBusy = true;
    gHolder = holder;
    owned_ = true;
}

RunLock::~RunLock()
{
    release();
}

void RunLock::release()
{
    if (!owned_)
        return;
    owned_ = false;
    gBusy = false;
    gHolder.clear();
}

bool RunLock::Busy()
{
    return gBusy;
}

QString RunLock::Holder()
{
    return gHolder;
}

QString RunLock::BusyMessage()
{
    return QStringLiteral("Выполняется другой отчет или алгоритм. Дождитесь его завершения.");
}

} // namespace data
