// Sums over the calculation period: the archive part (ZARARC, the employee's rows of the
// period's months) and the pay-month part (ZARVX, read only when the period holds the pay
// month); the employee archive (АРХИВ); ZARVED statement lines (СУММАВОПВЕД).
#include "lang/payroll/pay_functions.h"

#include "lang/function_bodies.h"
#include "lang/payroll/pay_archive_snapshot.h"
#include "lang/payroll/pay_tables.h"
#include "lang/text_format.h"

#include "common/numbers.h"
#include "xbase/error.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

namespace lang {

namespace {

using pay::ScopeGuard;

struct Period
{
    std::string from, to, payMonth;
    bool holdsPayMonth() const { return from <= payMonth && payMonth <= to; }
};

// The period's texts (yyyymm) for the engine: digits, so no detour through UTF-8.
void keepAs(const QString &text, QString &kept, std::string &converted)
{
    if (text == kept)
        return;
    kept = text;
    const bool ascii =
        std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (!ascii) {
        converted = text.toStdString();
        return;
    }
    converted.resize(size_t(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i)
        converted[size_t(i)] = char(text[i].unicode());
}

// Every sum asks for the period: a text is converted again only when it changed (a program
// moves the period month by month, one end at a time).
const Period &periodOf(const data::TDMform &dm)
{
    static QString from, to, payMonth;
    static Period period;
    keepAs(dm.PeriodFrom, from, period.from);
    keepAs(dm.PeriodTo, to, period.to);
    keepAs(pay::payMonth(), payMonth, period.payMonth);
    return period;
}

// The numbers a payment type's three-character key can hold.
constexpr int kLowestType = -99, kHighestType = 999;

// Whether each payment type is an accrual. While a run holds the payment types the answers
// serve every sum of the run, until the types are read again; else each sum looks them up once.
class AccrualTypes
{
public:
    explicit AccrualTypes(data::TDMform &dm) : dm_(dm) {}
    bool operator()(int vop)
    {
        if (!checked_) {
            checked_ = true;
            run_ = pay::paymentTypesHeldForRun(dm_) ? &runAnswers() : nullptr;
            if (run_ && (run_->answers.empty() || run_->read != pay::paymentTypesRead())) {
                run_->answers.assign(size_t(kHighestType - kLowestType + 1), kUnknown);
                run_->read = pay::paymentTypesRead();
            }
        }
        if (run_ && vop >= kLowestType && vop <= kHighestType) {
            int8_t &known = run_->answers[size_t(vop - kLowestType)];
            if (known == kUnknown)
                known = pay::isAccrual(dm_, vop) ? 1 : 0;
            return known == 1;
        }
        // A sum meets a handful of types: a short list looked through beats a hash table.
        for (const auto &[type, accrual] : known_)
            if (type == vop)
                return accrual;
        const bool accrual = pay::isAccrual(dm_, vop);
        known_.emplace_back(vop, accrual);
        return accrual;
    }

private:
    static constexpr int8_t kUnknown = 2;
    struct RunAnswers
    {
        uint64_t read = 0;           // pay::paymentTypesRead() the answers were given for
        std::vector<int8_t> answers; // by type number: 1 accrual, 0 not, kUnknown not asked
    };
    static RunAnswers &runAnswers()
    {
        static RunAnswers answers;
        return answers;
    }

    data::TDMform &dm_;
    bool checked_ = false;
    RunAnswers *run_ = nullptr;
    std::vector<std::pair<int, bool>> known_;
};

// One pay row as the sums read it.
struct PayRow
{
    int vop = 0;
    double sm = 0;
    // The archive's month (empty in the pay month): valid while the row is handed over.
    std::string_view mes;
};

template <class Fn>
void walkRows(xbase::Table &t, const std::string &low, const std::string &high, bool withMonth,
              Fn fn)
{
    const int vopField = pay::fieldOf(t, "VOP"), smField = pay::fieldOf(t, "SM");
    const int mesField = withMonth ? pay::fieldOf(t, "MES") : -1;
    ScopeGuard scope(t, low, high);
    xbase::Table::ReadHold hold(t); // the rows are only read: one index check for the walk
    PayRow row;
    for (t.goTop(); !t.eof(); t.skip()) {
        row.vop = int(t.number(vopField));
        row.sm = t.number(smField);
        if (mesField >= 0)
            row.mes = t.rawField(mesField);
        fn(t, row);
    }
}

// The archived row a SUMMA condition names as ZARARC while the rows come from the main
// calculation's snapshot (the table itself is not moved to them).
const xbase::RecordSource *keptArchiveRow = nullptr;

struct KeptArchiveRowScope
{
    explicit KeptArchiveRowScope(const xbase::RecordSource &row) { keptArchiveRow = &row; }
    ~KeptArchiveRowScope() { keptArchiveRow = nullptr; }
};

// The employee's archived rows of the period's months, in month order: from the main
// calculation's snapshot during one, else read from the table.
template <class Fn>
void walkArchive(data::TDMform &dm, const std::string &employee, const Period &p, Fn fn)
{
    if (pay::ArchiveSnapshot *snapshot = pay::activeArchiveSnapshot()) {
        PayRow row;
        snapshot->forEachPayRow(employee, p.from, p.to, [&](const pay::ArchivedPayRow &kept) {
            row.vop = kept.vop;
            row.sm = kept.sm;
            row.mes = kept.mes;
            KeptArchiveRowScope named(kept.record);
            fn(row);
        });
        return;
    }
    xbase::Table &t = pay::openTable(dm, dm.TableZarArc, "ZARARC", "NK_1");
    walkRows(t, employee + p.from, employee + p.to, true,
             [&](xbase::Table &, const PayRow &row) { fn(row); });
}

// The employee's rows of the pay month, on the object given, its filter cleared first. Never
// from a snapshot: the main calculation writes them.
template <class Fn>
void walkPayMonth(data::TDMform &dm, data::TableObject &object, const std::string &employee, Fn fn)
{
    xbase::Table &t = pay::openTable(dm, object, "ZARVX", "ZAR_1");
    t.clearFilter();
    walkRows(t, employee, employee, false, [&](xbase::Table &, const PayRow &row) { fn(row); });
}

double money(double v)
{
    return common::RoundValue(2, v);
}

// ---- sums by payment types ----

enum class Pick
{
    Accruals,
    Deductions,
    Signed // every row, deductions negative
};

double sumByTypes(data::TDMform &dm, Pick pick, const std::vector<double> &types)
{
    const Period &p = periodOf(dm);
    const std::string employee = pay::employeeKey(dm);
    AccrualTypes accrual(dm);
    double sum = 0;
    auto add = [&](const PayRow &row) {
        const bool acc = accrual(row.vop);
        if ((pick == Pick::Accruals && !acc) || (pick == Pick::Deductions && acc))
            return;
        int times = types.empty() ? 1 : 0;
        for (double t : types)
            times += t == row.vop ? 1 : 0;
        sum += (pick == Pick::Signed && !acc ? -row.sm : row.sm) * times;
    };
    if (p.from != p.payMonth)
        walkArchive(dm, employee, p, add);
    if (p.holdsPayMonth())
        walkPayMonth(dm, dm.TableZarRas, employee, add);
    return money(sum);
}

// ---- net pay and debt ----

double netPayOrDebt(data::TDMform &dm, bool debt)
{
    const Period &p = periodOf(dm);
    const std::string employee = pay::employeeKey(dm);
    AccrualTypes accrual(dm);
    auto due = [debt](double total) { return debt ? std::max(0.0, -total) : std::max(0.0, total); };

    double archived = 0, month = 0;
    std::string current;
    bool any = false;
    if (p.from != p.payMonth) {
        walkArchive(dm, employee, p, [&](const PayRow &row) {
            if (any && row.mes != current) {
                archived += due(month);
                month = 0;
            }
            any = true;
            current = row.mes;
            month += accrual(row.vop) ? row.sm : -row.sm;
        });
        if (any)
            archived += due(month);
    }
    double payMonthDue = 0;
    if (p.holdsPayMonth()) {
        double net = 0;
        walkPayMonth(dm, dm.TableZarRas, employee,
                     [&](const PayRow &row) { net += accrual(row.vop) ? row.sm : -row.sm; });
        payMonthDue = due(net);
    }
    return money(archived + payMonthDue);
}

// ---- SUMMA: rows whose payment type satisfies a condition ----

// ALIAS->FIELD in a condition: ZARVX is the pay-month row being summed (TableZarRas, never the
// list's object), ZARARC the archived row (the snapshot's copy during a main calculation); every
// other alias as the data module resolves it.
class SumAliases : public xbase::AliasResolver
{
public:
    const xbase::RecordSource *resolve(std::string_view alias) const override
    {
        data::TDMform *dm = data::DMform;
        if (!dm)
            return nullptr;
        const QString name = QString::fromUtf8(alias.data(), qsizetype(alias.size())).toUpper();
        if (name == QLatin1String("ZARVX"))
            return dm->TableZarRas.get();
        if (name == QLatin1String("ZARARC"))
            return keptArchiveRow ? keptArchiveRow : dm->TableZarArc.get();
        return dm->resolve(alias);
    }
};

const QHash<QString, QString> &propertyCodes()
{
    static const QHash<QString, QString> codes{
        {QStringLiteral("ПОЯС"), QStringLiteral("PPK")},
        {QStringLiteral("ПРЕМ"), QStringLiteral("PPREM")},
        {QStringLiteral("НАДБ"), QStringLiteral("PND")},
        {QStringLiteral("П13"), QStringLiteral("P13")},
        {QStringLiteral("ПОДОХ"), QStringLiteral("PNAL")},
        {QStringLiteral("СРЕД"), QStringLiteral("PSRED")},
        {QStringLiteral("АЛИМП"), QStringLiteral("PAL")},
        {QStringLiteral("ПОЯСНАД"), QStringLiteral("POISNAD")},
        {QStringLiteral("ПРОФП"), QStringLiteral("PRF")},
        {QStringLiteral("БОЛН"), QStringLiteral("BOLN")},
        {QStringLiteral("ОТП"), QStringLiteral("POTP")},
        {QStringLiteral("ПЕНС"), QStringLiteral("PPENS")},
        {QStringLiteral("БОЛ"), QStringLiteral("PBL")},
        {QStringLiteral("Н_У"), QStringLiteral("PVP")},
    };
    return codes;
}

// Conditions compiled once against SPRVOP and kept by their text: a month calculation asks the
// same few conditions for every employee. Forgotten when SPRVOP is opened anew.
const xbase::Expr &compiledCondition(const QString &text, const xbase::Table &vop)
{
    static const SumAliases aliases;
    static std::unordered_map<std::string, xbase::Expr> cache;
    static const xbase::Table *layoutOf = nullptr;
    if (layoutOf != &vop) {
        cache.clear();
        layoutOf = &vop;
    }
    const std::string utf8 = text.toStdString();
    auto it = cache.find(utf8);
    if (it != cache.end())
        return it->second;
    try {
        xbase::Expr e = xbase::compileExpr(utf8, vop, &aliases);
        if (e.type() != xbase::ExprType::Logical)
            throw ERunError(QStringLiteral("Условие \"%1\" не логическое").arg(text));
        return cache.emplace(utf8, std::move(e)).first->second;
    } catch (const xbase::Error &e) {
        throw ERunError(QStringLiteral("Ошибка в условии \"%1\": %2")
                            .arg(text, QString::fromStdString(e.what())));
    }
}

// Whether a condition reads nothing but the fields of the payment type's own row (no alias, no
// function): its answer for a type holds while the payment types read stay the same.
bool readsTheTypeOnly(const QString &condition)
{
    if (condition.contains(QLatin1String("->")))
        return false;
    QChar before;
    for (qsizetype i = 0; i < condition.size(); ++i) {
        const QChar c = condition[i];
        if (c == QLatin1Char('(') && (before.isLetterOrNumber() || before == QLatin1Char('_')))
            return false; // a function call
        if (c == QLatin1Char('.')) {
            static const QString dotted[] = {QStringLiteral(".AND."), QStringLiteral(".OR."),
                                             QStringLiteral(".NOT."), QStringLiteral(".T."),
                                             QStringLiteral(".F.")};
            bool known = false;
            for (const QString &d : dotted)
                if (condition.mid(i, d.size()) == d) {
                    i += d.size() - 1;
                    known = true;
                    break;
                }
            if (!known)
                return false;
            before = QLatin1Char('.');
            continue;
        }
        if (!c.isSpace())
            before = c;
    }
    return true;
}

// A SUMMA argument as the sums use it, worked out once per argument: its condition for the pay
// month's rows and for the archive's, and, when it reads the type's row only, its answer for each
// type.
struct SumCondition
{
    QString payMonth, archive; // the condition texts compiled against SPRVOP
    bool typeOnly = false;
    uint64_t typesRead = 0; // pay::paymentTypesRead() the answers were given for
    // For a condition on the type's row only, while a run holds the types: what a row of each
    // type adds to the sum, by its number (every type a key can hold): kUnknown until asked,
    // 0 nothing (no such type, or the condition fails), 1 its amount, -1 minus its amount.
    static constexpr int8_t kUnknown = 2;
    std::vector<int8_t> answers;
    // The conditions as compiledCondition() keeps them: both are forgotten together, when
    // another SPRVOP table is asked for.
    const xbase::Expr *payMonthExpr = nullptr, *archiveExpr = nullptr;

    int8_t &answer(int vop)
    {
        if (answers.empty())
            answers.assign(size_t(kHighestType - kLowestType + 1), kUnknown);
        return answers[size_t(vop - kLowestType)];
    }
    void forget() { answers.clear(); }
};

SumCondition &sumCondition(const std::string &argument, const xbase::Table &vop)
{
    static std::unordered_map<std::string, SumCondition> cache;
    static const xbase::Table *layoutOf = nullptr;
    if (layoutOf != &vop) {
        cache.clear();
        layoutOf = &vop;
    }
    auto it = cache.find(argument);
    if (it != cache.end())
        return it->second;
    SumCondition c;
    QString condition = fromCp1251(argument).toUpper();
    c.payMonth = propertyCodes().value(condition.trimmed(), condition);
    c.archive = c.payMonth;
    c.archive.replace(QLatin1String("ZARVX"), QLatin1String("ZARARC"));
    c.typeOnly = readsTheTypeOnly(c.payMonth);
    return cache.emplace(argument, std::move(c)).first->second;
}

double sumByCondition(data::TDMform &dm, const std::string &argument)
{
    const Period &p = periodOf(dm);
    if (p.from > p.to)
        return 0;
    const std::string employee = pay::employeeKey(dm);
    AccrualTypes accrual(dm);
    xbase::Table &vop = pay::openTable(dm, dm.TableVOP, "SPRVOP", "SVOP_1");
    SumCondition &condition = sumCondition(argument, vop);
    // The answers for each type are kept only while a run holds the types (checked here, once
    // for the sum): outside a run every row looks at its type again.
    const bool keepAnswers = condition.typeOnly && pay::paymentTypesHeldForRun(dm);
    if (condition.typesRead != pay::paymentTypesRead()) {
        condition.forget();
        condition.typesRead = pay::paymentTypesRead();
    }
    double sum = 0;
    auto addWhen = [&](const xbase::Expr &cond) {
        auto sign = [&](int vop) -> int8_t {
            const pay::PaymentTypeRow &type = pay::paymentType(dm, vop);
            if (!type.found() || !cond.evalBool(type))
                return 0;
            return accrual(vop) ? 1 : -1;
        };
        return [&, sign](const PayRow &row) {
            int8_t s = 0;
            if (!keepAnswers)
                s = sign(row.vop);
            else if (row.vop < kLowestType || row.vop > kHighestType)
                s = 0; // no key holds it: no such type
            else if (int8_t &known = condition.answer(row.vop); known != SumCondition::kUnknown)
                s = known;
            else
                s = known = sign(row.vop);
            if (s != 0)
                sum += s > 0 ? row.sm : -row.sm;
        };
    };
    if (p.holdsPayMonth()) {
        pay::openTable(dm, dm.TableZarRas, "ZARVX", "ZAR_1");
        if (!condition.payMonthExpr)
            condition.payMonthExpr = &compiledCondition(condition.payMonth, vop);
        walkPayMonth(dm, dm.TableZarRas, employee, addWhen(*condition.payMonthExpr));
    }
    if (p.from < p.payMonth) {
        pay::openTable(dm, dm.TableZarArc, "ZARARC", "NK_1");
        if (!condition.archiveExpr)
            condition.archiveExpr = &compiledCondition(condition.archive, vop);
        walkArchive(dm, employee, p, addWhen(*condition.archiveExpr));
    }
    return money(sum);
}

// ---- the employee archive ----

// ALIAS->FIELD in an archive expression while the rows come from the main calculation's
// snapshot: the parameters table is the kept PARM row of the month being summed, the archive
// the kept row itself; every other alias, and every alias while compiling, as the data module
// resolves it.
class KeptArchiveAliases : public xbase::AliasResolver
{
public:
    KeptArchiveAliases(data::TDMform &dm, pay::ArchiveSnapshot *snapshot)
        : dm_(dm), snapshot_(snapshot)
    {
    }
    void standOn(const pay::ArchivedEmployeeRow *row) { row_ = row; }
    const xbase::RecordSource *resolve(std::string_view alias) const override
    {
        const xbase::RecordSource *table = dm_.resolve(alias);
        if (!row_ || !table)
            return table;
        if (table == dm_.TableParm.get())
            return &snapshot_->parameters(row_->mes);
        if (table == dm_.TableARC.get())
            return &row_->record;
        return table;
    }

private:
    data::TDMform &dm_;
    pay::ArchiveSnapshot *snapshot_;
    const pay::ArchivedEmployeeRow *row_ = nullptr;
};

bool sameLayout(const std::vector<xbase::FieldInfo> &a, const std::vector<xbase::FieldInfo> &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const xbase::FieldInfo &x, const xbase::FieldInfo &y) {
                          return x.type == y.type && x.offset == y.offset && x.length == y.length &&
                                 x.decimals == y.decimals && x.name == y.name;
                      });
}

// Archive expressions compiled once and kept by their text: a month calculation asks the same
// few for every employee. A compiled expression holds the positions of the fields it reads in
// the layouts it was compiled against (ARCHIV's, and those of the tables its aliases named
// then), so it serves again only while the same fields stand there; else it is compiled anew.
// What it evaluates ALIAS->FIELD with is the caller's resolver of the moment.
class ArchiveExpressions
{
public:
    const xbase::Expr &get(const std::string &argument, const xbase::Table &arc,
                           const xbase::AliasResolver &aliases)
    {
        auto it = kept_.find(argument);
        if (it != kept_.end()) {
            Kept &k = *it->second;
            k.aliases.target = &aliases;
            if (k.stillFits(arc, aliases))
                return k.expr;
            kept_.erase(it);
        }
        // Texts a program builds anew each time are not hoarded.
        if (kept_.size() >= 64)
            kept_.clear();
        auto k = std::make_unique<Kept>();
        k->aliases.target = &aliases;
        k->aliases.named = &k->named;
        k->expr = compile(fromCp1251(argument), arc, &k->aliases);
        k->aliases.named = nullptr;
        k->layout = arc.fields();
        k->codePage = arc.codePage();
        return kept_.emplace(argument, std::move(k)).first->second->expr;
    }

private:
    struct Named
    {
        std::string alias;
        std::vector<xbase::FieldInfo> layout;
        xbase::CodePage codePage;
    };
    // Passes every alias on to the caller's resolver; while compiling it notes what each named.
    struct Forwarder : xbase::AliasResolver
    {
        const xbase::AliasResolver *target = nullptr;
        std::vector<Named> *named = nullptr;
        const xbase::RecordSource *resolve(std::string_view alias) const override
        {
            const xbase::RecordSource *source = target->resolve(alias);
            if (named && source)
                named->push_back({std::string(alias), source->fields(), source->codePage()});
            return source;
        }
    };
    struct Kept
    {
        xbase::Expr expr;
        Forwarder aliases;
        std::vector<Named> named;
        std::vector<xbase::FieldInfo> layout;
        xbase::CodePage codePage;

