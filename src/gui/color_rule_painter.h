// The colour rules of a list on the screen: which font, text colour and background each cell
// gets. The rules' conditions are compiled once against the list's table and evaluated on a
// row's record (which moves no cursor); a row keeps the mask of its true rules, and each cell
// then takes the look of the last true rule that applies to it: a rule of Column 0 to every
// cell of the row, a rule of Column n to the cells of the field shown in grid column n.
//
// A highlighted cell (the current row) keeps the view's selection colours, its font's name and
// size, and takes only the rule's bold, italic, underline and strike-out. The first rule of the
// memo is the base rule: the list's own font and background.
//
// Rules that colour nothing: Column above 50 or naming a column the list does not have, a
// condition that does not compile or is not logical, and, on a row, a condition that fails
// there. The list window and the pay-month entries window paint with it.
#pragma once

#include "data/color_rules.h"
#include "xbase/expr.h"

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QPalette>
#include <QString>
#include <QVariant>

#include <vector>

namespace xbase {
class Table;
} // namespace xbase

namespace gui {

// The true rules of a row: bit i for painting rule i (memo line i + 2).
using RuleMask = std::vector<bool>;

struct CellLook
{
    QFont font;
    QColor foreground;
    QColor background;
};

class ColorRulePainter
{
public:
    // No rules: the palette's colours and the application's font.
    explicit ColorRulePainter(const QPalette &palette = QGuiApplication::palette());
    // `rules` in memo order, the base rule first. `columnFields`: the field of grid column n
    // (counted from 1) at index n - 1, empty where no field is shown. `skippedField`: the
    // field of a column no rule colours (the code column of a grouped list), or empty.
    ColorRulePainter(const std::vector<data::ColorRule> &rules, const xbase::Table &table,
                     std::vector<QString> columnFields, QString skippedField,
                     const QPalette &palette = QGuiApplication::palette());

    int ruleCount() const { return int(rules_.size()); }
    // Whether painting rule i's condition compiled as a logical expression.
    bool compiled(int rule) const;
    // The rules true for the row.
    RuleMask evaluate(const xbase::RecordSource &row) const;

    // The look of a cell of `field` in a row with `mask`.
    const CellLook &cellLook(const RuleMask &mask, const QString &field, bool highlighted) const;
    // What a model answers for a cell's Qt::BackgroundRole, Qt::ForegroundRole and
    // Qt::FontRole (the cell not highlighted); an invalid value for any other role.
    QVariant cellRole(const RuleMask &mask, const QString &field, int role) const;
    // The list's own look, where no rule applies.
    const CellLook &baseLook() const { return base_; }
    const CellLook &highlightedBaseLook() const { return highlightedBase_; }

private:
    struct Rule
    {
        xbase::Expr condition;  // empty when it did not compile as a logical expression
        bool anyColumn = false; // Column 0: every cell of the row
        QString field;          // else the field of its column; empty colours nothing
        CellLook look, highlighted;
    };
    const Rule *lastApplying(const RuleMask &mask, const QString &field) const;

    std::vector<Rule> rules_;
    std::vector<QString> columnFields_;
    QString skippedField_;
    CellLook base_, highlightedBase_;
};

} // namespace gui
