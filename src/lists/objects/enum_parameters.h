// The parameters page of an enumeration (no widgets): its catalogue row in SYSFILE as the page
// shows it for a new enumeration (mode 'n') or a listed one (mode 'k'), the check of a new
// identifier, and the write of the row.
//
// Identifiers are at most 15 characters, as SPRONE's book keys carry them, and a repetition is
// an identifier equal to another enumeration's, compared whole without regard to case.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace data {
class TDMform;
}

namespace lists {

inline constexpr int kEnumIdWidth = 15;

// The page's boxes.
struct EnumValues
{
    QString name;      // "Название полное"
    QString shortName; // "короткое"
    QString id;        // "Идентификатор"
    bool showMenu = true;
    QString group;
    bool numeric = true; // "Цифровой", else "Символьный"
    int length = 10;
    bool admin = true;      // "Администратор"
    bool accountant = true; // "Бухгалтер"
    bool user = true;       // "Пользователь"
};

struct EnumSetup
{
    QString caption;
    EnumValues values;
    bool idEnabled = false;
    bool codeTypeEnabled = false;
};

// The page for the mode; in mode 'k' from the SYSFILE row. False when the row cannot be read
// (the message was shown).
bool SetUpEnumeration(data::TDMform &dm, QChar mode, int sysfileRecNo, EnumSetup &setup);

// The groups the group box offers; any other text may be typed.
const QStringList &EnumGroups();
// The code length a code type starts with.
inline int CodeLengthOf(bool numeric)
{
    return numeric ? 10 : 20;
}

enum class IdCheck
{
    Ok,
    Invalid,  // not a name
    TooLong,  // more than 15 characters
    Repeated, // another enumeration has it
};
// The check of a new identifier; the message is shown at the control unless Ok.
IdCheck CheckEnumId(data::TDMform &dm, const QString &id, QObject *control);

// Appends the row (mode 'n', the identifier checked again under the table's header lock, so two
// workstations never write one identifier twice) or edits the row (mode 'k'). The row's record
// number; 0 after a refusal or failure (shown at the control).
int WriteEnumeration(data::TDMform &dm, QChar mode, int sysfileRecNo, const EnumValues &values,
                     QObject *control);

} // namespace lists
