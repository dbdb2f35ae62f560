// The start-up checks of a base, in the order the splash window runs them.
#include "data/startup_checks.h"
#include "data/table_fields.h"

#include "data/base_files/base_recovery.h"
#include "data/field_check.h"
#include "data/orders_upgrade.h"
#include "data/structure_upgrade.h"
#include "data/table_swap.h"
#include "data/users_setup.h"

#include "common/paths.h"
#include "xbase/error.h"
#include "xbase/table.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace data {

namespace {

// Decides at start-up whether a base can be worked with. Execute calls RunChecks, which finishes
// work a crash cut short, then opens one table after another, rebuilds or tests their fields, and
// gathers absent files in missing_ for one closing message. The steps share verdict_, which this
// code only turns to false, so a refusal stands to the end while later steps still run and report.
// Order matters: SPRRAB and STRUC stay open after their own steps because the dictionary and order
// steps read them. The login is asked for only when the verdict has held.
QString typeAndWidth(char type, int width)
{
    return QStringLiteral("%1(%2)").arg(QLatin1Char(type)).arg(width);
}

// A field the table lacks gives an empty string, the same as a blank one, so callers can read a
// field of an older base without testing for it first. In checkCatalogue a missing NUM therefore
// becomes 0 and its row is passed over.
QString fieldText(const xbase::Table &t, const char *name)
{
    const int i = t.fieldIndex(name);
    return i >= 0 ? QString::fromStdString(t.text(i)) : QString();
}

} // namespace

// The sink may be null: label() and the sound in checkSettings test it, so the checks can run
// without a splash window.
StartupChecks::StartupChecks(TDMform &dm, StartupSink *sink) : dm_(dm), sink_(sink) {}

QString StartupChecks::DownloadPage()
{
    return QStringLiteral("mardian.example/download");
}

// The verdict argument can only refuse the start. False turns verdict_ to false; true shows the
// message and leaves verdict_ as it was, so an earlier refusal is not undone.
void StartupChecks::ShowStartError(const QString &message, bool verdict)
{
    dm_.messenger().WarningBox(nullptr, message + QStringLiteral("\nДля решения данной проблемы"
                                                                 "\nобратитесь к разработчикам"));
    if (!verdict)
        verdict_ = false;
}

// Works as ShowStartError does, but ends with the release to download and its page instead of
// sending the user to the developers. It is reached through Failure::UpgradeRefusal, which
// checkDirectories uses for fields that a newer release brings.
void StartupChecks::ShowUpgradeError(const QString &message, bool verdict)
{
    dm_.messenger().WarningBox(nullptr,
                               message +
                                   QStringLiteral("\nДля решения данной проблемы скачайте"
                                                  "\nрелиз 20110901-01 с сайта разработчика"
                                                  "\nстраница ") +
                                   DownloadPage());
    if (!verdict)
        verdict_ = false;
}

// An empty text is dropped, so the line already shown stays. checkCatalogue relies on this when it
// passes an empty caption to upgrade().
void StartupChecks::label(const QString &text)
{
    if (sink_ && !text.isEmpty())
        sink_->ShowLabel(text);
}

// When the stored path cannot be resolved, the plain join with the base folder is returned, so
// finishInterruptedSwaps has a path to hand on in either case. fileExists treats the same
// situation as an absent file instead.
QString StartupChecks::folderPath(const QString &relative) const
{
    const common::ResolvedPath r = common::ResolveStoredPath(dm_.GetCurrentFolder(), relative);
    return r.ok ? r.path : QDir(dm_.GetCurrentFolder()).filePath(relative);
}

// A folder that bears the table's name does not count: the resolved path has to be a regular file.
bool StartupChecks::fileExists(const QString &relative) const
{
    const common::ResolvedPath r = common::ResolveStoredPath(dm_.GetCurrentFolder(), relative);
    return r.ok && QFileInfo(r.path).isFile();
}

// A table the opener cannot open has been reported by it; the program cannot work without it.
// A table that is not there at all joins the one message about missing files.
bool StartupChecks::open(TableObject &table, const QString &folder, const QString &name,
                         const QString &tag)
{
    // The absence test is skipped for a table that is already open. For a closed one it comes
    // before the opener, so an absent file ends up in the list of reportMissing rather than in a
    // message box of its own.
    if (!table.isOpen() && !fileExists(folder + name + QStringLiteral(".DBF"))) {
        noteMissing(QStringLiteral("Не нахожу файл ") + folder + name + QStringLiteral(".DBF"));
        return false;
    }
    OpenRequest request;
    request.folder = folder;
    request.name = name;
    request.tag = tag;
    if (detail::openInOrder(dm_, table, request))
        return true;
    // The file is there but did not open. The start is refused without another message, and the
    // false result makes the caller skip its field checks.
    verdict_ = false;
    return false;
}

