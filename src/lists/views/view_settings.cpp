/*
 * Turns what a list shows now, plus its structure, into editable column and colour-rule rows, and
 * turns the edited rows back into the two memos of a FORMS row. ViewColumns, ViewBooks and
 * ViewRules load; SavedLayout and SavedRules filter and serialise; SaveViewSettings joins both in
 * one write. The order of the vectors carries meaning throughout: columns are saved in row order,
 * and the rule at index 0 is the base rule, exempt from moving and from needing a condition.
 */
#include "lists/views/view_settings.h"

#include "common/messenger.h"
#include "data/data_module.h"
#include "xbase/table.h"

#include <algorithm>

namespace lists {
namespace {

// Decoded with fromUtf8, so the literals have to reach the program as UTF-8.
const char kBaseRuleName[] = "Основной шрифт и фон списка";
const char kRuleName[] = "Шрифт и фон списка при выполнении условия";

// A field the table lacks reads as empty text instead of an error, so a SYSFILE without TYPE
// simply yields no books.
QString fieldText(const xbase::Table &t, const char *field)
{
    const int i = t.fieldIndex(field);
    return i < 0 ? QString() : QString::fromStdString(t.text(i)).trimmed();
}

bool shown(const std::vector<QString> &fields, const QString &name)
{
    return std::any_of(fields.begin(), fields.end(),
                       [&](const QString &f) { return f.compare(name, Qt::CaseInsensitive) == 0; });
}

} // namespace

int OfferedWidth(int titleLength, bool lengthInPixels, int zeroWidth)
{
    if (titleLength <= 0)
        return 0;
    // With a "0" 7 pixels wide, 10 characters give 10 * 7 + 8 = 78 pixels; the same 10 flagged as
    // pixels stays 10.
    return lengthInPixels ? titleLength : titleLength * zeroWidth + 8;
}

std::vector<ViewColumn> ViewColumns(const ShownList &shown_,
                                    const std::vector<BuilderField> &structure, int zeroWidth)
{
    std::vector<ViewColumn> rows;
    // The code and icon column takes grid position 0 without being in the layout, so layout column
    // 0 then has its width at gridWidths[1].
    const size_t offset = shown_.codeColumn ? 1 : 0;
    for (size_t i = 0; i < shown_.layout.size(); ++i) {
        const data::ListColumn &c = shown_.layout[i];
        // Filled by position: the last four values are visible, useSprav, readOnly and fixed.
        // Reordering these members of ViewColumn would compile and silently mix the flags.
        ViewColumn row{c.name, c.caption, c.sprav, c.width, true, c.useSprav, c.readOnly, c.fixed};
        if (i + offset < shown_.gridWidths.size())
            row.width = shown_.gridWidths[i + offset];
        // A column that uses a reference book but names none gets the book called like the field
        // itself.
        if (row.sprav.isEmpty() && row.useSprav)
            row.sprav = row.name;
        rows.push_back(row);
    }
    // Starts from the grid's fields and grows with the rows added, so a name that occurs twice in
    // the structure, in whatever case, is offered once.
    std::vector<QString> listed = shown_.gridFields;
    for (const BuilderField &f : structure) {
        if (f.name.isEmpty() || shown(listed, f.name))
            continue;
        listed.push_back(f.name);
        ViewColumn row;
        row.name = f.name;
        row.caption = f.shortCaption.isEmpty() ? f.caption : f.shortCaption;
        row.width = OfferedWidth(f.titleLength, f.lengthInPixels, zeroWidth);
        rows.push_back(row);
    }
    return rows;
}

std::vector<ViewBook> ViewBooks(data::TDMform &dm)
{
    std::vector<ViewBook> books;
    data::TableObject sys(QStringLiteral("FormViewsSys"));
    data::OpenRequest r;
    r.folder = QStringLiteral("DBF\\");
    r.name = QStringLiteral("SYSFILE");
    r.readOnly = true;
    if (!dm.OpenApDBF(sys, r).ok())
        return books;
    try {
        xbase::Table &t = *sys.get();
        for (t.goTop(); !t.eof(); t.skip()) {
            const QString type = fieldText(t, "TYPE").toUpper();
            if (type == QLatin1String("ENU") || type == QLatin1String("SPR"))
                books.push_back({fieldText(t, "IMREC"), fieldText(t, "NAME")});
        }
    } catch (const std::exception &e) {
        // An error halfway through drops the books already read, so a partial list is not offered.
        // The table is closed after the catch, on both paths.
        dm.messenger().ErrorBox(nullptr, QString::fromStdString(e.what()));
        books.clear();
    }
    dm.CloseTable(sys);
    return books;
}

std::vector<data::ColorRule> ViewRules(const QString &colorsMemo)
{
    std::vector<data::ColorRule> rules =
        data::ReadColorRules(colorsMemo, data::ColorRulesReader::Dialog).rules;
    // Guarantees at least one rule, so index 0 can be treated as the base rule by the code that
    // follows.
    if (rules.empty()) {
        data::ColorRule base;
        base.background = data::kButtonFaceColor;
        base.fontColor = data::kWindowTextColor;
        base.size = 8;
        base.fontName = QStringLiteral("MS Sans Serif");
        rules.push_back(base);
    }
    for (size_t i = 0; i < rules.size(); ++i)
        if (rules[i].name.trimmed().isEmpty())
            rules[i].name = QString::fromUtf8(i == 0 ? kBaseRuleName : kRuleName);
    return rules;
}

// The condition stays empty, and SavedRules leaves the rule out until one is entered.
data::ColorRule NewViewRule(int baseSize)
{
    data::ColorRule rule;
    rule.name = QString::fromUtf8(kRuleName);
    rule.background = data::kWhiteColor;
    rule.fontColor = data::kWindowTextColor;
    rule.size = baseSize;
    rule.fontName = QStringLiteral("MS Sans Serif");
    return rule;
}

bool RuleMovesUp(int index)
{
    // Index 1 would swap with the base rule at 0, so upward moves start at 2. Of 4 rules, 2 and 3
    // can go up, 1 and 2 down; -1, no selection, can do neither.
    return index >= 2;
}

bool RuleMovesDown(int index, int count)
{
    return index >= 1 && index < count - 1;
}

QString SavedLayout(std::vector<ViewColumn> &columns)
{
    // The tick is set in the caller's rows, not in a copy, so the dialog can show afterwards what
    // was saved.
    if (!columns.empty() &&
        std::none_of(columns.begin(), columns.end(), [](const ViewColumn &c) { return c.visible; }))
        columns.front().visible = true;
    std::vector<data::ListColumn> layout;
    for (const ViewColumn &c : columns) {
        if (!c.visible)
            continue;
        data::ListColumn l;
        l.name = c.name;
        l.caption = c.caption;
        l.sprav = c.sprav;
        l.width = c.width;
        l.useSprav = c.useSprav;
        l.readOnly = c.readOnly;
        l.fixed = c.fixed;
        layout.push_back(l);
    }
    return data::WriteListLayout(layout);
}

QString SavedRules(const std::vector<data::ColorRule> &rules)
{
    std::vector<data::ColorRule> saved;
    for (size_t i = 0; i < rules.size(); ++i)
        if (i == 0 || !rules[i].condition.trimmed().isEmpty())
            saved.push_back(rules[i]);
    return data::WriteColorRules(saved);
}

data::FormsWrite SaveViewSettings(data::FormsStore &store, const data::FormsKey &key,
                                  std::vector<ViewColumn> &columns,
                                  const std::vector<data::ColorRule> &rules)
{
    // SavedLayout runs before the write, so its tick remains in `columns` even when the write
    // fails.
    return store.writeMemos(key, {{data::FormsMemo::List, SavedLayout(columns)},
                                  {data::FormsMemo::Colors, SavedRules(rules)}});
}

} // namespace lists
