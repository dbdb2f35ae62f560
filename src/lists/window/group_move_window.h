// "Перенести в группу": the tree of groups of a grouped list under a root captioned with the
// list's title, each level read when its node is first expanded; "OK" puts the row into the
// chosen group (GroupMove does the reading and the write) and hands the list the rows to stand
// on: the moved row, then the neighbour the list named.
#pragma once

#include "gui/child_window.h"
#include "lists/window/group_move.h"

#include <memory>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace lists {

class TFormMoveInFolder : public gui::ChildWindow
{
    Q_OBJECT
public:
    // Opens the window for the row `recNo` of the kind's table; `nextRecNo` is the row the list
    // stands on after the move (-1 the first row). nullptr when the row cannot be read (told).
    static TFormMoveInFolder *Execute(gui::WindowHost &host, const QString &kind, uint32_t recNo,
                                      int nextRecNo);
    ~TFormMoveInFolder() override;

    QLabel *label() const { return label1_; }
    QTreeWidget *tree() const { return tree_; }
    // The group of a node (the root's code is 0).
    static ItemRec itemOf(const QTreeWidgetItem *node);

    // "OK": the row goes into the selected group; a refusal keeps the window open.
    void BitBtn1Click();
    // "Раскрыть весь список": every level read and shown. "Закрыть весь список": all folded.
    void ExpandAll();
    void CollapseAll();

protected:
    bool saveKeyPressed() override;

private:
    TFormMoveInFolder(gui::WindowHost &host, const QString &kind, uint32_t recNo, int nextRecNo);
    void AddGroupNodes(QTreeWidgetItem *node);
    void nodeExpanding(QTreeWidgetItem *node);

    gui::WindowHost &host_;
    std::unique_ptr<GroupMove> move_;
    uint32_t recNo_;
    int nextRecNo_;
    QLabel *label1_ = nullptr;
    QTreeWidget *tree_ = nullptr;
};

} // namespace lists
