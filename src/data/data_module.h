// The data module: the one place that opens the base's tables. It owns every table object of
// the process, opens tables through OpenApDBF (rebuilding a damaged or missing index on the
// way), selects tags, holds the engine-wide switches, the eleven work areas through which
// programs name tables, the language's five work tables and the base's file list.
//
// Ownership: the module owns its table objects for its whole life; the Environment, the
// Messenger and the progress sink belong to the caller and must outlive the module. The
// module registers itself as the environment's alias resolver (ALIAS->FIELD in conditions).
//
// Failures reach the user through the Messenger in Russian; the operations return what
// happened, and nothing is deleted unless it can be rebuilt.
#pragma once

#include "common/progress_sink.h"
#include "data/handover.h"
#include "data/table_object.h"

#include "common/messenger.h"
#include "xbase/environment.h"
#include "xbase/error.h"

#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <vector>

namespace data {

class BaseLock;

// How much memory each index of the base may keep of its decoded pages (set in the engine when
// the environment has no bound of its own).
constexpr size_t kIndexCacheBytes = size_t(16) << 20;

// What OpenApDBF is asked to open. Folders end in '\': "DBF\", "KLADR\", "work\" lie under the
// base folder, "COMMONDB\" and the empty folder under the program folder; a name that with its
// folder is a full path is used as it stands. A name without extension opens name + ".dbf" and
// its structural index name + ".cdx".
struct OpenRequest
{
    QString folder;
    QString name;
    QString tag;     // the controlling order; empty keeps record-number order
    bool oem = true; // text in the DOS code page (every table of a base); false: Windows
    bool exclusive = false;
    bool readOnly = false;
};

enum class OpenStatus
{
    Opened,      // the table was opened (its index rebuilt first when `recovered`)
    AlreadyOpen, // the object was open: only the tag was selected, the record kept
    Missing, // no such table file: "Не нахожу файл " + name was shown, the object is closed
    Failed, // the engine refused (the message was shown); the object is closed
};

struct OpenResult
{
    OpenStatus status = OpenStatus::Failed;
    bool tagFound = true;   // false: the tag asked for is not in the index (record order kept)
    bool recovered = false; // the index was rebuilt before the table opened
    // The index is damaged and its tags are neither readable nor known to the program: the
    // table was opened read-only without it, in record order (the message was shown).
    bool withoutIndex = false;
    QString message; // the message shown for Missing and Failed

    bool ok() const { return status == OpenStatus::Opened || status == OpenStatus::AlreadyOpen; }
};

// One work area of the algorithm language.
struct TDbInfo
{
    QString FileName; // the table's name as programs may write it
    QString Alias;
    TableObject *Table = nullptr;
};

// One row of the base's file list.
struct InfoFiles
{
    QString Name; // file name without folder and extension (folder "DBF\")
    QString Tag;  // the tag to open it with, empty for none
    QString Description;
    TableObject *Table = nullptr;
};

// One field of a table to create or restructure. Copy is the restructuring mark: empty for a
// new field, "*" or the old field's type letter when the old values are to be copied.
struct StrucDbf
{
    QString Name;
    QString Type;    // "C", "N", "D", "L" or "M"
    quint16 Len = 0; // 0 marks an unused entry
    quint16 Dec = 0;
    QString Copy;
};

// The hand-over fields (handover.h) are members of the module, as every window expects them.
class TDMform : public xbase::AliasResolver, public HandOverFields
{
public:
    TDMform(xbase::Environment &env, common::Messenger &messenger, QString programFolder);
    ~TDMform() override;
    TDMform(const TDMform &) = delete;
    TDMform &operator=(const TDMform &) = delete;

    xbase::Environment &environment() { return env_; }
    common::Messenger &messenger() { return messenger_; }
    // This workstation's use of the current base (base_files/base_lock.h): shared from the
    // start's step that enters the base, exclusive while an operation replaces its files.
    BaseLock &baseLock() { return *baseLock_; }