void StartupChecks::close(TableObject &table)
{
    dm_.CloseTable(table);
}

// Attention is the one kind that leaves verdict_ alone: the user is told and the start goes on.
// Both refusals pass false and so end in a refused start, differing only in the advice under the
// message.
void StartupChecks::fail(Failure failure, const QString &message)
{
    switch (failure) {
    case Failure::Refusal:
        ShowStartError(message, false);
        break;
    case Failure::UpgradeRefusal:
        ShowUpgradeError(message, false);
        break;
    case Failure::Attention:
        dm_.messenger().AttentionBox(nullptr, message);
        break;
    }
}

void StartupChecks::requireFields(TableObject &table, Failure failure, const QString &prefix,
                                  std::initializer_list<FieldRule> rules, const QString &suffix)
{
    // A closed table has been dealt with by open() or upgrade(), so it gives no field messages on
    // top. This also lets callers check fields right after an upgrade without testing isOpen()
    // themselves.
    if (!table.isOpen())
        return;
    for (const FieldRule &r : rules) {
        const QString name = QString::fromLatin1(r.name);
        // Any non-zero answer of CheckField counts as a failed rule, whether the field is absent
        // or differs. The message is put together from the rule: prefix, name, type with width,
        // suffix. For {"RS", 'C', 20} the middle part reads "RS C(20)". The loop goes on after a
        // failure, so each failing field is named.
        if (CheckField(table.get(), name, QString(QLatin1Char(r.type)), 0, r.width) != 0)
            fail(failure,
                 prefix + name + QLatin1Char(' ') + typeAndWidth(r.type, r.width) + suffix);
    }
}

void StartupChecks::requireFieldsSameText(TableObject &table, Failure failure,
                                          const QString &message,
                                          std::initializer_list<FieldRule> rules)
{
    if (!table.isOpen())
        return;
    // The message is fixed by the caller and is shown once for each rule that fails. A caller that
    // wants the field named in its own wording passes one rule at a time, as checkOneBook and
    // checkPayRecordFields do.
    for (const FieldRule &r : rules)
        if (CheckField(table.get(), QString::fromLatin1(r.name), QString(QLatin1Char(r.type)), 0,
                       r.width) != 0)
            fail(failure, message);
}

// A table the program could not bring up to date cannot be worked with: the start is refused
// (the rebuild has said why).
void StartupChecks::upgrade(TableObject &table, const QString &name, const QString &tag,
                            const std::vector<StrucDbf> &fields, const QString &caption)
{
    if (!table.isOpen())
        return;
    label(caption);
    // The rebuild is told how to open the table again, so folder, name and tag have to be the ones
    // the caller opened it with. Code that goes on reading the table tests isOpen() once more,
    // since a failed rebuild need not leave it open.
    OpenRequest reopen;
    reopen.folder = QStringLiteral("DBF\\");
    reopen.name = name;
    reopen.tag = tag;
    const UpgradeStatus status = CheckTableStructure(dm_, table, reopen, fields);
    // Only these two outcomes refuse the start; any other status lets the checks continue with the
    // table.
    if (status == UpgradeStatus::Refused || status == UpgradeStatus::Failed)
        verdict_ = false;
}

// ---- before the checks ----

bool StartupChecks::finishInterruptedSwaps()
{
    // These are the two folders the checks open tables from. Both are handled even when the first
    // one fails, and a failure here refuses the start without ending the checks: the method still
    // returns true, so the remaining steps can report what else is wrong.
    for (const char *folder : {"DBF", "KLADR"}) {
        const SwapOutcome swaps = FinishInterruptedSwaps(folderPath(QLatin1String(folder)));
        // A journal set aside touched nothing: the start goes on once the user was told.
        if (!swaps.setAside.isEmpty())
            dm_.messenger().ErrorBox(nullptr, swaps.setAside);
        if (!swaps.failure.isEmpty()) {
            dm_.messenger().ErrorBox(nullptr, swaps.failure);
            verdict_ = false;
        }
    }
    // A replace or an operation a crash interrupted is finished before any table is opened.
    if (!RecoverInterruptedWork(dm_)) {
        verdict_ = false;
        // False is the one result that makes RunChecks stop at once. No table has been opened by
        // then, and none is opened over a half-finished operation.
        return false;
    }
    return true;
}

