/*
 * Turns the text of a description into element records in one pass. The trimmed text is split into
 * lines, and a line outside a script block is cut into key-value pairs, each of which is put into
 * its record field through a table of member pointers. Script lines go to the record added last,
 * so lines must be taken in their order. The reader kind is handed down through the calls, because
 * the two readers differ in upper-casing, defaults, unknown keys and the joining of scripts.
 */
#include "lists/forms/form_description.h"

#include "common/codepage_text.h"
#include "common/key_value.h"
#include "common/numbers.h"
#include "common/text_routines.h"

#include <QHash>

#include <cstdint>
#include <variant>

namespace lists {
namespace {

using TextField = QString TObjInfo::*;
using IntField = int TObjInfo::*;
using FlagField = bool TObjInfo::*;
using Field = std::variant<TextField, IntField, FlagField>;

// Every key a description may carry and the field it sets.
const QHash<QString, Field> &keyTable()
{
    // Built on the first call and shared afterwards. The member's type picks the conversion in
    // store(), so NEED, an int field, is read as a number and not as a flag. FieldType,
    // EditorKind, Address and Script have no key here, so no pair can set them.
    static const QHash<QString, Field> keys = {
        {QStringLiteral("TYPE"), &TObjInfo::Type},
        {QStringLiteral("NAME"), &TObjInfo::Name},
        {QStringLiteral("CAPTION"), &TObjInfo::Caption},
        {QStringLiteral("PARENT"), &TObjInfo::Parent},
        {QStringLiteral("FIELDS"), &TObjInfo::Fields},
        {QStringLiteral("SPRAV"), &TObjInfo::Sprav},
        {QStringLiteral("BUTTONSPRAV"), &TObjInfo::ButtonSprav},
        {QStringLiteral("INIT"), &TObjInfo::Init},
        {QStringLiteral("EDITMASK"), &TObjInfo::EditMask},
        {QStringLiteral("HINT"), &TObjInfo::Hint},
        {QStringLiteral("ACTIONREPORT"), &TObjInfo::ActionReport},
        {QStringLiteral("KLADR"), &TObjInfo::Kladr},
        {QStringLiteral("FONT"), &TObjInfo::Font},
        {QStringLiteral("ITEMS"), &TObjInfo::Items},
        {QStringLiteral("SIZEITEMS"), &TObjInfo::SizeItems},
        {QStringLiteral("TOP"), &TObjInfo::Top},
        {QStringLiteral("LEFT"), &TObjInfo::Left},
        {QStringLiteral("HEIGHT"), &TObjInfo::Height},
        {QStringLiteral("WIDTH"), &TObjInfo::Width},
        {QStringLiteral("SIZE"), &TObjInfo::Size},
        {QStringLiteral("TABORDER"), &TObjInfo::TabOrder},
        {QStringLiteral("COLOR"), &TObjInfo::Color},
        {QStringLiteral("COLORTEXT"), &TObjInfo::ColorText},
        {QStringLiteral("NUMBER"), &TObjInfo::Number},
        {QStringLiteral("ALIGN"), &TObjInfo::Align},
        {QStringLiteral("DROPDOWNCOUNT"), &TObjInfo::DropDownCount},
        {QStringLiteral("DROPDOWNWIDTH"), &TObjInfo::DropDownWidth},
        {QStringLiteral("NEED"), &TObjInfo::Need},
        {QStringLiteral("READONLY"), &TObjInfo::ReadOnly},
        {QStringLiteral("BOLD"), &TObjInfo::Bold},
        {QStringLiteral("ITALIC"), &TObjInfo::Italic},
        {QStringLiteral("UNDERLINE"), &TObjInfo::Underline},
        {QStringLiteral("USESPRAV"), &TObjInfo::UseSprav},
        {QStringLiteral("VISIBLECOD"), &TObjInfo::VisibleCod},
        {QStringLiteral("ASITEMS"), &TObjInfo::AsItems},
        {QStringLiteral("ADDITEM"), &TObjInfo::AddItem},
        {QStringLiteral("EDITITEM"), &TObjInfo::EditItem},
        {QStringLiteral("DELETEITEM"), &TObjInfo::DeleteItem},
    };
    return keys;
}

// Numbers are 32-bit in the record: a colour written as an unsigned number (4278190095) is
// the same colour as its signed form (-16777201), so the value wraps rather than saturates.
int toInt32(qint64 value)
{
    // The detour through unsigned types keeps just the low 32 bits: 4294967297 becomes 1.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

// The keys whose values the designer upper-cases.
bool designerUpperCases(const QString &key)
{
    return key == QLatin1String("NAME") || key == QLatin1String("PARENT") ||
           key == QLatin1String("ITEMS") || key == QLatin1String("SIZEITEMS");
}

void store(TObjInfo &info, const common::KeyValuePair &pair, FormReader reader)
{
    // The upper-cased copy serves the comparisons; pair.key stays as written for OtherPairs.
    const QString key = common::LatinUpperCase(pair.key);
    const auto found = keyTable().constFind(key);
    if (found == keyTable().constEnd()) {
        if (reader == FormReader::Designer && !pair.key.isEmpty())
            info.OtherPairs.emplace_back(pair.key, pair.value);
        return;
    }
    if (const auto *text = std::get_if<TextField>(&*found)) {
        QString value = pair.value;
        if (key == QLatin1String("TYPE") ||
            (reader == FormReader::Designer && designerUpperCases(key)))
            value = common::AnsiUpperCase(value);
        // HINT is not among the upper-cased keys, so this compares the text as written, case
        // included: "edithint" stays a hint.
        if (reader == FormReader::Designer && key == QLatin1String("HINT") &&
            value == QLatin1String("EditHint"))
            value.clear();
        // A key repeated in a line overwrites the earlier value, whereas unknown pairs pile up in
        // OtherPairs.
        info.*(*text) = value;
    } else if (const auto *number = std::get_if<IntField>(&*found)) {
        info.*(*number) = toInt32(common::TextToInt(pair.value));
    } else {
        // std::get cannot throw here, as the two other alternatives are ruled out above.
        info.*std::get<FlagField>(*found) = common::TextToBool(pair.value);
    }
}

// The lines of the memo: CR LF, a lone CR and a lone LF each end a line.
QStringList splitLines(const QString &text)
{
    QStringList lines;
    QString line;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) {
            line += c;
            continue;
        }
        // Skipping the LF makes CR LF one line end; otherwise each such end would add an empty
        // line, and so an empty element.
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
            ++i;
        lines << line;
        line.clear();
    }
    // The rest after the last line end counts even when empty: "a\n" gives "a" and "", and an
    // empty text gives one empty line.
    lines << line;
    return lines;
}

} // namespace

