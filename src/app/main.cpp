// Program entry: the application object in Russian with the program's icon and font names,
// then the program with its start-up road. A failure out of a window is shown, not fatal.
#include "app/guarded_application.h"
#include "app/program_icon.h"
#include "app/program_shell.h"
#include "app/startup/qt_translations.h"
#include "richtext/font_names.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    app::GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Мардиан"));
    QApplication::setApplicationDisplayName(QStringLiteral("Мардиан"));
    QApplication::setOrganizationName(QStringLiteral("Talvec"));
    QApplication::setWindowIcon(app::ProgramIcon());
    app::LoadQtTranslations(app);
    richtext::MapStoredFontNames();

    app::ProgramShell program;
    return program.exec();
}
