// The program's application object. An exception that leaves a window's slot or event handler
// (memory that ran out while a file was read, an engine error a window did not catch) is caught
// where the event loop delivered the event, shown to the user, and the program goes on with its
// next event instead of ending without a word. What the failed handler had not done stays
// undone; what it wrote before went through the engine's own all-or-nothing writes.
#pragma once

#include <QApplication>
#include <QString>

#include <exception>
#include <functional>

namespace app {

class GuardedApplication : public QApplication
{
public:
    GuardedApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // How a caught failure reaches the user; the program shows it through its messenger. Until
    // one is set, it goes to the error output.
    static void setFailureHandler(std::function<void(const QString &)> handler);
};

// The text the user is shown for a failure caught at the event loop.
QString EventFailureText(std::exception_ptr failure);

// Runs one delivery of an event; a failure out of it is shown (as above) and answers false.
bool DeliverGuarded(const std::function<bool()> &deliver);

} // namespace app
