// The rebuild of a table whose structure is older than the program's.
#include "data/structure_upgrade.h"
#include "data/table_fields.h"

#include "data/field_check.h"
#include "data/index_tags.h"
#include "data/table_swap.h"

#include "common/conversion_error.h"
#include "common/paths.h"
#include "xbase/error.h"
#include "xbase/table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <map>
#include <optional>

#include <unistd.h>

namespace data {

namespace {

struct FieldRow
{
    const char *name;
    const char *type;
    quint16 len;
};

// Every field is copied from the old table when it has one of the same name.
std::vector<StrucDbf> toStruc(std::initializer_list<FieldRow> rows)
{
    std::vector<StrucDbf> out;
    out.reserve(rows.size());
    for (const FieldRow &r : rows)
        out.push_back({QString::fromLatin1(r.name), QString::fromLatin1(r.type), r.len, 0,
                       QStringLiteral("*")});
    return out;
}

} // namespace

// ZSETUP: the settings of the base, one row.
const std::vector<StrucDbf> &SetupFields()
{
    static const std::vector<StrucDbf> list = toStruc({
        {"NAME_OR", "C", 50},   {"DT_C", "C", 6},       {"FIO_RUKOV", "C", 50},
        {"FIO_GLBUH", "C", 50}, {"FIO_KASS", "C", 50},  {"PANELVIEW", "N", 1},
        {"CORNERS", "L", 1},    {"FLAGS", "C", 3},      {"FLAG_CLOSE", "N", 2},
        {"TNZAP", "N", 6},      {"VOPZAP", "N", 6},     {"KOL_MES", "N", 5},
        {"VOP1", "N", 3},       {"VOP2", "N", 3},       {"VOPDEL", "L", 1},
        {"VOPFIND", "L", 1},    {"PATH", "C", 250},     {"ADDRES", "C", 50},
        {"GOROD", "C", 50},     {"RS", "C", 50},        {"INN", "C", 50},
        {"NAME", "C", 50},      {"HINT", "N", 1},       {"CORNER", "N", 1},
        {"COLORHINT", "N", 15}, {"PANELOR", "N", 1},    {"PANELHV", "N", 1},
        {"PANELLEN", "N", 5},   {"OKPF", "C", 50},      {"OKFS", "C", 50},
        {"INDEX", "C", 6},      {"RESP", "C", 50},      {"RAYON", "C", 50},
        {"STREET", "C", 50},    {"HOUSE", "C", 10},     {"BALK", "C", 10},
        {"CONSTRUC", "C", 10},  {"FLAT", "C", 10},      {"CODREG", "C", 2},
        {"CLOSEMSG", "L", 1},   {"FS_IN", "L", 1},      {"SOUNDIN", "C", 100},
        {"FS_PAR", "L", 1},     {"SOUNDPAR", "C", 100}, {"FS_OT", "L", 1},
        {"SOUNDOT", "C", 100},  {"FS_NAC", "L", 1},     {"SOUNDNAC", "C", 100},
        {"FS_UD", "L", 1},      {"SOUNDUD", "C", 100},  {"FS_ERR", "L", 1},
        {"SOUNDERR", "C", 100}, {"FS_MSG", "L", 1},     {"SOUNDMSG", "C", 100},
        {"FS_DLG", "L", 1},     {"SOUNDDLG", "C", 100}, {"FS_OUT", "L", 1},
        {"SOUNDOUT", "C", 100}, {"FISKAL", "L", 1},     {"E_MAIL", "C", 30},
        {"IGNOREST", "L", 1},   {"COLORBUT", "L", 1},   {"COLORWIN", "N", 15},
        {"MSGBOLD", "L", 1},    {"VOP3", "N", 3},       {"PATH_KLADR", "C", 100},
        {"START1", "L", 1},     {"START2", "L", 1},     {"VOP4", "N", 3},
        {"TABDRAG", "L", 1},    {"PANELH", "N", 5},
    });
    return list;
}

// USERS: the operators. PAROL is wide enough for the salted hash the program stores.
const std::vector<StrucDbf> &UsersFields()
{
    static const std::vector<StrucDbf> list = toStruc({
        {"ID", "N", 5},
        {"NAME", "C", 20},
        {"PAROL", "C", 100},
        {"STAT", "C", 3},
        {"FAM_OP", "C", 20},
        {"IMIA_OP", "C", 20},
        {"OTCH_OP", "C", 20},
        {"FLAGS", "C", 30},
        {"VUF", "N", 1},
        {"IDFORMS", "N", 5},
        {"PARM", "C", 10},
    });
    return list;
}

// SYSFILE: the catalogue of reference books and journals.
const std::vector<StrucDbf> &SysFileFields()
{
    static const std::vector<StrucDbf> list = toStruc({
        {"NPP", "N", 5},         {"IMREC", "C", 20},   {"TYPE", "C", 10},
        {"NUM", "N", 3},         {"GROUP", "C", 30},   {"NAME", "C", 100},
        {"NAME_SHORT", "C", 50}, {"MSG_DEL", "C", 50}, {"NAME_REC", "C", 20},
        {"SHOW_MENU", "L", 1},   {"TYPE_KEY", "C", 1}, {"LEN_KEY", "N", 2},
        {"SPRUSER", "C", 2},     {"SHOW_JUR", "L", 1}, {"SHOW_DOP", "L", 1},
        {"COD_NAME", "C", 10},   {"PERIOD", "L", 1},   {"ACC", "C", 10},
        {"PATH", "C", 50},       {"AUTHOR", "C", 30},
    });
    return list;
}

// STRUC: the field dictionary of the configurable tables. FIELD_OLD keeps the name a field had
// in its table before it was renamed in the dictionary, so that restructuring carries its values.
const std::vector<StrucDbf> &StrucFields()
{
    static const std::vector<StrucDbf> list = toStruc({
        {"FILE_COD", "C", 10},  {"NO_OT", "N", 5},      {"FIELD_COD", "N", 10},
        {"FIELD_USL", "N", 3},  {"FIELD_NUMB", "N", 6}, {"FIELD_NAME", "C", 20},
        {"FIELD_TYPE", "C", 1}, {"FIELD_LEN", "N", 3},  {"FIELD_DEC", "N", 3},
        {"EDIZ", "N", 2},       {"EVAL", "N", 1},       {"FIELD_MSG", "C", 150},
        {"WIN_MSG", "C", 150},  {"TYPE_EDIT", "C", 15}, {"SHORT_MSG", "C", 20},
        {"SHOW_TITLE", "L", 1}, {"EDIT_TITLE", "L", 1}, {"SHOW_WIN", "L", 1},
        {"EDIT_WIN", "L", 1},   {"DATN", "C", 1},       {"DATK", "C", 1},
        {"TITLE_LEN", "N", 3},  {"WIN_LEN", "N", 3},    {"SPRAV", "C", 10},
        {"USE_SPRAV", "L", 1},  {"LIM_LEN", "N", 3},    {"LOOK_RAS", "L", 1},
        {"ARCHIV", "L", 1},     {"FLAG_EDIT", "L", 1},  {"CLEAR", "L", 1},
        {"NDS", "L", 1},        {"TABORDER", "N", 5},   {"COUNT_USL", "N", 3},
        {"MENU_MSG", "C", 30},  {"SHOW_MENU", "L", 1},  {"OT_LEN", "N", 3},
        {"TITLE_SPI", "N", 3},  {"NEED", "N", 1},       {"SHOW_ARC", "L", 1},
        {"SHOW_TN", "L", 1},    {"LEN_PIX", "L", 1},    {"FIELD_OLD", "C", 20},
    });
    return list;
}

// MASSOT: reports and algorithms; the last fields came with later versions.
const std::vector<StrucDbf> &ReportsFields()
{
    static const std::vector<StrucDbf> list = toStruc({
        {"ID", "C", 3},          {"ID_OT", "C", 10},      {"ID_GR", "N", 5},
        {"NO_OT", "N", 10},      {"NPP", "N", 10},        {"NAMEOT", "C", 100},
        {"USLOT", "M", 10},      {"ZAG", "M", 10},        {"REC", "M", 10},
        {"BEFOR", "M", 10},      {"FORMULA", "M", 10},    {"SUM", "M", 10},
        {"PARM", "M", 10},       {"PGM", "M", 10},        {"INFO", "M", 10},
        {"COLOR_TL", "N", 15},   {"COLOR_TT", "N", 15},   {"COLOR_TF", "N", 15},
        {"COLOR_ML", "N", 15},   {"COLOR_MT", "N", 15},   {"COLOR_MF", "N", 15},
        {"COLOR_IL", "N", 15},   {"COLOR_IT", "N", 15},   {"COLOR_IF", "N", 15},
        {"COLOR_BORD", "N", 15}, {"LEFT", "N", 3},        {"RIGHT", "N", 3},
        {"TOP", "N", 3},         {"BOTTOM", "N", 3},      {"STRLIST", "N", 3},
        {"ORIENT", "N", 1},      {"SRIFT", "C", 30},      {"SIZE", "N", 3},
        {"ITOG", "L", 1},        {"ITOG_BOLD", "L", 1},   {"ITOG_CELLS", "L", 1},
        {"ITOG_ONLY", "L", 1},   {"ITOG_LIST", "L", 1},   {"ITOG_FORM", "L", 1},
        {"NUM_LIST", "L", 1},    {"NUM_COLS", "L", 1},    {"DAT_TIME", "L", 1},
        {"SAVE", "N", 1},        {"DAT1", "D", 8},        {"DAT2", "D", 8},
        {"MAIN_MENU", "L", 1},   {"SELF_MENU", "L", 1},   {"BOLD_MENU", "L", 1},
        {"SORT", "N", 2},        {"DESCENT", "L", 1},     {"FLAGD", "N", 3},
        {"TYPEOT", "N", 3},      {"ROWDEL", "N", 1},      {"CELLPAD", "N", 3},
        {"SRIFT_TIT", "C", 30},  {"STYLE", "C", 4},       {"STYLE_TIT", "C", 4},
        {"SIZE_TIT", "N", 3},    {"SRIFT_ITOG", "C", 30}, {"STYLE_ITOG", "C", 4},
        {"SIZE_ITOG", "N", 3},   {"BORDERW", "N", 3},     {"BORDERVS", "N", 3},
        {"BORDERHS", "N", 3},    {"CELLVS", "N", 3},      {"CELLHS", "N", 3},
        {"BORDERT", "N", 3},     {"AUTOLIST", "L", 1},    {"SRIFT_MENU", "C", 30},
        {"COLOR_MENU", "N", 15}, {"FON_MENU", "N", 15},   {"SIZE_MENU", "N", 3},
        {"STYLE_MENU", "C", 4},  {"SHOW_DATE", "L", 1},   {"SHOW_FILTR", "L", 1},
        {"PUT_DATE", "L", 1},    {"ARC", "L", 1},         {"DOPSORT", "C", 20},
        {"ITOG_PAGE", "C", 20},  {"ITOG_REP", "C", 20},   {"VAROT", "N", 1},
        {"LOOKTXT", "L", 1},     {"NAMETXT", "C", 100},   {"DOSCODIR", "L", 1},
        {"HEADFIRST", "L", 1},   {"FOOTLAST", "L", 1},    {"STRFIRST", "N", 3},
        {"ITOGSEP", "L", 1},     {"SPEED", "L", 1},       {"EDITREP", "L", 1},
        {"SHOWFILTR", "L", 1},   {"NOWDATE", "L", 1},     {"SHOW_ICO", "L", 1},
        {"PRIM", "M", 10},       {"ACC", "C", 10},        {"IDMENU", "N", 1},
        {"LINEBEFOR", "L", 1},   {"PATH_COPY", "C", 100}, {"MONTH", "L", 1},
        {"TYPEDAT", "N", 1},     {"ID_SYSTEM", "C", 30},  {"FILE", "C", 20},
        {"KEY_1", "N", 1},       {"KEY_2", "N", 1},       {"KEY_3", "N", 1},
        {"KVITOK", "L", 1},      {"INDICNO", "L", 1},     {"INDICCOUNT", "N", 3},
        {"PAGESIZE", "N", 3},    {"PAGEHEIGHT", "N", 10}, {"PAGEWIDTH", "N", 10},
        {"COD", "N", 10},        {"PARENT", "N", 10},     {"IS_FOLDER", "N", 1},
        {"NORAS", "L", 1},
    });
    return list;
}

// COMMONDB\SETUP: the list of bases, kept beside the program in the Windows code page.
const std::vector<StrucDbf> &BaseListFields()
{
    static const std::vector<StrucDbf> list = toStruc({
        {"ID", "N", 5},
        {"NAME", "C", 50},
        {"PATH", "C", 250},
        {"ACTIVE", "N", 10},
        {"FLAGS", "C", 10},
        {"DATE", "D", 8},
        {"TIME", "C", 10},
        {"COMMENTS", "C", 50},
        {"AUTHOR", "C", 20},
    });
    return list;
}

int CountDifferingFields(const xbase::Table &table, const std::vector<StrucDbf> &fields)
{
    int count = 0;
    for (const StrucDbf &f : fields)
        if (CheckField(&table, f.Name, f.Type, f.Dec, f.Len) != 0)
            ++count;
    return count;
}

namespace {

bool isMemoType(char type)
{
    return type == 'M' || type == 'G';
}

bool isNumberType(char type)
{
    return type == 'N' || type == 'F';
}

bool isBusy(const xbase::Error &e)
{
    return e.code == xbase::ErrorCode::SharingViolation || e.code == xbase::ErrorCode::LockConflict;
}

// The layout of the new table: the list, except that a text or number field the old table has
// wider (with the same type and decimals) keeps its width, so no value is cut.
std::vector<StrucDbf> layoutFor(const xbase::Table &old, std::vector<StrucDbf> fields)
{
    for (StrucDbf &f : fields) {
        const int i = old.fieldIndex(f.Name.toStdString());
        if (i < 0)
            continue;
        const xbase::FieldInfo &o = old.fields()[size_t(i)];
        const char type = f.Type.at(0).toLatin1();
        if (o.type == type && (type == 'C' || isNumberType(type)) && o.decimals == f.Dec &&
            o.length > f.Len)
            f.Len = o.length;
    }
    return fields;
}

// Copies one value between fields of the same name; both tables use one code page.
void copyValue(const xbase::Table &from, int s, xbase::Table &to, int t)
{
    const xbase::FieldInfo &sf = from.fields()[size_t(s)];
    const xbase::FieldInfo &tf = to.fields()[size_t(t)];
    if (isMemoType(tf.type)) {
        const std::string value =
            isMemoType(sf.type) ? from.memo(s) : std::string(from.rawField(s));
        const size_t end = value.find_last_not_of(' ');
        if (end != std::string::npos)
            to.setMemoBytes(t, std::string_view(value).substr(0, end + 1));
    } else if (isMemoType(sf.type)) {
        if (tf.type == 'C')
            to.setRaw(t, from.memo(s));
    } else if (sf.type == tf.type &&
               (sf.type == 'C' || (sf.length == tf.length && sf.decimals == tf.decimals))) {
        to.setRaw(t, from.rawField(s));
    } else if (isNumberType(tf.type) && isNumberType(sf.type)) {
        to.setNumber(t, from.number(s));
    } else if (!from.isEmpty(s)) {
        try {
            to.setText(t, from.text(s));
        } catch (const xbase::Error &) {
            // A value the field's new type cannot hold stays empty.
        }
    }
}

// The old table's field of each field of the new table, by one source list of the plan.
std::vector<std::pair<int, int>> sourcePairs(const xbase::Table &from, const xbase::Table &to,
                                             const std::vector<QString> &sources)
{
    std::vector<std::pair<int, int>> pairs; // source field -> target field
    for (size_t t = 0; t < to.fields().size() && t < sources.size(); ++t) {
        const int s = sources[t].isEmpty() ? -1 : from.fieldIndex(sources[t].toStdString());
        if (s >= 0)
            pairs.emplace_back(s, int(t));
    }
    return pairs;
}

// The text of a value as it goes into a character field: numbers trimmed, dates dd.mm.yyyy,
// logicals T/F, texts without their trailing blanks.
std::string valueText(const xbase::Table &from, int s)
{
    std::string text = isMemoType(from.fields()[size_t(s)].type) ? from.memo(s) : from.text(s);
    const size_t end = text.find_last_not_of(' ');
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text;
}

// What keeps a value from going across unchanged.
struct ValueProblem
{
    std::string value;   // the old value as text
    std::string becomes; // what the new field would hold; empty: it cannot hold the value at all
};

bool isLogicalText(const QString &v)
{
    for (const char *t : {"T", "F", ".T.", ".F.", "Y", "N"})
        if (v == QLatin1String(t))
            return true;
    return false;
}

// Copies one value converted to its new field's type. A value that does not convert, does not
// fit, or would come out changed (a number rounded to fewer decimals) gives its problem; what
// the new row then holds does not matter, as the rebuild is refused.
std::optional<ValueProblem> copyExactly(const xbase::Table &from, int s, xbase::Table &to, int t)
{
    const xbase::FieldInfo &sf = from.fields()[size_t(s)];
    const xbase::FieldInfo &tf = to.fields()[size_t(t)];
    if (isMemoType(tf.type) || (sf.type == tf.type && tf.type != 'C' && !isNumberType(tf.type)) ||
        (sf.type == tf.type && sf.length == tf.length && sf.decimals == tf.decimals)) {
        copyValue(from, s, to, t);
        return std::nullopt;
    }
    // A blank value stays blank (a zero is a value and goes across).
    if (!isMemoType(sf.type) && from.rawField(s).find_first_not_of(' ') == std::string_view::npos)
        return std::nullopt;
    const std::string text = valueText(from, s);
    const ValueProblem refused{text, {}};
    try {
        switch (tf.type) {
        case 'C':
            if (QString::fromStdString(text).size() > tf.length)
                return refused;
            to.setText(t, text);
            break;
        case 'N':
        case 'F': {
            double value = 0;
            if (isNumberType(sf.type)) {
                value = from.number(s);
            } else {
                bool number = false;
                value = QString::fromStdString(text).trimmed().toDouble(&number);
                if (!number)
                    return refused;
            }
            to.setNumber(t, value);
            // Fewer decimals round: the value the field now holds must be the old one.
            if (to.number(t) != value) {
                std::string now(to.rawField(t));
                now.erase(0, now.find_first_not_of(' '));
                return ValueProblem{text, now};
            }
            break;
        }
        case 'L': {
            const QString v = QString::fromStdString(text).trimmed().toUpper();
            if (!isLogicalText(v))
                return refused;
            to.setLogical(t, v == QLatin1String("T") || v == QLatin1String(".T.") ||
                                 v == QLatin1String("Y"));
            break;
        }
        default:
            to.setText(t, text);
        }
    } catch (const xbase::Error &) {
        return refused;
    }
    return std::nullopt;
}

// The values of one new field that do not go across unchanged: the first and how many.
struct FieldProblems
{
    uint32_t firstRecord = 0;
    ValueProblem first;
    uint32_t count = 0;
};

// A value as the refusal shows it: long texts (memos) cut.
QString shownValue(const std::string &value)
{
    constexpr int kShown = 60;
    const QString v = QString::fromStdString(value).simplified();
    return v.size() > kShown ? v.left(kShown) + QStringLiteral("…") : v;
}

// One line per field whose values do not go across unchanged: the field, its first record and
// value, and how many records have such values.
QString refusalText(const xbase::Table &to, const std::map<int, FieldProblems> &problems)
{
    QStringList lines;
    for (const auto &[t, p] : problems) {
        const QString field = QString::fromStdString(to.fields()[size_t(t)].name);
        QString line = QStringLiteral("Не могу перенести значение поля %1 записи %2: %3")
                           .arg(field)
                           .arg(p.firstRecord)
                           .arg(shownValue(p.first.value));
        if (!p.first.becomes.empty())
            line += QStringLiteral(" стало бы %1").arg(QString::fromStdString(p.first.becomes));
        lines << line + QStringLiteral(" (таких записей: %1)").arg(p.count);
    }
    return lines.join(QLatin1Char('\n'));
}

// Asked between rows: the user stopped the copy.
struct CopyCancelled
{
};

// Every record of `from`, deleted ones with their mark, in record order.
void copyRows(xbase::Table &from, xbase::Table &to, const RebuildPlan &plan,
              const RebuildOptions &options)
{
    std::vector<std::vector<std::pair<int, int>>> lists;
    for (const std::vector<QString> &sources : plan.sources)
        lists.push_back(sourcePairs(from, to, sources));
    const uint32_t count = from.recCount();
    std::map<int, FieldProblems> problems; // by field of the new table
    common::ProgressSink *progress = options.progress;
    if (progress)
        progress->setMaximum(int(count));
    for (uint32_t r = 1; r <= count; ++r) {
        if (progress) {
            progress->setPosition(int(r - 1));
            if (progress->cancelRequested())
                throw CopyCancelled{};
        }
        from.goTo(r);
        const size_t list = plan.rowSources ? plan.rowSources(from) : 0;
        to.append();
        if (list < lists.size())
            for (const auto &[s, t] : lists[list]) {
                if (!options.exactValues) {
                    copyValue(from, s, to, t);
                } else if (std::optional<ValueProblem> p = copyExactly(from, s, to, t)) {
                    FieldProblems &field = problems[t];
                    if (field.count++ == 0) {
                        field.firstRecord = r;
                        field.first = std::move(*p);
                    }
                }
            }
        if (from.isDeleted())
            to.remove();
        to.post();
    }
    if (progress)
        progress->setPosition(int(count));
    // Every row was looked at, so the refusal can say how many records hold such values.
    if (!problems.empty())
        throw common::ConversionError(refusalText(to, problems));
}

void removeTemps(const QString &folder, const QString &stem)
{
    for (const char *ext : {".dbf", ".fpt", ".cdx"})
        QFile::remove(QDir(folder).filePath(stem + QLatin1String(ext)));
}

// The name of the table's memo or index file: the existing one whatever its case, else the
// table's name with the extension in the case of the table's own.
QString siblingName(const QString &folder, const QString &dbfName, const QString &ext)
{
    const QString stem = QFileInfo(dbfName).completeBaseName();
    const common::ResolvedPath r = common::ResolveStoredPath(folder, stem + QLatin1Char('.') + ext);
    if (r.ok)
        return QFileInfo(r.path).fileName();
    const bool upper = QFileInfo(dbfName).suffix() == QFileInfo(dbfName).suffix().toUpper();
    return stem + QLatin1Char('.') + (upper ? ext.toUpper() : ext.toLower());
}

bool exists(const QString &folder, const QString &name)
{
    return QFileInfo::exists(QDir(folder).filePath(name));
}

// The swap of the old files for the new set written under `stem`.
TableSwap swapFor(const QString &folder, const QString &dbfName, const QString &bare,
                  const QString &stem)
{
    TableSwap swap;
    swap.folder = folder;
    swap.tableName = bare;
    swap.replace.emplace_back(stem + QStringLiteral(".dbf"), dbfName);
    for (const char *ext : {"fpt", "cdx"}) {
        const QString target = siblingName(folder, dbfName, QLatin1String(ext));
        const QString fresh = stem + QLatin1Char('.') + QLatin1String(ext);
        if (exists(folder, fresh))
            swap.replace.emplace_back(fresh, target);
        else if (exists(folder, target))
            swap.remove.push_back(target);
    }
    return swap;
}

class Rebuild
{
public:
    Rebuild(TDMform &dm, const QString &dbfPath, const QString &bare, xbase::CodePage codePage,
            const RebuildOptions &options)
        : dm_(dm), folder_(QFileInfo(dbfPath).path()), dbfName_(QFileInfo(dbfPath).fileName()),
          bare_(bare), codePage_(codePage), options_(options)
    {
    }