    // ---- folders and modes ----
    const QString &ProgramFolder() const { return programFolder_; }
    const QString &BaseFolder() const { return baseFolder_; }
    void SetBaseFolder(const QString &folder) { baseFolder_ = folder; }
    // The base folder, or the program folder while no base is chosen.
    QString GetCurrentFolder() const;
    // Where rebuild progress goes (nullptr: nowhere).
    void SetIndexProgress(common::ProgressSink *progress) { progress_ = progress; }
    // Exclusive mode: every open is exclusive, whatever the caller asks.
    void SetExclusiveMode(bool on) { exclusiveMode_ = on; }
    bool ExclusiveMode() const { return exclusiveMode_; }

    // ---- opening and closing ----
    // Opens a table on an object, or only selects the tag when the object is open. An index
    // that is missing, damaged, lacks a tag of the table's list or has its tags in the wrong
    // order is rebuilt (ErrorDo) and the table opened again.
    OpenResult OpenApDBF(TableObject &table, const OpenRequest &request);
    // Rebuilds the index of the request's table and opens it as asked. It needs the table
    // alone: while anyone else has it open, it reports that and changes nothing. The tags are
    // the table's list (index_tags.h), or for a table without one the tags its index file
    // names; when those cannot be read either, the table opens read-only without its index
    // (`withoutIndex`). The new index replaces the old file only when complete. The empty
    // folder with a relative name means the base folder here (the opener takes the program
    // folder).
    OpenResult ErrorDo(TableObject &table, const OpenRequest &request);
    // Whether the object's open index has the tags in the order its table needs.
    bool OkCdx(TableObject &table, const QString &name) const;
    // Whether the object's open index serves its table: every tag of the table's list
    // (index_tags.h) present, in the order OkCdx checks. OpenApDBF asks it at every open and
    // rebuilds an index that fails; a table without a list always passes.
    bool TagsComplete(TableObject &table, const QString &name) const;
    // Selects a tag by name without regard to case; an unknown name selects record order
    // (false). The current record is kept.
    bool SetOrder(TableObject &table, const QString &tag);
    // Whether nobody else has the base open (ZSETUP can be taken exclusively). ZSETUP is open
    // on TableSet afterwards either way.
    bool YesEx();
    // Whether folder + name can be opened exclusively; the object is closed afterwards.
    bool YesExclusive(const QString &name, TableObject &table, const QString &folder);
    // Opens the main tables with their tags and puts PARM on the pay month. Stops at the first
    // table that cannot be opened (false); the message was shown.
    bool OpenAll();
    // Closes every table of the file list, TableZarRas and TableW1.
    void CloseAll();
    // Closes every table object the module owns.
    void CloseAllFiles();
    // Closes the table; false when the engine failed (its message and code are kept through
    // SetErrorMsg). The object is closed either way.
    bool CloseTable(TableObject &table);
    // Keeps an engine failure as the last failed close: its message and its code (the engine's
    // error code as a number).
    void SetErrorMsg(const xbase::Error &e);

    // ---- engine-wide switches ----
    void SoftSeek(bool flag) { env_.settings().softSeek = flag; }
    void ExactSeek(bool flag) { env_.settings().exact = flag; }
    void Deleted(bool flag) { env_.settings().hideDeleted = flag; }

    // The fixed values the module starts with.
    void DataModuleCreate();

    // ---- journals ----
    // Creates the journal objects from the chosen base's SYSFILE: one per journal row, at
    // slot NUM - 1, the array sized by the highest number. Closes the old ones first.
    bool InitJournals();
    // The object of journal n, or nullptr when the base has no such journal.
    TableObject *JournalTable(int n) const;

    // ---- first open of a base ----
    // Index files made by another program may order keys differently. The first time this
    // program opens a base (no marker of ours in its DBF folder) every index is rebuilt under
    // the progress sink, then the marker is written. True when the marker is there afterwards.
    // The module's tables are closed for it; the caller opens what it needs again.
    bool EnsureOwnIndexes();

