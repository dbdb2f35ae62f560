/*
 * Shows the field and function lists in a child window with two trees and puts the chosen item
 * into a code editor. Fields are read when their group is first opened, while the functions are
 * filled in once by the constructor. Each item row carries the text it inserts, and group rows
 * carry an index into groups_ or the category list. Clicks and the Enter key both end in
 * chooseItem, which opens or closes a group, or inserts the text and closes the window. Changing
 * the sort order rebuilds the field tree and reads the open groups again.
 */
#include "reports/reference/formula_reference_window.h"

#include "gui/editors/code_editor.h"
#include "gui/window_host.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace reports {

namespace {

// What a row holds: the text an item inserts; a group row holds none and keeps its group's index.
constexpr int kInsertRole = Qt::UserRole;
constexpr int kGroupRole = Qt::UserRole + 1;
// Set on a field group once its rows have been requested, so that closing and opening it again
// does not add them twice.
constexpr int kFilledRole = Qt::UserRole + 2;

QTreeWidget *makeTree(const QString &objectName, const QStringList &headers,
                      const QList<int> &widths)
{
    auto *tree = new QTreeWidget;
    tree->setObjectName(objectName);
    tree->setColumnCount(int(headers.size()));
    tree->setHeaderLabels(headers);
    // A click on a group already toggles it in chooseItem; the tree's own double-click expansion
    // would toggle it once more.
    tree->setExpandsOnDoubleClick(false);
    tree->setUniformRowHeights(true);
    tree->setAlternatingRowColors(true);
    for (int i = 0; i < widths.size(); ++i)
        tree->setColumnWidth(i, widths[i]);
    tree->header()->setStretchLastSection(true);
    return tree;
}

QTreeWidgetItem *groupRow(QTreeWidget *tree, const QString &caption, int index)
{
    auto *item = new QTreeWidgetItem(tree, {caption});
    item->setData(0, kGroupRole, index);
    // A field group has no children until it is opened. The indicator is forced so that the user
    // can open it, which is what starts the reading.
    item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    QFont bold = item->font(0);
    bold.setBold(true);
    item->setFont(0, bold);
    // Works only for an item that already belongs to a tree, which the constructor call above has
    // seen to.
    item->setFirstColumnSpanned(true);
    return item;
}

void markAsLink(QTreeWidgetItem *item, const QString &insertion)
{
    // The inserted text is kept apart from the shown one, as they can differ: a row showing "ABS"
    // holds "ABS()".
    item->setData(0, kInsertRole, insertion);
    item->setForeground(0, QColor(0, 0, 0xC0));
}

} // namespace

// Returns null when the host has no data module. The window deletes itself when it closes, so the
// caller must not keep the pointer beyond that.
TFormHelp *TFormHelp::Execute(gui::WindowHost &host, const QString &callerName,
                              gui::CodeEditor *editor)
{
    if (!host.dataModule())
        return nullptr;
    auto *w = new TFormHelp(host, callerName, editor);
    w->showInHost(host);
    w->fields_->setFocus();
    return w;
}

TFormHelp::TFormHelp(gui::WindowHost &host, const QString &callerName, gui::CodeEditor *editor,
                     QWidget *parent)
    : gui::ChildWindow(QString::fromLatin1(kFormId), parent), host_(host), callerName_(callerName),
      editor_(editor)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Подсказка"));
    setHelpTopic(QString::fromLatin1(kFieldsHelpTopic));

    fields_ = makeTree(QStringLiteral("rvFields"),
                       {QStringLiteral("Имя"), QStringLiteral("Тип"), QStringLiteral("Длина"),
                        QStringLiteral("Название")},
                       {200, 50, 50});
    functions_ = makeTree(QStringLiteral("rvFunctions"),
                          {QStringLiteral("Имя"), QStringLiteral("Название")}, {260});
    for (QTreeWidget *tree : {fields_, functions_}) {
        // The filter lets Enter choose the current row; see eventFilter.
        tree->installEventFilter(this);
        connect(tree, &QTreeWidget::itemClicked, this,
                [this](QTreeWidgetItem *item) { chooseItem(item); });
    }
    // Only the field tree is filled on expansion; the function tree has its rows from the start.
    connect(fields_, &QTreeWidget::itemExpanded, this, &TFormHelp::fillGroup);

    sortByName_ = new QCheckBox(QStringLiteral("Сортировка по наименованию"));
    sortByName_->setObjectName(QStringLiteral("cbSort"));
    connect(sortByName_, &QCheckBox::toggled, this, &TFormHelp::refillFields);

    pages_ = new QTabWidget;
    pages_->addTab(fields_, QStringLiteral("Реквизиты"));
    pages_->addTab(functions_, QStringLiteral("Функции"));
    // Connected after the tabs are added, since adding the first one already emits currentChanged.
    // The state set up above fits page 0.
    connect(pages_, &QTabWidget::currentChanged, this, &TFormHelp::pageChanged);

    auto *ok = new QPushButton(QStringLiteral("Ok"));
    auto *close = new QPushButton(QStringLiteral("Закрыть"));
    connect(ok, &QPushButton::clicked, this, &QWidget::close);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(sortByName_);
    bottom->addStretch(1);
    bottom->addWidget(ok);
    bottom->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(pages_, 1);
    layout->addLayout(bottom);
    resize(720, 520);

    // groups_ must be loaded before refillFields, which makes one row for each group. Without a
    // data module it stays empty, and so does the fields page.
    if (host.dataModule())
        groups_ = FieldGroups(*host.dataModule());
    refillFields();
    buildFunctions();
}

