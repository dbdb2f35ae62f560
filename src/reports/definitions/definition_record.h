// One report, pay algorithm, group or menu separator: a row of MASSOT ("Отчеты и алгоритмы"),
// field by field with the field's own name and type. The texts kept in its memos are read and
// written by text_formats.h (definition_texts.h does it for a whole definition); the look of a
// run is report_look.h; kinds, families and system identifiers are report_kinds.h.
//
// Rows are addressed by record number (menus, toolbar buttons and lists keep it). Reading and
// writing go through the data module's MASSOT cursor TableOt, which ends up on the row. A write
// changes only the fields the caller changed, in one edit under the row's lock, so a run that
// writes back its options does not undo what an editor saved meanwhile, and a memo that did
// not change gets no new block. A field the table lacks (MONTH in older tables) reads as empty
// and is never written.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace xbase {
class Table;
}
namespace data {
class TDMform;
}

namespace reports {

// Texts have the trailing blanks of the field cut; colours are Windows colour numbers
// (0x00BBGGRR), turned into colours only through richtext::fromWinColor.
struct ReportDefinition
{
    int recNo = 0; // the row's record number; 0 for a row not yet stored

    QString ID;    // family: "OT" report, "RAS" algorithm
    QString ID_OT; // kind (report_kinds.h)
    int ID_GR = 0; // NO_OT of the group the row belongs to; 0 at the top level
    qint64 NO_OT = 0;
    qint64 NPP = 0;  // order within the family
    QString NAMEOT;  // "-" makes the row a separator line
    QString USLOT;   // selection conditions
    QString ZAG;     // template names and the menu icon
    QString REC;     // output columns
    QString BEFOR;   // code run before the employee loop
    QString FORMULA; // code run for each employee
    QString SUM;     // sum lines
    QString PARM;    // run-time parameters
    QString PGM;
    QString INFO;                                    // reference documents
    qint64 COLOR_TL = 0, COLOR_TT = 0, COLOR_TF = 0; // heading rows: lines, text, fill
    qint64 COLOR_ML = 0, COLOR_MT = 0, COLOR_MF = 0; // body
    qint64 COLOR_IL = 0, COLOR_IT = 0, COLOR_IF = 0; // totals rows
    qint64 COLOR_BORD = 0;                           // outer frame
    int LEFT = 0, RIGHT = 0, TOP = 0, BOTTOM = 0;    // page margins, mm
    int STRLIST = 0; // rows per sheet (copies per sheet for one-employee documents and "RAS")
    int ORIENT = 0;  // 0 portrait, 1 landscape
    QString SRIFT;   // body font
    int SIZE = 0;    // body font size, points (0 reads as 8)
    bool ITOG = false;
    bool ITOG_BOLD = false;
    bool ITOG_CELLS = false;
    bool ITOG_ONLY = false; // the runner's last choice, written back
    bool ITOG_LIST = false;
    bool ITOG_FORM = false;
    bool NUM_LIST = false;
    bool NUM_COLS = false;
    bool DAT_TIME = false;
    int SAVE = 0;
    QDate DAT1, DAT2; // the last run's period, written back
    bool MAIN_MENU = false;
    bool SELF_MENU = false;
    bool BOLD_MENU = false;
    int SORT = 0; // the last run's sort order, written back
    bool DESCENT = false;
    int FLAGD = 0;
    int TYPEOT = 0; // 1: the standard pay statement
    int ROWDEL = 0;
    int CELLPAD = 0; // space inside cells, px
    QString SRIFT_TIT;
    QString STYLE; // style flags of the body font ("1010": bold, italic, underline, strike-out)
    QString STYLE_TIT;
    int SIZE_TIT = 0;
    QString SRIFT_ITOG;
    QString STYLE_ITOG;
    int SIZE_ITOG = 0;
    int BORDERW = 0;                // width of the frame and cell lines, px
    int BORDERVS = 0, BORDERHS = 0; // frame-to-cells spacing, px
    int CELLVS = 0, CELLHS = 0;     // cell-to-cell spacing, px
    int BORDERT = 0;                // frame style 0..4
    bool AUTOLIST = false;
    QString SRIFT_MENU;
    qint64 COLOR_MENU = 0;
    qint64 FON_MENU = 0;
    int SIZE_MENU = 0;
    QString STYLE_MENU;
    bool SHOW_DATE = false;
    bool SHOW_FILTR = false;
    bool PUT_DATE = false;
    bool ARC = false;
    QString DOPSORT;
    QString ITOG_PAGE; // empty reads as "Итого на листе"
    QString ITOG_REP;  // empty reads as "Итого по ведомости"
    int VAROT = 0;
    bool LOOKTXT = false;
    QString NAMETXT;
    bool DOSCODIR = false;
    bool HEADFIRST = false;
    bool FOOTLAST = false;
    int STRFIRST = 0;
    bool ITOGSEP = false;
    bool SPEED = false;
    bool EDITREP = false;
    bool SHOWFILTR = false;
    bool NOWDATE = false;
    bool SHOW_ICO = false;
    QByteArray PRIM; // the runner's note: a whole .rvf document, bytes as stored
    QString ACC;     // access string
    int IDMENU = 0;
    bool LINEBEFOR = false;
    QString PATH_COPY;
    bool MONTH = false;
    int TYPEDAT = 0; // 0 months and year, 1 dates
    QString ID_SYSTEM;
    QString FILE; // driving table of an "SPI" report
    int KEY_1 = 0, KEY_2 = 0, KEY_3 = 0;
    bool KVITOK = false;
    bool INDICNO = false;
    int INDICCOUNT = 0;
    int PAGESIZE = 0;
    qint64 PAGEHEIGHT = 0, PAGEWIDTH = 0; // mm; applied only when both are above 0
    qint64 COD = 0, PARENT = 0;
    int IS_FOLDER = 0;
    bool NORAS = false;

    bool operator==(const ReportDefinition &) const = default;
};

// The current row of an open MASSOT cursor. Throws xbase::Error when the row cannot be read
// (a damaged memo).
ReportDefinition ReadDefinition(const xbase::Table &table);

// Row `recNo` of MASSOT, read through TableOt (opened with its order when closed); TableOt
// stays on the row. None after a message: no such row, a deleted one, or a read that failed.
std::optional<ReportDefinition> LoadDefinition(data::TDMform &dm, int recNo);

// Writes the fields in which `changed` differs from `asRead` (what the caller read before) to
// row changed.recNo, in one edit under the row's lock. False after a message when the row is
// held by another workstation or a value does not fit its field; nothing is written then.
bool WriteDefinition(data::TDMform &dm, const ReportDefinition &changed,
                     const ReportDefinition &asRead);

// The folder the copy dialog last wrote into, kept as the definition's PATH_COPY when it
// changed (`def` follows the stored row). False when it could not be stored (after a message).
bool StoreCopyFolder(data::TDMform &dm, ReportDefinition &def, const QString &folder);

// Appends the definition as a new row; its record number, or 0 after a message.
int AppendDefinition(data::TDMform &dm, const ReportDefinition &def);

// The names of the fields, in the table's order (the layout the start-up checks keep).
const std::vector<const char *> &DefinitionFieldNames();

} // namespace reports
