// The list window's groups: the view toggle, entering a group, the path bar, the path built
// when a grouped list opens on a row inside a group (list_groups.h walks the tree), and the
// group and move-to-group windows opened from the list.
#include "lists/window/list_window.h"

#include "lists/model/list_icons.h"
#include "lists/window/group_dialog.h"
#include "lists/window/group_move_window.h"
#include "lists/window/list_groups.h"

#include "gui/window_host.h"

#include <QHBoxLayout>
#include <QTableView>
#include <QToolButton>

namespace lists {

// The toggle: group view scopes the rows to the current group (also after a search in flat
// view emptied the scope, so the rows and the path bar agree); flat view shows every row.
void ListWindow::SbOkFolderClick()
{
    const bool down = button(QStringLiteral("SbOkFolder"))->isChecked();
    const QString order = model_->order().toUpper();
    if (down) {
        model_->setOrder(order == QLatin1String("SR_1") ? QStringLiteral("SR_4")
                                                        : QStringLiteral("SR_5"));
        model_->setScope(GroupScope(currentGroup_), GroupScope(currentGroup_));
    } else {
        // The scope goes first: the group's key scoping a tag of personnel numbers or names
        // would leave no row, and the row stood on would be lost.
        model_->setScope(std::nullopt, std::nullopt);
        model_->setOrder(order == QLatin1String("SR_4") ? QStringLiteral("SR_1")
                                                        : QStringLiteral("SR_2"));
    }
    host_.setGroupView(down);
    ShowTotals();
    UpdateButtons();
    currentMoved(model_->currentRow());
}

void ListWindow::OpenGroup(uint32_t recNo)
{
    currentGroup_ = RecordNumber(*model_, recNo, "COD");
    AddPathItem(model_->recordText(recNo, model_->source().nameField).trimmed(), recNo);
    ShowGroup(currentGroup_);
}

void ListWindow::AddPathItem(const QString &caption, uint32_t recNo)
{
    if (pathItems_.empty())
        pathRootRecNo_ = recNo; // the group entered from the root
    auto *item = new QToolButton(pathBar_);
    item->setObjectName(QStringLiteral("PathItem%1").arg(pathItems_.size() + 1));
    item->setAutoRaise(true);
    item->setText(caption);
    item->setIcon(ListIcon(kOpenGroupIcon));
    item->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    item->setProperty("recNo", recNo);
    const int index = int(pathItems_.size()) + 1;
    connect(item, &QToolButton::clicked, this, [this, index] { PathItemClick(index); });
    // After the items before it, before the stretch that ends the bar.
    auto *row = static_cast<QHBoxLayout *>(pathBar_->layout());
    row->insertWidget(index, item);
    pathItems_.push_back(item);
}

void ListWindow::ShowGroup(qint64 code)
{
    model_->setScope(GroupScope(code), GroupScope(code));
    model_->setCurrentGroup(int(code));
    if (code == 0 && pathRootRecNo_ > 0)
        model_->goToRecNo(pathRootRecNo_);
    ShowTotals();
    UpdateButtons();
    currentMoved(model_->currentRow());
    SyncCurrentRow(*host_.dataModule(), *model_);
}

// Item 0 is the list's title: the root, standing on the group entered from it; item i the
// group it names, whose rows show.
void ListWindow::PathItemClick(int index)
{
    if (index < 0 || index > int(pathItems_.size()))
        return;
    if (index == 0) {
        currentGroup_ = 0;
    } else {
        const uint32_t recNo = pathItems_[size_t(index - 1)]->property("recNo").toUInt();
        currentGroup_ = RecordNumber(*model_, recNo, "COD");
    }
    while (int(pathItems_.size()) > index) {
        delete pathItems_.back();
        pathItems_.pop_back();
    }
    ShowGroup(currentGroup_);
}

QStringList ListWindow::pathCaptions() const
{
    QStringList out{pathRoot_->text()};
    for (const QToolButton *item : pathItems_)
        out << item->text();
    return out;
}

// A grouped list opened in group view on a row: the row's group is shown with the groups above
// it in the path bar.
void ListWindow::BuildPath(uint32_t recNo)
{
    if (recNo == 0)
        return;
    const qint64 parent = RecordNumber(*model_, recNo, "PARENT");
    currentGroup_ = 0;
    for (const uint32_t group : GroupChain(*model_, parent)) {
        AddPathItem(model_->recordText(group, model_->source().nameField).trimmed(), group);
        currentGroup_ = RecordNumber(*model_, group, "COD");
    }
    model_->setScope(GroupScope(currentGroup_), GroupScope(currentGroup_));
    model_->setCurrentGroup(int(currentGroup_));
    model_->goToRecNo(recNo);
}

// "Создать группу" ('n', in the group shown) or "Править группу" ('k', the current row).
void ListWindow::OpenGroupDialog(QChar mode)
{
    if (!opened_ || !groupButtonsShown())
        return;
    const uint32_t recNo = model_->currentRecNo();
    if (mode == QLatin1Char('k') && (model_->RowCount() == 0 || recNo == 0))
        return;
    TFormAddFolder::Execute(host_, listKind_, currentGroup_, mode, recNo);
}

// The row stays current while the window is open; after the move the list stands on the row
// that followed it (the previous one for the last row, the first when it was the only one).
void ListWindow::MoveToGroup()
{
    const int row = model_->currentRow();
    const int count = model_->RowCount();
    if (!opened_ || !groupButtonsShown() || count == 0 || row < 0)
        return;
    const int next = row + 1 < count ? int(model_->recNoAt(row + 1))
                     : row > 0       ? int(model_->recNoAt(row - 1))
                                     : -1;
    TFormMoveInFolder::Execute(host_, listKind_, model_->currentRecNo(), next);
}

} // namespace lists
