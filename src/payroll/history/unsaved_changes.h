// The question both opening-data windows ask before typed values are dropped (another employee
// or year, closing the window): "Хотите сохранить внесенные изменения?" with "Да" (save first),
// "Нет" (drop them) and "Отмена" (stay).
#pragma once

#include <functional>

class QObject;

namespace common {
class Messenger;
}

namespace payroll {

// True when the values may go: nothing was modified, "Да" and the save succeeded, or "Нет"
// (which clears `modified`). False after "Отмена" or a failed save, whose message the save
// showed.
bool MayDropChanges(common::Messenger &messenger, QObject *control, bool &modified,
                    const std::function<bool()> &save);

} // namespace payroll