void TFormHelp::refillFields()
{
    // Open groups are remembered by position. That works because groups_ keeps its order while the
    // window lives.
    QSet<int> open;
    for (int i = 0; i < fields_->topLevelItemCount(); ++i)
        if (fields_->topLevelItem(i)->isExpanded())
            open.insert(i);
    // Clearing also drops the filled marks, so a group opened again is read anew in the order now
    // chosen.
    fields_->clear();
    for (int i = 0; i < int(groups_.size()); ++i) {
        QTreeWidgetItem *group = groupRow(fields_, groups_[size_t(i)].caption, i);
        if (open.contains(i))
            group->setExpanded(true); // itemExpanded fills it
    }
}

void TFormHelp::fillGroup(QTreeWidgetItem *group)
{
    // Rows below a group and groups already filled are passed over.
    if (group->parent() || group->data(0, kFilledRole).toBool() || !host_.dataModule())
        return;
    // Marked before the reading, so a group that fails or turns out empty is not read again at
    // each opening, only after the tree is rebuilt.
    group->setData(0, kFilledRole, true);
    const int index = group->data(0, kGroupRole).toInt();
    for (const FieldItem &f :
         GroupFields(*host_.dataModule(), groups_[size_t(index)], sortByName_->isChecked())) {
        auto *item = new QTreeWidgetItem(group, {f.name, f.type, f.length, f.caption});
        markAsLink(item, FieldInsertion(f));
    }
    // An empty group gives up its forced indicator, as there is nothing to open.
    if (group->childCount() == 0)
        group->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

void TFormHelp::buildFunctions()
{
    const std::vector<FunctionCategory> &categories = FunctionCategories();
    for (int i = 0; i < int(categories.size()); ++i) {
        QTreeWidgetItem *group = groupRow(functions_, categories[size_t(i)].caption, i);
        for (const FunctionItem &f : CategoryFunctions(categories[size_t(i)].code)) {
            auto *item = new QTreeWidgetItem(group, {f.name, f.description});
            markAsLink(item, FunctionInsertion(f));
        }
    }
}

void TFormHelp::pageChanged(int index)
{
    // Page 0 is the fields page, by the order of the addTab calls. Sorting applies to fields
    // alone, so the check box is hidden on the other page.
    const bool fields = index == 0;
    sortByName_->setVisible(fields);
    setHelpTopic(QString::fromLatin1(fields ? kFieldsHelpTopic : kFunctionsHelpTopic));
    // The host's topic is changed only while this window is active, so that a page change in the
    // background does not replace the topic of the window in use.
    if (host() && isActiveWindow())
        host()->setHelpTopic(helpTopic());
}

void TFormHelp::chooseItem(QTreeWidgetItem *item)
{
    if (!item)
        return;
    // A top-level row is a group: choosing it opens or closes it, and the window stays.
    if (!item->parent()) {
        item->setExpanded(!item->isExpanded());
        return;
    }
    const QString text = item->data(0, kInsertRole).toString();
    if (text.isEmpty())
        return;
    if (editor_) {
        // The window that asked for the reference is brought forward before the insertion, so that
        // the focus set below lands in a visible editor. If no window has that name, the text is
        // still inserted.
        for (gui::ChildWindow *w : host_.childWindows())
            if (w->objectName().compare(callerName_, Qt::CaseInsensitive) == 0) {
                host_.ShowOpenChild(w->formId(), w->windowKey());
                break;
            }
        editor_->insertAtCaret(text);
        editor_->setFocus();
    }
    // Comes last because closing also disposes of the window. Without an editor, choosing an item
    // just closes it.
    close();
}

// The trees are excluded so that Enter chooses a row in them; for other widgets the base class
// decides.
bool TFormHelp::enterMovesFocus(QWidget *focused) const
{
    return focused != fields_ && focused != functions_ &&
           gui::ChildWindow::enterMovesFocus(focused);
}

bool TFormHelp::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == fields_ || watched == functions_) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            chooseItem(static_cast<QTreeWidget *>(watched)->currentItem());
            // The key is consumed here, so that neither the tree nor the window acts on it again
            // after the choice.
            return true;
        }
    }
    return gui::ChildWindow::eventFilter(watched, event);
}

} // namespace reports
