// The record window as the other subsystems open it, through gui::Services:
//   dm.EditKind = kind; dm.EditId1 = subKind;
//   host.services().OpenRecordWindow({kind, subKind, mode, parentGroup, recNo});
// The list window, the employee archive, the company HR order and the main window's
// organisation parameters open it so. The entry is provided at start by the shell
// (RecordWindowHandlers).
#pragma once

#include "gui/services.h"

namespace gui {
class WindowHost;
}

namespace lists {

// What the entry does: the caller has put kind and sub-kind into the data module's EditKind
// and EditId1; a new record window reads them, builds itself and loads the record. False
// without an open base.
bool OpenRecordWindow(gui::WindowHost &host, const gui::RecordRequest &request);

// The entries of gui::Services this folder provides: OpenRecordWindow. The host must outlive
// its Services (it owns them).
gui::Services::Handlers RecordWindowHandlers(gui::WindowHost &host);

} // namespace lists
