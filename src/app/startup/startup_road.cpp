#include "app/startup/startup_road.h"

#include "common/dates.h"
#include "common/paths.h"
#include "common/text_routines.h"
#include "data/base_files/base_recovery.h"
#include "data/base_list.h"
#include "data/data_module.h"
#include "data/numbering.h"
#include "data/record_services.h"
#include "lang/payroll/pay_main_calc.h"
#include "lang/tables/base_work_areas.h"
#include "lang/tables/work_areas.h"
#include "platform/settings_store.h"
#include "xbase/error.h"
#include "xbase/table.h"

#include <QDir>
#include <QRegularExpression>

#include <memory>
#include <optional>
#include <stdexcept>

namespace app {

namespace {

QString fieldText(const xbase::Table &t, const char *field)
{
    const int i = t.fieldIndex(field);
    return i >= 0 ? QString::fromStdString(t.text(i)).trimmed() : QString();
}

int fieldInt(const xbase::Table &t, const char *field, int fallback = 0)
{
    const int i = t.fieldIndex(field);
    return i >= 0 ? int(t.number(i)) : fallback;
}

bool fieldBool(const xbase::Table &t, const char *field, bool fallback = false)
{
    const int i = t.fieldIndex(field);
    return i >= 0 ? t.logical(i) : fallback;
}

// Six digits, year and month; anything else is no pay month.
bool isPayMonth(const QString &text)
{
    static const QRegularExpression sixDigits(QStringLiteral("^\\d{6}$"));
    if (!sixDigits.match(text).hasMatch())
        return false;
    const int month = text.mid(4, 2).toInt();
    return month >= 1 && month <= 12;
}

data::OpenRequest baseTable(const QString &name, const QString &tag = {})
{
    data::OpenRequest r;
    r.folder = QStringLiteral("DBF\\");
    r.name = name;
    r.tag = tag;
    return r;
}

PanelSettings readPanelSettings(const xbase::Table &set)
{
    PanelSettings p;
    p.PANELVIEW = fieldInt(set, "PANELVIEW");
    p.PANELOR = fieldInt(set, "PANELOR");
    p.PANELHV = fieldInt(set, "PANELHV");
    p.PANELLEN = fieldInt(set, "PANELLEN");
    p.PANELH = fieldInt(set, "PANELH");
    p.CORNERS = fieldBool(set, "CORNERS", p.CORNERS);
    p.COLORBUT = fieldBool(set, "COLORBUT", p.COLORBUT);
    p.MSGBOLD = fieldBool(set, "MSGBOLD", p.MSGBOLD);
    p.TABDRAG = fieldBool(set, "TABDRAG", p.TABDRAG);
    p.COLORWIN = quint32(fieldInt(set, "COLORWIN"));
    p.HINT = fieldInt(set, "HINT");
    p.CORNER = fieldInt(set, "CORNER");
    p.COLORHINT = quint32(fieldInt(set, "COLORHINT"));
    return p;
}

} // namespace

StartupRoad::StartupRoad(data::TDMform &dm, platform::SettingsStore &store, RoadUi ui,
                         QString executablePath, QString emptyBase)
    : dm_(dm), store_(store), ui_(std::move(ui)), executablePath_(std::move(executablePath)),
      emptyBase_(std::move(emptyBase))
{
}

StartupRoad::~StartupRoad()
{
    // The pay month is read from this road's data module; it must not outlive it.
    common::SetPayMonthProvider({});
}

QString StartupRoad::CaptionFor(int year, int month)
{
    return QStringLiteral("Расчет зарплаты за ") + common::MonthName(month) + QLatin1Char(' ') +
           QString::number(year) + QStringLiteral(" года");
}

StartupRoad::Outcome StartupRoad::FormShow()
{
    if (ran_)
        return outcome_;
    ran_ = true;
    outcome_ = run();
    entered_ = outcome_ == Outcome::Started;
    return outcome_;
}

QString StartupRoad::endReason() const
{
    const QString folder = QDir::toNativeSeparators(dm_.GetCurrentFolder());
    switch (outcome_) {
    case Outcome::Started:
    case Outcome::NoBaseChosen:
        return {};
    case Outcome::Refused:
        if (checks_.loginNeeded && !checks_.loggedIn)
            return QStringLiteral("вход в программу не выполнен");
        return QStringLiteral("база %1 не прошла проверку при запуске").arg(folder);
    case Outcome::Failed:
        break;
    }
    return QStringLiteral("не удалось открыть базу %1").arg(folder);
}

StartupRoad::Outcome StartupRoad::run()
{
    // 1. Nobody is logged in yet; every open is shared.
    if (ui_.resetOperator)
        ui_.resetOperator();
    dm_.SetExclusiveMode(false);

    // 2-6. The base list beside the program, with the empty base on the very first start.
    if (!prepareList())
        return Outcome::Failed;
    // 7.
    Outcome outcome = Outcome::Started;
    if (!chooseBase(outcome))
        return outcome;
    // 8.
    if (!enterBase())
        return Outcome::Failed;
    return fromChecks();
}

StartupRoad::Outcome StartupRoad::EnterAgain()
{
    // A base entered once may be entered again after a failed attempt (its safety archive put
    // back meanwhile).
    if (!entered_)
        return outcome_;
    if (ui_.resetOperator)
        ui_.resetOperator();
    if (ui_.leaveBase)
        ui_.leaveBase();
    dm_.CloseAllFiles();
    dm_.SetExclusiveMode(false);
    outcome_ = data::SetCurrentFolder(dm_) ? fromChecks() : Outcome::Failed;
    return outcome_;
}

StartupRoad::Outcome StartupRoad::fromChecks()
{
    // 9. A refused start has shown its messages.
    if (!runChecks())
        return Outcome::Refused;
    // 10.
    applyOperator();
    // 11.
    if (ui_.showWindow)
        ui_.showWindow();
    // 12. The journals are the chosen base's own.
    dm_.InitJournals();
    dm_.InitDbSet();
    // 13-16. Every later step needs these tables: a missing one ends the road here.
    if (!openParm() || !readSettings() || !openMainTables())
        return Outcome::Failed;
    // 17-18.
    compileMainCalc();
    if (ui_.buildMenus)
        ui_.buildMenus();
    // 19.
    registerWorkstation();
    // 20-27.
    finish();
    return Outcome::Started;
}

bool StartupRoad::prepareList()
{
    QDir::setCurrent(dm_.ProgramFolder());
    if (!emptyBase_.isEmpty() && !data::HasBase(dm_.ProgramFolder())) {
        const data::InstallResult installed =
            data::InstallEmptyBase(dm_.ProgramFolder(), emptyBase_);
        if (!installed.ok) {
            dm_.messenger().ErrorBox(nullptr, installed.error);
            return false;
        }
    }
    const data::BaseListState list = data::PrepareBaseList(dm_, emptyBase_);
    askedForBase_ = list.askBaseAtStart;
    return list.ok;
}

bool StartupRoad::chooseBase(Outcome &outcome)
{
    basePath_.clear();
    if (!askedForBase_)
        return true; // the program folder is the base
    if (ui_.chooseBase)
        basePath_ = ui_.chooseBase();
    if (basePath_.isEmpty()) {
        outcome = Outcome::NoBaseChosen;
        return false;
    }
    return true;
}

bool StartupRoad::enterBase()
{
    dm_.SetBaseFolder(basePath_.isEmpty() ? dm_.ProgramFolder() : basePath_);
    if (!data::SetCurrentFolder(dm_))
        return false;
    // In the base from here on: no other workstation may replace its files meanwhile.
    if (!data::EnterBase(dm_))
        return false;
    if (ui_.baseEntered)
        ui_.baseEntered(dm_.GetCurrentFolder());
    if (!data::CreateWorkFolders(dm_.GetCurrentFolder(), dm_.messenger()))
        return false;
    // A base indexed by another program is reindexed once, before anything reads it.
    return dm_.EnsureOwnIndexes();
}

// The settings' sounds read on a cursor of their own: whatever is wrong with ZSETUP is the
// checks' to report.
gui::MessageSoundSettings StartupRoad::baseMessageSounds() const
{
    const common::ResolvedPath settings =
        common::ResolveStoredPath(dm_.GetCurrentFolder(), QStringLiteral("DBF/ZSETUP.dbf"));
    if (!settings.ok)
        return {};
    try {
        xbase::OpenOptions o;
        o.path = settings.path.toStdString();
        o.readOnly = true;
        o.openIndex = false;
        o.codePage = xbase::CodePage::Cp866;
        std::unique_ptr<xbase::Table> t = dm_.environment().open(o);
        t->goTop();
        return t->eof() ? gui::MessageSoundSettings{} : gui::ReadMessageSoundSettings(*t);
    } catch (const xbase::Error &) {
        return {};
    }
}

bool StartupRoad::runChecks()
{
    if (ui_.messageSounds)
        ui_.messageSounds(baseMessageSounds());
    const std::function<bool()> login = ui_.login ? ui_.login : [] { return false; };
    const auto checks = [this, login](data::StartupSink *sink) {
        data::StartupChecks startup(dm_, sink);
        return startup.Execute(login);
    };
    checks_ = ui_.runSplash ? ui_.runSplash(checks) : checks(nullptr);
    return checks_.verdict;
}

void StartupRoad::applyOperator()
{
    if (ui_.applyOperator)
        dm_.AuthorName = ui_.applyOperator();
    if (!checks_.currentKey.isEmpty())
        dm_.CurrentKey = checks_.currentKey;
    // A scope a check left on the reference books would hide every other book.
    if (dm_.TableOne.isOpen())
        dm_.TableOne->clearScope();
}

bool StartupRoad::openSettings()
{
    return dm_.OpenApDBF(dm_.TableSet, baseTable(QStringLiteral("ZSETUP"))).ok();
}

bool StartupRoad::openParm()
{
    if (!openSettings())
        return false;
    // The pay month is the settings' DT_C wherever the program asks for it; while the settings
    // are closed (a restore, a restructuring) the last month read stands.
    data::TDMform *dm = &dm_;
    auto last = std::make_shared<QString>();
    common::SetPayMonthProvider([dm, last] {
        if (dm->TableSet.isOpen()) {
            const QString month = fieldText(*dm->TableSet.get(), "DT_C");
            if (isPayMonth(month))
                *last = month;
        }
        return last->isEmpty() ? common::DateToKey(true, QDate::currentDate()) : *last;
    });
    if (!dm_.OpenApDBF(dm_.TableParm, baseTable(QStringLiteral("PARM"), QStringLiteral("Parm1")))
             .ok())
        return false;
    data::CheckParm(dm_, common::CurrentPayMonth()); // a failure was shown; the road goes on
    return true;
}

bool StartupRoad::readSettings()
{
    if (!openSettings())
        return false;
    xbase::Table &set = *dm_.TableSet.get();
    try {
        set.goTop();
        const QString month = common::CurrentPayMonth();
        payYear_ = month.left(4).toInt();
        payMonth_ = month.mid(4, 2).toInt();
        start1_ = fieldBool(set, "START1");
        panel_ = readPanelSettings(set);
    } catch (const xbase::Error &e) {
        dm_.messenger().ErrorBox(nullptr, QString::fromStdString(e.what()));
        return false;
    }
    if (ui_.applyPanelSettings)
        ui_.applyPanelSettings(panel_);
    // 15.
    caption_ = CaptionFor(payYear_, payMonth_);
    if (ui_.setCaption)
        ui_.setCaption(caption_);
    return true;
}

bool StartupRoad::openMainTables()
{
    const struct
    {
        data::TableObject &object;
        const char *name;
        const char *tag;
    } tables[] = {
        {dm_.TableARC, "ARCHIV", "ARC_1"},
        {dm_.TableOne, "SPRONE", "ONE_1"},
        {dm_.TableSR, "SPRRAB", "SR_1"},
        {dm_.TableOt, "MASSOT", "Ot1"},
    };
    for (const auto &t : tables)
        if (!dm_.OpenApDBF(t.object, baseTable(QLatin1String(t.name), QLatin1String(t.tag))).ok())
            return false;
    return true;
}

void StartupRoad::compileMainCalc()
{
    // A compile error does not stop the start: it is shown once the menus are there.
    startupError_ = ui_.compileMainCalc ? ui_.compileMainCalc() : QString();
}

void StartupRoad::registerWorkstation()
{
    // A failure was shown; working without the register is possible. The workstation's number
    // keeps its temporary and result files apart from other workstations' in the shared base.
    dm_.TempFileNumber = data::IdComp(dm_);
    dm_.CloseTable(dm_.TableIdComp);
}

void StartupRoad::finish()
{
    // 20.
    if (!startupError_.isEmpty())
        dm_.messenger().ErrorBox(nullptr, startupError_);
    // 21-22.
    if (ui_.showStatusBar)
        ui_.showStatusBar();
    if (ui_.maximize)
        ui_.maximize();
    // 23. The employee list, as its toolbar button opens it: unless one is open.
    if (ui_.openEmployeeList)
        ui_.openEmployeeList();
    // 24.
    if (ui_.relayoutPanel)
        ui_.relayoutPanel();
    // 25.
    store_.WriteRegValue(QLatin1String(platform::SettingsStore::kExecutablePath), executablePath_);
    // 26. Other programs of the organisation find the base through this path.
    const QString folder = data::GetFullPath();
    if (openSettings())
        data::ReplaceFi(dm_, dm_.TableSet, QStringLiteral("PATH"),
                        folder + QStringLiteral("zsetup.dbf"), folder);
    // 27.
    if (start1_ && ui_.openGuide)
        ui_.openGuide();
}

bool StartupRoad::FormCloseQuery()
{
    const QString placement =
        ui_.placement ? ui_.placement() : platform::SettingsStore::placementText(0, 0, 0, 0, true);
    store_.WriteRegValue(QLatin1String(platform::SettingsStore::kMainWindowPlacement), placement);
    if (outcome_ != Outcome::Started || !openSettings())
        return true;
    const xbase::Table &set = *dm_.TableSet.get();
    bool playOut = false;
    QString soundOut;
    bool ask = false;
    try {
        playOut = fieldBool(set, "FS_OUT");
        soundOut = fieldText(set, "SOUNDOUT");
        ask = fieldBool(set, "CLOSEMSG");
    } catch (const xbase::Error &) {
        return true; // settings that cannot be read never keep the program from ending
    }
    if (playOut && !soundOut.isEmpty() && ui_.playSound)
        ui_.playSound(soundOut);
    if (!ask)
        return true;
    return ui_.askExit ? ui_.askExit() : true;
}

void StartupRoad::FormClose()
{
    if (outcome_ == Outcome::Started)
        SaveLastPosition();
}

void StartupRoad::SaveLastPosition()
{
    const auto currentNumber = [](const data::TableObject &object, const char *field,
                                  std::optional<int> &out) {
        if (!object.isOpen())
            return;
        const xbase::Table &t = *object.get();
        if (!t.eof() && !t.bof() && t.recno() > 0 && t.fieldIndex(field) >= 0)
            out = fieldInt(t, field);
    };
    try {
        if (!openSettings())
            throw std::runtime_error("ZSETUP");
        std::optional<int> tn;
        std::optional<int> vop;
        currentNumber(dm_.TableSR, "TN", tn);
        currentNumber(dm_.TableVOP, "VOP", vop);
        xbase::Table &set = *dm_.TableSet.get();
        set.goTop();
        if (set.eof())
            throw std::runtime_error("ZSETUP");
        set.edit();
        if (tn && set.fieldIndex("TNZAP") >= 0)
            set.setNumber(set.fieldIndex("TNZAP"), *tn);
        if (vop && set.fieldIndex("VOPZAP") >= 0)
            set.setNumber(set.fieldIndex("VOPZAP"), *vop);
        set.post();
    } catch (const std::exception &) {
        if (dm_.TableSet.isOpen() && dm_.TableSet->state() != xbase::Table::State::Browse)
            dm_.TableSet->cancel();
        dm_.messenger().AttentionBox(nullptr, QStringLiteral("Не могу записать в SETUP"));
    }
}

BaseLanguage::BaseLanguage(data::TDMform &dm)
    : dm_(dm), calc_(std::make_unique<lang::MainCalculation>(dm))
{
}

BaseLanguage::~BaseLanguage()
{
    // Later analyzers must not reach work areas over tables that are gone.
    if (areas_ && lang::DefaultWorkAreas() == areas_.get())
        lang::SetDefaultWorkAreas(nullptr);
}

void BaseLanguage::LeaveBase()
{
    if (areas_ && lang::DefaultWorkAreas() == areas_.get())
        lang::SetDefaultWorkAreas(nullptr);
    areas_.reset();
}

void BaseLanguage::installWorkAreas()
{
    if (areas_)
        return;
    // A table that cannot be opened has been reported; programs that do not name it still run.
    lang::OpenWorkAreaTables(dm_);
    areas_ = std::make_unique<lang::BaseWorkAreas>(dm_);
    lang::SetDefaultWorkAreas(areas_.get());
}

QString BaseLanguage::CompileAtStart()
{
    installWorkAreas();
    try {
        if (!calc_->FindSystemAlgorithm(QStringLiteral("ОСНОВНОЙРАСЧЕТЗАРПЛАТЫ")))
            return {};
    } catch (const std::exception &e) {
        // A MASSOT that cannot be read is shown now; the start goes on without a main calculation.
        dm_.messenger().ErrorBox(nullptr, QString::fromStdString(e.what()));
        return {};
    }
    calc_->CompileMainCalc();
    return calc_->StartupError();
}

} // namespace app
