/*
 * Shows the groups of a list as a tree and moves a row into the one chosen. Execute lets GroupMove
 * read the row, adds the root with its first level and shows the window. Deeper levels are added
 * by nodeExpanding when a node opens, whether by the user or through ExpandAll. Each node carries
 * its record number, code and loaded mark in item data, which itemOf turns back into an ItemRec.
 * BitBtn1Click passes the chosen node's code to GroupMove::Move and, on success, leaves the rows
 * to stand on in the data module and closes.
 */
#include "lists/window/group_move_window.h"

#include "lists/model/list_icons.h"

#include "data/data_module.h"
#include "data/lookups.h"
#include "gui/window_host.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <set>

namespace lists {

namespace {

// Keys of the data kept in column 0 of every node; itemOf reads the same three.
enum Role
{
    RecNoRole = Qt::UserRole,
    CodRole,
    LoadedRole,
};

QIcon nodeIcon()
{
    QIcon icon = ListIcon(kGroupIcon);
    // The selected node shows the open folder.
    icon.addPixmap(ListIcon(kOpenGroupIcon).pixmap(16, 16), QIcon::Selected);
    return icon;
}

} // namespace

TFormMoveInFolder *TFormMoveInFolder::Execute(gui::WindowHost &host, const QString &kind,
                                              uint32_t recNo, int nextRecNo)
{
    auto *w = new TFormMoveInFolder(host, kind, recNo, nextRecNo);
    if (!w->move_->open()) {
        // Deleted by hand: the window was never shown or closed, so WA_DeleteOnClose would not
        // free it.
        delete w;
        return nullptr;
    }
    w->label1_->setText(w->move_->label());
    QString title;
    data::GetName(*host.dataModule(), kind, title);
    auto *root = new QTreeWidgetItem(w->tree_, {title});
    root->setIcon(0, nodeIcon());
    // Marked as loaded before setExpanded below, whose itemExpanded signal would otherwise make
    // nodeExpanding read the first level a second time.
    root->setData(0, LoadedRole, true);
    // Called directly, not through nodeExpanding, so the last group of the first level is left
    // selected when the window appears.
    w->AddGroupNodes(root);
    root->setExpanded(true);
    w->showInHost(host);
    w->tree_->setFocus();
    return w;
}

TFormMoveInFolder::TFormMoveInFolder(gui::WindowHost &host, const QString &kind, uint32_t recNo,
                                     int nextRecNo)
    : gui::ChildWindow(QStringLiteral("FormMoveInFolder")), host_(host),
      move_(std::make_unique<GroupMove>(*host.dataModule(), kind, recNo)), recNo_(recNo),
      nextRecNo_(nextRecNo)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Перенести в группу"));
    auto *layout = new QVBoxLayout(this);
    label1_ = new QLabel(this);
    label1_->setObjectName(QStringLiteral("Label1"));
    QFont bold = label1_->font();
    bold.setBold(true);
    label1_->setFont(bold);
    layout->addWidget(label1_);
    layout->addWidget(new QLabel(QStringLiteral("Выберите папку для переноса"), this));
    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("RzTreeView1"));
    tree_->setHeaderHidden(true);
    tree_->setColumnCount(1);
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    tree_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree_->setMinimumSize(320, 300);
    layout->addWidget(tree_, 1);
    connect(tree_, &QTreeWidget::itemExpanded, this, &TFormMoveInFolder::nodeExpanding);

    const auto button = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    auto *folds = new QHBoxLayout;
    QPushButton *open = button("RzBitBtnOpen", QStringLiteral("Раскрыть весь список"));
    QPushButton *fold = button("RzBitBtn1", QStringLiteral("Закрыть весь список"));
    folds->addWidget(open);
    folds->addWidget(fold);
    folds->addStretch();
    layout->addLayout(folds);
    auto *answers = new QHBoxLayout;
    answers->addStretch();
    QPushButton *ok = button("BitBtn1", QStringLiteral("OK"));
    QPushButton *cancel = button("BitBtn2", QStringLiteral("Отменить"));
    answers->addWidget(ok);
    answers->addWidget(cancel);
    layout->addLayout(answers);
    connect(open, &QPushButton::clicked, this, &TFormMoveInFolder::ExpandAll);
    connect(fold, &QPushButton::clicked, this, &TFormMoveInFolder::CollapseAll);
    connect(ok, &QPushButton::clicked, this, &TFormMoveInFolder::BitBtn1Click);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
}