// Tables copied from a CD or an archive may be read-only; the program writes them all.
void StartupChecks::clearReadOnly()
{
    // InitFiles runs before the list is walked, so FileList() is current for this base.
    dm_.InitFiles();
    for (const InfoFiles &f : dm_.FileList())
        for (const char *ext : {".dbf", ".cdx"}) {
            // A listed table or index that is not on disk does not resolve and is passed over; the
            // later steps report absent tables. The write bit is added to the permissions the file
            // already has, so the other bits stay.
            const common::ResolvedPath r = common::ResolveStoredPath(
                dm_.GetCurrentFolder(), QStringLiteral("dbf/") + f.Name + QLatin1String(ext));
            if (r.ok)
                QFile::setPermissions(r.path, QFile::permissions(r.path) | QFile::WriteOwner);
        }
}

// Lets a caller give its own wording for an absent file. Such callers test fileExists again before
// open(), because open() would otherwise add a second line for the same file.
void StartupChecks::checkRequiredFile(const QString &relative, const QString &message)
{
    if (!fileExists(relative))
        noteMissing(message);
}

// Notes the line and refuses the start at once, while the message itself waits for reportMissing.
// A step that finds one file absent can therefore carry on with the next.
void StartupChecks::noteMissing(const QString &line)
{
    missing_.append(line);
    verdict_ = false;
}

// One line gives the singular ending, "Без этого файла"; two or more give "Без этих файлов". An
// empty list would also read as plural, which is why reportMissing tests for it before the call.
QString StartupChecks::MissingFilesText(const QStringList &lines, const QString &baseFolder)
{
    const bool one = lines.size() == 1;
    return lines.join(QLatin1Char('\n')) + QStringLiteral("\nПапка информационной базы: ") +
           QDir::toNativeSeparators(baseFolder) +
           (one ? QStringLiteral("\nБез этого файла") : QStringLiteral("\nБез этих файлов")) +
           QStringLiteral(" программа не может работать с базой.\n"
                          "Восстановите базу из ее архива или выберите другую базу.");
}

// Everything missing in one message, once every check has run: a base that lost its files lost
// them all at once, and the user has one thing to do about it.
void StartupChecks::reportMissing()
{
    if (!missing_.isEmpty())
        dm_.messenger().WarningBox(nullptr, MissingFilesText(missing_, dm_.GetCurrentFolder()));
}

// ---- the steps ----

void StartupChecks::checkSettings()
{
    if (!open(dm_.TableSet, QStringLiteral("DBF\\"), QStringLiteral("ZSETUP")))
        return;
    upgrade(dm_.TableSet, QStringLiteral("ZSETUP"), {}, SetupFields(),
            QStringLiteral("Установки. Проверка структуры..."));
    // The upgrade may have left the table closed, and the lines below take a reference to the open
    // table, so this test has to come first.
    if (!dm_.TableSet.isOpen())
        return;
    addDefaultSettingsRow();
    xbase::Table &set = *dm_.TableSet.get();
    // addDefaultSettingsRow moves the table by record number, so the row is positioned again
    // before it is read. The sound is played only while verdict_ still holds, with a row present,
    // a true FS_IN and a sink to play it.
    set.goTop();
    const int fsIn = set.fieldIndex("FS_IN");
    if (verdict_ && !set.eof() && fsIn >= 0 && set.logical(fsIn) && sink_)
        sink_->PlaySound(fieldText(set, "SOUNDIN").trimmed());
}

// The settings are one row. A table without a visible row gets it: its deleted row back when
// it has one (the settings in it are the base's own), else a new one for the current month.
void StartupChecks::addDefaultSettingsRow()
{
    xbase::Table &set = *dm_.TableSet.get();
    try {
        // Rows are visited by record number, which reaches deleted ones too. The first row that is
        // not deleted ends the search with nothing changed. With a count of 0 the loop does not
        // run and the code goes on to append.
        const uint32_t count = set.recCount();
        for (uint32_t r = 1; r <= count; ++r) {
            set.goTo(r);
            if (!set.isDeleted())
                return;
        }
        if (count > 0) {
            // Every row is deleted at this point, so record 1 is brought back and the others stay
            // deleted: the settings remain one row.
            set.goTo(1);
            set.recall();
            return;
        }
        set.append();
        // The month is written as yyyyMM, so a start in March 2024 stores 202403.
        set.setText(set.fieldIndex("DT_C"),
                    QDate::currentDate().toString(QStringLiteral("yyyyMM")).toStdString());
        set.setText(set.fieldIndex("NAME_OR"), "ООО \"Рога и копыта\"");
        set.post();
    } catch (const xbase::Error &e) {
        dm_.messenger().ErrorBox(nullptr, QStringLiteral("Не могу записать в SETUP: ") +
                                              QString::fromStdString(e.what()));
        // Without a settings row the program has nothing to work from, so an engine error here
        // refuses the start instead of passing as a warning.
        verdict_ = false;
    }
}

