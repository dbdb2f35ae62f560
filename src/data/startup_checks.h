// The checks of a base at start, before anyone logs in: every table the program needs is
// there, opens with its index (repaired on the way), has the fields the program reads, and the
// five tables whose layout grew with the program (ZSETUP, USERS, STRUC, SYSFILE, MASSOT) are
// brought up to date. Then the operators table is checked and the login runs.
//
// The checks never stop at the first problem: each failed check shows its message and the
// next one runs, so the user sees everything that is wrong at once; the tables and files that
// are missing altogether are named together in one message at the end. A failure is of one of
// three classes: a refusal (the start is refused; the message sends the user to the
// developers), an upgrade refusal (the start is refused; the base is older than this program
// can upgrade, and the message names the release that can) and a warning (the start goes on).
// A start that failed its checks runs no login.
//
// This is logic only: what is being checked goes to a StartupSink (the splash window shows it),
// messages go through the data module's Messenger.
#pragma once

#include "data/data_module.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace data {

class StartupSink
{
public:
    virtual ~StartupSink() = default;
    // What is being checked now (the splash window's caption line).
    virtual void ShowLabel(const QString &text) { (void)text; }
    // A sound file named by the settings, to be played now.
    virtual void PlaySound(const QString &file) { (void)file; }
};

struct StartupResult
{
    bool verdict = true;      // false: the program must end
    bool loginNeeded = false; // the base is protected by passwords
    bool loggedIn = false;    // the login window reported success
    QString currentKey;       // personnel number of the first employee, without blanks
};

class StartupChecks
{
public:
    // The base is the data module's current folder. `sink` may be null.
    explicit StartupChecks(TDMform &dm, StartupSink *sink = nullptr);

    // The checks and upgrades alone. Returns the verdict.
    bool RunChecks();

    // The whole start: the checks, then the operators table and, when the base is protected,
    // `login` (the login window: true when an operator logged in). A failed login refuses the
    // start; without protection there is no login.
    StartupResult Execute(const std::function<bool()> &login);

    bool Verdict() const { return verdict_; }
    const QString &CurrentKey() const { return currentKey_; }

    // A refusal (verdict false) or a warning (verdict true) sending the user to the developers.
    void ShowStartError(const QString &message, bool verdict);
    // A refusal naming the release that upgrades the base.
    void ShowUpgradeError(const QString &message, bool verdict);

    // The page the upgrade refusal sends the user to.
    static QString DownloadPage();
    // The one message about the files a base lacks: each missing file's line, the base folder,
    // and what the user can do.
    static QString MissingFilesText(const QStringList &lines, const QString &baseFolder);

private:
    enum class Failure
    {
        Refusal,
        UpgradeRefusal,
        Attention // the system's "Внимание!" box; the start goes on
    };
    struct FieldRule
    {
        const char *name;
        char type;
        int width;
    };

    void label(const QString &text);
    QString folderPath(const QString &relative) const;
    bool fileExists(const QString &relative) const;
    bool open(TableObject &table, const QString &folder, const QString &name,
              const QString &tag = {});
    void close(TableObject &table);
    void fail(Failure failure, const QString &message);
    // For each rule the table breaks: prefix + the field's name and type(width) + suffix.
    void requireFields(TableObject &table, Failure failure, const QString &prefix,
                       std::initializer_list<FieldRule> rules, const QString &suffix = {});
    // The same with one fixed message for every broken rule.
    void requireFieldsSameText(TableObject &table, Failure failure, const QString &message,
                               std::initializer_list<FieldRule> rules);
    void upgrade(TableObject &table, const QString &name, const QString &tag,
                 const std::vector<StrucDbf> &fields, const QString &caption);

    bool finishInterruptedSwaps();
    void clearReadOnly();
    void checkRequiredFile(const QString &relative, const QString &message);
    void noteMissing(const QString &line);
    void reportMissing();
    void checkSettings();
    void addDefaultSettingsRow();
    void checkOneBook();
    void checkComputers();
    void checkUsers();
    void checkClassifier();
    void checkForms();
    void checkPayTables();
    void checkPayRecordFields(TableObject &table, const QString &label);
    void checkDirectories();
    void checkDictionary();
    void checkCatalogue();
    void checkReports();
    void checkFilters();
    void checkOrders();
    void upgradeOrders();

    TDMform &dm_;
    StartupSink *sink_;
    bool verdict_ = true;
    QString currentKey_;
    QStringList missing_;
};

} // namespace data
