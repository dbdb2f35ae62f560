#include "gui/color_rule_painter.h"

#include "gui/stored_look.h"

#include "xbase/table.h"

#include <QBrush>
#include <QGuiApplication>

namespace gui {

namespace {

constexpr int kRuleColumns = 50;

QFont withStyles(QFont font, const data::ColorRule &rule)
{
    font.setBold(rule.bold);
    font.setItalic(rule.italic);
    font.setUnderline(rule.underline);
    font.setStrikeOut(rule.strikeOut);
    return font;
}

} // namespace

ColorRulePainter::ColorRulePainter(const QPalette &palette)
{
    base_ = {QGuiApplication::font(), palette.color(QPalette::Text), palette.color(QPalette::Base)};
    highlightedBase_ = {base_.font, palette.color(QPalette::HighlightedText),
                        palette.color(QPalette::Highlight)};
}

ColorRulePainter::ColorRulePainter(const std::vector<data::ColorRule> &rules,
                                   const xbase::Table &table, std::vector<QString> columnFields,
                                   QString skippedField, const QPalette &palette)
    : ColorRulePainter(palette)
{
    columnFields_ = std::move(columnFields);
    skippedField_ = std::move(skippedField);
    if (rules.empty())
        return;
    const data::ColorRule &b = rules.front();
    base_ = {StoredFont(b.fontName, b.size, b.bold, b.italic, b.underline, b.strikeOut),
             StoredColor(b.fontColor).color(palette), StoredColor(b.background).color(palette)};
    highlightedBase_.font = base_.font;

    for (size_t i = 1; i < rules.size(); ++i) {
        const data::ColorRule &r = rules[i];
        Rule rule;
        try {
            xbase::Expr e = table.compile(r.condition.toStdString());
            if (e.type() == xbase::ExprType::Logical)
                rule.condition = std::move(e);
        } catch (const std::exception &) {
            // a condition the engine rejects is never true
        }
        rule.anyColumn = r.column == 0;
        if (r.column >= 1 && r.column <= kRuleColumns && size_t(r.column) <= columnFields_.size())
            rule.field = columnFields_[size_t(r.column - 1)];
        rule.look = {RuleFont(r), StoredColor(r.fontColor).color(palette),
                     StoredColor(r.background).color(palette)};
        rule.highlighted = {withStyles(base_.font, r), highlightedBase_.foreground,
                            highlightedBase_.background};
        rules_.push_back(std::move(rule));
    }
}

bool ColorRulePainter::compiled(int rule) const
{
    return rule >= 0 && rule < ruleCount() && rules_[size_t(rule)].condition.valid();
}

RuleMask ColorRulePainter::evaluate(const xbase::RecordSource &row) const
{
    RuleMask mask(rules_.size(), false);
    const xbase::EvalOptions nonExact; // texts compare as the engine's seeks do
    for (size_t i = 0; i < rules_.size(); ++i) {
        const xbase::Expr &c = rules_[i].condition;
        if (!c.valid())
            continue;
        try {
            mask[i] = c.evalBool(row, nonExact);
        } catch (const std::exception &) {
            // a condition that fails on this row counts as false
        }
    }
    return mask;
}

const ColorRulePainter::Rule *ColorRulePainter::lastApplying(const RuleMask &mask,
                                                             const QString &field) const
{
    if (!skippedField_.isEmpty() && field.compare(skippedField_, Qt::CaseInsensitive) == 0)
        return nullptr;
    for (size_t i = std::min(mask.size(), rules_.size()); i-- > 0;) {
        if (!mask[i])
            continue;
        const Rule &r = rules_[i];
        if (r.anyColumn || (!r.field.isEmpty() && r.field.compare(field, Qt::CaseInsensitive) == 0))
            return &r;
    }
    return nullptr;
}

const CellLook &ColorRulePainter::cellLook(const RuleMask &mask, const QString &field,
                                           bool highlighted) const
{
    const Rule *r = lastApplying(mask, field);
    if (!r)
        return highlighted ? highlightedBase_ : base_;
    return highlighted ? r->highlighted : r->look;
}

QVariant ColorRulePainter::cellRole(const RuleMask &mask, const QString &field, int role) const
{
    switch (role) {
    case Qt::BackgroundRole:
        return QBrush(cellLook(mask, field, false).background);
    case Qt::ForegroundRole:
        return QBrush(cellLook(mask, field, false).foreground);
    case Qt::FontRole:
        return cellLook(mask, field, false).font;
    default:
        return {};
    }
}

} // namespace gui