        bool stillFits(const xbase::Table &arc, const xbase::AliasResolver &now) const
        {
            if (arc.codePage() != codePage || !sameLayout(arc.fields(), layout))
                return false;
            for (const Named &n : named) {
                const xbase::RecordSource *source = now.resolve(n.alias);
                if (!source || source->codePage() != n.codePage ||
                    !sameLayout(source->fields(), n.layout))
                    return false;
            }
            return true;
        }
    };

    static xbase::Expr compile(const QString &expression, const xbase::Table &arc,
                               const xbase::AliasResolver *aliases)
    {
        xbase::Expr e;
        try {
            e = xbase::compileExpr(expression.toStdString(), arc, aliases);
        } catch (const xbase::Error &err) {
            throw ERunError(QStringLiteral("Ошибка в выражении \"%1\": %2")
                                .arg(expression, QString::fromStdString(err.what())));
        }
        if (e.type() != xbase::ExprType::Numeric)
            throw ERunError(QStringLiteral("Выражение \"%1\" не числовое").arg(expression));
        return e;
    }

    std::unordered_map<std::string, std::unique_ptr<Kept>> kept_;
};

const xbase::Expr &archiveExpression(const std::string &argument, const xbase::Table &arc,
                                     const xbase::AliasResolver &aliases)
{
    static ArchiveExpressions expressions;
    return expressions.get(argument, arc, aliases);
}

// The sum from the snapshot: the same rows in the same order as the walk below, PARM->FIELD
// read from the kept row of each row's month. PARM ends on the pay month as after the walk.
double sumOverKeptArchive(data::TDMform &dm, pay::ArchiveSnapshot &snapshot,
                          const std::string &argument, const Period &p)
{
    xbase::Table &arc = pay::openTable(dm, dm.TableARC, "ARCHIV", "ARC_1");
    pay::openTable(dm, dm.TableParm, "PARM", "Parm1");
    KeptArchiveAliases aliases(dm, &snapshot);
    const xbase::Expr &e = archiveExpression(argument, arc, aliases);
    double sum = 0;
    snapshot.forEachArchiveRow(pay::employeeKey(dm), p.from, p.to,
                               [&](const pay::ArchivedEmployeeRow &row) {
                                   aliases.standOn(&row);
                                   sum += e.eval(row.record).num;
                               });
    aliases.standOn(nullptr);
    snapshot.leaveParametersOnPayMonth(p.payMonth);
    return sum;
}

// The sum of an archive expression (its text as the program gave it) over the period.
double sumOverArchive(data::TDMform &dm, const std::string &argument)
{
    const Period &p = periodOf(dm);
    if (p.from > p.to)
        return 0;
    if (pay::ArchiveSnapshot *snapshot = pay::activeArchiveSnapshot())
        return sumOverKeptArchive(dm, *snapshot, argument, p);
    xbase::Table &arc = pay::openTable(dm, dm.TableARC, "ARCHIV", "ARC_1");
    xbase::Table &parm = pay::openTable(dm, dm.TableParm, "PARM", "Parm1");
    const xbase::Expr &e = archiveExpression(argument, arc, dm);
    xbase::SeekOptions exact;
    exact.soft = false;
    const int mesField = pay::fieldOf(arc, "MES");
    const std::string employee = pay::employeeKey(dm);
    double sum = 0;
    // Archive rows of one month come together: the parameters row is looked up once per month,
    // not once per row (nothing but these seeks moves it meanwhile).
    std::string month;
    bool positioned = false;
    {
        ScopeGuard scope(arc, employee + p.from, employee + p.to);
        // Both tables are only read here: each is checked once for the whole walk.
        xbase::Table::ReadHold archiveHold(arc), parametersHold(parm);
        for (arc.goTop(); !arc.eof(); arc.skip()) {
            const std::string_view rowMonth = arc.rawField(mesField);
            if (!positioned || rowMonth != month) {
                month.assign(rowMonth);
                parm.seek(month, exact);
                positioned = true;
            }
            sum += e.eval(arc).num;
        }
    }
    if (!positioned || month != p.payMonth)
        parm.seek(p.payMonth, exact);
    return sum;
}

// ---- statement lines of later months ----

double sumStatementLines(data::TDMform &dm, const CallContext &c)
{
    if (c.argc == 0)
        return 0;
    const QString kind = fromCp1251(c.arg(0).toText()).toUpper();
    std::vector<double> types;
    for (int i = 1; i < c.argc; ++i)
        types.push_back(c.arg(i).toNumber());
    if (types.empty() && kind != QStringLiteral("Н") && kind != QStringLiteral("У"))
        return 0;

    const Period &p = periodOf(dm);
    const std::string employee = pay::employeeKey(dm);
    AccrualTypes accrual(dm);
    // An object of its own: the statement list keeps its table, order and row.
    data::TableObject lines(QStringLiteral("TableZarVedSum"));
    xbase::Table &t = pay::openTable(dm, lines, "ZARVED", "ved3");
    const int tnField = pay::fieldOf(t, "TN");
    const qint64 tn = QString::fromStdString(employee).trimmed().toLongLong();
    double sum = 0;
    walkRows(t, p.from, p.to, false, [&](xbase::Table &row, const PayRow &r) {
        if (qint64(row.number(tnField)) != tn)
            return;
        const bool acc = accrual(r.vop);
        if (types.empty()) {
            if (acc == (kind == QStringLiteral("Н")))
                sum += r.sm;
            return;
        }
        for (double type : types)
            if (type == r.vop)
                sum += acc ? r.sm : -r.sm;
    });
    lines.close();
    return money(sum);
}

// ---- bodies ----

std::vector<double> typeArgs(const CallContext &c)
{
    std::vector<double> types;
    for (int i = 0; i < c.argc; ++i)
        types.push_back(c.arg(i).toNumber());
    return types;
}

Value summaBody(CallContext &c)
{
    return Value::number(sumByCondition(pay::dataModule(), c.arg(0).toText()));
}

Value accrualsBody(CallContext &c)
{
    return Value::number(sumByTypes(pay::dataModule(), Pick::Accruals, typeArgs(c)));
}

Value deductionsBody(CallContext &c)
{
    return Value::number(sumByTypes(pay::dataModule(), Pick::Deductions, typeArgs(c)));
}

Value typesBody(CallContext &c)
{
    return Value::number(sumByTypes(pay::dataModule(), Pick::Signed, typeArgs(c)));
}

Value netPayBody(CallContext &)
{
    return Value::number(netPayOrDebt(pay::dataModule(), false));
}

Value debtBody(CallContext &)
{
    return Value::number(netPayOrDebt(pay::dataModule(), true));
}

Value statementBody(CallContext &c)
{
    return Value::number(sumStatementLines(pay::dataModule(), c));
}

Value archiveBody(CallContext &c)
{
    return Value::number(sumOverArchive(pay::dataModule(), c.arg(0).toText()));
}

} // namespace

