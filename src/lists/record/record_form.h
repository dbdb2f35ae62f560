// The record window's logic, without widgets: which table a kind edits, which control each
// element of the kind's form description becomes and where it stands, and what every control
// shows once a record is loaded (values, personnel numbers, the caption and the first focus).
// RecordWindow (record_window.h) builds and fills the controls from what this class decides;
// the tests drive it headless.
//
// Creation follows the opening protocol of every record window: the caller puts the kind and
// sub-kind into the data module's EditKind and EditId1, creates the window, which reads and
// clears both, and calls Execute (here: load) with the mode and record number.
//
// The form reads its table on a cursor of its own (never the data module's shared objects) and
// takes no lock: a record another workstation is editing loads as it stands. It writes
// nothing.
#pragma once

#include "lists/forms/form_description.h"
#include "lists/record/edit_mask.h"

#include "data/table_object.h"

#include <QString>

#include <optional>
#include <vector>

namespace data {
class TDMform;
struct UserInfo;
} // namespace data

namespace lists {

// The table a record kind edits and the tag it is opened with.
struct RecordTable
{
    QString table;
    QString tag;
};
// SR, PSR, VOP, PRM, ARC, KADRS and JUR<n>; nothing for another kind.
std::optional<RecordTable> RecordTableOf(const QString &kind);

// An element's Init worked out on the current row of a table: as an edit shows it, or as a
// number (a look-up box's key). None when it is empty or the engine cannot evaluate it there.
std::optional<QString> EvaluateInitText(const xbase::Table &table, const QString &expression);
std::optional<double> EvaluateInitNumber(const xbase::Table &table, const QString &expression);

// The control an element becomes.
enum class RecordControl
{
    None,        // nothing is built (Image, StringGrid, an unknown type, a missing field ...)
    Form,        // the window's own size and font
    Page,        // a tab page
    Panel,       // a captioned group box
    Label,       // a text label
    Bevel,       // a frame
    RichText,    // a rich-text area (its editor comes with the rich-text fields)
    Button,      // a push button on the window's main panel
    DateEdit,    // MaskEdit over a date field
    NumericEdit, // MaskEdit over a numeric field
    MaskEdit,    // MaskEdit over another field
    ButtonEdit,  // ComboEdit, and every element named TN
    LookupBox,   // ComboBox over a SPRONE book
    CheckBox,    // CheckBox over a logical field
};

// Where a control stands: in the container element of that index, on the main panel (buttons),
// or nowhere (not shown).
constexpr int kMainPanel = -1;
constexpr int kNoContainer = -2;

struct ElementPlan
{
    RecordControl control = RecordControl::None;
    int container = kNoContainer;
    int field = -1;               // the bound field in the window's table
    int length = 0, decimals = 0; // of the bound field
    QtEditMask mask;              // a masked edit's mask (ok false: unmasked, length limited)
};

// Name of the window's main panel, which a description may name as a Parent.
inline constexpr char kMainPanelName[] = "PanelMain";

// What one control shows after loading. Unset parts leave the control as built.
struct ElementValue
{
    QString text;      // edits; a look-up box over a character field: its key
    double number = 0; // numeric edit (when hasNumber), look-up box over a numeric field
    bool hasNumber = false;
    bool checked = false;
    data::InfoAddres address; // an address element's nine values
    std::optional<bool> enabled;
    bool editable = false; // a read-only button edit made editable (the new employee's TN)
    bool hideButton = false;
};

struct RecordLoad
{
    std::vector<ElementValue> values; // one per element
    std::optional<QString> caption;   // none: the caption stays as it is
    int page = 0;                     // the page shown
    int focus = -1;                   // the element focused, -1 none
};

// Execute's arguments.
struct RecordArgs
{
    QString kind;
    QString subKind;
    QChar mode = QLatin1Char('k'); // 'n' new, 'k' edit; any other mode loads as a new record
    qint64 parentGroup = 0;
    int recNo = 0; // the edited row, or for a new record the caller's current row
};

class RecordForm
{
public:
    // Creation: reads and clears EditKind and EditId1, opens the kind's table, reads the
    // description of the operator's forms (FormsStore::recordForm) and plans every element.
    // A missing description and a broken one are told through the data module's messenger.
    RecordForm(data::TDMform &dm, const data::UserInfo &user);
    ~RecordForm();
    RecordForm(const RecordForm &) = delete;
    RecordForm &operator=(const RecordForm &) = delete;

    const QString &kind() const { return kind_; }
    const QString &subKind() const { return subKind_; }
    bool described() const { return described_; }
    const std::vector<TObjInfo> &elements() const { return elements_; }
    // The elements to change while the window is open (an address element's values).
    std::vector<TObjInfo> &elements() { return elements_; }
    const std::vector<ElementPlan> &plans() const { return plans_; }
    // The element built under that name (compared without case), -1 when none.
    int builtElement(const QString &name) const;
    // The names the building warning gave (empty when the description is sound).
    const QStringList &badElements() const { return badElements_; }

    // Execute: keeps the arguments, puts the table on the record and works out what each
    // control shows. `month` (yyyymm, empty the pay month) and `page` serve the month panel of
    // the organisation parameters.
    RecordLoad load(const RecordArgs &args, const QString &month = {}, int page = 0);
    const RecordArgs &args() const { return args_; }
    bool isNew() const { return args_.mode != QLatin1Char('k'); }
    // After a save the window edits the row it wrote: saving again rewrites that row.
    void markSaved(int recNo)
    {
        args_.mode = QLatin1Char('k');
        args_.recNo = recNo;
    }

    // The window shows another row of its table (a month of the organisation parameters).
    void showRow(int recNo) { markSaved(recNo); }

    // What the user typed or chose in an element since the record was loaded: the defaults an
    // order takes from its employee never replace it.
    void markTyped(int element);
    bool typed(int element) const;
    // The personnel number whose defaults the new record took last (empty: none yet). Leaving
    // the number field unchanged fills nothing again.
    const QString &defaultsTakenFor() const { return defaultsTakenFor_; }
    void setDefaultsTakenFor(const QString &tn) { defaultsTakenFor_ = tn; }

    // A new order's number for the date typed into DATP: the next number of the new year when
    // the date moved to another year than the one the number shown was proposed for, as long
    // as the number shown is still the proposed one (a number the user typed stays). None when
    // nothing changes.
    std::optional<QString> renumberForDate(const QString &shownNumber, const QString &dateText);

    // The window's own cursor on the kind's table; closed when the table could not be opened.
    data::TableObject &table() { return table_; }

private:
    void readDescription(const data::UserInfo &user);
    void plan();
    ElementPlan planElement(TObjInfo &e);
    int fieldOf(const QString &name) const;
    bool openTable();
    ElementValue loadValue(size_t i);
    QString evalText(const QString &expression) const;
    double evalNumber(const QString &expression) const;
    void numberPersonnel(RecordLoad &load);
    void setFocus(RecordLoad &load);
    std::optional<QString> caption() const;
    bool enabledEdit(const RecordLoad &load, int i, RecordControl control) const;

    data::TDMform &dm_;
    QString kind_, subKind_;
    bool described_ = false;
    std::vector<TObjInfo> elements_;
    std::vector<ElementPlan> plans_;
    QStringList badElements_;
    RecordArgs args_;
    std::vector<bool> typed_;
    QString defaultsTakenFor_;
    // The number a new order proposed and the year it is the next number of.
    QString proposedNumber_;
    int proposedYear_ = 0;
    data::TableObject table_{QStringLiteral("TableWork")};
};

} // namespace lists
