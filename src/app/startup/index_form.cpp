#include "app/startup/index_form.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

namespace app {

IndexForm::IndexForm(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint),
      text_(new QLabel), gauge_(new QProgressBar)
{
    setObjectName(QStringLiteral("IndexForm"));
    setWindowTitle(QStringLiteral("Реиндексирование файла"));
    setFixedSize(514, 130);
    text_->setObjectName(QStringLiteral("rv"));
    text_->setAlignment(Qt::AlignCenter);
    text_->setTextFormat(Qt::RichText);
    gauge_->setObjectName(QStringLiteral("Gauge1"));
    gauge_->setValue(0);
    gauge_->setTextVisible(true);
    QFont bold = gauge_->font();
    bold.setBold(true);
    gauge_->setFont(bold);
    gauge_->setStyleSheet(QStringLiteral("QProgressBar::chunk { background: #0000ff; }"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text_, 1);
    layout->addWidget(gauge_);
}

void IndexForm::begin(const QString &name, const QString &caption)
{
    setWindowTitle(caption);
    gauge_->setMaximum(100);
    gauge_->setValue(0);
    text_->setText(QStringLiteral("<p><i><font color=\"#800000\">Реиндексация файла...</font></i>"
                                  "</p><p><b><font color=\"#0000ff\">%1.DBF</font></b></p>")
                       .arg(name.toHtmlEscaped()));
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    show();
    repaintNow();
}

void IndexForm::setMaximum(int maximum)
{
    gauge_->setMaximum(qMax(1, maximum));
    repaintNow();
}

void IndexForm::setPosition(int position)
{
    gauge_->setValue(qBound(0, position, gauge_->maximum()));
    repaintNow();
}

void IndexForm::end()
{
    hide();
}

void IndexForm::repaintNow()
{
    // The rebuild runs on this thread; the window repaints, input waits.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace app
