// The file chooser behind DIALOGOPENFILE. The window layer installs one that shows the system's
// open dialog; without one (a batch run, the tests) nothing is chosen.
#pragma once

#include <QString>

namespace lang {

class FileChooser
{
public:
    virtual ~FileChooser() = default;
    // Asks for an existing DBF file (filter "Dbase Files (*.dbf)|*.dbf", default extension
    // "dbf", no read-only files, the current folder left as it is). The full file name, or an
    // empty text when the user cancels.
    virtual QString chooseDbfFile() = 0;
};

// The chooser DIALOGOPENFILE uses; it belongs to the caller and must outlive the runs (nullptr
// to remove it).
void SetFileChooser(FileChooser *chooser);
FileChooser *CurrentFileChooser();

} // namespace lang