    // ---- work areas ----
    void InitDbSet();
    const std::array<TDbInfo, 11> &DbSet() const { return dbSet_; }
    // The table a program means by a file name or alias, compared exactly: the work areas,
    // JUR<n> for journal n, then the tables programs opened (the last match wins). nullptr for
    // a name that is none of these; `error` then gets the message.
    TableObject *DefTable(const QString &name, QString *error = nullptr) const;
    // TableW1 ... TableW5 for n = 1 ... 5, nullptr otherwise.
    TableObject *RetTableW(int n) const;
    // The tables programs opened, by alias, in order; entry j is served by RetTableW(j).
    const QStringList &OpenedTables() const { return openedTables_; }
    // Registers a table a program opens; returns its number (1 ... 5), or 0 when all five work
    // tables are taken (the message was shown).
    int AddOpenedTable(const QString &alias);
    // Closes the work tables and forgets them.
    void ClearOpenedTables();
    // xbase::AliasResolver: the open table of a work area, journal or program table; the alias
    // of a condition in any case.
    const xbase::RecordSource *resolve(std::string_view alias) const override;

    // ---- file list and tables ----
    // Rebuilds the file list: the 23 fixed rows, then one row per journal whose file exists.
    // Makes the base folder the current directory. False when SYSFILE cannot be read.
    bool InitFiles();
    const std::vector<InfoFiles> &FileList() const { return infoFiles_; }
    // How many files of the list cannot be opened exclusively now, a missing file included;
    // -1 when the list cannot be built.
    int CountExErr();
    // Creates a FoxPro table from a field list: every entry with a name and a length above 0,
    // in order. A name without a folder lands in the object's last folder, else the current
    // folder (the base folder); a relative path is taken under the current folder. False after "Не
    // могу создать файл " + file + "!!!" (or the engine's reason for a bad field list) was shown.
    bool CreateDBF(const QString &file, TableObject &table, const std::vector<StrucDbf> &fields,
                   bool oem = true);
    // Opens the table of a grouped directory kind ("SR", "TAB", "PSR", "VOP") on the object
    // with its code tag, or with grouped == 1 its tree tag. Another kind opens nothing
    // (status Failed, no message); an index without the tag fails too (the message was shown).
    OpenResult OpenFile(TableObject &table, const QString &kind, int grouped);

    // The message of the last failed close (or table creation), and the code of the last failed
    // close as text.
    const QString &LastError() const { return lastError_; }
    const QString &LastCloseCode() const { return lastCloseCode_; }

    // ---- fixed values ----
    QString VersionText;
    bool AskBaseAtStart = false;
    int TnLength = 6;
    int SaldoAccrualVop = 299;
    int SaldoDeductionVop = 325;
    QStringList GroupCaptions;
    int DefaultCalendar = 1;

