// Icons of the tool bars that the desktop's theme draws too pale to read: drawn here, so every
// list shows them alike.
#pragma once

#include <QIcon>

namespace gui {

// A sheet of paper, with a second one behind it for a copy, and a green plus: the New and Copy
// buttons of the lists.
QIcon PageIcon(bool copy);

} // namespace gui
