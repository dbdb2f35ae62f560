// Opening a file or a web address with the program the desktop associates with it (the produced
// documents, the maker's web page).
#pragma once

#include <QString>
#include <QUrl>

namespace platform {

// The address to hand to the desktop: a text with a scheme ("http://", "mailto:") as it stands,
// anything else as a local file, relative paths taken from baseFolder. An empty target gives
// an empty address.
QUrl DesktopUrlFor(const QString &target, const QString &baseFolder);

// Opens the target with the desktop; relative paths are taken from the current folder. False
// when the target is empty, a local file that does not exist, or the desktop refused it.
bool OpenWithDesktop(const QString &target);

} // namespace platform