void StartupChecks::checkOneBook()
{
    label(QStringLiteral("Открываем единый справочник"));
    if (!open(dm_.TableOne, QStringLiteral("DBF\\"), QStringLiteral("SPRONE"),
              QStringLiteral("ONE_1")))
        return;
    // The rules go one at a time so that each message names its own field and the form it must
    // have, for example "NPP" with N(10).
    for (const FieldRule &r : {FieldRule{"NAME", 'C', 100}, FieldRule{"NPP", 'N', 10}})
        requireFieldsSameText(dm_.TableOne, Failure::Refusal,
                              QStringLiteral("Файл SprOne, поле \"%1\" д.б. %2")
                                  .arg(QLatin1String(r.name), typeAndWidth(r.type, r.width)),
                              {r});
    close(dm_.TableOne);
}

void StartupChecks::checkComputers()
{
    label(QStringLiteral("Открываем файл компьютеров в сети"));
    if (!open(dm_.TableIdComp, QStringLiteral("DBF\\"), QStringLiteral("IDCOMP"),
              QStringLiteral("COMP2")))
        return;
    // A wrong NUMBER field only draws attention; the start is not refused for it, unlike the field
    // checks of the other tables.
    requireFieldsSameText(dm_.TableIdComp, Failure::Attention,
                          QStringLiteral("Файл IdComp, нет поля \"NUMBER\" C(10)"),
                          {{"NUMBER", 'C', 10}});
    close(dm_.TableIdComp);
}

void StartupChecks::checkUsers()
{
    if (!open(dm_.TableUSE, QStringLiteral("DBF\\"), QStringLiteral("USERS")))
        return;
    upgrade(dm_.TableUSE, QStringLiteral("USERS"), {}, UsersFields(),
            QStringLiteral("Пользователи. Проверка структуры..."));
    // The check follows the upgrade, so it tests the table as the rebuild left it. All four rules
    // share one text, so the message does not say which field is at fault.
    requireFieldsSameText(
        dm_.TableUSE, Failure::Refusal,
        QStringLiteral("Файл пользователей, несоответствие структуры"),
        {{"ID", 'N', 5}, {"FLAGS", 'C', 30}, {"VUF", 'N', 1}, {"IDFORMS", 'N', 5}});
    close(dm_.TableUSE);
}

void StartupChecks::checkClassifier()
{
    struct Step
    {
        const char *label;
        const char *name;
        const char *tag;
        TableObject *table;
    };
    // Each step pairs a KLADR table with the work area it opens in and the tag it needs. A new
    // classifier table is added as a row here.
    const Step steps[] = {
        {"Открываем справочник регионов", "REGIONS", "NAME", &dm_.TableReg},
        {"Открываем файл районов", "DISTRICT", "CODE", &dm_.TableRay},
        {"Открываем файл городов", "CITY", "CODE", &dm_.TableCity},
        {"Открываем файл населенных пунктов", "VILLAGE", "CODE", &dm_.TableVillage},
        {"Открываем справочник улиц", "STREET", "CODE", &dm_.TableStreet},
    };
    for (const Step &s : steps) {
        label(QString::fromUtf8(s.label));
        const QString file = QStringLiteral("KLADR\\%1.DBF").arg(QLatin1String(s.name));
        // Tested here rather than left to open(), which would word the line differently; continue
        // then keeps open() from noting the same file twice.
        if (!fileExists(file)) {
            noteMissing(QStringLiteral("Не нахожу файл \"%1\"").arg(file));
            continue;
        }
        if (open(*s.table, QStringLiteral("KLADR\\"), QLatin1String(s.name), QLatin1String(s.tag)))
            close(*s.table);
    }
}

void StartupChecks::checkForms()
{
    if (!open(dm_.TableForm, QStringLiteral("DBF\\"), QStringLiteral("FORMS")))
        return;
    requireFields(
        dm_.TableForm, Failure::Refusal, QStringLiteral("В файле FORMS.DBF не нахожу поле "),
        {{"ID1", 'C', 20}, {"COLORS", 'M', 10}, {"PARMS", 'M', 10}, {"FORMULA", 'M', 10}});
    close(dm_.TableForm);
}

