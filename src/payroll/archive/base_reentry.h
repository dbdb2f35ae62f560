// Entering a base again after its files were replaced (a restore, the pay-month roll-back). When
// that fails, the base as it was is in the safety archive the operation wrote first: the user is
// offered to put it back instead of the program ending on a base it cannot enter.
#pragma once

#include <QDate>
#include <QString>

#include <functional>

namespace common {
class Messenger;
}
namespace data {
class TDMform;
}

namespace payroll {

// Runs `enterAgain`; when it fails and `safetyArchive` (relative to the base) is named, asks
// whether to put it back, restores it when the user agrees and enters once more. True when the
// base is open again; false when it is not (the user declined, or the safety archive could not
// be restored: its reason was shown).
bool EnterAgainOrPutSafetyBack(data::TDMform &dm, common::Messenger &messenger,
                               const QString &safetyArchive,
                               const std::function<bool()> &enterAgain, const QDate &today);

QString PutSafetyBackQuestion(const QString &safetyArchive);

} // namespace payroll
