#include "common/field_types.h"

#include "common/codepage_text.h"
#include "common/dates.h"
#include "common/text_routines.h"

namespace common {
namespace {

const char kLetters[] = {'N', 'C', 'D', 'L', 'G'};
const char *const kNames[] = {"Цифровой", "Символьный", "Дата", "Логический", ""};

bool isName(const QString &name, bool (*isLetter)(QChar))
{
    if (TrimText(name).isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        const bool tail = i > 0 && (c == QLatin1Char('_') || IsDigitChar(c));
        if (!isLetter(c) && !tail)
            return false;
    }
    return true;
}

} // namespace

QString FieldTypeLetter(int index)
{
    return QString(QLatin1Char(index >= 0 && index < 5 ? kLetters[index] : 'N'));
}

int FieldTypeIndex(const QString &letter)
{
    for (int i = 0; i < 5; ++i)
        if (letter == QLatin1Char(kLetters[i]))
            return i;
    return 0;
}

QString FieldTypeName(const QString &letter)
{
    for (int i = 0; i < 5; ++i)
        if (letter == QLatin1Char(kLetters[i]))
            return QString::fromUtf8(kNames[i]);
    return {};
}

QString VarTypeLetter(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("U");
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::UChar:
        return QStringLiteral("N");
    case QMetaType::Bool:
        return QStringLiteral("L");
    case QMetaType::QString:
        return QStringLiteral("C");
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return QStringLiteral("D");
    default:
        return QStringLiteral("U");
    }
}

QString StructureErrorText(int code)
{
    switch (code) {
    case 1:
        return QStringLiteral("Поле отсутствует");
    case 2:
        return QStringLiteral("Не совпадает тип поля");
    case 3:
        return QStringLiteral("Не совпадает длина поля");
    default:
        return {};
    }
}

QString FieldEditMask(const QString &type, int length, int decimals, const QString &charMask)
{
    if (type == QLatin1String("D"))
        return QStringLiteral("99.99.9999;1; ");
    if (type == QLatin1String("N")) {
        if (decimals <= 0)
            return ReplicateChar(QLatin1Char('#'), length) + QStringLiteral(";0; ");
        return QLatin1Char('!') + ReplicateChar(QLatin1Char('#'), length - decimals - 1) +
               QLatin1Char('.') + ReplicateChar(QLatin1Char('#'), decimals) +
               QStringLiteral(";1; ");
    }
    if (type == QLatin1String("C") && !charMask.isEmpty() && length <= 30)
        return ReplicateChar(QLatin1Char('c'), length) + QStringLiteral(";0; ");
    return {};
}

QString CleanFieldText(const QString &text, const QString &type)
{
    if (type == QLatin1String("D"))
        return DateTextOrEmpty(text);
    if (type == QLatin1String("N"))
        return NumericText(text);
    return text;
}

QString NumericText(const QString &text)
{
    QString out;
    for (QChar c : TrimText(text))
        if (IsDigitChar(c) || c == QLatin1Char('+') || c == QLatin1Char('-') ||
            c == QLatin1Char('.'))
            out += c;
    return out.isEmpty() ? QStringLiteral("0") : out;
}

bool IsValidName(const QString &name)
{
    return isName(name, IsAnsiLetter);
}

bool IsLatinName(const QString &name)
{
    return isName(name, IsLatinLetter);
}

} // namespace common
