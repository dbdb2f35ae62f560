// The employee the archive and opening-data windows turn to when their personnel number is
// typed: sought in SPRRAB by the number, SPRRAB left on him.
#pragma once

#include "payroll/entries/pay_entries.h"

#include <QString>

class QObject;

namespace common {
class Messenger;
}
namespace data {
class TDMform;
}

namespace payroll {

// Found: `tn` is his number and SPRRAB stands on him. NotFound: `tn` is left as it was (with
// messages: "Не найден табельный номер " + the text at `control`). Empty: the text is empty.
PayEntries::Selected LookUpEmployee(data::TDMform &dm, common::Messenger &messenger,
                                    const QString &tnText, bool withMessages, QObject *control,
                                    qint64 &tn);

} // namespace payroll
