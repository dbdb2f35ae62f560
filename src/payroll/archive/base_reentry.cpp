#include "payroll/archive/base_reentry.h"

#include "payroll/archive/base_restore.h"
#include "payroll/shared/base_paths.h"

#include "common/messenger.h"
#include "data/data_module.h"

#include <QDir>

namespace payroll {

QString PutSafetyBackQuestion(const QString &safetyArchive)
{
    return QStringLiteral("После замены файлов база не открывается.\nВернуть базу в состояние до "
                          "замены из страхового архива %1?")
        .arg(QDir::toNativeSeparators(safetyArchive));
}

bool EnterAgainOrPutSafetyBack(data::TDMform &dm, common::Messenger &messenger,
                               const QString &safetyArchive,
                               const std::function<bool()> &enterAgain, const QDate &today)
{
    if (enterAgain())
        return true;
    if (safetyArchive.isEmpty() ||
        !messenger.ConfirmBox(nullptr, PutSafetyBackQuestion(safetyArchive)))
        return false;
    const QString base = dm.GetCurrentFolder();
    const RestoreOutcome back =
        BaseRestore(dm).Run(BaseFilePath(base, safetyArchive), QString(), today);
    if (!back.ok()) {
        messenger.ErrorBox(nullptr, QStringLiteral("Не могу вернуть базу из страхового архива "
                                                   "%1: %2")
                                        .arg(QDir::toNativeSeparators(safetyArchive), back.error));
        if (!back.baseChanged())
            return false;
    }
    return enterAgain();
}

} // namespace payroll
