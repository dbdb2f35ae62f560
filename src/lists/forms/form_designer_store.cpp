/*
 * Carries a form description between the FORMS store and the design model: loading builds the
 * model from the found row's memo, saving turns the model into text and writes it.
 */
#include "lists/forms/form_designer_store.h"

#include "lists/forms/form_writer.h"

#include "common/messenger.h"
#include "data/forms_store.h"

namespace lists {

bool LoadFormDesc(DesignModel &model, data::FormsStore &store, QStringList &problems)
{
    problems.clear();
    const data::FormsRow row = store.find({model.kind, model.subKind, model.oper});
    // Taken over before the test, so a failed search also replaces what an earlier load left in
    // these two fields.
    model.loadedRecNo = row.recNo;
    model.loadedOper = row.oper;
    if (!row.found())
        return false;
    problems = model.build(row.form);
    return true;
}

bool SaveFormDesc(DesignModel &model, data::FormsStore &store, common::Messenger &messenger,
                  common::ProgressSink *progress, const QString &caption)
{
    const QString text = WriteFormDescription(model, progress, caption);
    const data::FormsWrite written =
        store.writeMemo({model.kind, model.subKind, model.oper}, data::FormsMemo::Form, text);
    if (!written.written)
        return false;
    messenger.InfoBox(nullptr, QStringLiteral("Сохранили форму редактирования"));
    model.modified = false;
    return true;
}

} // namespace lists