TFormMoveInFolder::~TFormMoveInFolder() = default;

ItemRec TFormMoveInFolder::itemOf(const QTreeWidgetItem *node)
{
    ItemRec item;
    if (!node)
        return item;
    // Data that was never set reads as 0 or false. The root gets neither a record number nor a
    // code, so its code comes out as 0, the value PARENT has for rows at the top.
    item.recNo = node->data(0, RecNoRole).toUInt();
    item.cod = node->data(0, CodRole).toLongLong();
    item.loaded = node->data(0, LoadedRole).toBool();
    return item;
}

// The node's sub-groups as its children; each added node becomes the selected one.
void TFormMoveInFolder::AddGroupNodes(QTreeWidgetItem *node)
{
    const QIcon icon = nodeIcon();
    // SubGroups returns a finished vector, so no table scope is held while the items are built.
    for (const GroupNode &group : move_->SubGroups(itemOf(node).cod)) {
        auto *child = new QTreeWidgetItem(node, {group.name});
        child->setIcon(0, icon);
        child->setData(0, RecNoRole, group.item.recNo);
        child->setData(0, CodRole, group.item.cod);
        child->setData(0, LoadedRole, false);
        // The children are not read yet, so Qt would see a childless node and draw no expand mark.
        // Forcing the mark lets the user open the node, and opening it is what reads the level.
        child->setChildIndicatorPolicy(group.hasSubGroups
                                           ? QTreeWidgetItem::ShowIndicator
                                           : QTreeWidgetItem::DontShowIndicatorWhenChildless);
        tree_->setCurrentItem(child);
    }
}

// A level read as its node opens leaves the selection where the user put it: the group "OK"
// moves the row into is the one he chose, never the last one read.
void TFormMoveInFolder::nodeExpanding(QTreeWidgetItem *node)
{
    // A level is read once in the window's life; folding a node and opening it again shows the
    // same children.
    if (itemOf(node).loaded)
        return;
    node->setData(0, LoadedRole, true);
    // Kept because AddGroupNodes moves the selection to each child it adds.
    QTreeWidgetItem *chosen = tree_->currentItem();
    AddGroupNodes(node);
    tree_->setCurrentItem(chosen);
}

void TFormMoveInFolder::ExpandAll()
{
    // Level by level: a node's children are read as it opens, then opened in turn. A code is
    // opened once: two groups stored with one code would otherwise hold each other for ever.
    std::vector<QTreeWidgetItem *> pending;
    for (int i = 0; i < tree_->topLevelItemCount(); ++i)
        pending.push_back(tree_->topLevelItem(i));
    std::set<qint64> opened;
    while (!pending.empty()) {
        QTreeWidgetItem *node = pending.back();
        pending.pop_back();
        // The code set also covers the root, as 0. A node whose code was already opened is left
        // folded and its children are not queued.
        if (!opened.insert(itemOf(node).cod).second)
            continue;
        // Read before expanding, so that the children exist for the loop below even if the node is
        // already expanded and sends no signal. When setExpanded does send one, the loaded mark
        // makes it a no-op.
        nodeExpanding(node);
        node->setExpanded(true);
        for (int i = 0; i < node->childCount(); ++i)
            pending.push_back(node->child(i));
    }
    tree_->setFocus();
}

void TFormMoveInFolder::CollapseAll()
{
    // Folds the root too. The nodes keep their children and loaded marks, so opening them again
    // reads nothing.
    tree_->collapseAll();
    tree_->setFocus();
}

bool TFormMoveInFolder::saveKeyPressed()
{
    // The save key does the same as "OK"; the result is true even when nothing is selected or the
    // move is refused.
    BitBtn1Click();
    return true;
}

void TFormMoveInFolder::BitBtn1Click()
{
    QTreeWidgetItem *chosen = tree_->currentItem();
    // With no node selected "OK" does nothing, rather than taking the missing node's code of 0 for
    // the root.
    if (!chosen)
        return;
    // Choosing the root passes 0 and takes the row out of its group to the top level.
    if (!move_->Move(itemOf(chosen).cod))
        return; // said why; the window stays
    data::TDMform &dm = *host_.dataModule();
    // Set only after a successful move and before close(), so a refused or cancelled move leaves
    // the list's reselection untouched.
    dm.ReselectRow = int(recNo_);
    dm.ReselectRow2 = nextRecNo_;
    close();
}

} // namespace lists
