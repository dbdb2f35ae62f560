// Program entry: the application object and the main window.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Мардиан"));
    QApplication::setApplicationDisplayName(QStringLiteral("Мардиан"));
    QApplication::setOrganizationName(QStringLiteral("Talvec"));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Мардиан"));
    window.resize(1024, 700);
    window.show();
    return app.exec();
}
