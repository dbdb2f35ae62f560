#include "app/guarded_application.h"

#include <cstdio>
#include <new>
#include <stdexcept>

namespace app {
namespace {

std::function<void(const QString &)> &failureHandler()
{
    static std::function<void(const QString &)> handler;
    return handler;
}

void report(const QString &text)
{
    // A failure while the last one is being shown is only written down: the message box would
    // stack up over itself.
    static bool showing = false;
    if (showing || !failureHandler()) {
        std::fprintf(stderr, "Мардиан: %s\n", qPrintable(text));
        return;
    }
    showing = true;
    try {
        failureHandler()(text);
    } catch (...) {
        std::fprintf(stderr, "Мардиан: %s\n", qPrintable(text));
    }
    showing = false;
}

} // namespace

QString EventFailureText(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc &) {
        return QStringLiteral("Не хватает памяти: операция прервана, программа продолжает "
                              "работу.");
    } catch (const std::exception &e) {
        return QStringLiteral("Операция прервана из-за ошибки: ") + QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("Операция прервана из-за неизвестной ошибки.");
}

bool DeliverGuarded(const std::function<bool()> &deliver)
{
    try {
        return deliver();
    } catch (...) {
        report(EventFailureText(std::current_exception()));
    }
    return false;
}

GuardedApplication::GuardedApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    return DeliverGuarded([&] { return QApplication::notify(receiver, event); });
}

void GuardedApplication::setFailureHandler(std::function<void(const QString &)> handler)
{
    failureHandler() = std::move(handler);
}

} // namespace app
