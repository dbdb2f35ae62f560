// Loading a form description into the designer's model and saving it back, through the FORMS
// store (data/forms_store.h), without a window.
//
// Loading finds the row of the model's kind, sub-kind and operator with the store's operator
// fallback (his own row, else the common one, else another operator's) and remembers which row
// it read. Saving writes into the row of exactly the model's kind, sub-kind and operator,
// appending it when missing: a row the fallback found (the common one, another operator's) is
// never written. Only a written row is reported as saved and clears the modified flag; a failed
// write has shown the store's message and leaves the model as it was.
#pragma once

#include "lists/forms/design_model.h"

#include <QString>

namespace common {
class Messenger;
class ProgressSink;
} // namespace common

namespace data {
class FormsStore;
}

namespace lists {

// Fills an empty model from its kind's stored description; the model's kind, subKind and oper
// are set. The problems of the description (repeated names, names no control can have, panels
// nested too deep), one line each, come back in `problems` for the window to show together.
// False when no row was found: the model stays empty.
bool LoadFormDesc(DesignModel &model, data::FormsStore &store, QStringList &problems);

// Writes the whole description; on success tells the user "Сохранили форму редактирования" and
// clears the modified flag. `caption` is the progress window's title.
bool SaveFormDesc(DesignModel &model, data::FormsStore &store, common::Messenger &messenger,
                  common::ProgressSink *progress, const QString &caption);

} // namespace lists
