#include "payroll/shared/status_panels.h"

#include <QLabel>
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

} // namespace payroll
