#include "app/login/operator_services.h"

#include "app/extras/help_services.h"
#include "app/extras/help_viewer.h"
#include "app/fixed_items.h"
#include "app/login/lock_window.h"
#include "app/login/login_window.h"
#include "app/login/operators_window.h"
#include "app/main_window.h"
#include "app/status_panel.h"
#include "common/dates.h"
#include "data/data_module.h"
#include "data/forms_store.h"
#include "gui/callout_messenger.h"
#include "platform/sound_player.h"
#include "xbase/error.h"

#include <QDir>
#include <QStatusBar>

namespace app {

namespace {

data::OpenRequest dbfRequest(const char *name, const char *tag = "")
{
    data::OpenRequest r;
    r.folder = QStringLiteral("DBF\\");
    r.name = QString::fromLatin1(name);
    r.tag = QString::fromLatin1(tag);
    return r;
}

} // namespace

OperatorServices::OperatorServices(MainWindow &main)
    : QObject(&main), main_(main), menus_(new MenuBuilder(main)), status_(new StatusPanel)
{
    setObjectName(QStringLiteral("OperatorServices"));
    main_.statusBar()->addWidget(status_, 1);
    main_.statusBar()->setSizeGripEnabled(false);
    main_.setCommand(QStringLiteral("ParolItemClick"), [this] { ParolItemClick(); });
    main_.setCommand(QStringLiteral("ActionLockExecute"), [this] { ActionLockExecute(); });
    connect(&main_, &MainWindow::commandsChanged, menus_, &MenuBuilder::refreshCommands);
    connect(status_, &StatusPanel::payMonthClicked, this,
            [this] { main_.runCommand(QStringLiteral("RasPerItemClick")); });
    connect(status_, &StatusPanel::computerClicked, this,
            [this] { main_.runCommand(QStringLiteral("AboutItemClick")); });
    menus_->setCurrentEmployee([this]() -> qint64 {
        if (!dm_ || !dm_->TableSR.isOpen())
            return 0;
        const int tn = dm_->TableSR->fieldIndex("TN");
        return tn >= 0 && !dm_->TableSR->eof() ? qint64(dm_->TableSR->number(tn)) : 0;
    });
    menus_->refreshCommands();
}

OperatorServices::~OperatorServices() = default;

void OperatorServices::setMessenger(common::Messenger *messenger)
{
    messenger_ = messenger;
    menus_->setMessenger(messenger);
}

common::Messenger &OperatorServices::messenger() const
{
    if (messenger_)
        return *messenger_;
    auto *self = const_cast<OperatorServices *>(this);
    if (!self->ownMessenger_) {
        self->ownMessenger_ = std::make_unique<gui::CalloutMessenger>();
        self->menus_->setMessenger(self->ownMessenger_.get());
    }
    return *ownMessenger_;
}

void OperatorServices::playPasswordSound()
{
    // The base's settings may name a sound for the password window.
    if (!dm_->OpenApDBF(dm_->TableSet, dbfRequest("ZSETUP")).ok())
        return;
    xbase::Table &setup = *dm_->TableSet.get();
    const int on = setup.fieldIndex("FS_PAR");
    const int file = setup.fieldIndex("SOUNDPAR");
    if (on < 0 || file < 0)
        return;
    try {
        setup.goTop();
        if (!setup.eof() && setup.logical(on))
            platform::SoundPlayer::instance().PlaySoundFile(
                QString::fromStdString(setup.text(file)).trimmed());
    } catch (const xbase::Error &) {
        // No sound is no reason to keep anyone out.
    }
}

bool OperatorServices::Login()
{
    if (!dm_ || !dm_->TableUSE.isOpen())
        return false;
    data::OperatorsStore store(*dm_->TableUSE.get());
    LoginWindow login(store, messenger(), &main_);
    login.setOpenSound([this] { playPasswordSound(); });
    login.setErrorSound([this] {
        const QString file = QDir(dm_->ProgramFolder()).filePath(QStringLiteral("Error.wav"));
        platform::SoundPlayer::instance().PlaySoundFile(file);
    });
    // The login's own topic, shown without making it the main window's.
    login.setHelp(
        [this](const QString &topic) { main_.helpServices().helpViewer().ShowTopic(topic); });
    if (!login.Execute())
        return false;
    user_ = login.user();
    dm_->OperatorLevel = user_.UserLevel;
    dm_->AuthorName = user_.name;
    return true;
}

void OperatorServices::ApplyOperator()
{
    if (dm_) {
        // The operator's row of the employee list, else the common one; without one (or when
        // FORMS cannot be read) the sizes stay as they are.
        data::FormsStore forms(*dm_, user_);
        if (const data::FormsRow row = forms.operatorRow(QStringLiteral("SR")); row.found())
            user_.menuSizes = MenuSizesFromParms(row.parms);
    }
    menus_->applyRules(FixedItemRules(user_), user_.menuSizes[data::SizeMainMenu]);
    menus_->setPasswordGlyph(user_.loggedIn);
    if (dm_) {
        dm_->OperatorLevel = user_.UserLevel;
        dm_->AuthorName = user_.name;
    }
}

void OperatorServices::BuildMenus()
{
    if (!dm_)
        return;
    std::vector<SysfileRow> sysfile;
    std::vector<MassotRow> massot;
    try {
        if (dm_->OpenApDBF(dm_->TableSys, dbfRequest("SYSFILE", "sys1")).ok())
            sysfile = ReadSysfileRows(*dm_->TableSys.get());
        if (dm_->OpenApDBF(dm_->TableOt, dbfRequest("MASSOT", "Ot1")).ok())
            massot = ReadMassotRows(*dm_->TableOt.get());
        dm_->OpenApDBF(dm_->TableSelect, dbfRequest("SELECT", "Sel1"));
    } catch (const xbase::Error &e) {
        messenger().ErrorBox(nullptr, QString::fromStdString(e.what()));
    }
    menus_->build(BuildMenuModel(sysfile, massot, user_, BaseIconLocator(dm_->GetCurrentFolder())));
}

void OperatorServices::ShowStatusBar()
{
    const QString organisation = dm_ ? RefreshOrganisationName(*dm_) : QString();
    status_->setTexts(MakeStatusBarTexts(
        organisation, common::CurrentPayMonth(), dm_ ? dm_->ComputerName : QString(),
        user_.OperatorDisplayName, dm_ ? dm_->VersionText : QString()));
}

void OperatorServices::ShowPayMonth()
{
    const QString month = common::CurrentPayMonth();
    main_.setWindowTitle(PayMonthCaption(month));
    status_->setPayMonth(PayMonthLabel(month));
}

void OperatorServices::ParolItemClick()
{
    if (main_.ShowOpenChild(QStringLiteral("FormParolMain"), {}))
        return;
    if (!dm_ || !dm_->OpenApDBF(dm_->TableUSE, dbfRequest("USERS")).ok())
        return;
    auto *window = new OperatorsWindow(*dm_->TableUSE.get(), user_, messenger());
    window->Execute(main_);
}

void OperatorServices::ActionLockExecute()
{
    RunScreenLock(main_, user_, messenger(), lockShowing_);
}

} // namespace app
