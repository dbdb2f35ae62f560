/*
 * Holds the widgets and the life cycle common to dialogs that work on the closed base. The derived
 * constructor lays them out through Assemble; the first show closes the other windows and calls
 * Opened; done() reopens the tables. Long work is bracketed by LendGauge and ReturnGauge.
 */
#include "payroll/archive/archive_frame.h"

#include "payroll/shared/service_windows.h"

#include "data/data_module.h"
#include "gui/gauge_loan.h"
#include "gui/window_host.h"
#include "richtext/document_view.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace payroll {

ArchiveFrame::ArchiveFrame(gui::WindowHost &host, QWidget *parent, ArchiveDialogHooks hooks,
                           richtext::StyleSheet styles, const QString &name, const QString &caption)
    : QDialog(parent), host_(host), hooks_(std::move(hooks)), doc_(std::move(styles)),
      view_(new richtext::DocumentView), password_(new QLineEdit),
      close_(new QPushButton(QStringLiteral("Закрыть"))), statusBar_(new QStatusBar),
      status_(new QLabel)
{
    setObjectName(name);
    setWindowTitle(caption);
    // Derived classes call today without testing it, so an empty hook gets the system date.
    if (!hooks_.today)
        hooks_.today = [] { return QDate::currentDate(); };
    view_->setObjectName(QStringLiteral("rv"));
    view_->setRichDocument(&doc_);
    view_->setMinimumSize(460, 220);
    password_->setObjectName(QStringLiteral("Edit2"));
    close_->setObjectName(QStringLiteral("Button2"));
    firstPanel_ = SetUpStatusPanels(*statusBar_, *status_, 300);
}

ArchiveFrame::~ArchiveFrame()
{
    // The view outlives the document (its widget goes with the base class): it lets go first.
    view_->setRichDocument(nullptr);
}

// The caller must leave passwordRow free in its grid. This sets the dialog's layout, so it is
// called once.
void ArchiveFrame::Assemble(QGridLayout *fields, int passwordRow, QPushButton *action)
{
    auto *passwordLabel = new QLabel(QStringLiteral("Пароль"));
    passwordLabel->setBuddy(password_);
    fields->addWidget(passwordLabel, passwordRow, 0);
    fields->addWidget(password_, passwordRow, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(action);
    buttons->addWidget(close_);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(view_, 1);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->addWidget(statusBar_);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    AddHelpKey(*this, host_);
}

void ArchiveFrame::showEvent(QShowEvent *event)
{
    // A dialog hidden and shown again gets another show event, and activated_ keeps the opening
    // steps from running twice.
    QDialog::showEvent(event);
    if (activated_)
        return;
    activated_ = true;
    // The archive and the restore work on the base as it is on disk: nothing of this workstation
    // may stay open.
    if (!CloseOtherWindows(host_)) {
        // The rejection waits for the event loop, because the dialog is still in the middle of
        // being shown. Opened is never called in this case.
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    Opened();
}

void ArchiveFrame::LendGauge()
{
    gauge_ = std::make_unique<gui::GaugeLoan>(host_, *statusBar_, firstPanel_);
}

void ArchiveFrame::ReturnGauge()
{
    gauge_.reset();
    status_->clear();
}

// Both accept and reject end up here, so the gauge is returned and the tables reopened however the
// dialog is closed. Resetting a gauge that was not lent does nothing.
void ArchiveFrame::done(int result)
{
    gauge_.reset();
    if (TablesToReopen() && host_.dataModule())
        host_.dataModule()->OpenAll();
    tablesClosed_ = false;
    QDialog::done(result);
}

} // namespace payroll
