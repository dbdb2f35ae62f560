// The program's icon: the main window's, every inner window's and every dialog's, in place of
// the toolkit's default.
#pragma once

#include <QIcon>

namespace app {

QIcon ProgramIcon();

} // namespace app