// NP and DEN in the "must be" form, then the document fields, of a table of pay records.
void StartupChecks::checkPayRecordFields(TableObject &table, const QString &fileLabel)
{
    const QString file = QStringLiteral("В файле ") + fileLabel;
    // NP and DEN are reported as having to be of a given form, for example "поле NP д.б. N(5)",
    // while the document fields below are reported as not found. The same set is asked of ZARVX,
    // ZARARC and ZARVED, so a change here affects all three.
    for (const FieldRule &r : {FieldRule{"NP", 'N', 5}, FieldRule{"DEN", 'N', 3}})
        requireFieldsSameText(table, Failure::Refusal,
                              file + QStringLiteral(" поле ") + QLatin1String(r.name) +
                                  QStringLiteral(" д.б. ") + typeAndWidth(r.type, r.width),
                              {r});
    requireFields(table, Failure::Refusal, file + QStringLiteral(" не нахожу поле "),
                  {{"IDDOC", 'C', 20},
                   {"NUMDOC", 'C', 10},
                   {"DATDOC", 'D', 8},
                   {"DATTIME", 'C', 19},
                   {"LABEL", 'C', 20},
                   {"AUTHOR", 'C', 20}});
}

void StartupChecks::checkPayTables()
{
    label(QStringLiteral("Открываем ведомости начислений-удержаний"));
    if (open(dm_.TableVed, QStringLiteral("DBF\\"), QStringLiteral("VED"), QStringLiteral("ved1")))
        close(dm_.TableVed);

    label(QStringLiteral("Открываем файл текущих расчетов"));
    if (open(dm_.TableZar, QStringLiteral("DBF\\"), QStringLiteral("ZARVX"),
             QStringLiteral("ZAR_1"))) {
        checkPayRecordFields(dm_.TableZar, QStringLiteral("ZarVx.DBF"));
        close(dm_.TableZar);
    }

    label(QStringLiteral("Открываем файл календарей"));
    if (open(dm_.TableDiary, QStringLiteral("DBF\\"), QStringLiteral("KALEN"),
             QStringLiteral("Kl_1")))
        close(dm_.TableDiary);

    label(QStringLiteral("Открываем файл параметры"));
    if (open(dm_.TableParm, QStringLiteral("DBF\\"), QStringLiteral("PARM"),
             QStringLiteral("Parm1"))) {
        requireFields(dm_.TableParm, Failure::Refusal,
                      QStringLiteral("В справочнике PARM.DBF не нахожу поле "),
                      {{"BANK", 'C', 30},
                       {"RS", 'C', 20},
                       {"FULL_NAME1", 'C', 100},
                       {"FULL_NAME2", 'C', 100},
                       {"SHORT_NAME", 'C', 30}});
        close(dm_.TableParm);
    }

    label(QStringLiteral("Открываем файл архивных данных"));
    if (open(dm_.TableZarArc, QStringLiteral("DBF\\"), QStringLiteral("ZARARC"),
             QStringLiteral("NK_1"))) {
        checkPayRecordFields(dm_.TableZarArc, QStringLiteral("ZarArc.DBF"));
        close(dm_.TableZarArc);
    }

    label(QStringLiteral("Открываем архив ведомостей"));
    // ZARVED is opened first without a tag for its field checks, then closed and opened again on
    // ved1, so the index is tried as well. The second attempt is made only if the first succeeded.
    if (open(dm_.TableWork, QStringLiteral("DBF\\"), QStringLiteral("ZARVED"))) {
        requireFieldsSameText(dm_.TableWork, Failure::Refusal,
                              QStringLiteral("В файле ZarVed.DBF поле MES д.б. C(6)"),
                              {{"MES", 'C', 6}});
        checkPayRecordFields(dm_.TableWork, QStringLiteral("ZarVed.DBF"));
        close(dm_.TableWork);
        if (open(dm_.TableWork, QStringLiteral("DBF\\"), QStringLiteral("ZARVED"),
                 QStringLiteral("ved1")))
            close(dm_.TableWork);
    }

    if (open(dm_.TableARC, QStringLiteral("DBF\\"), QStringLiteral("ARCHIV"),
             QStringLiteral("ARC_1")))
        close(dm_.TableARC);
}

