// The main window's commands and built menu items that open windows of the lists, the payroll
// and the report engine: each runs through gui::Services and is registered (its item and button
// enabled) once the subsystem behind it has provided its entry. A command first brings forward
// an open window of the same kind or form and key, as every main-window command does.
//
//   lists of a kind       SprRabExecute SR, SprFLExecute PSR, SprVopExecute VOP, ActionTabExecute
//                         TAB, ActionVedExecute VED, ActionKadrJurExecute KADRS, ActionZarVxExecute
//                         ZAR, RasArcItemClick ARC, ActionKadrJurTnExecute KADRS of the employee;
//                         built journal items ("JUR" + SYSFILE.NUM)
//   record window         ActionParmOrgExecute: the organisation parameters of the pay month
//   payroll               ActionHandExecute, ActionZarVxTnExecute (pay entries), ActionArcTnExecute
//                         (archive), ItemNcClick and built reference-book items (reference books)
//   reports               built report and calculation items (runner), toolbar buttons of
//                         documents (one-employee document)
#pragma once

namespace app {

class MainWindow;

// Registers the commands whose entries are available now, and again whenever more are provided.
void ConnectServiceCommands(MainWindow &main);

} // namespace app
