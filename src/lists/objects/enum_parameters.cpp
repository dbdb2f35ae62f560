/*
 * Reads, checks and writes the SYSFILE row behind one enumeration. SetUpEnumeration() fills the
 * page's values from defaults or from a record, and WriteEnumeration() stores them after checking
 * the text lengths and, for a new row, the identifier through CheckEnumId(). Each of the three
 * opens the table under its own TableObject and closes it before returning, so the record number
 * held by the caller is what links one call to the next. Failures come back as false, an IdCheck
 * or 0.
 */
#include "lists/objects/enum_parameters.h"

#include "common/field_types.h"
#include "common/messenger.h"
#include "common/text_routines.h"
#include "data/data_module.h"
#include "lists/objects/row_fields.h"
#include "xbase/table.h"

#include <QStringList>

namespace lists {

using namespace rowfields;

namespace {

// No tag is set, so rows are reached by record number and isRepeated() has to scan.
data::OpenRequest sysfile()
{
    data::OpenRequest r;
    r.folder = QStringLiteral("DBF\\");
    r.name = QStringLiteral("SYSFILE");
    return r;
}

// Moves the table to other records, so a caller must position it again before editing. Deleted
// rows are passed over, which frees their identifiers for use again, and rows of a TYPE other than
// ENU do not count. The case is folded on both sides: " abc " collides with a stored "ABC".
bool isRepeated(xbase::Table &t, const QString &id)
{
    const QString wanted = id.trimmed().toUpper();
    for (uint32_t recNo = 1; recNo <= t.recCount(); ++recNo) {
        t.goTo(recNo);
        if (!t.isDeleted() && textOf(t, "TYPE") == QLatin1String("ENU") &&
            textOf(t, "IMREC").toUpper() == wanted)
            return true;
    }
    return false;
}

// The first text of the page longer than its field holds, as a refusal naming the box and its
// limit: a text is never cut to fit without a word.
QString tooLong(const xbase::Table &t, const EnumValues &v)
{
    const struct
    {
        const char *field;
        const char *box;
        // A reference into the caller's values, valid because the array does not outlive this
        // call.
        const QString &text;
    } texts[] = {
        {"NAME", "Название полное", v.name},
        {"NAME_SHORT", "короткое", v.shortName},
        {"GROUP", "В составе группы", v.group},
    };
    for (const auto &x : texts) {
        const int i = t.fieldIndex(x.field);
        // The limit comes from the opened table itself, and a field the table lacks is not
        // checked. With a field 20 wide, 20 characters pass and 21 are refused; outer blanks do
        // not count, as the write trims them too.
        const int width = i < 0 ? 0 : int(t.fields()[size_t(i)].length);
        if (i >= 0 && x.text.trimmed().size() > width)
            return QStringLiteral("\"%1\" может содержать не более %2 символов (набрано %3)")
                .arg(QString::fromUtf8(x.box))
                .arg(width)
                .arg(x.text.trimmed().size());
    }
    return {};
}

// The order administrator, accountant, user is the one SetUpEnumeration() reads back by position,
// so the two must change together.
QString accessString(const EnumValues &v)
{
    return common::BoolToDigit(v.admin) + common::BoolToDigit(v.accountant) +
           common::BoolToDigit(v.user);
}

} // namespace

const QStringList &EnumGroups()
{
    static const QStringList groups{QStringLiteral("Основные"), QStringLiteral("Классификаторы"),
                                    QStringLiteral("ГИС ЖКХ"), QStringLiteral("Прочие")};
    return groups;
}

bool SetUpEnumeration(data::TDMform &dm, QChar mode, int sysfileRecNo, EnumSetup &setup)
{
    // Clears what an earlier call left, so idEnabled stays false unless the mode is 'n'.
    setup = EnumSetup{};
    if (mode == QLatin1Char('n')) {
        setup.caption = QStringLiteral("Новое перечисление");
        setup.values.name = setup.values.shortName = setup.values.id = QStringLiteral("Новый");
        // The first group doubles as the default, so reordering the list changes what a new
        // enumeration starts with.
        setup.values.group = EnumGroups().front();
        setup.idEnabled = setup.codeTypeEnabled = true;
        return true;
    }
    data::TableObject object(QStringLiteral("TableSysEnum"));
    if (!dm.OpenApDBF(object, sysfile()).ok())
        return false;
    // Turns true only after the whole row has been read, so an exception halfway still returns
    // false, though setup may then be partly filled.
    bool ok = false;
    try {
        xbase::Table &t = *object.get();
        if (sysfileRecNo >= 1 && uint32_t(sysfileRecNo) <= t.recCount()) {
            t.goTo(uint32_t(sysfileRecNo));
            EnumValues &v = setup.values;
            v.name = textOf(t, "NAME");
            v.shortName = textOf(t, "NAME_SHORT");
            v.id = textOf(t, "IMREC");
            v.showMenu = t.logical(t.fieldIndex("SHOW_MENU"));
            v.group = textOf(t, "GROUP");
            const QString keyType = textOf(t, "TYPE_KEY");
            // Anything but "C" shows as numeric, but the type box is open only while neither "N"
            // nor "C" is stored. A blank TYPE_KEY therefore gives numeric with the box enabled,
            // and "C" gives symbolic with it closed.
            v.numeric = keyType != QLatin1String("C");
            setup.codeTypeEnabled = keyType != QLatin1String("N") && keyType != QLatin1String("C");
            const int length = int(t.number(t.fieldIndex("LEN_KEY")));
            // A stored length of 0 is shown as 10, and the next save writes that 10 back.
            v.length = length == 0 ? 10 : length;
            // A blank access string admits everyone, so every box shows it; a written one
            // admits the levels whose characters are "1", and a missing character none.
            const QString acc = textOf(t, "ACC");
            if (!acc.isEmpty()) {
                v.admin = common::TextToBool(acc.mid(0, 1));
                v.accountant = common::TextToBool(acc.mid(1, 1));
                v.user = common::TextToBool(acc.mid(2, 1));
            }
            setup.caption = QStringLiteral("Перечисление \"") + v.name + QLatin1Char('"');
            ok = true;
        } else {
            dm.messenger().ErrorBox(nullptr, QStringLiteral("Не нахожу перечисление"));
        }
    } catch (const std::exception &e) {
        dm.messenger().ErrorBox(nullptr, QString::fromStdString(e.what()));
    }
    dm.CloseTable(object);
    return ok;
}

IdCheck CheckEnumId(data::TDMform &dm, const QString &id, QObject *control)
{
    const QString text = id.trimmed();
    // The cheap checks on the text come first, so the table is opened only for an identifier that
    // could be stored.
    if (!common::IsValidName(text)) {
        dm.messenger().WarningBox(control,
                                  QStringLiteral("Идентификатор может содержать латинские буквы "
                                                 "и цифры и должен начинаться с буквы!"));
        return IdCheck::Invalid;
    }
    if (text.size() > kEnumIdWidth) {
        dm.messenger().WarningBox(
            control, QStringLiteral("Идентификатор может содержать не более %1 символов!")
                         .arg(kEnumIdWidth));
        return IdCheck::TooLong;
    }
    data::TableObject object(QStringLiteral("TableSysId"));
    if (!dm.OpenApDBF(object, sysfile()).ok())
        return IdCheck::Repeated; // unchecked: better refused than a second book of that code
    bool repeated = true;
    try {
        repeated = isRepeated(*object.get(), text);
    } catch (const std::exception &e) {
        dm.messenger().ErrorBox(control, QString::fromStdString(e.what()));
        dm.CloseTable(object);
        return IdCheck::Repeated;
    }
    dm.CloseTable(object);
    if (repeated) {
        dm.messenger().WarningBox(control, QStringLiteral("Повторение имени идентификатора !"));
        return IdCheck::Repeated;
    }
    return IdCheck::Ok;
}

int WriteEnumeration(data::TDMform &dm, QChar mode, int sysfileRecNo, const EnumValues &values,
                     QObject *control)
{
    const bool creating = mode == QLatin1Char('n');
    // Checked here to give the precise message; the scan under the header lock below is the one
    // that decides.
    if (creating && CheckEnumId(dm, values.id, control) != IdCheck::Ok)
        return 0;
    data::TableObject object(QStringLiteral("TableSysWrite"));
    if (!dm.OpenApDBF(object, sysfile()).ok())
        return 0;
    xbase::Table &t = *object.get();
    // Checked before the lock is taken, so a refusal changes nothing and holds up no other
    // workstation.
    if (const QString refusal = tooLong(t, values); !refusal.isEmpty()) {
        dm.CloseTable(object);
        dm.messenger().WarningBox(control, refusal);
        return 0;
    }
    int written = 0;
    bool repeated = false;
    try {
        // The scan and the append share one lock, so no other workstation can add the same
        // identifier in between.
        t.withHeaderLock([&] {
            if (creating) {
                if (isRepeated(t, values.id)) {
                    repeated = true;
                    // Leaves only the lambda. The flag carries the result out, and the message
                    // waits until the lock is released and the table closed.
                    return;
                }
                t.append();
                // Written for a new row only; an edit leaves the stored identifier as it is.
                setText(t, "IMREC", values.id.trimmed());
            } else {
                if (sysfileRecNo < 1 || uint32_t(sysfileRecNo) > t.recCount())
                    throw std::runtime_error("строка перечисления не найдена");
                t.goTo(uint32_t(sysfileRecNo));
                t.edit();
            }
            setText(t, "NAME", values.name.trimmed());
            setText(t, "NAME_SHORT", values.shortName.trimmed());
            // This mark makes the row count in isRepeated().
            setText(t, "TYPE", QStringLiteral("ENU"));
            t.setLogical(t.fieldIndex("SHOW_MENU"), values.showMenu);
            setText(t, "GROUP", values.group.trimmed());
            setText(t, "TYPE_KEY", values.numeric ? QStringLiteral("N") : QStringLiteral("C"));
            t.setNumber(t.fieldIndex("LEN_KEY"), values.length);
            setText(t, "ACC", accessString(values));
            t.post();
            written = int(t.recno());
        });
    } catch (const std::exception &e) {
        // An exception between append or edit and post leaves the change pending, and it has to be
        // dropped before the table is closed.
        if (t.state() != xbase::Table::State::Browse)
            t.cancel();
        dm.messenger().ErrorBox(control, QStringLiteral("Не могу записать перечисление: ") +
                                             QString::fromStdString(e.what()));
        // Covers an exception raised after the number was already set, such as one while leaving
        // the lock.
        written = 0;
    }
    dm.CloseTable(object);
    if (repeated)
        dm.messenger().WarningBox(control, QStringLiteral("Повторение имени идентификатора !"));
    return repeated ? 0 : written;
}

} // namespace lists
