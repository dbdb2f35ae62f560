// The texts and the layout of the main window's status bar (organisation, pay month, computer,
// operator, lock-key indicators, version) and the caption that shows the pay month. The status
// panel (status_panel.h) shows them.
#pragma once

#include <QString>

namespace data {
class TDMform;
}

namespace app {

struct StatusBarTexts
{
    QString organisation;
    QString payMonth; // "Январь 2025 года"
    QString computer;
    QString user; // the operator's display text, "Не задан" without one
    QString version;
    bool operator==(const StatusBarTexts &) const = default;
};

// payMonth is the month key "YYYYMM"; an unreadable key leaves the month text empty.
StatusBarTexts MakeStatusBarTexts(const QString &organisation, const QString &payMonth,
                                  const QString &computer, const QString &operatorDisplayName,
                                  const QString &version);

// The main window's caption for a pay month key: "Расчет зарплаты за Январь 2025 года".
QString PayMonthCaption(const QString &payMonth);
// The pay-month label: the month in date style 7.
QString PayMonthLabel(const QString &payMonth);

// Left edges of the status bar's parts, in pixels, from the widths of the labels. The date
// block starts 10 pixels after the organisation's name, but never before 310; each image
// stands 5 pixels after the bevel before it, each label 3 after its image, each bevel 3 after
// the label before it, the lock keys 3 after the operator's label and then side by side.
struct StatusBarGeometry
{
    int bevel1, imageDate, labelDate;
    int bevel2, imageComputer, labelComputer;
    int bevel3, imageUser, labelUser;
    int keyCaps, keyNum, keyInsert;
};
struct StatusBarWidths
{
    int organisation = 0, date = 0, computer = 0, user = 0;
    int image = 16, bevel = 3;
    int caps = 0, num = 0;
};
StatusBarGeometry LayoutStatusBar(const StatusBarWidths &w);

// The organisation's name as ShowStatusBar takes it: the short name of the pay month's PARM
// row, when the row and a character field SHORT_NAME are there, is written into ZSETUP.NAME_OR
// first; then NAME_OR is read. Opens PARM and ZSETUP as needed.
QString RefreshOrganisationName(data::TDMform &dm);

} // namespace app