void StartupChecks::checkDirectories()
{
    const FieldRule tree[] = {{"COD", 'N', 10}, {"PARENT", 'N', 10}, {"IS_FOLDER", 'N', 1}};
    // Asks the three fields of SPRVOP, SPRFL and SPRRAB. A failure points the user to the release
    // to download, whereas the other fields of these directories are reported with a plain
    // refusal.
    auto checkTree = [&](TableObject &table, const QString &prefix) {
        for (const FieldRule &r : tree)
            requireFields(table, Failure::UpgradeRefusal, prefix, {r});
    };

    label(QStringLiteral("Открываем справочник видов оплат"));
    // This table, SPRFL and SPRRAB are not closed here, unlike the pay tables. checkDictionary
    // needs SPRRAB open afterwards.
    if (open(dm_.TableVOP, QStringLiteral("DBF\\"), QStringLiteral("SPRVOP"),
             QStringLiteral("SVOP_1"))) {
        const QString prefix = QStringLiteral("В справочнике SPRVOP.DBF не нахожу поле ");
        checkTree(dm_.TableVOP, prefix);
        requireFields(dm_.TableVOP, Failure::Refusal, prefix,
                      {{"VIP212", 'L', 1},
                       {"NOOBL1", 'L', 1},
                       {"NOOBL3", 'L', 1},
                       {"LABEL", 'C', 50},
                       {"NYEAR", 'L', 1}});
    }

    label(QStringLiteral("Открываем справочник физических лиц"));
    if (open(dm_.TablePSR, QStringLiteral("DBF\\"), QStringLiteral("SPRFL"),
             QStringLiteral("SR_1")))
        checkTree(dm_.TablePSR, QStringLiteral("В справочнике SPRFL.DBF не нахожу поле "));

    label(QStringLiteral("Открываем справочник работников"));
    if (open(dm_.TableSR, QStringLiteral("DBF\\"), QStringLiteral("SPRRAB"),
             QStringLiteral("SR_1"))) {
        xbase::Table &sr = *dm_.TableSR.get();
        sr.goTop();
        // TN of the first row in SR_1 order, or empty for a directory without rows. Execute hands
        // it on as currentKey once the checks have passed.
        currentKey_ = sr.eof() ? QString() : fieldText(sr, "TN").trimmed();
        const QString prefix = QStringLiteral("В справочнике SPRRAB.DBF не нахожу поле ");
        checkTree(dm_.TableSR, prefix);
        requireFields(dm_.TableSR, Failure::Refusal, prefix,
                      {{"LABEL", 'C', 50},
                       {"YES_RAS", 'L', 1},
                       {"NO_RAS", 'L', 1},
                       {"INDEKSR", 'N', 6},
                       {"INDEKSF", 'N', 6}});
    }
}

// Every field of the employee directory should be described in STRUC under kind "SR"; a field
// that is not, or whose description has another type, is only reported.
void StartupChecks::checkDictionary()
{
    // Both tables come from earlier steps of RunChecks. If either failed to open, that has been
    // reported already and there is nothing to compare.
    if (!dm_.TableSR.isOpen() || !dm_.TableSRC.isOpen())
        return;
    struct Entry
    {
        QString name, type;
    };
    // The dictionary rows are copied once, in table order, so each field of SPRRAB is looked up in
    // memory instead of walking STRUC again. Name and type are trimmed because stored text may be
    // padded with spaces.
    std::vector<Entry> entries;
    xbase::Table &src = *dm_.TableSRC.get();
    const int fileCod = src.fieldIndex("FILE_COD");
    const int fieldName = src.fieldIndex("FIELD_NAME");
    const int fieldType = src.fieldIndex("FIELD_TYPE");
    if (fileCod < 0 || fieldName < 0 || fieldType < 0)
        return;
    for (src.goTop(); !src.eof(); src.skip())
        if (QString::fromStdString(src.text(fileCod)).trimmed() == QLatin1String("SR"))
            entries.push_back({QString::fromStdString(src.text(fieldName)).trimmed(),
                               QString::fromStdString(src.text(fieldType)).trimmed()});
    src.goTop();

    for (const xbase::FieldInfo &f : dm_.TableSR->fields()) {
        const QString name = QString::fromStdString(f.name);
        const QString quoted = QLatin1Char('"') + name + QLatin1Char('"');
        // As the xBase comparison without exactness: a longer name starting with it matches.
        auto it = std::find_if(entries.begin(), entries.end(),
                               [&](const Entry &e) { return e.name.startsWith(name); });
        // A dictionary row TNX would satisfy a field TN, so no warning follows. The type is
        // compared only when the matched name is exactly the field's, since the type of a longer
        // name says nothing about this one. Neither warning touches verdict_.
        if (it == entries.end())
            dm_.messenger().WarningBox(nullptr,
                                       QStringLiteral("В справочнике STRUC.DBF не нахожу поле ") +
                                           quoted + QStringLiteral(" списка работников"));
        else if (it->name == name && it->type != QString(QLatin1Char(f.type)))
            dm_.messenger().WarningBox(nullptr, QStringLiteral("В справочнике STRUC.DBF поле ") +
                                                    quoted +
                                                    QStringLiteral(" списка работников имеет "
                                                                   "разный тип"));
    }
}

