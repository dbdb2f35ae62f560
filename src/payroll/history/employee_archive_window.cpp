/*
 * Ties one employee's list of archive months to the toolbar, the grid keys and the
 * personnel-number field, while archive_ does the reading, totalling and deleting. Execute opens
 * the archive before the window is shown, so a failed opening never reaches the user as an empty
 * window. Afterwards the typed number and archive_.employee() can differ until SelectEmployee
 * brings them together. Activation reads the months again, picking up a month just added, and
 * deactivation puts the data module's TableARC on the current month, so the data module is the
 * link to the other windows.
 */
#include "payroll/history/employee_archive_window.h"

#include "common/messenger.h"
#include "common/numbers.h"
#include "data/data_module.h"
#include "gui/button_edit.h"
#include "gui/services.h"
#include "gui/tool_icons.h"
#include "gui/window_host.h"
#include "payroll/closing/closing_tables.h"
#include "payroll/entries/pay_rows_view.h"
#include "payroll/history/archive_windows.h"
#include "payroll/history/opening_window.h"
#include "richtext/document.h"
#include "richtext/document_view.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace payroll {

EmployeeArchiveWindow *EmployeeArchiveWindow::Execute(gui::WindowHost &host)
{
    data::TDMform *dm = NewWindowForCurrentEmployee(host, kFormId);
    // Null covers no data module, no current employee, and a window already open under this key;
    // in none of these cases is a new window wanted.
    if (!dm)
        return nullptr;
    auto *w = new EmployeeArchiveWindow(host);
    if (!w->archive_.open(dm->CurrentKey)) {
        delete w;
        return nullptr;
    }
    w->setWindowKey(dm->CurrentKey);
    // setText emits textChanged, whose handler sets the window key from the field. showing_ mutes
    // it while code, not the user, fills the field; the key has just been set.
    w->showing_ = true;
    w->editTn_->setText(dm->CurrentKey);
    w->showing_ = false;
    w->showOpened(*dm, w->archive_, w->archive_.columns(), w->archive_.caption());
    return w;
}

EmployeeArchiveWindow::EmployeeArchiveWindow(gui::WindowHost &host)
    : ArchiveListWindow(kFormId, host), archive_(*host.dataModule(), host.messenger())
{
    setWindowTitle(QStringLiteral("Архив данных"));
    buildWidgets();
    resize(760, 480);
}

void EmployeeArchiveWindow::buildWidgets()
{
    QToolBar *bar = bar_;
    QStyle *s = style();
    QToolButton *sbNew = AddToolButton(bar, "SbNew", {}, QStringLiteral("Новая архивная запись"),
                                       gui::PageIcon(false));
    QToolButton *sbCopy =
        AddToolButton(bar, "SbCopy", {}, QStringLiteral("Копировать"), gui::PageIcon(true));
    QToolButton *sbEdit = AddToolButton(bar, "SbEdit", QStringLiteral("Данные"),
                                        QStringLiteral("Править архивные данные о работнике"),
                                        s->standardIcon(QStyle::SP_FileDialogDetailedView));
    QToolButton *sbListVop =
        AddToolButton(bar, "SbListVop", QStringLiteral("Расчеты"),
                      QStringLiteral("Править расчетные данные: начисления-удержания"),
                      s->standardIcon(QStyle::SP_FileDialogListView));
    QToolButton *sbDelete = AddToolButton(bar, "SbDelete", {}, QStringLiteral("Удалить архив"),
                                          s->standardIcon(QStyle::SP_TrashIcon));
    // The buttons that work on the current month. SbNew stays out, because a first month can be
    // added to an empty list.
    rowButtons_ = {sbCopy, sbEdit, sbListVop, sbDelete};
    bar->addSeparator();
    bar->addWidget(new QLabel(QStringLiteral(" Табельный "), bar));
    editTn_ = new gui::ButtonEdit(bar);
    editTn_->setObjectName(QStringLiteral("EditTn"));
    editTn_->setMaxLength(6);
    editTn_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), editTn_));
    editTn_->setFixedWidth(90);
    editTn_->buttonAction()->setToolTip(QStringLiteral("Список сотрудников"));
    // Lets eventFilter take Enter, F2, F4 and F8 before the line edit sees them.
    editTn_->installEventFilter(this);
    bar->addWidget(editTn_);

    connect(sbNew, &QToolButton::clicked, this, &EmployeeArchiveWindow::SbNewClick);
    connect(sbCopy, &QToolButton::clicked, this, &EmployeeArchiveWindow::SbCopyClick);
    connect(sbEdit, &QToolButton::clicked, this, &EmployeeArchiveWindow::SbEditClick);
    connect(sbListVop, &QToolButton::clicked, this, &EmployeeArchiveWindow::SbListVopClick);
    connect(sbDelete, &QToolButton::clicked, this, &EmployeeArchiveWindow::SbDeleteClick);
    connect(grid_, &QTableView::doubleClicked, this, [this] { SbListVopClick(); });
    // The window key follows the text at each keystroke, so for a while it can name an employee
    // whose months are not loaded yet.
    connect(editTn_, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!showing_)
            setWindowKey(text.trimmed());
    });
    connect(editTn_, &QLineEdit::editingFinished, this, &EmployeeArchiveWindow::SelectEmployee);
    connect(editTn_, &gui::ButtonEdit::buttonClicked, this,
            [this] { PickEmployee(host_, editTn_, this); });
}

