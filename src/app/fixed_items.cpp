#include "app/fixed_items.h"

#include "common/key_value.h"
#include "common/numbers.h"

namespace app {

std::map<QString, ItemState> FixedItemRules(const data::UserInfo &user)
{
    std::map<QString, ItemState> s;
    auto enabledBy = [&](const char *name, bool on) { s[QString::fromLatin1(name)].enabled = on; };
    auto visibleBy = [&](std::initializer_list<const char *> names, bool on) {
        for (const char *name : names)
            s[QString::fromLatin1(name)].visible = on;
    };
    const QString &level = user.UserLevel;
    const bool hrClerk = level == QLatin1String("3");

    enabledBy("EditOtItem", user.hasRight(data::RightEditReports));
    enabledBy("EditRasItem", user.hasRight(data::RightEditAlgorithms));
    enabledBy("EndItem", user.hasRight(data::RightCloseMonth));
    enabledBy("ArcItem", user.hasRight(data::RightService));
    enabledBy("ArcFromItem", user.hasRight(data::RightService));
    enabledBy("AdmItem", user.hasRight(data::RightAdministration));
    enabledBy("SetItem", level == QLatin1String("0") || level == QLatin1String("1") ||
                             level == QLatin1String("2"));

    // The HR clerk does not see the pay side of an employee.
    visibleBy(
        {"TnChangeItem", "AddPredItem", "AddArcItem", "ZarVxItem", "RasArcItem", "RasPerItem"},
        !hrClerk);
    visibleBy({"SrpItem", "SbPSR"}, user.hasRight(data::RightEditPersons));
    visibleBy({"VopItem", "SbVop"}, user.hasRight(data::RightEditPaymentTypes));
    visibleBy({"KalItem", "SbKalen"}, user.hasRight(data::RightEditCalendars));
    visibleBy({"ParamItem"}, user.hasRight(data::RightEditOrganisation));
    visibleBy({"TabelItem", "SbTab"}, user.hasRight(data::RightEditTimesheet));
    visibleBy({"EnterVopItem", "EnterVedItem", "SbEnterVop", "SbEnterVed", "JurItem"},
              user.hasRight(data::RightManualEntries));
    visibleBy({"ArchivVopItem", "KorVopItem", "SbArc", "SbListVop"},
              user.hasRight(data::RightEditArchive));
    visibleBy({"KadrJurItem", "KadrJurTnItem", "SbKadrJur", "SbKadrJurTn", "SpacerKadrs"},
              user.hasRight(data::RightHrOperations));
    visibleBy({"RasItem"}, user.hasRight(data::RightRunCalculation) && !hrClerk);

    // A separator stays only while a button of its group is visible.
    auto shown = [&s](const char *name) { return s[QString::fromLatin1(name)].visible; };
    visibleBy({"RzSpacer4"}, shown("SbVop") || shown("SbKalen"));
    visibleBy({"RzSpacer1"}, shown("SbEnterVop") || shown("SbEnterVed"));
    visibleBy({"RzSpacer5"}, shown("SbListVop") || shown("SbArc"));
    return s;
}

std::array<int, data::kMenuSizeCount> MenuSizesFromParms(const QString &parms)
{
    static const char *const keys[data::kMenuSizeCount] = {"SizeMainMenu",   "SizeSelfMenu",
                                                           "SizeFindMenu",   "SizeFilterMenu",
                                                           "SizeContexMenu", "SizeMainPanel"};
    std::array<int, data::kMenuSizeCount> sizes{8, 8, 8, 8, 8, 8};
    for (int i = 0; i < data::kMenuSizeCount; ++i) {
        const QString value = common::GetKeyValue(parms, QString::fromLatin1(keys[i])).trimmed();
        if (value.isEmpty())
            continue;
        const qint64 size = common::TextToInt(value);
        // A size no font has would make the menu unreadable; the default stays instead.
        if (size > 0 && size <= 72)
            sizes[size_t(i)] = int(size);
    }
    return sizes;
}

} // namespace app