    bool cancelled() const { return cancelled_; }

    // Writes the new table from `old` (held exclusively) and swaps it in. False after the
    // message was shown, or when the user stopped the copy (cancelled()).
    bool run(xbase::Table &old, const RebuildPlan &plan)
    {
        RemoveSwapTemps(folder_, bare_);
        const QString stem = SwapTempStem(folder_, bare_);
        const QString tempDbf = QDir(folder_).filePath(stem + QStringLiteral(".dbf"));
        if (!dm_.CreateDBF(tempDbf, dm_.TableWork, plan.fields,
                           codePage_ == xbase::CodePage::Cp866))
            return false; // CreateDBF has shown why; the old table is untouched
        QString error = fill(old, tempDbf, plan);
        if (cancelled_ || plain_) {
            removeTemps(folder_, stem);
            if (plain_)
                dm_.messenger().ErrorBox(nullptr, error);
            return false;
        }
        if (error.isEmpty()) {
            error = SwapTableFiles(swapFor(folder_, dbfName_, bare_, stem));
            if (!error.isEmpty() && QFileInfo::exists(SwapJournalPath(folder_, bare_)))
                return fail(error + QStringLiteral("\nЗамена файлов будет завершена при "
                                                   "следующем запуске программы."));
        }
        if (!error.isEmpty()) {
            removeTemps(folder_, stem);
            return fail(error);
        }
        return true;
    }

private:
    QString fill(xbase::Table &old, const QString &tempDbf, const RebuildPlan &plan)
    {
        try {
            xbase::OpenOptions o;
            o.path = tempDbf.toStdString();
            o.exclusive = true;
            o.codePage = codePage_;
            o.openIndex = false;
            std::unique_ptr<xbase::Table> fresh = dm_.environment().open(o);
            if (options_.progress) {
                options_.progress->begin(options_.progressTexts);
                options_.progress->allowCancel();
            }
            struct EndProgress
            {
                common::ProgressSink *sink;
                ~EndProgress()
                {
                    if (sink)
                        sink->end();
                }
            } endProgress{options_.progress};
            copyRows(old, *fresh, plan, options_);
            if (const TableTags *tags = FindTableTags(bare_); tags && !tags->tags.empty())
                BuildTags(*fresh, *tags, nullptr);
            fresh->close();
        } catch (const CopyCancelled &) {
            cancelled_ = true;
        } catch (const common::ConversionError &e) {
            plain_ = true; // the value's own message says all
            return e.text();
        } catch (const std::exception &e) {
            return QString::fromStdString(e.what());
        }
        return {};
    }