void StartupChecks::checkCatalogue()
{
    if (!open(dm_.TableSys, QStringLiteral("DBF\\"), QStringLiteral("SYSFILE"),
              QStringLiteral("sys1")))
        return;
    upgrade(dm_.TableSys, QStringLiteral("SYSFILE"), QStringLiteral("sys1"), SysFileFields(), {});
    if (!dm_.TableSys.isOpen())
        return;
    // The journals are gathered first, so SYSFILE is read through and put back on its first row
    // before any journal is opened.
    std::vector<std::pair<int, QString>> journals;
    xbase::Table &sys = *dm_.TableSys.get();
    for (sys.goTop(); !sys.eof(); sys.skip()) {
        const int num = fieldText(sys, "NUM").toInt();
        // Only rows of type JUR with a positive number name a journal. NUM 3 leads to the file
        // JUR3, opened on tag JUR1; if JUR3.DBF is absent, it joins the missing files and the
        // start is refused.
        if (fieldText(sys, "TYPE").trimmed() == QLatin1String("JUR") && num > 0)
            journals.emplace_back(num, fieldText(sys, "NAME").trimmed());
    }
    sys.goTop();
    for (const auto &[num, name] : journals) {
        label(QStringLiteral("Открываем файл ") + name);
        if (open(dm_.TableWork, QStringLiteral("DBF\\"), QStringLiteral("JUR%1").arg(num),
                 QStringLiteral("JUR1")))
            close(dm_.TableWork);
    }
}

void StartupChecks::checkReports()
{
    label(QStringLiteral("Открываем файл отчеты"));
    if (!open(dm_.TableOt, QStringLiteral("DBF\\"), QStringLiteral("MASSOT"),
              QStringLiteral("Ot1")))
        return;
    upgrade(dm_.TableOt, QStringLiteral("MASSOT"), QStringLiteral("Ot1"), ReportsFields(),
            QStringLiteral("Отчеты. Проверка структуры..."));
    close(dm_.TableOt);
}

void StartupChecks::checkFilters()
{
    label(QStringLiteral("Открываем файл фильтры"));
    if (!open(dm_.TableSelect, QStringLiteral("DBF\\"), QStringLiteral("SELECT"),
              QStringLiteral("Sel1")))
        return;
    requireFields(dm_.TableSelect, Failure::Refusal,
                  QStringLiteral("В файле фильтры не нахожу поле "),
                  {{"ID", 'C', 10}, {"FKOR", 'L', 1}});
    close(dm_.TableSelect);
}

void StartupChecks::checkOrders()
{
    checkRequiredFile(QStringLiteral("DBF\\PS.DBF"), QStringLiteral("Не нахожу файл PS.DBF"));
    if (fileExists(QStringLiteral("DBF\\PS.DBF")) &&
        open(dm_.TablePS, QStringLiteral("DBF\\"), QStringLiteral("PS"), QStringLiteral("PS1")))
        close(dm_.TablePS);

    checkRequiredFile(QStringLiteral("DBF\\Kadrs.DBF"), QStringLiteral("Не нахожу файл Kadrs.DBF"));
    if (fileExists(QStringLiteral("DBF\\Kadrs.DBF")) &&
        open(dm_.TableKadrs, QStringLiteral("DBF\\"), QStringLiteral("KADRS"),
             QStringLiteral("KD1"))) {
        // Runs before the field check so that an older base gets its fields first. If the upgrade
        // leaves the table closed, requireFields returns without a further message.
        upgradeOrders();
        requireFields(dm_.TableKadrs, Failure::Refusal,
                      QStringLiteral("В файле \"Кадры\" не нахожу поле "),
                      {{"TARGET", 'C', 50}, {"FINANS", 'C', 50}, {"DOC", 'C', 50}});
        close(dm_.TableKadrs);
    }

    if (open(dm_.TableHoliday, QStringLiteral("DBF\\"), QStringLiteral("HOLIDAY"),
             QStringLiteral("HL1")))
        close(dm_.TableHoliday);
    if (open(dm_.TableManTable, QStringLiteral("DBF\\"), QStringLiteral("MANTABLE"),
             QStringLiteral("MT1")))
        close(dm_.TableManTable);
}

