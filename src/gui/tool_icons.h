// Icons of the tool bars that the desktop's theme draws too pale to read: drawn here, so every
// list shows them alike.
#pragma once

#include <QIcon>
#include <QString>

class QToolButton;

namespace gui {

// A sheet of paper, with a second one behind it for a copy, and a green plus: the New and Copy
// buttons of the lists.
QIcon PageIcon(bool copy);

// A flat arrow button, the step buttons of a month beside its list.
QToolButton *ArrowButton(Qt::ArrowType arrow, const QString &name);

} // namespace gui
