// Program entry: the application object and the main window with its window panel.
#include "app/main_window.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Мардиан"));
    QApplication::setApplicationDisplayName(QStringLiteral("Мардиан"));
    QApplication::setOrganizationName(QStringLiteral("Talvec"));

    app::MainWindow window;
    // The look of a base's settings as they are before anyone changed them; the start-up road
    // applies the chosen base's own once it has read them.
    window.applyPanelSettings(app::PanelSettings{});
    window.resize(1024, 700);
    window.show();
    window.relayoutWindowPanel();
    return app.exec();
}
