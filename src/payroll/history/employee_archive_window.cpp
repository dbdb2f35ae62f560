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
    data::TDMform *dm = host.dataModule();
    if (!dm)
        return nullptr;
    if (common::TextToInt(dm->CurrentKey) == 0) {
        host.messenger().InfoBox(nullptr, QStringLiteral("Не выбран сотрудник"));
        return nullptr;
    }
    if (host.ShowOpenChild(QString::fromLatin1(kFormId), dm->CurrentKey))
        return nullptr;
    auto *w = new EmployeeArchiveWindow(host);
    if (!w->archive_.open(dm->CurrentKey)) {
        delete w;
        return nullptr;
    }
    w->setWindowKey(dm->CurrentKey);
    w->showing_ = true;
    w->editTn_->setText(dm->CurrentKey);
    w->showing_ = false;
    w->setWindowTitle(w->archive_.caption());
    w->model_ = std::make_unique<EntriesModel>(*dm, w->archive_, w->archive_.columns());
    w->grid_->setModel(w->model_.get());
    SetPayColumnWidths(w->grid_, w->archive_.columns());
    connect(w->grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, w,
            [w](const QModelIndex &current) {
                if (w->showing_ || !current.isValid())
                    return;
                w->archive_.setCurrentRow(current.row());
                w->ShowTotals();
            });
    w->showRows();
    w->showInHost(host);
    w->grid_->setFocus();
    return w;
}

EmployeeArchiveWindow::EmployeeArchiveWindow(gui::WindowHost &host)
    : gui::ChildWindow(QString::fromLatin1(kFormId)), host_(host),
      archive_(*host.dataModule(), host.messenger()),
      totalsDoc_(std::make_unique<richtext::Document>(TotalsStyleSheet()))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setHelpTopic(QStringLiteral("zararchiv.htm"));
    setWindowTitle(QStringLiteral("Архив данных"));
    buildWidgets();
    resize(760, 480);
}

EmployeeArchiveWindow::~EmployeeArchiveWindow()
{
    // The grid lets its model go before the model and the rows do.
    if (grid_)
        grid_->setModel(nullptr);
}

void EmployeeArchiveWindow::buildWidgets()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("PanelTop"));
    bar->setIconSize(QSize(20, 20));
    QStyle *s = style();
    QToolButton *sbNew = AddToolButton(bar, "SbNew", {}, QStringLiteral("Новая архивная запись"),
                                       gui::PageIcon(false));
    sbCopy_ = AddToolButton(bar, "SbCopy", {}, QStringLiteral("Копировать"), gui::PageIcon(true));
    sbEdit_ = AddToolButton(bar, "SbEdit", QStringLiteral("Данные"),
                            QStringLiteral("Править архивные данные о работнике"),
                            s->standardIcon(QStyle::SP_FileDialogDetailedView));
    sbListVop_ = AddToolButton(bar, "SbListVop", QStringLiteral("Расчеты"),
                               QStringLiteral("Править расчетные данные: начисления-удержания"),
                               s->standardIcon(QStyle::SP_FileDialogListView));
    sbDelete_ = AddToolButton(bar, "SbDelete", {}, QStringLiteral("Удалить архив"),
                              s->standardIcon(QStyle::SP_TrashIcon));
    bar->addSeparator();
    bar->addWidget(new QLabel(QStringLiteral(" Табельный "), bar));
    editTn_ = new gui::ButtonEdit(bar);
    editTn_->setObjectName(QStringLiteral("EditTn"));
    editTn_->setMaxLength(6);
    editTn_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), editTn_));
    editTn_->setFixedWidth(90);
    editTn_->buttonAction()->setToolTip(QStringLiteral("Список сотрудников"));
    editTn_->installEventFilter(this);
    bar->addWidget(editTn_);
    layout->addWidget(bar);

    grid_ = NewPayRowsGrid(this);
    grid_->installEventFilter(this);
    layout->addWidget(grid_, 1);
    rv_ = NewTotalsView(this, totalsDoc_.get());
    layout->addWidget(rv_);

    connect(sbNew, &QToolButton::clicked, this, &EmployeeArchiveWindow::SbNewClick);
    connect(sbCopy_, &QToolButton::clicked, this, &EmployeeArchiveWindow::SbCopyClick);
    connect(sbEdit_, &QToolButton::clicked, this, &EmployeeArchiveWindow::SbEditClick);
    connect(sbListVop_, &QToolButton::clicked, this, &EmployeeArchiveWindow::SbListVopClick);
    connect(sbDelete_, &QToolButton::clicked, this, &EmployeeArchiveWindow::SbDeleteClick);
    connect(grid_, &QTableView::doubleClicked, this, [this] { SbListVopClick(); });
    connect(editTn_, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!showing_)
            setWindowKey(text.trimmed());
    });
    connect(editTn_, &QLineEdit::editingFinished, this, &EmployeeArchiveWindow::SelectEmployee);
    connect(editTn_, &gui::ButtonEdit::buttonClicked, this, [this] {
        gui::PickRequest r;
        r.kind = QStringLiteral("SR");
        r.current = editTn_->text().trimmed();
        r.target = editTn_;
        r.callerName = objectName();
        r.caller = this;
        host_.services().PickRecord(r);
    });
}

