// The writer of form descriptions: the designer's model back into the text of the FORM memo,
// line by line in the templates every stored description has (blanks included), so that a
// description opened and saved unchanged reads as before:
//
//   the Form line; one List line per page, in page order; every other element in the order it
//   was made (panels and labels only while visible); then every button, followed by
//   "<OnClick>", its trimmed script and "</OnClick>" when it has one.
//
// Lower-case slots of a template come from the design control (name, caption, container,
// position and size, tab order, font, colours, align, a grid's column widths, a field edit's
// editor kind), upper-case ones from the element's record. A font name, size or colour is
// written only where it differs from the designer's reference look (design_model.h). Values
// in double quotes are escaped as every key-value text is (common/key_value.h), so a quote
// inside a caption reads back.
//
// Nothing read is lost: the values of a record that its template has no slot for and the pairs
// the reader did not know follow the template on the element's line; the lines the designer
// does not show follow the element they came after, with their scripts.
#pragma once

#include "lists/forms/design_model.h"

#include <QString>

namespace common {
class ProgressSink;
}

namespace lists {

// One element's line (scripts apart), its tab order given.
QString ElementLine(const DesignControl &c, const TObjInfo &record, int tabOrder);
QString PageLine(const DesignPage &page, const TObjInfo &record);
QString FormLine(const DesignForm &form, const TObjInfo &record);

// The whole text, lines ended by CR LF. A grid's record gets its SIZEITEMS from the grid's
// column widths. Progress, when watched, goes in three passes over the model's components
// (pages and controls): pages, elements, buttons; `caption` is the watcher's title.
QString WriteFormDescription(DesignModel &model, common::ProgressSink *progress = nullptr,
                             const QString &caption = {});

} // namespace lists