    bool fail(const QString &reason)
    {
        dm_.messenger().ErrorBox(
            nullptr,
            QStringLiteral("Не могу обновить структуру таблицы %1:\n%2").arg(bare_, reason));
        return false;
    }

    TDMform &dm_;
    QString folder_;
    QString dbfName_;
    QString bare_;
    xbase::CodePage codePage_;
    const RebuildOptions &options_;
    bool cancelled_ = false;
    bool plain_ = false;
};

} // namespace

UpgradeStatus CheckTableStructure(TDMform &dm, TableObject &table, const OpenRequest &reopen,
                                  const std::vector<StrucDbf> &fields)
{
    return UpgradeTable(dm, table, reopen,
                        [&fields](const xbase::Table &old) -> std::optional<RebuildPlan> {
                            if (CountDifferingFields(old, fields) == 0)
                                return std::nullopt;
                            RebuildPlan plan;
                            plan.fields = layoutFor(old, fields);
                            plan.sources.emplace_back();
                            for (const StrucDbf &f : plan.fields)
                                plan.sources.back().push_back(f.Name);
                            return plan;
                        });
}

UpgradeStatus UpgradeTable(TDMform &dm, TableObject &table, const OpenRequest &reopen,
                           const RebuildPlanner &planner, const RebuildOptions &options)
{
    const QString bare = BareTableName(reopen.name);
    // The opener finishes a swap a crash interrupted before it reads the files.
    if (!table.isOpen() && !detail::openInOrder(dm, table, reopen))
        return UpgradeStatus::Failed;
    if (!planner(*table.get()))
        return UpgradeStatus::UpToDate;

    const QString dbfPath = table.filePath();
    const xbase::CodePage codePage = reopen.oem ? xbase::CodePage::Cp866 : xbase::CodePage::Cp1251;
    dm.CloseTable(table);
    auto reopenAs = [&](UpgradeStatus status) {
        if (!detail::openInOrder(dm, table, reopen))
            return UpgradeStatus::Failed;
        return status;
    };

    // From here to the swap the table is ours alone: nobody can change it between the
    // comparison and the copy, and nobody reads files that are being replaced.
    std::unique_ptr<xbase::Table> old;
    try {
        xbase::OpenOptions o;
        o.path = dbfPath.toStdString();
        o.exclusive = true;
        o.codePage = codePage;
        o.openIndex = false;
        old = dm.environment().open(o);
    } catch (const xbase::Error &e) {
        if (isBusy(e))
            dm.messenger().WarningBox(
                nullptr, !options.busyMessage.isEmpty()
                             ? options.busyMessage
                             : QStringLiteral("Структуру таблицы %1 нужно обновить, но она "
                                              "открыта на другом рабочем месте.\nЗакройте "
                                              "программу на всех рабочих местах и запустите ее "
                                              "снова.")
                                   .arg(bare));
        else
            dm.messenger().ErrorBox(nullptr, QString::fromStdString(e.what()));
        reopenAs(UpgradeStatus::Refused);
        return isBusy(e) ? UpgradeStatus::Refused : UpgradeStatus::Failed;
    }
    const std::optional<RebuildPlan> plan = planner(*old);
    if (!plan) { // upgraded meanwhile by another station
        old.reset();
        return reopenAs(UpgradeStatus::UpToDate);
    }
    Rebuild rebuild(dm, dbfPath, bare, codePage, options);
    const bool rebuilt = rebuild.run(*old, *plan);
    old->close();
    old.reset();
    if (rebuild.cancelled())
        return reopenAs(UpgradeStatus::Cancelled);
    // A swap left half done pairs files of two layouts: nobody may read them until the next
    // start finishes it.
    if (QFileInfo::exists(SwapJournalPath(QFileInfo(dbfPath).path(), bare)))
        return UpgradeStatus::Failed;
    const UpgradeStatus status = reopenAs(rebuilt ? UpgradeStatus::Rebuilt : UpgradeStatus::Failed);
    return rebuilt ? status : UpgradeStatus::Failed;
}

} // namespace data
