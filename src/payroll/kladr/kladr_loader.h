// The loader of the Russian address classifier KLADR, without widgets: the regions of the base's
// REGIONS to mark, the folder of the published files KLADR.DBF (regions, districts, cities,
// settlements) and STREET.DBF (streets) with their code page, and the load of the marked regions'
// rows into the base's DISTRICT, CITY, VILLAGE and STREET.
//
// The published files lie in code order, so the scan of a file ends at the first row past the
// highest marked region. Only current objects are loaded: the last two digits of a code of the
// published width (13 for objects, 17 for streets) are "00" for a current object and name a
// renamed or abolished one otherwise. Rows already in the base are kept (or rewritten, when
// asked); two rows are the same object when their code prefix and their whole "NAME SOCR" agree.
#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace common {
class Messenger;
class ProgressSink;
} // namespace common
namespace data {
class TDMform;
}
namespace xbase {
class Table;
}

namespace payroll {

enum class KladrCodePage
{
    Dos, // "DOS-кодировка ASCII"
    Win, // "WIN-кодировка ANSI"
};

struct KladrRegion
{
    int number = 0; // the region code as a number
    QString text;   // KOD, a blank and NAME
    bool marked = true;
};

// Where a source row goes.
enum class KladrTarget
{
    None,
    District,
    City,
    Village,
    Street,
};

// The target of a row of KLADR.DBF by its code and type: a row at region level is skipped but
// for a federal city ("Г"), which goes to CITY; "Г" and "ПГТ" go to CITY, "Р-Н" to DISTRICT,
// "РЕСП" nowhere, every other type to VILLAGE.
KladrTarget RouteKladrObject(const QString &code, const QString &socr);

// The code of a source row as the loader takes it: upper-cased, without blanks; nullopt when it
// is no classifier code (too short for its file or not digits) and empty when the object is not
// current (its actuality sign is not "00").
std::optional<QString> CurrentKladrCode(const QString &code, bool streets);

// The code page a source file's header names (language-driver byte), if it names CP866 or CP1251.
std::optional<KladrCodePage> HeaderCodePage(const QString &file);

class KladrLoader
{
public:
    struct Result
    {
        enum Outcome
        {
            Loaded,  // both phases ran (or the objects alone, without STREET.DBF)
            Aborted, // the user stopped it: the rows written so far stay
            Refused, // a check failed before anything was written (its callout was shown)
            Failed,  // the engine failed while loading (its message was shown)
        } outcome = Refused;
        int objects = 0; // rows written to DISTRICT, CITY, VILLAGE
        int streets = 0; // rows written to STREET
        int skipped = 0; // source rows that were no classifier rows
        bool streetsLoaded = false;
    };

    KladrLoader(data::TDMform &dm, common::Messenger &messenger);
    ~KladrLoader();
    KladrLoader(const KladrLoader &) = delete;
    KladrLoader &operator=(const KladrLoader &) = delete;

    // ---- regions ----
    // The items of REGIONS in KOD order, every one marked; false when REGIONS would not open.
    bool LoadRegions();
    const std::vector<KladrRegion> &regions() const { return regions_; }
    void setMarked(int item, bool marked);
    void setAllMarked(bool marked);
    int markedCount() const;
    // The region numbers of the first and the last marked items (0 when none is marked).
    int lowestMarked() const;
    int highestMarked() const;
    // Whether a source row's region is loaded: between the lowest and the highest marked, and
    // not an unmarked item (a region without an item between them is loaded).
    bool regionWanted(int region) const;

    // ---- the folder and its files ----
    // ZSETUP.PATH_KLADR.
    QString SettingFolder() const;
    void setFolder(const QString &folder) { folder_ = folder; }
    const QString &folder() const { return folder_; }
    // The file of that name in the folder without regard to case; empty when there is none.
    QString SourceFile(const QString &name) const;
    bool canLoad() const
    {
        return !SourceFile(QStringLiteral("KLADR.DBF")).isEmpty() && markedCount() > 0;
    }
    // The code page of KLADR.DBF: its header's, else the one its first names read well in. None:
    // "Не могу определить кодировку файла!!!" and Win, as the user may still change it.
    KladrCodePage DetectCodePage();

    // ---- the load ----
    KladrCodePage codePage = KladrCodePage::Dos;
    bool clearFirst = false; // "Очистить данные перед загрузкой"
    bool overwrite = false;  // "Перезаписать существующие объекты"
    // What the status line shows of the row being loaded ("КЛАДР..." / "Улицы..." + NAME).
    std::function<void(const QString &)> status;

    // Writes the folder into ZSETUP.PATH_KLADR, checks the sources' fields, clears the four
    // tables when asked, then loads. The progress sink's cancel flag asks
    // "Хотите прервать обновление КЛАДР" at the next row.
    Result Load(common::ProgressSink *progress);

private:
    struct Targets;
    bool checkSource(xbase::Table &source, const QString &label, int codeWidth);
    std::unique_ptr<xbase::Table> openSource(const QString &name);
    void ClearTables();
    bool wantsToStop(common::ProgressSink *progress);
    // One phase over a source: false when the user stopped it.
    bool LoadRows(xbase::Table &source, bool streets, Targets &targets,
                  common::ProgressSink *progress, Result &result);
    enum class Put
    {
        Written,
        Kept,  // the object is there and is not to be rewritten
        Unfit, // a text the base's code page cannot hold: no classifier row
    };
    // Appends the row to the target, or rewrites the one of the same key when asked.
    Put PutKladrRow(xbase::Table &target, xbase::Table &source, const QString &code,
                    int prefixWidth);

    data::TDMform &dm_;
    common::Messenger &messenger_;
    std::vector<KladrRegion> regions_;
    QString folder_;
};

} // namespace payroll
