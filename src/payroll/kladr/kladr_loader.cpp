/*
 * Loads the KLADR address classifier from KLADR.DBF and STREET.DBF into the district, city,
 * village and street tables of the base. Load checks both sources, clears the tables if asked,
 * opens them and runs LoadRows over the objects and then the streets. LoadRows drops malformed,
 * superseded and unwanted rows, picks the table by code and type, and PutKladrRow adds or updates
 * the row under its key. LoadRegions and the marks must come before Load, since with no region
 * marked nothing is written. The folder and codePage must be set by then too, as openSource uses
 * both.
 */
#include "payroll/kladr/kladr_loader.h"

#include "common/dates.h"
#include "common/field_types.h"
#include "common/file_routines.h"
#include "common/messenger.h"
#include "common/progress_sink.h"
#include "data/base_files/step_hook.h"
#include "data/data_module.h"
#include "data/field_check.h"
#include "xbase/codepage.h"
#include "xbase/environment.h"
#include "xbase/error.h"
#include "xbase/table.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace payroll {

namespace {

// The fields both source files must have (character, at least this wide), in the order of the
// failure list, with the list's labels.
struct SourceField
{
    const char *name;
    // The least width accepted. For CODE, checkSource puts its own width in place of this one,
    // because the two files differ there.
    int width;
    // Labels after the first bring their own comma, so checkSource can join the failing ones
    // without a separator.
    const char *label;
};
constexpr SourceField kSourceFields[] = {
    {"NAME", 40, "NAME"},    {"SOCR", 10, ", SODE"},   {"CODE", 11, ", CODE"},
    {"INDEX", 6, ", INDEX"}, {"GNINMB", 4, ", GNIMB"}, {"OCATD", 11, ", OCATD"},
};

// Code widths: a settlement's code (region, district, city, settlement) and a street's (the
// settlement's and 4 digits); the published files add the two digits of the actuality sign.
constexpr int kObjectCode = 11;
// For example, the settlement "77000000000" and the street digits "0123" make "770000000000123"; a
// sign of "00" brings that to 17 characters.
constexpr int kStreetCode = 15;
constexpr int kSignWidth = 2;

// A field the table lacks reads as an empty text, the same as a blank one.
QString fieldText(const xbase::Table &t, const char *field)
{
    const int i = t.fieldIndex(field);
    return i < 0 ? QString() : QString::fromStdString(t.text(i)).trimmed();
}

// A field the table lacks is passed over silently, and the rest of the row is still written.
void setField(xbase::Table &t, const char *field, const QString &value)
{
    const int i = t.fieldIndex(field);
    if (i >= 0)
        t.setText(i, value.toStdString());
}

bool fitsCodePage(const QString &text, xbase::CodePage cp)
{
    // Going by UTF-32 makes a character outside the basic plane one unit instead of two
    // surrogates. ASCII is taken as present in both code pages, and a negative result means the
    // page has no byte for the character.
    for (const char32_t c : text.toStdU32String())
        if (c >= 0x80 && xbase::fromUnicode(c, cp) < 0)
            return false;
    return true;
}

// Accepts ASCII digits only, where QChar::isDigit would also take digits of other scripts. An
// empty text passes, so callers check the length first.
bool allDigits(const QString &s)
{
    for (const QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// In the same order as Targets::objects; Load opens table t under name t.
const char *const kTargetNames[] = {"DISTRICT", "CITY", "VILLAGE", "STREET"};

} // namespace

// A code with nine zeros after the region digits is a region itself. Only one of type "Г" is kept,
// as a city: "77000000000" with "Г" goes to City, "50000000000" with "ОБЛ" nowhere. This test has
// to come first, or a region would fall through to Village. Below region level, a type that is
// neither city, district nor republic counts as a village.
KladrTarget RouteKladrObject(const QString &code, const QString &socr)
{
    const QString type = socr.trimmed().toUpper();
    const bool city = type == QStringLiteral("Г") || type == QStringLiteral("ПГТ");
    if (code.mid(2, kObjectCode - 2) == QStringLiteral("000000000"))
        return type == QStringLiteral("Г") ? KladrTarget::City : KladrTarget::None;
    if (city)
        return KladrTarget::City;
    if (type == QStringLiteral("Р-Н"))
        return KladrTarget::District;
    if (type == QStringLiteral("РЕСП"))
        return KladrTarget::None;
    return KladrTarget::Village;
}

// There are three answers: nullopt for text that is no code, an empty string for a superseded
// record, and otherwise the code with whatever sign it has. For objects "7700000000000" is
// returned whole, "7700000000051" gives the empty string, and "77000000000" without a sign is
// taken as current.
std::optional<QString> CurrentKladrCode(const QString &text, bool streets)
{
    const QString code = text.trimmed().toUpper();
    const int width = streets ? kStreetCode : kObjectCode;
    if (code.size() < width || !allDigits(code))
        return std::nullopt;
    if (code.size() >= width + kSignWidth && code.mid(width, kSignWidth) != QStringLiteral("00"))
        return QString();
    return code;
}

std::optional<KladrCodePage> HeaderCodePage(const QString &file)
{
    const std::optional<QByteArray> read = common::ReadFileHead(file, 32);
    if (!read)
        return std::nullopt;
    const QByteArray &header = *read;
    if (header.size() < 32)
        return std::nullopt;
    // Byte 29 of a DBF header names the code page. Other values, zero among them, decide nothing,
    // and DetectCodePage then looks at the text itself.
    switch (static_cast<unsigned char>(header[29])) {
    case 0x26:
    case 0x65:
        return KladrCodePage::Dos;
    case 0xC9:
        return KladrCodePage::Win;
    default:
        return std::nullopt;
    }
}

namespace {

// A published file shorter than its header says was cut (a copy or an unpacking broke off). The
// engine reads such a table up to its last whole record, as it does for an append cut short; a
// classifier missing its tail must not be loaded as if it were whole.
QString truncatedText(const QString &file, const QString &label)
{
    const std::optional<QByteArray> read =
        file.isEmpty() ? std::nullopt : common::ReadFileHead(file, 12);
    // A file that is absent or cannot be read gives no complaint here; Load deals with a missing
    // source when it opens it.
    if (!read)
        return {};
    const QByteArray &h = *read;
    if (h.size() < 12)
        return {};
    // DBF headers store numbers low byte first. Bytes 4 to 7 hold the record count, 8 and 9 the
    // header length, 10 and 11 the record length.
    auto u16 = [&](int at) { return quint32(uchar(h[at])) | quint32(uchar(h[at + 1])) << 8; };
    const quint64 count = u16(4) | quint64(u16(6)) << 16;
    // Computed in 64 bits, as a large count times the record length can exceed 32. A header of 225
    // bytes and 100 records of 80 need 8225 bytes; a longer file passes, so an end-of-file mark
    // does no harm.
    const quint64 need = quint64(u16(8)) + count * u16(10);
    if (quint64(QFileInfo(file).size()) >= need)
        return {};
    return QStringLiteral("Файл ") + label +
           QStringLiteral(
               " поврежден: он короче, чем указано в его заголовке. Загрузка невозможна.");
}

} // namespace

// The base's tables a phase writes, each on its tag for the key.
struct KladrLoader::Targets
{
    std::array<data::TableObject, 4> objects{data::TableObject{QStringLiteral("TableRay")},
                                             data::TableObject{QStringLiteral("TableCity")},
                                             data::TableObject{QStringLiteral("TableVillage")},
                                             data::TableObject{QStringLiteral("TableStreet")}};

    // The enum value less one is the array index, with None as 0 having no table. Callers must
    // rule out None before they dereference the result.
    xbase::Table *of(KladrTarget t) const
    {
        return t == KladrTarget::None ? nullptr : objects[size_t(int(t) - 1)].get();
    }
    void close()
    {
        for (data::TableObject &o : objects) {
            try {
                o.close();
            } catch (const std::exception &) {
                // Every post was written when it ended; a failed close loses nothing.
            }
        }
    }
    // Closes the tables on each way out of Load, exceptions included. That is also why close
    // swallows errors: a throw from a destructor during unwinding would end the program.
    ~Targets() { close(); }
};

KladrLoader::KladrLoader(data::TDMform &dm, common::Messenger &messenger)
    : dm_(dm), messenger_(messenger)
{
}

KladrLoader::~KladrLoader() = default;

// The old list is dropped only once the table is open, so a failed open leaves the regions and
// their marks as they were. After a successful load all regions start marked.
bool KladrLoader::LoadRegions()
{
    data::TableObject regions(QStringLiteral("TableReg"));
    data::OpenRequest request{QStringLiteral("KLADR\\"), QStringLiteral("REGIONS"),
                              QStringLiteral("CODE")};
    request.readOnly = true;
    if (!dm_.OpenApDBF(regions, request).ok())
        return false;
    regions_.clear();
    xbase::Table &t = *regions.get();
    for (t.goTop(); !t.eof(); t.skip()) {
        const QString kod = fieldText(t, "KOD");
        // The number is taken from the first two characters of the code and is 0 if they are not a
        // number. lowestMarked and highestMarked take the first and last marked entries, so they
        // depend on the list running in ascending order.
        regions_.push_back(
            {kod.left(2).toInt(), kod + QLatin1Char(' ') + fieldText(t, "NAME"), true});
    }
    regions.close();
    return true;
}

void KladrLoader::setMarked(int item, bool marked)
{
    // An item outside the list is ignored.
    if (item >= 0 && item < int(regions_.size()))
        regions_[size_t(item)].marked = marked;
}

void KladrLoader::setAllMarked(bool marked)
{
    for (KladrRegion &r : regions_)
        r.marked = marked;
}

int KladrLoader::markedCount() const
{
    int n = 0;
    for (const KladrRegion &r : regions_)
        n += r.marked;
    return n;
}

int KladrLoader::lowestMarked() const
{
    for (const KladrRegion &r : regions_)
        if (r.marked)
            return r.number;
    // Region 0 stands for no mark. With both bounds at 0, LoadRows stops at the first row of a
    // real region.
    return 0;
}

int KladrLoader::highestMarked() const
{
    for (auto r = regions_.rbegin(); r != regions_.rend(); ++r)
        if (r->marked)
            return r->number;
    return 0;
}

// A region that is missing from the list but lies between the marked ones is loaded. With 1 and 5
// marked, 3 unmarked and 4 not listed, rows of 3 are left out and rows of 4 are taken.
bool KladrLoader::regionWanted(int region) const
{
    if (markedCount() == 0 || region < lowestMarked() || region > highestMarked())
        return false;
    for (const KladrRegion &r : regions_)
        if (r.number == region)
            return r.marked;
    return true;
}

QString KladrLoader::SettingFolder() const
{
    const xbase::Table *set = dm_.TableSet.get();
    if (!set || set->eof())
        return {};
    return fieldText(*set, "PATH_KLADR");
}

// Names are compared without regard to case, so "kladr.dbf" is also found on a case-sensitive file
// system. A blank folder is refused first, because QDir would take it for the current directory.
QString KladrLoader::SourceFile(const QString &name) const
{
    if (folder_.trimmed().isEmpty())
        return {};
    const QDir dir(folder_);
    for (const QString &entry : dir.entryList(QDir::Files))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return {};
}

// Null means the file is not in the folder; a file that is there but cannot be opened raises
// xbase::Error instead. No index is opened, so rows come in file order, which LoadRows needs for
// its early stop.
std::unique_ptr<xbase::Table> KladrLoader::openSource(const QString &name)
{
    const QString file = SourceFile(name);
    if (file.isEmpty())
        return nullptr;
    xbase::OpenOptions options;
    options.path = file.toStdString();
    options.readOnly = true;
    options.openIndex = false;
    options.codePage =
        codePage == KladrCodePage::Dos ? xbase::CodePage::Cp866 : xbase::CodePage::Cp1251;
    return dm_.environment().open(options);
}

// The header byte wins if it names a code page. Otherwise the names in the first 1000 rows are
// tried, and if they settle nothing the user is told and Windows is assumed. The result is both
// stored in codePage and returned.
KladrCodePage KladrLoader::DetectCodePage()
{
    const QString file = SourceFile(QStringLiteral("KLADR.DBF"));
    if (file.isEmpty())
        return codePage;
    if (const auto named = HeaderCodePage(file))
        return codePage = *named;
    // The first name without blanks or hyphens that reads as a name in one code page decides.
    try {
        codePage = KladrCodePage::Dos;
        std::unique_ptr<xbase::Table> source = openSource(QStringLiteral("KLADR.DBF"));
        const int name = source->fieldIndex("NAME");
        if (name >= 0) {
            int looked = 0;
            for (source->goTop(); !source->eof() && looked < 1000; source->skip(), ++looked) {
                // The raw bytes are decoded once under each code page, so the page the table was
                // opened with has no bearing on the outcome.
                const std::string_view raw = source->rawField(name);
                const QString dos =
                    QString::fromStdString(xbase::toUtf8(raw, xbase::CodePage::Cp866)).trimmed();
                // Blank and hyphen have the same byte in both code pages, so testing the DOS
                // reading is enough.
                if (dos.isEmpty() || dos.contains(QLatin1Char(' ')) ||
                    dos.contains(QLatin1Char('-')))
                    continue;
                if (common::IsValidName(dos))
                    return codePage = KladrCodePage::Dos;
                const QString win =
                    QString::fromStdString(xbase::toUtf8(raw, xbase::CodePage::Cp1251)).trimmed();
                if (common::IsValidName(win))
                    return codePage = KladrCodePage::Win;
                // Only the first usable name is judged. If neither reading makes a name, the
                // search ends here.
                break;
            }
        }
    } catch (const xbase::Error &) {
        // An unreadable file says nothing of its code page; the load reports the damage.
    }
    messenger_.ErrorBox(nullptr, QStringLiteral("Не могу определить кодировку файла!!!"));
    return codePage = KladrCodePage::Win;
}

bool KladrLoader::checkSource(xbase::Table &source, const QString &label, int codeWidth)
{
    QString failing;
    for (const SourceField &f : kSourceFields) {
        // The code must be 11 wide in the object file and 17 in the street file, where the sign is
        // required as well.
        const int width = QLatin1String(f.name) == QLatin1String("CODE") ? codeWidth : f.width;
        // CheckField returns 0 for a field that fits. The loop goes on after a failure so that one
        // message can list all the bad fields.
        if (data::CheckField(&source, QString::fromLatin1(f.name), QStringLiteral("C"), 0, width) !=
            0)
            failing += QString::fromLatin1(f.label);
    }
    if (failing.isEmpty())
        return true;
    messenger_.WarningBox(nullptr, QStringLiteral("Файл ") + label +
                                       QStringLiteral(". Не совпадает формат полей ") + failing);
    return false;
}

void KladrLoader::ClearTables()
{
    // All four or none: a classifier half cleared would mix two loads.
    for (data::TableObject *o :
         {&dm_.TableCity, &dm_.TableRay, &dm_.TableVillage, &dm_.TableStreet})
        dm_.CloseTable(*o);
    // All the tables are held open exclusively before the first one is emptied. A table in use
    // elsewhere therefore stops the clearing before any row is lost.
    std::vector<std::unique_ptr<xbase::Table>> tables;
    try {
        for (const char *name : {"CITY", "DISTRICT", "VILLAGE", "STREET"}) {
            xbase::OpenOptions options;
            options.path = QDir(dm_.BaseFolder())
                               .filePath(QStringLiteral("KLADR/") + QString::fromLatin1(name))
                               .toStdString();
            options.exclusive = true;
            tables.push_back(dm_.environment().open(options));
        }
    } catch (const xbase::Error &) {
        // Gives back the tables already locked before the message waits for the user.
        tables.clear();
        messenger_.ErrorBox(nullptr, QStringLiteral("Не могу очистить данные, поскольку это "
                                                    "требует монопольного режима!!!"));
        return;
    }
    for (auto &t : tables) {
        t->zap();
        data::PassStep(QStringLiteral("KLADR: cleared ") +
                       QString::fromStdString(t->path()).section(QLatin1Char('/'), -1));
    }
}

bool KladrLoader::wantsToStop(common::ProgressSink *progress)
{
    if (!progress || !progress->cancelRequested())
        return false;
    if (messenger_.ConfirmBox(nullptr, QStringLiteral("Хотите прервать обновление КЛАДР")))
        return true;
    // If the user decides to carry on, the request has to be withdrawn, or the same question would
    // come up at the next row.
    progress->clearCancel();
    return false;
}

// Adds the row or updates the one with the same key, the key being the first prefixWidth digits of
// the code followed by the name with its type. The fit check comes before the seek, so an unfit
// row never reserves a record in the target.
KladrLoader::Put KladrLoader::PutKladrRow(xbase::Table &target, xbase::Table &source,
                                          const QString &code, int prefixWidth)
{
    const QString socr = fieldText(source, "SOCR").toUpper();
    const QString name = fieldText(source, "NAME").toUpper() + QLatin1Char(' ') + socr;
    QStringList copied;
    for (const char *field : {"INDEX", "GNINMB", "OCATD"})
        copied << fieldText(source, field);
    // A letter the base's code page lacks (a Windows-only one) makes no classifier row.
    for (const QString &text : QStringList{name, code} + copied)
        if (!fitsCodePage(text, target.codePage()))
            return Put::Unfit;
    const int nameField = target.fieldIndex("NAME");
    const int nameWidth = nameField < 0 ? 60 : int(target.fields()[size_t(nameField)].length);
    // The whole stored key: a shorter name must not find a longer one that begins with it.
    const QString key =
        code.left(prefixWidth) + name.leftJustified(nameWidth, QLatin1Char(' '), true);
    xbase::SeekOptions exact;
    exact.soft = false;
    exact.exact = true;
    if (target.seek(key.toStdString(), exact)) {
        // Without overwrite an existing row stays exactly as it is, even if the source has a newer
        // index or code.
        if (!overwrite)
            return Put::Kept;
        target.edit();
    } else {
        target.append();
    }
    try {
        setField(target, "NAME", name);
        setField(target, "SOCR", socr);
        setField(target, "CODE", code);
        const char *fields[] = {"INDEX", "GNINMB", "OCATD"};
        for (int i = 0; i < 3; ++i)
            setField(target, fields[i], copied[i]);
        target.post();
    } catch (...) {
        // Never a blank or half row: the reserved row goes with the edit.
        if (target.state() != xbase::Table::State::Browse)
            target.cancel();
        // Passed on so that the whole load stops; Load reports database errors.
        throw;
    }
    return Put::Written;
}

// Makes one pass over a source, choosing and storing its rows. False means that the user stopped
// it; rows stored up to then remain.
bool KladrLoader::LoadRows(xbase::Table &source, bool streets, Targets &targets,
                           common::ProgressSink *progress, Result &result)
{
    // checkSource has already made sure that this field exists.
    const int codeField = source.fieldIndex("CODE");
    const int lowest = lowestMarked(), highest = highestMarked();
    const QString statusPrefix = streets ? QStringLiteral("Улицы...") : QStringLiteral("КЛАДР...");
    if (progress) {
        progress->begin(QStringLiteral("Обновление КЛАДР"), statusPrefix);
        progress->allowCancel();
        progress->setMaximum(int(source.recCount()));
    }
    source.setReadAhead(true);
    int read = 0;
    bool stopped = false;
    for (source.goTop(); !source.eof(); source.skip()) {
        if (wantsToStop(progress)) {
            stopped = true;
            break;
        }
        if (progress)
            progress->setPosition(++read);
        const std::optional<QString> code =
            CurrentKladrCode(QString::fromStdString(source.text(codeField)), streets);
        if (!code || fieldText(source, "NAME").isEmpty()) {
            ++result.skipped;
            continue;
        }
        if (code->isEmpty())
            continue; // renamed or abolished
        // With 50 and 77 the outermost marks, rows up to region 49 are passed over one by one, and
        // the first row of region 78 ends the pass.
        const int region = code->left(2).toInt();
        if (region < lowest)
            continue;
        if (region > highest)
            break; // the files lie in code order
        if (!regionWanted(region))
            continue;
        if (status)
            status(statusPrefix + fieldText(source, "NAME"));
        // Kept is the starting value so that an object which belongs in no table counts neither as
        // skipped nor as written.
        Put put = Put::Kept;
        if (streets) {
            // Streets keep the code with its sign. The key prefix is the settlement's 11 digits,
            // so streets of the same name in different settlements do not collide.
            put = PutKladrRow(*targets.of(KladrTarget::Street), source,
                              code->left(kStreetCode + kSignWidth), 11);
        } else {
            const KladrTarget target = RouteKladrObject(*code, fieldText(source, "SOCR"));
            // Indexed by target: a district is unique by name within its region (2 digits), a city
            // within region and district (5), a village within region, district and city (8). The
            // entry for None is not used.
            static constexpr int prefixOf[] = {0, 2, 5, 8};
            if (target != KladrTarget::None)
                put = PutKladrRow(*targets.of(target), source, code->left(kObjectCode),
                                  prefixOf[int(target)]);
        }
        if (put == Put::Unfit)
            ++result.skipped;
        // The totals count rows added or updated, so rows kept because overwrite is off do not
        // appear in them.
        if (put != Put::Written)
            continue;
        ++(streets ? result.streets : result.objects);
        data::PassStep(QStringLiteral("KLADR: row"));
    }
    source.setReadAhead(false);
    if (status)
        status({});
    if (progress)
        progress->end();
    return !stopped;
}

KladrLoader::Result KladrLoader::Load(common::ProgressSink *progress)
{
    Result result;
    QElapsedTimer clock;
    clock.start();
    try {
        // The folder is stored before the sources are checked, so it is remembered even when the
        // load is refused.
        if (xbase::Table *set = dm_.TableSet.get(); set && !set->eof()) {
            set->edit();
            setField(*set, "PATH_KLADR", folder_);
            set->post();
        }
        // Both files are checked before either is opened, so a cut street file also stops the
        // objects from loading.
        for (const QString &name : {QStringLiteral("KLADR.DBF"), QStringLiteral("STREET.DBF")}) {
            const QString cut = truncatedText(SourceFile(name), name);
            if (!cut.isEmpty()) {
                messenger_.ErrorBox(nullptr, cut);
                return result;
            }
        }
        std::unique_ptr<xbase::Table> objects = openSource(QStringLiteral("KLADR.DBF"));
        if (!objects) {
            messenger_.ErrorBox(nullptr, QStringLiteral("Не нахожу КЛАДР"));
            return result;
        }
        if (!checkSource(*objects, QStringLiteral("KLADR.DBF"), kObjectCode))
            return result;
        // The street file may be absent: streets is then null, its table is not opened and the
        // closing message says so.
        std::unique_ptr<xbase::Table> streets = openSource(QStringLiteral("STREET.DBF"));
        if (streets &&
            !checkSource(*streets, QStringLiteral("STREET.DBF"), kStreetCode + kSignWidth))
            return result;
        // Checked first, cleared afterwards: a source the loader refuses leaves the base as it was.
        if (clearFirst)
            ClearTables();

        // Declared inside the try block, so the tables are closed before the error box or the
        // closing message appears.
        Targets targets;
        for (int t = 0; t < 4; ++t) {
            if (!streets && t == 3)
                break;
            // The street table is opened on its tag CODE1 and the others on CODE. PutKladrRow
            // seeks through that tag, so its key has to match what the tag indexes.
            data::OpenRequest request{QStringLiteral("KLADR\\"),
                                      QString::fromLatin1(kTargetNames[t]),
                                      QString::fromLatin1(t == 3 ? "CODE1" : "CODE")};
            if (!dm_.OpenApDBF(targets.objects[size_t(t)], request).ok()) {
                result.outcome = Result::Failed;
                return result;
            }
        }
        if (!LoadRows(*objects, false, targets, progress, result)) {
            // Nothing is rolled back after a stop; the outcome only tells the caller that the
            // classifier is incomplete.
            result.outcome = Result::Aborted;
            return result;
        }
        if (streets) {
            if (!LoadRows(*streets, true, targets, progress, result)) {
                result.outcome = Result::Aborted;
                return result;
            }
            result.streetsLoaded = true;
        }
        result.outcome = Result::Loaded;
    } catch (const xbase::Error &e) {
        // An exception leaves LoadRows before its own call to end, so the progress is closed here.
        // The error may also come before begin, so the sink has to accept an end without one.
        if (progress)
            progress->end();
        messenger_.ErrorBox(nullptr, QString::fromUtf8(e.what()));
        result.outcome = Result::Failed;
        return result;
    }
    // Elapsed milliseconds become whole seconds, and the time includes the checks and the
    // clearing.
    QString text = QStringLiteral("Обновили КЛАДР. Время ") +
                   common::SecondsToTimeText(clock.elapsed() / 1000);
    if (!result.streetsLoaded)
        text += QStringLiteral("\nВ папке нет файла STREET.DBF: улицы не загружены.");
    // Counts malformed codes, empty names and texts that do not fit the base's code page.
    // Superseded records and unmarked regions are left out on purpose and are not counted.
    if (result.skipped > 0)
        text += QStringLiteral("\nПропущено строк, которые не являются записями КЛАДР: ") +
                QString::number(result.skipped);
    messenger_.InfoBox(nullptr, text);
    return result;
}

} // namespace payroll