// Orders of a base older than the order fields' names are carried over to them, and the
// dictionary follows the table (also when an earlier start ended between the two). A
// dictionary row that cannot be written is only reported: the orders themselves are whole, and
// the next start tries again.
void StartupChecks::upgradeOrders()
{
    label(QStringLiteral("Кадровые приказы. Проверка структуры..."));
    OpenRequest reopen;
    reopen.folder = QStringLiteral("DBF\\");
    reopen.name = QStringLiteral("KADRS");
    reopen.tag = QStringLiteral("KD1");
    const UpgradeStatus status = UpgradeOrders(dm_, dm_.TableKadrs, reopen);
    if (status == UpgradeStatus::Refused || status == UpgradeStatus::Failed) {
        verdict_ = false;
        // After a failed upgrade the dictionary is left as it is, since it is meant to follow the
        // table's new fields.
        return;
    }
    if (dm_.TableKadrs.isOpen() && dm_.TableSRC.isOpen())
        AlignOrdersDictionary(dm_, *dm_.TableKadrs.get(), *dm_.TableSRC.get());
}

bool StartupChecks::RunChecks()
{
    // The only early end of the checks. The steps below would open tables, which must wait until
    // interrupted work is finished.
    if (!finishInterruptedSwaps())
        return verdict_;
    clearReadOnly();

    checkRequiredFile(QStringLiteral("DBF\\JUROP.DBF"),
                      QStringLiteral("Не нахожу файл JUROP.DBF - журнал операций"));
    if (fileExists(QStringLiteral("DBF\\JUROP.DBF")) &&
        open(dm_.TableJOP, QStringLiteral("DBF\\"), QStringLiteral("JUROP"),
             QStringLiteral("Jop1")))
        close(dm_.TableJOP);
    checkRequiredFile(QStringLiteral("DBF\\INFO.DBF"),
                      QStringLiteral("Не нахожу файл Info.dbf - произвольная информация"));
    if (fileExists(QStringLiteral("DBF\\INFO.DBF")) &&
        open(dm_.TableInfo, QStringLiteral("DBF\\"), QStringLiteral("INFO"),
             QStringLiteral("Inf1")))
        close(dm_.TableInfo);

    checkSettings();
    checkOneBook();
    checkComputers();
    checkUsers();
    checkClassifier();

    label(QStringLiteral("Открываем файл структур"));
    // STRUC is opened and upgraded ahead of checkDictionary and checkOrders, and is left open for
    // them.
    if (open(dm_.TableSRC, QStringLiteral("DBF\\"), QStringLiteral("STRUC"),
             QStringLiteral("SRC_1")))
        upgrade(dm_.TableSRC, QStringLiteral("STRUC"), QStringLiteral("SRC_1"), StrucFields(),
                QStringLiteral("Структуры. Проверка структуры..."));

    checkForms();
    checkPayTables();
    checkDirectories();
    checkDictionary();
    checkCatalogue();
    checkReports();
    checkFilters();
    checkOrders();
    // Stays last: a step placed after it could note a missing file that the user would not be told
    // about.
    reportMissing();
    return verdict_;
}

StartupResult StartupChecks::Execute(const std::function<bool()> &login)
{
    RunChecks();
    StartupResult result;
    // A base that failed its checks is not worked with: nobody is asked for a password only to
    // be turned away after it.
    if (!verdict_) {
        // Only the verdict is filled in on this path; currentKey and the login fields keep their
        // defaults.
        result.verdict = false;
        return result;
    }
    label(QStringLiteral("Проверка успешно завершена..."));
    bool usersFailed = false;
    result.loginNeeded = CheckUsers(dm_, nullptr, &usersFailed);
    // Without a readable operators table nobody can tell whether the base is protected.
    if (usersFailed)
        verdict_ = false;
    else if (result.loginNeeded) {
        // An empty login function counts as a failed login, so a protected base is refused when
        // the caller supplies no way to ask. When no login is needed this branch is skipped and
        // loggedIn keeps its default, so a caller has to read it together with loginNeeded.
        result.loggedIn = login && login();
        if (!result.loggedIn)
            verdict_ = false;
    }
    result.verdict = verdict_;
    result.currentKey = currentKey_;
    return result;
}

} // namespace data