// Runs on editingFinished, which also comes when the focus merely passes through, so an empty or
// unchanged number returns without reading the months again. The numbers are compared by value,
// not as text.
void EmployeeArchiveWindow::SelectEmployee()
{
    const QString text = editTn_->text().trimmed();
    if (text.isEmpty() || common::TextToInt(text) == archive_.employee())
        return;
    if (archive_.selectEmployee(text, editTn_) != PayEntries::Selected::Found) {
        // The focus goes back on a later pass of the event loop: editingFinished can come in the
        // middle of a focus change, which could undo a focus set right here. With editTn_ as
        // context, the call is dropped if the field is destroyed first.
        QTimer::singleShot(0, editTn_, [this] { editTn_->setFocus(); });
        return;
    }
    showRows();
    // Leaving the field can emit editingFinished once more; the number now equals employee(), so
    // that second call returns at once.
    grid_->setFocus();
}

// Unlike the copy, this does not need a row: with an empty list the record number passed on is 0.
void EmployeeArchiveWindow::SbNewClick()
{
    ArchiveMonthAddWindow::Execute(host_, archive_.employee(), archive_.currentRecNo(),
                                   QLatin1Char('n'));
}

void EmployeeArchiveWindow::SbCopyClick()
{
    if (archive_.rowCount() == 0)
        return;
    ArchiveMonthAddWindow::Execute(host_, archive_.employee(), archive_.currentRecNo(),
                                   QLatin1Char('c'));
}

void EmployeeArchiveWindow::SbEditClick()
{
    const uint32_t recNo = archive_.currentRecNo();
    if (recNo == 0)
        return;
    data::TDMform &dm = *host_.dataModule();
    dm.EditKind = QStringLiteral("ARC");
    // Cleared so that no id from an earlier edit goes along; the record is named by recNo in the
    // request.
    dm.EditId1.clear();
    gui::RecordRequest r;
    r.kind = QStringLiteral("ARC");
    r.mode = QLatin1Char('k');
    r.recNo = int(recNo);
    host_.services().OpenRecordWindow(r);
}

void EmployeeArchiveWindow::SbListVopClick()
{
    const QString month = archive_.currentMonth();
    if (month.isEmpty())
        return;
    // Puts TableARC on the month before the rows window is built, instead of waiting for this
    // window to lose activation.
    FormDeactivate();
    ArchiveMonthRowsWindow::Execute(host_, month, archive_.employee());
}

void EmployeeArchiveWindow::SbDeleteClick()
{
    if (archive_.rowCount() == 0)
        return;
    if (archive_.deleteMonth(BelowGridRow(grid_, archive_.currentRow())))
        showRows();
}

void EmployeeArchiveWindow::FormActivate()
{
    data::TDMform &dm = *host_.dataModule();
    // NewArchivRecNo carries the record of a month just added, and 0 or less means there is none.
    // With 57 the list goes to record 57 if it is the employee's; the field is then set to 0, so
    // the next activation calls reload(0) and stays on the current record instead of jumping back
    // to 57.
    archive_.reload(uint32_t(std::max(dm.NewArchivRecNo, 0)));
    dm.NewArchivRecNo = 0;
    dm.ReselectRow = 0;
    showRows();
}

// The data module's TableARC follows the current month for whatever reads it (the windows
// opened from here are given the month themselves).
void EmployeeArchiveWindow::FormDeactivate()
{
    const uint32_t recNo = archive_.currentRecNo();
    if (recNo == 0)
        return;
    data::TDMform &dm = *host_.dataModule();
    try {
        OpenBaseTable(dm, dm.TableARC, QStringLiteral("ARCHIV"), QStringLiteral("ARC_1"));
        dm.TableARC->goTo(recNo);
    } catch (const std::exception &) {
        // nothing reads it that could not open it itself
    }
}

bool EmployeeArchiveWindow::event(QEvent *event)
{
    // Only its own activation: behind the window in use it publishes nothing.
    const bool own = opened() && activationIsOwn();
    if (event->type() == QEvent::WindowActivate && own)
        FormActivate();
    if (event->type() == QEvent::WindowDeactivate && own)
        FormDeactivate();
    return gui::ChildWindow::event(event);
}

// With a modifier held the answer is false, so Shift+F8, for example, goes on to the base filter
// and does not act from here.
bool EmployeeArchiveWindow::actsFromTheNumber(const QKeyEvent *k)
{
    if (k->modifiers() != Qt::NoModifier)
        return false;
    return k->key() == Qt::Key_F2 || k->key() == Qt::Key_F4 || k->key() == Qt::Key_F8;
}

bool EmployeeArchiveWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (watched == editTn_ && enter && k->modifiers() == Qt::NoModifier) {
            // Enter only moves the focus; it is leaving the field that emits editingFinished and
            // so runs SelectEmployee. Returning true keeps the line edit from handling the key as
            // well.
            grid_->setFocus();
            return true;
        }
        if (watched == editTn_ && actsFromTheNumber(k)) {
            // The number typed so far is taken first, as leaving the field would take it, so the
            // key acts on the archive the field names. Ins and Del stay the field's own keys.
            SelectEmployee();
            // The key acts only if the number was accepted. With the archive of 123 open and an
            // unknown 999 typed, employee() is still 123, so F8 is swallowed and cannot delete a
            // month of 123 while the field names someone else.
            if (common::TextToInt(editTn_->text().trimmed()) == archive_.employee())
                dispatchGridKey(GridKeyOf(k->key(), k->modifiers()));
            return true;
        }
    }
    return ArchiveListWindow::eventFilter(watched, event);
}

} // namespace payroll