bool IsScriptStart(const QString &line)
{
    return common::LatinUpperCase(line) == QLatin1String("<ONCLICK>");
}

bool IsScriptEnd(const QString &line)
{
    return common::LatinUpperCase(line) == QLatin1String("</ONCLICK>");
}

TObjInfo ReadElementLine(const QString &line, FormReader reader)
{
    TObjInfo info;
    // Set before the pairs are read, so that a pair in the line can still switch a flag off.
    if (reader == FormReader::Designer)
        info.AddItem = info.EditItem = info.DeleteItem = true;
    common::ForEachKeyValuePair(line, common::KeyLetters::Latin,
                                [&](const common::KeyValuePair &pair) {
                                    store(info, pair, reader);
                                    return true;
                                });
    return info;
}

FormDescription ReadFormDescription(const QString &memo, FormReader reader)
{
    FormDescription out;
    const QString text = common::TrimText(memo);
    // Without this return a blank memo would yield one empty element.
    if (text.isEmpty())
        return out;
    bool inScript = false;
    for (const QString &line : splitLines(text)) {
        // Markers are tested before the script state, so they never enter a script; a second
        // opening marker changes nothing, and an unclosed block takes the remaining lines up to
        // the next closing marker.
        if (IsScriptStart(line)) {
            inScript = true;
        } else if (IsScriptEnd(line)) {
            inScript = false;
        } else if (!inScript) {
            out.elements.push_back(ReadElementLine(line, reader));
            // Pushed together with the element, so lines[i] belongs to elements[i].
            if (reader == FormReader::Designer)
                out.lines.push_back(line);
        } else if (reader == FormReader::Designer) {
            // Fetched anew for each line, since adding an element may move the records. Lines "a"
            // and "b" give "a\r\nb\r\n" here and "\r\na\r\nb" for the record window.
            QString &script = out.elements.empty() ? out.leadingScript : out.elements.back().Script;
            script += line + QStringLiteral("\r\n");
        } else if (!out.elements.empty()) {
            // A script before the first element belongs to nothing the window runs.
            out.elements.back().Script += QStringLiteral("\r\n") + line;
        }
    }
    return out;
}

} // namespace lists
