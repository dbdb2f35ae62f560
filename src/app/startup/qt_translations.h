// Qt's own texts (the file and folder dialogs, the standard buttons, the context menu of every
// text field) in Russian, from the translations the system's Qt package set installs.
#pragma once

class QCoreApplication;

namespace app {

// Installs Qt's Russian translations into the application. False when they are not installed
// (the program then shows Qt's texts in English and says so on its error output).
bool LoadQtTranslations(QCoreApplication &app);

} // namespace app
