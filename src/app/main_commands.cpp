#include "app/main_commands.h"

namespace app {

const std::vector<MainCommand> &MainCommands()
{
    using M = MainMenu;
    static const std::vector<MainCommand> commands{
        // Reference books; the ones built from the base follow in their groups.
        {"SprRabExecute", "Сотрудники", M::Books, "SrItem", "sbSR", false},
        {"SprFLExecute", "Физические лица", M::Books, "SrpItem", "SbPSR", false},
        {"SprVopExecute", "Виды оплат", M::Books, "VopItem", "SbVop", false},
        {"ItemNcClick", "Подразделения", M::Books, "ItemNc", nullptr, false},
        {"DiaryExecute", "Рабочие календари", M::Books, "KalItem", "SbKalen", false},
        {"ActionParmOrgExecute", "Параметры организации", M::Books, "ParamItem", nullptr, false},
        // One employee's pay and documents.
        {"ActionTabExecute", "Табельные данные", M::Documents, "TabelItem", "SbTab", false},
        {"ActionHandExecute", "Ввод начислений и удержаний", M::Documents, "EnterVopItem",
         "SbEnterVop", true},
        {"ActionVedExecute", "Ведомости начислений и удержаний", M::Documents, "EnterVedItem",
         "SbEnterVed", false},
        {"ActionZarVxTnExecute", "Начисления по сотруднику", M::Documents, "KorVopItem",
         "SbListVop", true},
        {"ActionArcTnExecute", "Архив по сотруднику", M::Documents, "ArchivVopItem", "SbArc", true},
        {"TnChangeItemClick", "Сменить табельный номер", M::Documents, "TnChangeItem", nullptr,
         true, true},
        {"AddPredItemClick", "Начисления с другого места работы", M::Documents, "AddPredItem",
         nullptr, true},
        {"AddArcItemClick", "Ввод данных с начала года", M::Documents, "AddArcItem", nullptr, true},
        // Personnel.
        {"ActionKadrJurExecute", "Кадровые приказы", M::Documents, "KadrJurItem", "SbKadrJur",
         false, true},
        {"ActionKadrJurTnExecute", "Приказы по сотруднику", M::Documents, "KadrJurTnItem",
         "SbKadrJurTn", true},
        {"KadrStajItemClick", "Расчет трудового стажа", M::Documents, "KadrStajItem", nullptr,
         false},
        {"TableItemClick", "Штатное расписание", M::Documents, "TableItem", nullptr, false},
        // Journals of the pay month and of closed months; user journals follow.
        {"ActionZarVxExecute", "Начисления расчетного месяца", M::Journals, "ZarVxItem", nullptr,
         false},
        {"RasArcItemClick", "Начисления предыдущих месяцев", M::Journals, "RasArcItem", nullptr,
         false},
        // Service.
        {"RasPerItemClick", "Расчетный период", M::Service, "RasPerItem", nullptr, false},
        {"EndItemClick", "&Завершить месяц", M::Service, "EndItem", nullptr, false},
        {"EditOtItemClick", "Редактор отчетов ", M::Service, "EditOtItem", nullptr, false, true},
        {"EditRasItemClick", "Редактор алгоритмов", M::Service, "EditRasItem", nullptr, false},
        {"AdmItemClick", "Администрирование", M::Service, "AdmItem", nullptr, false},
        {"ParolItemClick", "&Парольная защита", M::Service, "ParolItem", nullptr, false, true},
        {"ActionLockExecute", "Временная блокировка...", M::Service, "LockItem", "RzToolButton2",
         false},
        {"SetItemClick", "Настройки", M::Service, "SetItem", nullptr, false},
        {"ArcItemClick", "&Сохранить в архиве", M::Service, "ArcItem", nullptr, false, true},
        {"ArcFromItemClick", "Восстановить из архива", M::Service, "ArcFromItem", nullptr, false},
        {"ReindItemClick", "&Реиндексация файлов", M::Service, "ReindItem", nullptr, false},
        {"KladrItemClick", "Классификатор адресов", M::Service, "KladrItem", nullptr, false},
        // The calculator's menu item comes with the help menu's services; its button is here.
        {"ActionCalcExecute", nullptr, M::Service, nullptr, "RzToolButton3", false},
    };
    return commands;
}

const MainCommand *FindMainCommand(const QString &handler)
{
    for (const MainCommand &c : MainCommands())
        if (handler == QLatin1String(c.handler))
            return &c;
    return nullptr;
}

const std::vector<const char *> &ToolbarLayout()
{
    static const std::vector<const char *> layout{
        "sbSR",        "SbPSR",      "RzSpacer4",   "SbVop",     "SbKalen",       "SbTab",
        "RzSpacer1",   "SbEnterVop", "SbEnterVed",  "RzSpacer5", "SbListVop",     "SbArc",
        "SpacerKadrs", "SbKadrJur",  "SbKadrJurTn", "RzSpacer6", "RzToolButton3", "RzToolButton2",
    };
    return layout;
}

bool IsToolbarSeparator(const QString &name)
{
    return name.contains(QLatin1String("Spacer"));
}

} // namespace app
