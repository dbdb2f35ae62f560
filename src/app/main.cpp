// Program entry: the application object, then the program with its start-up road.
#include "app/program_shell.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Мардиан"));
    QApplication::setApplicationDisplayName(QStringLiteral("Мардиан"));
    QApplication::setOrganizationName(QStringLiteral("Talvec"));

    app::ProgramShell program;
    return program.exec();
}
