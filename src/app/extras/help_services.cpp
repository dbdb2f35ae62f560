#include "app/extras/help_services.h"

#include "app/extras/about_box.h"
#include "app/extras/exit_window.h"
#include "app/extras/formula_calculator_window.h"
#include "app/extras/help_viewer.h"
#include "app/extras/quick_start_guide.h"
#include "app/extras/update_check.h"
#include "app/main_window.h"
#include "data/data_module.h"
#include "gui/callout_messenger.h"
#include "platform/desktop_open.h"
#include "platform/settings_store.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace app {

HelpServices::HelpServices(MainWindow &main)
    : QObject(&main), main_(main),
      viewer_(std::make_unique<HelpViewer>(QStringLiteral(":/help"), &main))
{
    setObjectName(QStringLiteral("HelpServices"));
    buildMenus();
    main_.setCommand(QStringLiteral("HelpItemClick"), [this] { HelpItemClick(); });
    main_.setCommand(QStringLiteral("StartItemClick"), [this] { StartItemClick(); });
    main_.setCommand(QStringLiteral("UpDateItemClick"), [this] { UpDateItemClick(); });
    main_.setCommand(QStringLiteral("AboutItemClick"), [this] { AboutItemClick(); });
    main_.setCommand(QStringLiteral("ActionSiteExecute"), [this] { ActionSiteExecute(); });
    main_.setCommand(QStringLiteral("ActionCalcExecute"), [this] { ActionCalcExecute(); });
}

HelpServices::~HelpServices() = default;

void HelpServices::buildMenus()
{
    QMenu *service = main_.menuBar()->addMenu(QStringLiteral("Сервис"));
    service->setObjectName(QStringLiteral("ServiceMenu"));
    QAction *calc =
        service->addAction(QStringLiteral("Калькулятор"), this, &HelpServices::ActionCalcExecute);
    calc->setObjectName(QStringLiteral("ActionCalc"));

    QMenu *help = main_.menuBar()->addMenu(QStringLiteral("П&омощь"));
    help->setObjectName(QStringLiteral("HelpMenu"));
    QAction *topic = help->addAction(QStringLiteral("Помощь"), this, &HelpServices::HelpItemClick);
    topic->setObjectName(QStringLiteral("HelpItem"));
    topic->setShortcut(QKeySequence(Qt::Key_F1));
    // F1 shows the topic of the window in use, wherever the focus is.
    topic->setShortcutContext(Qt::ApplicationShortcut);
    help->addAction(QStringLiteral("С чего начать работу"), this, &HelpServices::StartItemClick)
        ->setObjectName(QStringLiteral("StartItem"));
    help->addSeparator();
    help->addAction(QStringLiteral("Сайт программы..."), this, &HelpServices::ActionSiteExecute);
    help->addAction(QStringLiteral("Проверить обновление..."), this,
                    &HelpServices::UpDateItemClick);
    help->addSeparator();
    help->addAction(QStringLiteral("&О программе"), this, &HelpServices::AboutItemClick)
        ->setObjectName(QStringLiteral("AboutItem"));
}

void HelpServices::setShellSettings(ShellSettings *settings)
{
    settings_ = settings;
}

ShellSettings &HelpServices::shellSettings() const
{
    return settings_ ? *settings_ : memorySettings_;
}

void HelpServices::setMessenger(common::Messenger *messenger)
{
    messenger_ = messenger;
}

common::Messenger &HelpServices::messenger() const
{
    if (messenger_)
        return *messenger_;
    if (!ownMessenger_)
        ownMessenger_ = std::make_unique<gui::CalloutMessenger>();
    return *ownMessenger_;
}

QString HelpServices::updateAddress() const
{
    if (updateAddressSet_ || !updateAddress_.isEmpty())
        return updateAddress_;
    const QString stored =
        platform::SettingsStore().ReadRegValue(QString::fromLatin1(kUpdateAddressSetting));
    return stored == QLatin1String(platform::SettingsStore::kNone) ? QString() : stored;
}

void HelpServices::HelpItemClick()
{
    viewer_->ShowTopic(main_.HelpTopic());
}

void HelpServices::StartItemClick()
{
    if (main_.ShowOpenChild(QString::fromLatin1(FormStart::kFormId), QString()))
        return;
    auto *guide = new FormStart(main_, shellSettings(), messenger(),
                                [this](const QString &topic) { viewer_->ShowTopic(topic); });
    guide->Execute();
}

void HelpServices::UpDateItemClick()
{
    UpdateCheck(messenger(), updateAddress()).CheckUpdate();
}

void HelpServices::AboutItemClick()
{
    const data::TDMform *dm = main_.dataModule();
    (new FormAbout(&main_, MachineFacts::current(dm ? dm->BaseFolder() : QString())))->Execute();
}

void HelpServices::ActionSiteExecute()
{
    const QString address = FormAbout::kSiteAddress;
    const bool opened = pageOpener_ ? pageOpener_(address) : platform::OpenWithDesktop(address);
    // Without a browser the user still gets the address, to open it elsewhere.
    if (!opened)
        messenger().WarningBox(
            nullptr,
            QStringLiteral("Не удалось запустить браузер.\nАдрес сайта программы: ") + address);
}

FormCalc &HelpServices::calculator()
{
    if (!calculator_) {
        FormCalc::Hooks hooks;
        hooks.activated = [this] { main_.setHelpTopic(QStringLiteral("zarcalc.htm")); };
        hooks.helpWanted = [this] { HelpItemClick(); };
        // The host is asked at each evaluation, so a runner or base set up later is seen.
        FormulaCalculator::Host host;
        host.runActive = [this] { return calcHost_.runActive && calcHost_.runActive(); };
        host.setPeriodToPayMonth = [this] {
            if (calcHost_.setPeriodToPayMonth)
                calcHost_.setPeriodToPayMonth();
        };
        calculator_ = new FormCalc(host, messenger(), hooks, &main_);
    }
    return *calculator_;
}

void HelpServices::ActionCalcExecute()
{
    calculator().Execute();
}

bool HelpServices::confirmExit()
{
    if (!shellSettings().askBeforeExit())
        return true;
    const bool yes = exitQuestion_ ? exitQuestion_() : FormClosePGM(&main_).Execute();
    if (!yes)
        return false;
    main_.ActionCloseAllExecute();
    return true;
}

} // namespace app
