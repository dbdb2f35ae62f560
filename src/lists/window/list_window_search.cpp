// The list window's find panel, stored filters and report menu: the widgets' side of
// list_search.h, stored_filters.h and report_menu.h.
#include "lists/window/list_window.h"

#include "lists/window/band_menu.h"
#include "lists/window/list_search.h"
#include "lists/window/report_menu.h"

#include "data/data_module.h"
#include "data/record_services.h"
#include "gui/services.h"
#include "gui/window_host.h"
#include "lists/model/row_set.h"

#include "common/codepage_text.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

namespace lists {

namespace {

// The panel's colour while it has the focus.
const QColor kFindFocused(255, 215, 174);

// Hands the find edit's focus changes, Enter and key releases to the window. Enter is taken
// here: passed on, it would move the focus on from the grid the search gives it to.
class FindEditWatcher : public QObject
{
public:
    FindEditWatcher(QObject *parent, std::function<void(bool, Qt::FocusReason)> focused,
                    std::function<void()> entered, std::function<void()> released)
        : QObject(parent), focused_(std::move(focused)), entered_(std::move(entered)),
          released_(std::move(released))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            focused_(event->type() == QEvent::FocusIn, static_cast<QFocusEvent *>(event)->reason());
            break;
        case QEvent::KeyPress: {
            const auto *key = static_cast<QKeyEvent *>(event);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                entered_();
                return true;
            }
            break;
        }
        case QEvent::KeyRelease:
            released_();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(bool, Qt::FocusReason)> focused_;
    std::function<void()> entered_;
    std::function<void()> released_;
};

} // namespace

void ListWindow::buildSearchWidgets()
{
    editFind_->installEventFilter(new FindEditWatcher(
        this, [this](bool in, Qt::FocusReason reason) { findEditFocused(in, reason); },
        [this] { FindRecord(); }, [this] { findEditReleased(); }));
    // Typed letters become capitals, as the keys hold them.
    connect(editFind_, &QLineEdit::textEdited, this, [this](const QString &text) {
        const QString capitals = common::AnsiUpperCase(text);
        if (capitals == text)
            return;
        const int at = editFind_->cursorPosition();
        editFind_->setText(capitals);
        editFind_->setCursorPosition(at);
    });
    QToolButton *find = button(QStringLiteral("SbFind"));
    connect(find, &QToolButton::clicked, this, [this, find] {
        if (!find->menu())
            EnterFindPanel();
    });

    auto *filters = new BandMenu(QStringLiteral("Фильтр"), 24, 12, this);
    filters->setObjectName(QStringLiteral("RxMenuFiltr"));
    menus_[filters->objectName()] = filters;
    filters_ = new FilterMenu(*filters, *model_, *host_.dataModule(), this);
    connect(filters_, &FilterMenu::filtered, this, [this] {
        // The stored filters replace the name fragment's.
        if (nameFilter_)
            editFind_->clear();
        ShowTotals();
        UpdateButtons();
        currentMoved(model_->currentRow());
    });
    auto *reports = new BandMenu(QStringLiteral("Отчет"), 24, 12, this);
    reports->setObjectName(QStringLiteral("RxMenuRas"));
    menus_[reports->objectName()] = reports;
}

bool ListWindow::findPanelShown() const
{
    for (QAction *a : toolbar_->actions())
        if (QWidget *w = toolbar_->widgetForAction(a);
            w && w->objectName() == QLatin1String("PanelFind"))
            return a->isVisible();
    return false;
}

bool ListWindow::groupViewShown() const
{
    if (!model_->source().grouped)
        return false;
    return !groupButtonsShown() || button(QStringLiteral("SbOkFolder"))->isChecked();
}

void ListWindow::EnterFindPanel()
{
    // The one-employee order list and the statement lines hide the panel: nothing to enter.
    if (!opened_ || !findPanelShown() || keys_.empty())
        return;
    if (editFind_->hasFocus())
        findEditFocused(true, Qt::ShortcutFocusReason);
    else
        editFind_->setFocus(Qt::ShortcutFocusReason);
}

