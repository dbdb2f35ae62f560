/*
 * Builds two windows, each a thin layer over a logic object it holds as a member. Both Execute
 * functions check the data module, create the window, let the logic open its table, and delete the
 * window and return nullptr if that fails. In the rows window the toolbar, the double click and
 * the grid keys end in the same click handlers, which open the statement-line window or delete
 * through the logic; activation rereads the rows. The add window hands year and month to the logic
 * and closes once a row was added.
 */
#include "payroll/history/archive_windows.h"

#include "common/dates.h"
#include "data/data_module.h"
#include "gui/tool_icons.h"
#include "gui/window_host.h"
#include "payroll/entries/pay_rows_view.h"
#include "payroll/statements/statement_line_window.h"
#include "richtext/document.h"
#include "richtext/document_view.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace payroll {

// ---- the rows of an archive month ----

ArchiveMonthRowsWindow *ArchiveMonthRowsWindow::Execute(gui::WindowHost &host, const QString &month,
                                                        qint64 tn)
{
    // Checked before construction, because the constructor dereferences the data module to build
    // rows_.
    data::TDMform *dm = host.dataModule();
    if (!dm)
        return nullptr;
    auto *w = new ArchiveMonthRowsWindow(host);
    if (!w->rows_.open(month, tn)) {
        // The window has not been shown yet, so it is deleted directly; the destructor of rows_
        // closes the table.
        delete w;
        return nullptr;
    }
    w->showOpened(*dm, w->rows_, w->rows_.columns(), w->rows_.caption());
    return w;
}

ArchiveMonthRowsWindow::ArchiveMonthRowsWindow(gui::WindowHost &host)
    : ArchiveListWindow(kFormId, host), rows_(*host.dataModule(), host.messenger())
{
    // The base constructor has already made bar_ and grid_, so buildWidgets() adds just the
    // buttons and the connections.
    buildWidgets();
    resize(760, 420);
}

void ArchiveMonthRowsWindow::buildWidgets()
{
    QToolBar *bar = bar_;
    QStyle *s = style();
    QToolButton *sbNew = AddToolButton(bar, "SbNew", QStringLiteral("Новый"),
                                       QStringLiteral("Новый (F2)"), gui::PageIcon(false));
    QToolButton *sbCopy =
        AddToolButton(bar, "SbCopy", {}, QStringLiteral("Копировать"), gui::PageIcon(true));
    QToolButton *sbEdit =
        AddToolButton(bar, "SbEdit", QStringLiteral("Править"), QStringLiteral("Править (F4)"),
                      s->standardIcon(QStyle::SP_FileDialogDetailedView));
    QToolButton *sbDelete = AddToolButton(bar, "SbDelete", {}, QStringLiteral("Удалить"),
                                          s->standardIcon(QStyle::SP_TrashIcon));
    // "Новый" is left out of this list, so a month without rows can still be given its first one.
    rowButtons_ = {sbCopy, sbEdit, sbDelete};

    connect(sbNew, &QToolButton::clicked, this, &ArchiveMonthRowsWindow::SbNewClick);
    connect(sbCopy, &QToolButton::clicked, this, &ArchiveMonthRowsWindow::SbCopyClick);
    connect(sbEdit, &QToolButton::clicked, this, &ArchiveMonthRowsWindow::SbEditClick);
    connect(sbDelete, &QToolButton::clicked, this, &ArchiveMonthRowsWindow::SbDeleteClick);
    connect(grid_, &QTableView::doubleClicked, this, [this] { SbEditClick(); });
}

void ArchiveMonthRowsWindow::openLine(QChar mode)
{
    // The mode is 'n' for a new line, 'c' for a copy and 'k' for a correction. The current record
    // number is passed in all three; it is 0 when the month has no rows.
    StatementLineWindow::ExecuteArc(host_, rows_.month(), rows_.employee(), mode,
                                    int(rows_.currentRecNo()));
}

void ArchiveMonthRowsWindow::SbNewClick()
{
    openLine(QLatin1Char('n'));
}

void ArchiveMonthRowsWindow::SbCopyClick()
{
    if (rows_.rowCount() > 0)
        openLine(QLatin1Char('c'));
}

void ArchiveMonthRowsWindow::SbEditClick()
{
    // A double click comes here without passing through the toolbar button, so the disabled button
    // alone would not keep an empty list out.
    if (rows_.rowCount() > 0)
        openLine(QLatin1Char('k'));
}

