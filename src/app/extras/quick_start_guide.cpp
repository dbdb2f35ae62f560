#include "app/extras/quick_start_guide.h"

#include "app/main_window.h"
#include "app/shell_settings.h"
#include "common/messenger.h"
#include "gui/window_fit.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QCloseEvent>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextFrame>
#include <QTextFrameFormat>
#include <QUrl>

namespace app {

FormStart::FormStart(MainWindow &main, ShellSettings &settings, common::Messenger &messenger,
                     ShowHelp showHelp)
    : gui::ChildWindow(QString::fromLatin1(kFormId)), main_(main), settings_(settings),
      messenger_(messenger), showHelp_(std::move(showHelp)), rv_(new QTextBrowser(this)),
      showAtStart_(new QCheckBox(QStringLiteral("Показывать при запуске"), this)),
      previous_(new QPushButton(QStringLiteral("Предыдущий"), this)),
      next_(new QPushButton(QStringLiteral("Следующий"), this)),
      close_(new QPushButton(QStringLiteral("Закрыть"), this))
{
    setWindowTitle(QStringLiteral("Быстрый старт или с чего начать работу"));
    setHelpTopic(QStringLiteral("zarguide.htm"));
    rv_->setObjectName(QStringLiteral("rv"));
    rv_->setOpenLinks(false);
    showAtStart_->setObjectName(QStringLiteral("CheckBoxStart"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(showAtStart_);
    buttons->addStretch();
    buttons->addWidget(previous_);
    buttons->addWidget(next_);
    buttons->addWidget(close_);
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(4, 4, 4, 4);
    box->addWidget(rv_, 1);
    box->addLayout(buttons);
    resize(600, 420);

    connect(previous_, &QPushButton::clicked, this, [this] { showStep(model_.current() - 1); });
    connect(next_, &QPushButton::clicked, this, [this] { showStep(model_.current() + 1); });
    connect(close_, &QPushButton::clicked, this, &QWidget::close);
    connect(rv_, &QTextBrowser::anchorClicked, this, &FormStart::followLink);
}

void FormStart::Execute()
{
    showAtStart_->setChecked(settings_.showGuideAtStart());
    showStep(1);
    showInHost(main_);
    growToFit();
}

void FormStart::showStep(int n)
{
    model_.go(n);
    rv_->setHtml(GuideStepHtml(
        model_.current(), [this](const QString &command) { return main_.hasCommand(command); }));
    QTextFrameFormat margins = rv_->document()->rootFrame()->frameFormat();
    margins.setTopMargin(15);
    margins.setLeftMargin(10);
    margins.setRightMargin(10);
    margins.setBottomMargin(10);
    rv_->document()->rootFrame()->setFrameFormat(margins);
    previous_->setEnabled(model_.canGoBack());
    next_->setEnabled(model_.canGoForward());
    growToFit();
}

void FormStart::growToFit()
{
    // Every line of the step shows, "Подробнее..." and the warnings included.
    QWidget *form = subWindow() ? static_cast<QWidget *>(subWindow()) : this;
    if (form->isVisible())
        gui::GrowFormToFit(form, rv_);
}

void FormStart::followLink(const QUrl &link)
{
    const QString target = link.toString();
    if (target.startsWith(QLatin1String("cmd:")))
        main_.runCommand(target.mid(4));
    else if (target.startsWith(QLatin1String("help:")) && showHelp_)
        showHelp_(target.mid(5));
}

void FormStart::closeEvent(QCloseEvent *event)
{
    // Written once, however the window is closed (its button, Esc, the panel, closing all).
    if (!written_) {
        written_ = true;
        if (!settings_.setShowGuideAtStart(showAtStart_->isChecked()))
            messenger_.ErrorBox(nullptr, QStringLiteral("Не могу записать в SETUP"));
    }
    gui::ChildWindow::closeEvent(event);
}

} // namespace app