void ListWindow::findEditFocused(bool in, Qt::FocusReason reason)
{
    // Opaque in its colour while focused; transparent, on the toolbar's own look, when not.
    QWidget *panel = editFind_->parentWidget();
    panel->setAutoFillBackground(in);
    if (in) {
        QPalette p = panel->palette();
        p.setColor(panel->backgroundRole(), kFindFocused);
        panel->setPalette(p);
    } else {
        panel->setPalette(QPalette());
    }
    // Coming back to the window leaves the text; entering the panel starts a new search.
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        return;
    if (!in) {
        // Leaving the edit goes to the grid (after the focus change is over).
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!editFind_->hasFocus() && isAncestorOf(QApplication::focusWidget()))
                    grid_->setFocus();
            },
            Qt::QueuedConnection);
        return;
    }
    data::SetRussian();
    editFind_->clear();
    const FindLimit limit = FindEditLimit(model_->source(), activeKey_);
    editFind_->setMaxLength(limit.length > 0 ? limit.length : 32767);
    editFind_->setValidator(
        limit.digitsOnly
            ? new QRegularExpressionValidator(
                  QRegularExpression(QStringLiteral("\\d{0,%1}").arg(limit.length)), editFind_)
            : nullptr);
    editFind_->setCursorPosition(0);
    nameFilter_ = model_->source().listKind == QLatin1String("VOP") &&
                  NameFragmentFilterOn(*host_.dataModule());
}

// The payment types' name filter follows every key release on the name key.
void ListWindow::findEditReleased()
{
    if (!nameFilter_ || activeKey_ != 1)
        return;
    const QString condition = NameFragmentCondition(QStringLiteral("NAMEO"), editFind_->text());
    if (condition == model_->filterText())
        return;
    if (condition.isEmpty()) {
        model_->clearFilter();
    } else if (const QString error = model_->setFilter(condition); !error.isEmpty()) {
        host_.messenger().ErrorBox(nullptr, error);
        return;
    }
    filters_->untick(); // the list has one filter
    ShowTotals();
    UpdateButtons();
    currentMoved(model_->currentRow());
}

void ListWindow::FindRecord()
{
    const FindPlan plan = PlanFind(model_->source(), activeKey_, groupViewShown(),
                                   model_->scopeKey(), editFind_->text());
    if (plan.way == FindPlan::Way::None)
        return;
    lists::FindRecord(*model_, plan);
    ShowTotals();
    currentMoved(model_->currentRow());
    grid_->setFocus();
    SyncCurrentRow(*host_.dataModule(), *model_);
}

// The timesheet offers the employees' filters.
bool ListWindow::BuildFilterMenu()
{
    const bool any =
        filters_->build(listKind_ == QLatin1String("TAB") ? QStringLiteral("SR") : listKind_);
    QToolButton *b = button(QStringLiteral("SbFiltr"));
    b->setMenu(any ? menus_[QStringLiteral("RxMenuFiltr")] : nullptr);
    b->setPopupMode(QToolButton::InstantPopup);
    return any;
}

void ListWindow::BuildReportMenu()
{
    QMenu *m = menus_[QStringLiteral("RxMenuRas")];
    m->clear();
    for (const ReportMenuItem &item : ReportMenuItems(*host_.dataModule(), host_.userInfo())) {
        if (item.separator) {
            m->addSeparator();
            continue;
        }
        QAction *a = m->addAction(item.caption, this, [this, r = item.recNo] { MenuOtClick(r); });
        a->setData(item.recNo);
    }
    QToolButton *b = button(QStringLiteral("SBrasSR"));
    b->setMenu(m);
    b->setPopupMode(QToolButton::InstantPopup);
}

// The document runs for the employee the list stands on, published first.
void ListWindow::MenuOtClick(int recNo)
{
    if (model_->RowCount() == 0)
        return;
    SyncCurrentRow(*host_.dataModule(), *model_);
    host_.services().PrintEmployeeDocument(recNo);
}

} // namespace lists
