/*
 * Turns a list kind, a short string code, into what its window displays, as plain data with no
 * widgets involved. ListWindow asks for the caption, the search keys and the help topic, and hands
 * a ToolbarInput to PlanToolbar, whose plan it then applies to its buttons. Several answers are
 * chains of tests where the first match wins, so a narrower case stands before the wider one of
 * the same kind. The position of a key in InitSearchKeys is its number, and the key menu items of
 * PlanToolbar and the branches of PlanFind and FindEditLimit count by the same numbers.
 */
#include "lists/window/list_kinds.h"

#include "common/dates.h"
#include "data/data_module.h"
#include "data/lookups.h"

namespace lists {

namespace {

bool is(const QString &kind, const char *name)
{
    return kind == QLatin1String(name);
}

// The captions are Cyrillic and so are decoded as UTF-8, the other parts as Latin-1. The column
// stays at -1 until ListWindow::buildColumns finds the one that shows the field.
SearchKey key(const char *field, const char *groupTag, const char *flatTag, const char *caption)
{
    return {QString::fromLatin1(field), QString::fromLatin1(groupTag), QString::fromLatin1(flatTag),
            QString::fromUtf8(caption), -1};
}

} // namespace

bool IsListKind(const QString &kind)
{
    for (const char *k : {"SR", "TAB", "PSR", "VOP", "ZAR", "ZARVED", "ARC", "VED", "KADRS"})
        if (is(kind, k))
            return true;
    return IsJournalKind(kind);
}

QString PeriodCaption(const QString &title, const ListSource &source)
{
    return title + QLatin1Char(' ') + common::PeriodShortText(source.listFrom, source.listTo);
}

// The tests run from the narrowest source: a statement's lines, then a period list, then one
// employee's list, and the bare title when none applies.
QString ListCaption(data::TDMform &dm, const ListSource &source)
{
    if (source.statement)
        return QStringLiteral("Список начислений по ведомости \"") + source.statementName +
               QStringLiteral("\" ") +
               common::DateToText(7,
                                  common::KeyToDate(source.statementMonth, QStringLiteral("min")));
    QString title = source.openKind;
    data::GetName(dm, source.listKind, title);
    if (source.period)
        return PeriodCaption(title, source);
    if (!source.employeeKey.isEmpty())
        return title + QStringLiteral(": ") + data::pFio(dm, 0);
    return title;
}

QString ListHelpTopic(const QString &kind)
{
    static const std::pair<const char *, const char *> topics[] = {
        {"SR", "zarsprsr.htm"}, {"PSR", "zarsprfl.htm"},   {"VOP", "zarsprvop.htm"},
        {"TAB", "zartab.htm"},  {"ZAR", "zarjurzar.htm"},  {"ARC", "zarjurarc.htm"},
        {"VED", "zarved.htm"},  {"KADRS", "zarkadrs.htm"},
    };
    for (const auto &[k, topic] : topics)
        if (is(kind, k))
            return QString::fromLatin1(topic);
    return QStringLiteral("zarmain.htm");
}

std::vector<SearchKey> InitSearchKeys(const ListSource &source)
{
    const QString &kind = source.listKind;
    // Grouping is tested before the kind. TN has SR_4 for the group view and SR_1 for the flat
    // one, and SearchKeyTag picks between them.
    if (source.grouped)
        return {key("TN", "SR_4", "SR_1", "Табельный"), key("FAM", "SR_5", "SR_2", "ФИО")};
    if (is(kind, "VOP"))
        return {key("VOP", "SVOP_1", "SVOP_1", "Вид оплаты"),
                key("NAMEO", "SVOP_2", "SVOP_2", "Наименование")};
    // Must stay ahead of the plain ZAR test, which would otherwise give a statement's lines four
    // keys on tags ZAR_1 to ZAR_4 instead of two on ZAR_5 and ZAR_6.
    if (is(kind, "ZAR") && source.statement)
        return {key("TN", "ZAR_5", "", "Табельный"), key("FIO", "ZAR_6", "", "ФИО")};
    if (is(kind, "ZAR"))
        return {key("TN", "ZAR_1", "", "Табельный"), key("FIO", "ZAR_2", "", "ФИО"),
                key("NC", "ZAR_3", "", "Цех/Отдел"), key("VOP", "ZAR_4", "", "Вид оплаты")};
    if (is(kind, "ZARVED"))
        return {key("TN", "ved1", "", "Табельный"), key("FIO", "ved2", "", "ФИО")};
    if (is(kind, "ARC"))
        return {key("TN", "NK_2", "", "Табельный")};
    if (is(kind, "VED"))
        return {key("IDDOC", "VED1", "", "Документ"), key("DATDOC", "VED2", "", "Дата"),
                key("NP", "VED3", "", "Пачка"), key("NAME", "VED4", "", "Наименование")};
    if (is(kind, "KADRS") && !source.employeeKey.isEmpty())
        return {key("TN", "KD2", "", "Табельный")};
    if (is(kind, "KADRS"))
        return {key("DATP", "KD1", "", "Дата"), key("NUMP", "KD4", "", "Номер"),
                key("TN", "KD2", "", "Табельный"), key("FIO", "KD3", "", "ФИО")};
    if (IsJournalKind(kind))
        return {key("TN", "JUR1", "", "Табельный"), key("FIO", "JUR2", "", "ФИО")};
    return {};
}

QString SearchKeyTag(const SearchKey &key, bool toggleShown, bool groupView)
{
    // Needs a toggle, its flat state and a flat tag together. With the toggle up, TN of a grouped
    // list gives SR_1; a ZAR key has no flat tag and gives ZAR_1 either way.
    if (toggleShown && !groupView && !key.flatTag.isEmpty())
        return key.flatTag;
    return key.groupTag;
}

// Fills in defaults for the buttons first and lets the branch of the kind overwrite them, so the
// later write to the same name wins. A kind without a branch keeps the defaults.
ToolbarPlan PlanToolbar(const ToolbarInput &in)
{
    ToolbarPlan p;
    const QString &kind = in.listKind;
    for (const char *b : {"SbNew", "SbCopy", "SbEdit", "SbDelete", "SbFind", "PanelFind", "SbFiltr",
                          "SbView", "SbSelect"})
        p.visible[QString::fromLatin1(b)] = true;
    for (const char *b : {"SbListVop", "SbDate", "SBrasSR", "SbInitTab", "SbNewFolder",
                          "SbMoveFolder", "SbOkFolder"})
        p.visible[QString::fromLatin1(b)] = false;
    p.visible[QStringLiteral("SbCopy")] = kind.startsWith(QLatin1String("ZAR"));
    p.visible[QStringLiteral("SbSelect")] = in.picker;
    p.visible[QStringLiteral("SbFiltr")] = in.storedFilters;

    p.hints[QStringLiteral("SbNew")] = QStringLiteral("Новый (Ins)");
    p.hints[QStringLiteral("SbNewFolder")] = QStringLiteral("Новая группа");
    p.hints[QStringLiteral("SbMoveFolder")] = QStringLiteral("Перенести в группу");
    p.hints[QStringLiteral("SbEdit")] = QStringLiteral("Править (F4 или Enter)");
    p.hints[QStringLiteral("SbDelete")] = QStringLiteral("Удалить (Del или F8)");
    p.hints[QStringLiteral("SbFind")] = QStringLiteral("Поиск (F6 или Ctrl-F)");

    const auto show = [&p](std::initializer_list<const char *> names, bool on) {
        for (const char *n : names)
            p.visible[QString::fromLatin1(n)] = on;
    };
    if (is(kind, "SR") || is(kind, "TAB") || is(kind, "PSR")) {
        // A picker of SR or TAB gets no key menu, while PSR gets one whether it is a picker or
        // not.
        if (!in.picker || is(kind, "PSR")) {
            p.keyMenu = QStringLiteral("RxMenuKey");
            p.keyItems = {QStringLiteral("Табельный"), QStringLiteral("ФИО")};
        }
        show({"SbNewFolder", "SbMoveFolder", "SbOkFolder"}, true);
        if (!is(kind, "PSR"))
            show({"SBrasSR"}, !in.picker);
        if (is(kind, "TAB"))
            show({"SbInitTab"}, true);
    } else if (is(kind, "VOP")) {
        p.keyMenu = QStringLiteral("RxMenuVopKey");
        p.keyItems = {QStringLiteral("Вид оплаты"), QStringLiteral("Наименование")};
        show({"SbCopy"}, false);
    } else if (is(kind, "ZAR") || is(kind, "ZARVED")) {
        // The lines of another month's statement are sought as the pay month's lines are.
        p.keyMenu = QStringLiteral("RxMenuZarKey");
        p.keyItems = {QStringLiteral("Табельный"), QStringLiteral("ФИО")};
        // The item's place in this list is the key number it selects. A statement's lines have
        // keys 0 and 1 alone, so two more items would name keys that do not exist.
        if (!in.statement)
            p.keyItems << QStringLiteral("Цех/Отдел") << QStringLiteral("Вид оплаты");
        else
            show({"SbFiltr", "PanelFind"}, false);
        p.hints[QStringLiteral("SbNew")] = QStringLiteral("Новое начисление-удержание (Ins)");
    } else if (is(kind, "VED")) {
        p.keyMenu = QStringLiteral("RxMenuVedKey");
        p.keyItems = {QStringLiteral("Документ"), QStringLiteral("Дата"), QStringLiteral("Пачка"),
                      QStringLiteral("Наименование")};
        show({"SbListVop", "SbDate"}, true);
        p.hints[QStringLiteral("SbNew")] = QStringLiteral("Новая ведомость (Ins)");
    } else if (is(kind, "ARC")) {
        show({"SbDate"}, true);
        // Overrides the value taken from storedFilters above: the filter button stays hidden here
        // even when the kind has a stored filter.
        show({"SbFiltr"}, false);
    } else if (IsJournalKind(kind)) {
        p.keyMenu = QStringLiteral("RxMenuJurKey");
        p.keyItems = {QStringLiteral("Табельный номер"), QStringLiteral("Фамилия")};
    } else if (is(kind, "KADRS")) {
        p.orderMenu = true;
        // The order menu set above stays for one employee's list, but the search and view buttons
        // go, and PlanFind has no plan for it either.
        if (in.employeeKey) {
            show({"SbFind", "PanelFind", "SbView"}, false);
        } else {
            p.keyMenu = QStringLiteral("RxMenuKadrKey");
            p.keyItems = {QStringLiteral("Дата приказа"), QStringLiteral("Номер приказа"),
                          QStringLiteral("Табельный номер"), QStringLiteral("Фамилия")};
        }
    }
    return p;
}

QString PickedField(const QString &kind)
{
    if (is(kind, "SR") || is(kind, "PSR"))
        return QStringLiteral("TN");
    if (is(kind, "VOP"))
        return QStringLiteral("VOP");
    // For these kinds SbSelectClick writes an empty text into the target edit.
    return {};
}

} // namespace lists