// The list read again, the current month selected and totalled.
void EmployeeArchiveWindow::showRows()
{
    showing_ = true;
    model_->refresh();
    const int row = archive_.currentRow();
    if (row >= 0)
        grid_->setCurrentIndex(model_->index(row, 0));
    showing_ = false;
    ShowTotals();
    UpdateButtons();
}

void EmployeeArchiveWindow::ShowTotals()
{
    const ArchiveTotals t = archive_.totals();
    if (!t.shown) {
        totalsDoc_->clear();
        return;
    }
    RenderPayTotals(*totalsDoc_, t.figures, t.heading, palette().color(QPalette::Button));
}

void EmployeeArchiveWindow::UpdateButtons()
{
    const bool rows = archive_.rowCount() > 0;
    for (QToolButton *b : {sbCopy_, sbEdit_, sbListVop_, sbDelete_})
        b->setEnabled(rows);
}

void EmployeeArchiveWindow::SelectEmployee()
{
    const QString text = editTn_->text().trimmed();
    if (text.isEmpty() || common::TextToInt(text) == archive_.employee())
        return;
    if (archive_.selectEmployee(text, editTn_) != PayEntries::Selected::Found) {
        QTimer::singleShot(0, editTn_, [this] { editTn_->setFocus(); });
        return;
    }
    showRows();
    grid_->setFocus();
}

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
    if (event->type() == QEvent::WindowActivate && model_)
        FormActivate();
    if (event->type() == QEvent::WindowDeactivate && model_)
        FormDeactivate();
    return gui::ChildWindow::event(event);
}

bool EmployeeArchiveWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (watched == grid_ && k->modifiers() == Qt::NoModifier) {
            switch (k->key()) {
            case Qt::Key_F2:
            case Qt::Key_Insert:
                SbNewClick();
                return true;
            case Qt::Key_F4:
                if (sbEdit_->isEnabled())
                    SbEditClick();
                return true;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                if (sbListVop_->isEnabled())
                    SbListVopClick();
                return true;
            case Qt::Key_F8:
            case Qt::Key_Delete:
                if (sbDelete_->isEnabled())
                    SbDeleteClick();
                return true;
            default:
                break;
            }
        }
        if (watched == editTn_ && enter && k->modifiers() == Qt::NoModifier) {
            grid_->setFocus();
            return true;
        }
    }
    return gui::ChildWindow::eventFilter(watched, event);
}

bool EmployeeArchiveWindow::enterMovesFocus(QWidget *focused) const
{
    return focused != grid_ && gui::ChildWindow::enterMovesFocus(focused);
}

} // namespace payroll
