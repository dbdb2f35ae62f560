#include "payroll/shared/service_windows.h"

#include "common/messenger.h"
#include "gui/window_host.h"

#include <QCoreApplication>
#include <QKeySequence>
#include <QLabel>
#include <QShortcut>
#include <QStatusBar>

namespace payroll {

QLabel *SetUpStatusPanels(QStatusBar &bar, QLabel &second, int firstWidth)
{
    bar.setObjectName(QStringLiteral("StatusBar1"));
    bar.setSizeGripEnabled(false);
    auto *first = new QLabel;
    first->setFixedWidth(firstWidth);
    bar.addWidget(first);
    second.setObjectName(QStringLiteral("StatusPanel2"));
    second.setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bar.addWidget(&second, 1);
    return first;
}

bool CloseOtherWindows(gui::WindowHost &host, gui::ChildWindow *except)
{
    if (host.CloseChildWindows(except))
        return true;
    host.messenger().ErrorBox(nullptr, QStringLiteral("Не все окна программы закрыты. "
                                                      "Закройте их и повторите операцию."));
    return false;
}

bool RunWithoutOwnWindows(gui::WindowHost &host, const QString &why,
                          std::function<void()> operation)
{
    if (host.childWindows().isEmpty()) {
        operation();
        return true;
    }
    host.messenger().InfoBox(nullptr, why);
    if (!CloseOtherWindows(host))
        return false;
    // The closed windows are deleted when control is back in the event loop; the operation is
    // queued behind them.
    QMetaObject::invokeMethod(qApp, std::move(operation), Qt::QueuedConnection);
    return true;
}

void AddHelpKey(QWidget &dialog, gui::WindowHost &host)
{
    auto *f1 = new QShortcut(QKeySequence(Qt::Key_F1), &dialog);
    QObject::connect(f1, &QShortcut::activated, &dialog, [&host] { host.ShowHelp(); });
}

} // namespace payroll
