// The question a window with unsaved changes asks before it closes.
#pragma once

#include <functional>

class QObject;

namespace common {
class Messenger;
}

namespace gui {

// "Сохранить изменения?" (Да / Нет / Отмена): "Да" saves through `save`, whose refusal keeps the
// window; "Нет" closes without saving; "Отмена" keeps the window. True when the window may close.
bool MayCloseAfterAskingToSave(common::Messenger &messenger, QObject *control,
                               const std::function<bool()> &save);

} // namespace gui
