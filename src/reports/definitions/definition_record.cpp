#include "reports/definitions/definition_record.h"

#include "data/data_module.h"
#include "data/table_fields.h"
#include "xbase/error.h"
#include "xbase/table.h"

#include <cmath>
#include <functional>
#include <variant>

namespace reports {

namespace {

using RD = ReportDefinition;
using Member =
    std::variant<QString RD::*, int RD::*, qint64 RD::*, bool RD::*, QDate RD::*, QByteArray RD::*>;

struct Field
{
    const char *name;
    Member member;
};

// Every field of MASSOT in the table's order.
const std::vector<Field> &fieldList()
{
    static const std::vector<Field> list{
        {"ID", &RD::ID},
        {"ID_OT", &RD::ID_OT},
        {"ID_GR", &RD::ID_GR},
        {"NO_OT", &RD::NO_OT},
        {"NPP", &RD::NPP},
        {"NAMEOT", &RD::NAMEOT},
        {"USLOT", &RD::USLOT},
        {"ZAG", &RD::ZAG},
        {"REC", &RD::REC},
        {"BEFOR", &RD::BEFOR},
        {"FORMULA", &RD::FORMULA},
        {"SUM", &RD::SUM},
        {"PARM", &RD::PARM},
        {"PGM", &RD::PGM},
        {"INFO", &RD::INFO},
        {"COLOR_TL", &RD::COLOR_TL},
        {"COLOR_TT", &RD::COLOR_TT},
        {"COLOR_TF", &RD::COLOR_TF},
        {"COLOR_ML", &RD::COLOR_ML},
        {"COLOR_MT", &RD::COLOR_MT},
        {"COLOR_MF", &RD::COLOR_MF},
        {"COLOR_IL", &RD::COLOR_IL},
        {"COLOR_IT", &RD::COLOR_IT},
        {"COLOR_IF", &RD::COLOR_IF},
        {"COLOR_BORD", &RD::COLOR_BORD},
        {"LEFT", &RD::LEFT},
        {"RIGHT", &RD::RIGHT},
        {"TOP", &RD::TOP},
        {"BOTTOM", &RD::BOTTOM},
        {"STRLIST", &RD::STRLIST},
        {"ORIENT", &RD::ORIENT},
        {"SRIFT", &RD::SRIFT},
        {"SIZE", &RD::SIZE},
        {"ITOG", &RD::ITOG},
        {"ITOG_BOLD", &RD::ITOG_BOLD},
        {"ITOG_CELLS", &RD::ITOG_CELLS},
        {"ITOG_ONLY", &RD::ITOG_ONLY},
        {"ITOG_LIST", &RD::ITOG_LIST},
        {"ITOG_FORM", &RD::ITOG_FORM},
        {"NUM_LIST", &RD::NUM_LIST},
        {"NUM_COLS", &RD::NUM_COLS},
        {"DAT_TIME", &RD::DAT_TIME},
        {"SAVE", &RD::SAVE},
        {"DAT1", &RD::DAT1},
        {"DAT2", &RD::DAT2},
        {"MAIN_MENU", &RD::MAIN_MENU},
        {"SELF_MENU", &RD::SELF_MENU},
        {"BOLD_MENU", &RD::BOLD_MENU},
        {"SORT", &RD::SORT},
        {"DESCENT", &RD::DESCENT},
        {"FLAGD", &RD::FLAGD},
        {"TYPEOT", &RD::TYPEOT},
        {"ROWDEL", &RD::ROWDEL},
        {"CELLPAD", &RD::CELLPAD},
        {"SRIFT_TIT", &RD::SRIFT_TIT},
        {"STYLE", &RD::STYLE},
        {"STYLE_TIT", &RD::STYLE_TIT},
        {"SIZE_TIT", &RD::SIZE_TIT},
        {"SRIFT_ITOG", &RD::SRIFT_ITOG},
        {"STYLE_ITOG", &RD::STYLE_ITOG},
        {"SIZE_ITOG", &RD::SIZE_ITOG},
        {"BORDERW", &RD::BORDERW},
        {"BORDERVS", &RD::BORDERVS},
        {"BORDERHS", &RD::BORDERHS},
        {"CELLVS", &RD::CELLVS},
        {"CELLHS", &RD::CELLHS},
        {"BORDERT", &RD::BORDERT},
        {"AUTOLIST", &RD::AUTOLIST},
        {"SRIFT_MENU", &RD::SRIFT_MENU},
        {"COLOR_MENU", &RD::COLOR_MENU},
        {"FON_MENU", &RD::FON_MENU},
        {"SIZE_MENU", &RD::SIZE_MENU},
        {"STYLE_MENU", &RD::STYLE_MENU},
        {"SHOW_DATE", &RD::SHOW_DATE},
        {"SHOW_FILTR", &RD::SHOW_FILTR},
        {"PUT_DATE", &RD::PUT_DATE},
        {"ARC", &RD::ARC},
        {"DOPSORT", &RD::DOPSORT},
        {"ITOG_PAGE", &RD::ITOG_PAGE},
        {"ITOG_REP", &RD::ITOG_REP},
        {"VAROT", &RD::VAROT},
        {"LOOKTXT", &RD::LOOKTXT},
        {"NAMETXT", &RD::NAMETXT},
        {"DOSCODIR", &RD::DOSCODIR},
        {"HEADFIRST", &RD::HEADFIRST},
        {"FOOTLAST", &RD::FOOTLAST},
        {"STRFIRST", &RD::STRFIRST},
        {"ITOGSEP", &RD::ITOGSEP},
        {"SPEED", &RD::SPEED},
        {"EDITREP", &RD::EDITREP},
        {"SHOWFILTR", &RD::SHOWFILTR},
        {"NOWDATE", &RD::NOWDATE},
        {"SHOW_ICO", &RD::SHOW_ICO},
        {"PRIM", &RD::PRIM},
        {"ACC", &RD::ACC},
        {"IDMENU", &RD::IDMENU},
        {"LINEBEFOR", &RD::LINEBEFOR},
        {"PATH_COPY", &RD::PATH_COPY},
        {"MONTH", &RD::MONTH},
        {"TYPEDAT", &RD::TYPEDAT},
        {"ID_SYSTEM", &RD::ID_SYSTEM},
        {"FILE", &RD::FILE},
        {"KEY_1", &RD::KEY_1},
        {"KEY_2", &RD::KEY_2},
        {"KEY_3", &RD::KEY_3},
        {"KVITOK", &RD::KVITOK},
        {"INDICNO", &RD::INDICNO},
        {"INDICCOUNT", &RD::INDICCOUNT},
        {"PAGESIZE", &RD::PAGESIZE},
        {"PAGEHEIGHT", &RD::PAGEHEIGHT},
        {"PAGEWIDTH", &RD::PAGEWIDTH},
        {"COD", &RD::COD},
        {"PARENT", &RD::PARENT},
        {"IS_FOLDER", &RD::IS_FOLDER},
        {"NORAS", &RD::NORAS},
    };
    return list;
}

template <class... F> struct Overloaded : F...
{
    using F::operator()...;
};
template <class... F> Overloaded(F...) -> Overloaded<F...>;

qint64 wholeNumber(double value)
{
    return std::isfinite(value) ? std::llround(value) : 0;
}

void readField(const xbase::Table &t, int i, RD &def, const Member &member)
{
    std::visit(Overloaded{
                   [&](QString RD::*m) {
                       QString text = QString::fromStdString(
                           t.fields()[size_t(i)].type == 'M' ? t.memoText(i) : t.text(i));
                       if (t.fields()[size_t(i)].type != 'M')
                           while (text.endsWith(QLatin1Char(' ')))
                               text.chop(1);
                       def.*m = text;
                   },
                   [&](int RD::*m) { def.*m = int(wholeNumber(t.number(i))); },
                   [&](qint64 RD::*m) { def.*m = wholeNumber(t.number(i)); },
                   [&](bool RD::*m) { def.*m = t.logical(i); },
                   [&](QDate RD::*m) {
                       const int32_t jdn = t.date(i);
                       def.*m = jdn == 0 ? QDate() : QDate::fromJulianDay(jdn);
                   },
                   [&](QByteArray RD::*m) {
                       const std::string bytes = t.memo(i);
                       def.*m = QByteArray(bytes.data(), qsizetype(bytes.size()));
                   },
               },
               member);
}

bool sameValue(const RD &a, const RD &b, const Member &member)
{
    return std::visit([&](auto m) { return a.*m == b.*m; }, member);
}

// Why the value cannot be stored in the field; empty when it can.
QString fitError(const xbase::Table &t, int i, const RD &def, const Member &member)
{
    const xbase::FieldInfo &f = t.fields()[size_t(i)];
    const auto *text = std::get_if<QString RD::*>(&member);
    if (text && f.type == 'C' && (def.**text).size() > f.length)
        return QStringLiteral("Текст поля %1 длиннее %2 знаков: «%3»")
            .arg(QString::fromStdString(f.name))
            .arg(f.length)
            .arg(def.**text);
    return {};
}

void writeField(xbase::Table &t, int i, const RD &def, const Member &member)
{
    std::visit(Overloaded{
                   [&](QString RD::*m) { t.setText(i, (def.*m).toStdString()); },
                   [&](int RD::*m) { t.setNumber(i, def.*m); },
                   [&](qint64 RD::*m) { t.setNumber(i, double(def.*m)); },
                   [&](bool RD::*m) { t.setLogical(i, def.*m); },
                   [&](QDate RD::*m) {
                       t.setDate(i, (def.*m).isValid() ? int32_t((def.*m).toJulianDay()) : 0);
                   },
                   [&](QByteArray RD::*m) {
                       t.setMemoBytes(
                           i, std::string_view((def.*m).constData(), size_t((def.*m).size())));
                   },
               },
               member);
}

bool isAlgorithm(const RD &def)
{
    return def.ID.trimmed() == QLatin1String("RAS");
}

// "отчет «Свод»" or "алгоритм «Аванс»".
QString named(const RD &def)
{
    return (isAlgorithm(def) ? QStringLiteral("алгоритм «%1»") : QStringLiteral("отчет «%1»"))
        .arg(def.NAMEOT);
}

QString failureText(const RD &def, const std::exception &e)
{
    const auto *x = dynamic_cast<const xbase::Error *>(&e);
    if (x && x->code == xbase::ErrorCode::LockConflict)
        return QStringLiteral("Не удалось сохранить %1: его сейчас изменяет другой пользователь. "
                              "Ничего не записано, повторите позже.")
            .arg(named(def));
    return QStringLiteral("Не удалось сохранить %1: %2")
        .arg(named(def), QString::fromStdString(e.what()));
}

// Sets every field `pick` names on the row being edited or appended. The values are checked
// first, so that a refused value leaves the row as it was.
bool putFields(xbase::Table &t, const RD &def, const std::function<bool(const Member &)> &pick,
               QString &error)
{
    std::vector<std::pair<int, const Member *>> chosen;
    for (const Field &f : fieldList()) {
        const int i = t.fieldIndex(f.name);
        if (i < 0 || !pick(f.member))
            continue;
        error = fitError(t, i, def, f.member);
        if (!error.isEmpty())
            return false;
        chosen.emplace_back(i, &f.member);
    }
    for (const auto &[i, member] : chosen)
        writeField(t, i, def, *member);
    return true;
}

bool openMassot(data::TDMform &dm)
{
    return data::detail::openBase(dm, dm.TableOt, "MASSOT", "ot1");
}

} // namespace

const std::vector<const char *> &DefinitionFieldNames()
{
    static const std::vector<const char *> names = [] {
        std::vector<const char *> out;
        for (const Field &f : fieldList())
            out.push_back(f.name);
        return out;
    }();
    return names;
}

ReportDefinition ReadDefinition(const xbase::Table &table)
{
    ReportDefinition def;
    def.recNo = int(table.recno());
    for (const Field &f : fieldList()) {
        const int i = table.fieldIndex(f.name);
        if (i >= 0)
            readField(table, i, def, f.member);
    }
    return def;
}

std::optional<ReportDefinition> LoadDefinition(data::TDMform &dm, int recNo)
{
    if (!openMassot(dm))
        return std::nullopt;
    try {
        xbase::Table &t = *dm.TableOt.get();
        if (recNo < 1 || uint32_t(recNo) > t.recCount()) {
            dm.messenger().ErrorBox(nullptr,
                                    QStringLiteral("Нет отчета с номером записи %1").arg(recNo));
            return std::nullopt;
        }
        t.goTo(uint32_t(recNo));
        if (t.isDeleted()) {
            dm.messenger().ErrorBox(nullptr,
                                    QStringLiteral("Отчет с номером записи %1 удален").arg(recNo));
            return std::nullopt;
        }
        return ReadDefinition(t);
    } catch (const std::exception &e) {
        dm.messenger().ErrorBox(nullptr,
                                QStringLiteral("Не удалось прочитать отчет (запись %1): %2")
                                    .arg(recNo)
                                    .arg(QString::fromStdString(e.what())));
        return std::nullopt;
    }
}

bool WriteDefinition(data::TDMform &dm, const ReportDefinition &changed,
                     const ReportDefinition &asRead)
{
    bool anyChange = false;
    for (const Field &f : fieldList())
        anyChange = anyChange || !sameValue(changed, asRead, f.member);
    if (!anyChange)
        return true;
    if (!openMassot(dm))
        return false;
    xbase::Table &t = *dm.TableOt.get();
    try {
        if (changed.recNo < 1 || uint32_t(changed.recNo) > t.recCount()) {
            dm.messenger().ErrorBox(nullptr,
                                    QStringLiteral("Не удалось сохранить %1: нет записи %2")
                                        .arg(named(changed))
                                        .arg(changed.recNo));
            return false;
        }
        t.goTo(uint32_t(changed.recNo));
        t.edit();
        QString error;
        if (!putFields(
                t, changed, [&](const Member &m) { return !sameValue(changed, asRead, m); },
                error)) {
            t.cancel();
            dm.messenger().ErrorBox(
                nullptr, QStringLiteral("Не удалось сохранить %1: %2").arg(named(changed), error));
            return false;
        }
        t.post();
        return true;
    } catch (const std::exception &e) {
        if (t.state() != xbase::Table::State::Browse)
            t.cancel();
        dm.messenger().ErrorBox(nullptr, failureText(changed, e));
        return false;
    }
}

bool StoreCopyFolder(data::TDMform &dm, ReportDefinition &def, const QString &folder)
{
    if (folder == def.PATH_COPY)
        return true;
    ReportDefinition changed = def;
    changed.PATH_COPY = folder;
    if (!WriteDefinition(dm, changed, def))
        return false;
    def = changed;
    return true;
}

int AppendDefinition(data::TDMform &dm, const ReportDefinition &def)
{
    if (!openMassot(dm))
        return 0;
    xbase::Table &t = *dm.TableOt.get();
    try {
        const uint32_t recNo = t.append();
        QString error;
        if (!putFields(
                t, def, [](const Member &) { return true; }, error)) {
            t.cancel();
            dm.messenger().ErrorBox(
                nullptr, QStringLiteral("Не удалось добавить %1: %2").arg(named(def), error));
            return 0;
        }
        t.post();
        return int(recNo);
    } catch (const std::exception &e) {
        if (t.state() != xbase::Table::State::Browse)
            t.cancel();
        dm.messenger().ErrorBox(nullptr, failureText(def, e));
        return 0;
    }
}

} // namespace reports