std::unordered_map<qint64, PayMonthSums> SumPayMonthByEmployee(data::TDMform &dm)
{
    xbase::Table &t = pay::openTable(dm, dm.TableZarRas, "ZARVX", "ZAR_1");
    t.clearFilter();
    t.clearScope();
    const int tnField = pay::fieldOf(t, "TN"), vopField = pay::fieldOf(t, "VOP"),
              smField = pay::fieldOf(t, "SM");
    // In ZAR_1 order each employee's rows come together and in the order his own walk reads
    // them, so his sums are added up exactly as СУММАНАЧ() and the others add them.
    AccrualTypes accrual(dm);
    std::unordered_map<qint64, PayMonthSums> out;
    qint64 current = 0;
    double accrued = 0, deducted = 0, net = 0;
    bool any = false;
    auto close = [&] {
        if (any)
            out[current] = {money(accrued), money(deducted), money(std::max(0.0, net))};
        accrued = deducted = net = 0;
    };
    xbase::Table::ReadHold hold(t);
    for (t.goTop(); !t.eof(); t.skip()) {
        const qint64 tn = std::llround(t.number(tnField));
        if (!any || tn != current) {
            close();
            current = tn;
            any = true;
        }
        const double sm = t.number(smField);
        if (accrual(int(t.number(vopField)))) {
            accrued += sm;
            net += sm;
        } else {
            deducted += sm;
            net += -sm;
        }
    }
    close();
    return out;
}

void registerPaySumFunctions(BodyTable &t)
{
    t.payroll("SUMMA", summaBody);
    t.payroll("СУММАНАЧ", accrualsBody);
    t.payroll("СУММАУДЕР", deductionsBody);
    t.payroll("СУММАВОП", typesBody);
    t.payroll("СУММАВОПВЕД", statementBody);
    t.payroll("СУММАДОЛГА", debtBody);
    t.payroll("СУММАНАРУКИ", netPayBody);
    t.payroll("АРХИВ", archiveBody);
}

} // namespace lang
