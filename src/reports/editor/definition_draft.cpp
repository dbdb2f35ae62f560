/*
 * Turns one MASSOT row into an editable draft and writes it back. Loading keeps the row, its
 * editable lists and the group position twice, as read and as edited, and puts defaults and forced
 * values into the edited side only. Saving compares the two sides to decide which texts, styles,
 * access and group to replace, so code that edits a draft must leave its as-read members alone.
 * After a successful write the as-read side is brought level, and the same draft can be edited and
 * saved again.
 */
#include "reports/editor/definition_draft.h"

#include "reports/definitions/definition_texts.h"
#include "reports/definitions/report_kinds.h"
#include "reports/definitions/text_formats.h"

#include "common/messenger.h"
#include "data/data_module.h"
#include "data/record_services.h"
#include "data/table_fields.h"
#include "data/user_info.h"
#include "lang/payroll/pay_main_calc.h"
#include "xbase/expr.h"
#include "xbase/key_walk.h"
#include "xbase/table.h"

namespace reports {

namespace {

constexpr qint64 kSilver = 0xC0C0C0;
constexpr qint64 kWhite = 0xFFFFFF;

bool isKind(const ReportDefinition &row, ReportKind kind)
{
    return KindOf(row.ID_OT) == kind;
}

// A row whose colours were never set opens with the look a run gives it (SetReport), so what
// the user sees and what is saved are what gets printed.
void applyColourDefaults(ReportDefinition &r)
{
    // The seven heading and body colours count as unset only when they add up to 0; one non-zero
    // value keeps all seven as stored.
    if (r.COLOR_TL + r.COLOR_TT + r.COLOR_TF + r.COLOR_ML + r.COLOR_MT + r.COLOR_MF +
            r.COLOR_BORD ==
        0) {
        r.COLOR_TL = r.COLOR_ML = r.COLOR_BORD = kSilver;
        r.COLOR_TT = r.COLOR_MT = 0;
        r.COLOR_TF = r.COLOR_MF = kWhite;
    }
    // The totals colours are tested apart from the others, so a row with its own heading colours
    // can still receive these defaults, font size 8 included.
    if (r.COLOR_IL + r.COLOR_IT + r.COLOR_IF == 0) {
        r.COLOR_IL = kSilver;
        r.COLOR_IT = 0;
        r.COLOR_IF = kWhite;
        r.SIZE_ITOG = 8;
    }
}

// The family's groups in list order, with the empty entry first.
void loadGroups(data::TDMform &dm, DefinitionDraft &d)
{
    // Entry 0 stands for no group. It stays the chosen one when the table cannot be opened or when
    // no listed group has the row's ID_GR.
    d.groupNames = {QString()};
    d.groupNo = {0};
    d.groupPos = 0;
    data::detail::ScratchTable t(dm, "MASSOT", "ot1");
    if (!t.isOpen())
        return;
    const QString condition =
        QStringLiteral("ID=\"%1\" .AND. ID_OT=\"%2\"").arg(d.row.ID, KindCode(ReportKind::GRU));
    const xbase::Expr expr = t->compile(condition.toStdString());
    xbase::KeyWalk walk;
    walk.tag = "ot1";
    walk.keep = [&expr](const xbase::RecordSource &r) {
        return expr.evalBool(r, xbase::EvalOptions{});
    };
    for (uint32_t recNo : t->walkKeys(walk)) {
        t->goTo(recNo);
        QString name = data::detail::textOf(*t, "NAMEOT");
        // Trailing blanks are cut so the list shows the bare name.
        while (name.endsWith(QLatin1Char(' ')))
            name.chop(1);
        const int no = int(data::detail::intOf(*t, "NO_OT"));
        d.groupNames << name;
        d.groupNo.push_back(no);
        // The first match wins. The number was just appended, so its index is size minus one: the
        // second group found sits at 2, after the empty entry.
        if (no == d.row.ID_GR && d.groupPos == 0)
            d.groupPos = int(d.groupNo.size()) - 1;
    }
}

// Brings a stored access text to exactly three characters: missing places and anything other than
// '1' become '0', and a longer text is cut. "1" gives "100", "1x11" gives "101", an empty text
// gives "000".
QString threeAccessCharacters(const QString &stored)
{
    QString access;
    for (int i = 0; i < 3; ++i)
        access += i < stored.size() && stored[i] == QLatin1Char('1') ? QLatin1Char('1')
                                                                     : QLatin1Char('0');
    return access;
}

// A style text changes only when its flags did, so a row saved untouched keeps its own text.
void putStyle(QString &field, const QString &asRead, const StyleFlags &flags)
{
    if (ReadStyleFlags(asRead) != flags)
        field = RetStyle(flags);
}

// Each memo is written anew only when its list changed, so a definition saved untouched keeps
// its texts as they were stored. The writer's reason when a text cannot be written.
QString putTexts(const DefinitionDraft &d, ReportDefinition &r, const QString &baseFolder)
{
    // An unchanged list leaves the field alone and also hides its writer's error, so a stored text
    // that could not be written again does not block saving other edits.
    auto put = [](QString &field, bool changed, const WrittenText &text) {
        if (changed && text.ok())
            field = text.text;
        return changed ? text.error : QString();
    };
    InfoMask masks = d.masks;
    // Done on a copy: the comparison below still uses the draft's own masks, so this assignment
    // alone never marks the templates as changed.
    masks.MaskMain = masks.MaskInfo; // "Информация" is the main template
    // All five writers run before any error is looked at, so the fields may be partly replaced
    // when a refusal is returned. The caller must pass a row it can throw away.
    const QString errors[] = {
        put(r.REC, d.columns != d.columnsAsRead, SaveFields(d.columns)),
        put(r.SUM, d.sums != d.sumsAsRead, SaveFields(d.sums)),
        put(r.PARM, d.params != d.paramsAsRead, SaveParms(d.params)),
        put(r.ZAG, d.masks != d.masksAsRead, SaveMask(masks, baseFolder)),
        put(r.USLOT, d.conditions != d.conditionsAsRead, ConditionText(d.conditions)),
    };
    for (const QString &error : errors)
        if (!error.isEmpty())
            return error;
    return {};
}

} // namespace

// Both values go into one arg call, so a "%1" inside the row's name is not taken for a
// placeholder.
QString DefinitionDraft::caption() const
{
    return QStringLiteral("Свойства %1 \"%2\"")
        .arg(rules.algorithm ? QStringLiteral("алгоритма") : QStringLiteral("отчета"), row.NAMEOT);
}

DraftRules RulesFor(const ReportDefinition &row, bool hasMonthField, const data::UserInfo &user)
{
    DraftRules k;
    k.algorithm = IsAlgorithm(row);
    k.accrual = isKind(row, ReportKind::RAS) || isKind(row, ReportKind::SRS) ||
                isKind(row, ReportKind::SUM);
    const bool doc = isKind(row, ReportKind::DOC);
    const bool docOrRas = doc || isKind(row, ReportKind::RAS);
    // Needs the MONTH column, kind DOC or RAS, and a row that is not an algorithm.
    k.monthEnabled = hasMonthField && docOrRas && !k.algorithm;
    k.strListLabel = QStringLiteral("Строк на листе");
    if (k.algorithm) {
        k.selfMenuEnabled = k.nowDateEnabled = k.putDateEnabled = false;
        k.noRasEnabled = false;
        if (isKind(row, ReportKind::SR))
            k.strFirstVisible = false;
        if (doc)
            k.strListVisible = false;
    }
    // Runs for algorithms too, on top of the switches above. An algorithm of kind DOC thus gets
    // the copies label here while its control stays hidden.
    if (!docOrRas) {
        k.autoListVisible = false;
        k.infoTemplateEnabled = false;
    } else {
        k.strListLabel = QStringLiteral("Экземпляров на листе");
        k.strFirstVisible = false;
        k.autoListVisible = true; // in the place of "На 1-м листе"
        k.columnGroupVisible = false;
        k.pageFlagsEnabled = false;
        k.tablePageVisible = false;
        k.headingFooterTemplatesEnabled = !doc;
    }
    k.accessEnabled = user.UserLevel == QLatin1String("0") || user.UserLevel == QLatin1String("1");
    return k;
}

std::optional<DefinitionDraft> LoadDraft(data::TDMform &dm, int recNo, const data::UserInfo &user,
                                         common::Messenger &messenger)
{
    std::optional<ReportDefinition> row = LoadDefinition(dm, recNo);
    if (!row)
        return std::nullopt;
    DefinitionDraft d;
    // Kept before any default is applied, so that defaults show up as differences from the stored
    // row and are saved.
    d.asRead = *row;
    d.row = *row;
    d.hasMonthField = dm.TableOt.isOpen() && dm.TableOt->fieldIndex("MONTH") >= 0;
    d.rules = RulesFor(d.row, d.hasMonthField, user);

    const DefinitionTexts texts =
        ReadDefinitionTexts(d.row, MaskMode::Plain, ConditionMode::Edit, messenger);
    d.columns = texts.columns;
    d.sums = texts.sums;
    d.params = texts.params;
    d.masks = texts.masks;
    d.conditions = texts.conditions;
    d.refDocs = texts.refDocs;
    d.columnsAsRead = d.columns;
    d.sumsAsRead = d.sums;
    d.paramsAsRead = d.params;
    d.masksAsRead = d.masks;
    // Must precede the clearing below: dropping a stored accrual condition then counts as a
    // change, and the save rewrites USLOT without it.
    d.conditionsAsRead = d.conditions;
    // A kind without accrual records writes an empty accrual condition.
    if (!d.rules.accrual)
        d.conditions.accrual.clear();

    ReportDefinition &r = d.row;
    applyColourDefaults(r);
    d.style = ReadStyleFlags(r.STYLE);
    d.styleTit = ReadStyleFlags(r.STYLE_TIT);
    d.styleItog = ReadStyleFlags(r.STYLE_ITOG);
    d.styleMenu = ReadStyleFlags(r.STYLE_MENU);
    if (!d.hasMonthField || !(isKind(r, ReportKind::DOC) || isKind(r, ReportKind::RAS)))
        r.MONTH = false;
    if (d.rules.algorithm)
        r.NORAS = false;
    // For DOC and RAS this number means copies per sheet, so the default of 50 lines is not
    // applied to them.
    if (!isKind(r, ReportKind::DOC) && !isKind(r, ReportKind::RAS) && r.STRLIST < 1)
        r.STRLIST = 50;
    d.access = threeAccessCharacters(r.ACC);
    loadGroups(dm, d);
    d.groupPosAsRead = d.groupPos;
    return d;
}

// A position outside the text reads as off, so short or empty texts need no padding first.
bool AccessFlag(const QString &access, int n)
{
    return n >= 0 && n < access.size() && access[n] == QLatin1Char('1');
}

void SetAccessFlag(QString &access, int n, bool on)
{
    // Padding first guarantees that positions 0 to 2 exist: switching on 1 in an empty text gives
    // "010".
    access = threeAccessCharacters(access);
    if (n >= 0 && n < 3)
        access[n] = on ? QLatin1Char('1') : QLatin1Char('0');
}

DraftSaved SaveDraft(data::TDMform &dm, DefinitionDraft &d, lang::MainCalculation *calc,
                     common::Messenger &messenger)
{
    DraftSaved result;
    // Changes are gathered in a local copy, so either early return leaves the draft as the user
    // had it.
    ReportDefinition r = d.row;
    if (const QString refusal = putTexts(d, r, dm.GetCurrentFolder()); !refusal.isEmpty()) {
        messenger.ErrorBox(nullptr, QStringLiteral("Не удалось сохранить «%1»: %2. Ничего не "
                                                   "изменено.")
                                        .arg(r.NAMEOT, refusal));
        return result;
    }
    putStyle(r.STYLE, d.asRead.STYLE, d.style);
    putStyle(r.STYLE_TIT, d.asRead.STYLE_TIT, d.styleTit);
    putStyle(r.STYLE_ITOG, d.asRead.STYLE_ITOG, d.styleItog);
    putStyle(r.STYLE_MENU, d.asRead.STYLE_MENU, d.styleMenu);
    // Untouched access boxes keep the stored text (an empty one admits every operator).
    if (d.access != threeAccessCharacters(d.asRead.ACC))
        r.ACC = threeAccessCharacters(d.access);
    else
        r.ACC = d.asRead.ACC;
    // The group changes only when another entry was chosen, so a row whose group is gone
    // keeps its ID_GR.
    if (d.groupPos != d.groupPosAsRead && d.groupPos >= 0 && d.groupPos < int(d.groupNo.size()))
        r.ID_GR = d.groupNo[size_t(d.groupPos)];
    else
        r.ID_GR = d.asRead.ID_GR;
    if (!WriteDefinition(dm, r, d.asRead))
        return result;
    result.saved = true;
    // Takes the row as written, with its new texts, so the next save compares against what the
    // table now holds.
    d.asRead = r;
    d.row = r;
    d.columnsAsRead = d.columns;
    d.sumsAsRead = d.sums;
    d.paramsAsRead = d.params;
    d.masksAsRead = d.masks;
    d.conditionsAsRead = d.conditions;
    d.groupPosAsRead = d.groupPos;

    // Comes after the write, so a compile error is reported but the row stays saved, and employees
    // are marked whether or not the compilation ran or succeeded.
    if (HasSystemId(r, kMainCalculationId)) {
        result.mainCalculation = true;
        if (calc && calc->FindSystemAlgorithm(kMainCalculationId) && !calc->CompileMainCalc()) {
            result.compileError = calc->StartupError();
            messenger.ErrorBox(nullptr, result.compileError);
        }
        data::CheckPerAll(dm);
    }
    return result;
}

} // namespace reports