void ArchiveMonthRowsWindow::SbDeleteClick()
{
    // The row count is tested first because the message is placed by the current grid row.
    // deleteRow() has reread the list by the time it returns true, so showRows() follows without
    // another reload().
    if (rows_.rowCount() > 0 && rows_.deleteRow(BelowGridRow(grid_, rows_.currentRow())))
        showRows();
}

void ArchiveMonthRowsWindow::FormActivate()
{
    if (!opened())
        return;
    // The reload comes first because showRows() displays the list held by rows_, and its totals
    // are summed from that same list.
    rows_.reload();
    showRows();
}

bool ArchiveMonthRowsWindow::event(QEvent *event)
{
    // The activation is not consumed: after the reread it still goes to the base class, like the
    // other events.
    if (event->type() == QEvent::WindowActivate && activationIsOwn())
        FormActivate();
    return gui::ChildWindow::event(event);
}

// ---- a month added ----

ArchiveMonthAddWindow *ArchiveMonthAddWindow::Execute(gui::WindowHost &host, qint64 tn,
                                                      uint32_t recNo, QChar mode)
{
    if (!host.dataModule())
        return nullptr;
    auto *w = new ArchiveMonthAddWindow(host);
    if (!w->add_.open(tn, recNo, mode)) {
        delete w;
        return nullptr;
    }
    w->setWindowTitle(w->add_.caption());
    // FillNewMonth: the employee, and the pay month to start from.
    w->editTn_->setText(QString::number(tn));
    w->editYear_->setText(QString::number(w->add_.startYear()));
    // List positions run from 0 to 11 and months from 1 to 12, so March (3) is position 2;
    // BitBtn1Click() adds the 1 back.
    w->cbMes_->setCurrentIndex(w->add_.startMonth() - 1);
    w->showAsDialog(host);
    w->editYear_->setFocus();
    return w;
}

ArchiveMonthAddWindow::ArchiveMonthAddWindow(gui::WindowHost &host)
    : gui::ChildWindow(QString::fromLatin1(kFormId)), host_(host),
      add_(*host.dataModule(), host.messenger())
{
    // Closing deletes the window, and with it add_, whose destructor closes the ARCHIV table. The
    // pointer returned by Execute must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setHelpTopic(QStringLiteral("zararchiv.htm"));
    buildWidgets();
}

void ArchiveMonthAddWindow::buildWidgets()
{
    editTn_ = new QLineEdit;
    editTn_->setObjectName(QStringLiteral("EditTn"));
    // For display only: the employee saved is the number given to open(), not this text.
    editTn_->setEnabled(false);
    editYear_ = new QLineEdit;
    editYear_->setObjectName(QStringLiteral("EditYear"));
    cbMes_ = new QComboBox;
    cbMes_->setObjectName(QStringLiteral("cbMes"));
    for (int m = 1; m <= 12; ++m)
        cbMes_->addItem(common::MonthName(m));
    cbMes_->setMaxVisibleItems(12);
    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Табельный номер")), 0, 0);
    fields->addWidget(editTn_, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("Год")), 1, 0);
    fields->addWidget(editYear_, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("Месяц")), 2, 0);
    fields->addWidget(cbMes_, 2, 1);

    auto *save = new QPushButton(QStringLiteral("Сохранить"));
    save->setObjectName(QStringLiteral("BitBtn1"));
    save->setAutoDefault(false);
    auto *cancel = new QPushButton(QStringLiteral("Отменить"));
    cancel->setObjectName(QStringLiteral("BitBtn2"));
    cancel->setAutoDefault(false);
    // Kept so that save() can point the refusals that do not concern the year at this button.
    save_ = save;
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(save);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addStretch(1);
    layout->addLayout(buttons);
    resize(460, 170);

    connect(save, &QPushButton::clicked, this, &ArchiveMonthAddWindow::BitBtn1Click);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
}

void ArchiveMonthAddWindow::BitBtn1Click()
{
    // 0 means no row was added, so the window stays open with the entered values for another try.
    if (add_.save(editYear_->text(), cbMes_->currentIndex() + 1, editYear_, save_) == 0) {
        editYear_->setFocus();
        return;
    }
    close();
}

} // namespace payroll