    // ---- table objects (usual table in the comment) ----
    TableObject TableSet{"TableSet"};           // ZSETUP
    TableObject TableSR{"TableSR"};             // SPRRAB
    TableObject TableSRC{"TableSRC"};           // STRUC
    TableObject TablePSR{"TablePSR"};           // SPRFL
    TableObject TableVOP{"TableVOP"};           // SPRVOP
    TableObject TableZar{"TableZar"};           // ZARVX
    TableObject TableZarRas{"TableZarRas"};     // ZARVX, a second object
    TableObject TableZarArc{"TableZarArc"};     // ZARARC
    TableObject TableARC{"TableARC"};           // ARCHIV
    TableObject TableKadrs{"TableKadrs"};       // KADRS
    TableObject TableManTable{"TableManTable"}; // MANTABLE
    TableObject TableVed{"TableVed"};           // VED, at times ZARVED
    TableObject TableParm{"TableParm"};         // PARM
    TableObject TableDiary{"TableDiary"};       // KALEN
    TableObject TableHoliday{"TableHoliday"};   // HOLIDAY
    TableObject TableOne{"TableOne"};           // SPRONE
    TableObject TableSpr{"TableSpr"};           // scratch
    TableObject TableOt{"TableOt"};             // MASSOT
    TableObject TableSelect{"TableSelect"};     // SELECT
    TableObject TableInfo{"TableInfo"};         // INFO
    TableObject TablePS{"TablePS"};             // PS
    TableObject TableIdComp{"TableIdComp"};     // IDCOMP
    TableObject TableJOP{"TableJOP"};           // JUROP
    TableObject TableSys{"TableSys"};           // SYSFILE
    TableObject TableUSE{"TableUSE"};           // USERS
    TableObject TableForm{"TableForm"};         // FORMS
    TableObject TableReg{"TableReg"};           // KLADR\REGIONS
    TableObject TableRay{"TableRay"};           // KLADR\DISTRICT
    TableObject TableCity{"TableCity"};         // KLADR\CITY
    TableObject TableVillage{"TableVillage"};   // KLADR\VILLAGE
    TableObject TableStreet{"TableStreet"};     // KLADR\STREET
    TableObject TableJur{"TableJur"};           // the open user journal
    TableObject TableWork{"TableWork"};         // scratch
    TableObject TableWork1{"TableWork1"};       // scratch
    TableObject TableWK{"TableWK"};             // KADRS, a second object
    TableObject TableW1{"TableW1"};             // the language's work tables
    TableObject TableW2{"TableW2"};
    TableObject TableW3{"TableW3"};
    TableObject TableW4{"TableW4"};
    TableObject TableW5{"TableW5"};
    // Journal n in slot n - 1; empty slots for numbers the base lacks.
    std::vector<std::unique_ptr<TableObject>> JournalTables;

private:
    struct Located
    {
        bool exists = false;
        QString path; // the real file when it exists, else the path asked for
        bool withExtension = false;
    };
    // Which folder the empty folder stands for: the program folder when opening, the base
    // folder when recovering.
    enum class FolderRule
    {
        EmptyIsProgram,
        EmptyIsBase
    };
    Located locate(const QString &folder, const QString &name,
                   FolderRule rule = FolderRule::EmptyIsProgram) const;
    xbase::OpenOptions engineOptions(const OpenRequest &request, const Located &where) const;
    OpenResult openLocated(TableObject &table, const OpenRequest &request, const Located &where);
    OpenResult fail(OpenStatus status, const QString &message);
    QString creationPath(const QString &file, const TableObject &table) const;
    // Opens the engine's table once no swap of its files is under way (finished or waited
    // for); the reason it may not be opened, else empty.
    QString openAfterSwap(std::unique_ptr<xbase::Table> &t, const OpenRequest &request,
                          const Located &where);
    // Rebuilds the index file of the table at `path` with `tags`, holding the table
    // exclusively. Returns the error text, empty on success.
    QString rebuildIndexFile(const QString &path, const QString &name, xbase::CodePage codePage,
                             const std::vector<xbase::TagInfo> &tags);
    OpenResult openWithoutIndex(TableObject &table, const OpenRequest &request,
                                const QString &dbfPath, const QString &why);
    std::vector<TableObject *> allObjects();
    bool readJournalRows(std::vector<std::pair<int, QString>> &rows);

    xbase::Environment &env_;
    common::Messenger &messenger_;
    QString programFolder_;
    QString baseFolder_;
    common::ProgressSink *progress_ = nullptr;
    bool exclusiveMode_ = false;
    std::array<TDbInfo, 11> dbSet_;
    QStringList openedTables_;
    std::vector<InfoFiles> infoFiles_;
    QString lastError_;
    QString lastCloseCode_;
    TableObject scratch_{"scratch"}; // reads SYSFILE without moving TableSys
    std::unique_ptr<BaseLock> baseLock_;
};

// The data module of the process (set by the first module created, cleared when it goes).
extern TDMform *DMform;

} // namespace data
