/*
 * Classifies letters, changes case and converts text between QString and the 1251 and 866 code
 * pages. The ANSI case functions and the conversions go through the xbase tables by way of
 * mapCase, encode and decode, while the letter tests and the Latin case functions compare code
 * points directly. Nothing is stored between calls.
 */
#include "common/codepage_text.h"

#include "xbase/codepage.h"

namespace common {
namespace {

using xbase::CodePage;

QChar mapCase(QChar c, bool up)
{
    // Case is changed on the 1251 byte and the result mapped back, so one character always yields
    // one character. A letter outside the page, such as ß, returns unchanged.
    const int byte = xbase::fromUnicode(c.unicode(), CodePage::Cp1251);
    if (byte < 0)
        return c;
    const unsigned char mapped =
        up ? xbase::upperByte(byte, CodePage::Cp1251) : xbase::lowerByte(byte, CodePage::Cp1251);
    return QChar(char16_t(xbase::toUnicode(mapped, CodePage::Cp1251)));
}

QByteArray encode(const QString &text, CodePage cp, bool *ok)
{
    const xbase::Encoded e = xbase::fromUtf8(text.toStdString(), cp);
    if (ok)
        *ok = e.ok;
    // An empty array also stands for an empty text, so a caller that must notice failure has to
    // pass ok.
    if (!e.ok)
        return {};
    return QByteArray(e.bytes.data(), qsizetype(e.bytes.size()));
}

QString decode(QByteArrayView bytes, CodePage cp)
{
    QString out;
    out.reserve(bytes.size());
    // Each byte becomes one QChar; the cast keeps bytes from 0x80 up positive where char is
    // signed.
    for (char b : bytes)
        out += QChar(char16_t(xbase::toUnicode(static_cast<unsigned char>(b), cp)));
    return out;
}

} // namespace

bool IsLatinLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

bool IsCyrillicLetter(QChar c)
{
    const char16_t u = c.unicode();
    // А..я is one unbroken run in Unicode; Ё (U+0401) and ё (U+0451) lie on either side of it.
    return u >= 0x0410 && u <= 0x044F;
}

bool IsAnsiLetter(QChar c)
{
    return IsLatinLetter(c) || IsCyrillicLetter(c);
}

bool IsDigitChar(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

QString LatinUpperCase(const QString &text)
{
    QString out = text;
    // Upper and lower Latin letters lie 32 apart, and the range test leaves Cyrillic text
    // untouched.
    for (QChar &c : out)
        if (c.unicode() >= 'a' && c.unicode() <= 'z')
            c = QChar(char16_t(c.unicode() - 32));
    return out;
}

QString LatinLowerCase(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        if (c.unicode() >= 'A' && c.unicode() <= 'Z')
            c = QChar(char16_t(c.unicode() + 32));
    return out;
}

QChar AnsiUpperChar(QChar c)
{
    return mapCase(c, true);
}
QChar AnsiLowerChar(QChar c)
{
    return mapCase(c, false);
}

QString AnsiUpperCase(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        c = mapCase(c, true);
    return out;
}

QString AnsiLowerCase(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        c = mapCase(c, false);
    return out;
}

int Cp1251Byte(QChar c)
{
    return xbase::fromUnicode(c.unicode(), CodePage::Cp1251);
}
int Cp866Byte(QChar c)
{
    return xbase::fromUnicode(c.unicode(), CodePage::Cp866);
}

QByteArray ToCp1251(const QString &text, bool *ok)
{
    return encode(text, CodePage::Cp1251, ok);
}
QByteArray ToCp866(const QString &text, bool *ok)
{
    return encode(text, CodePage::Cp866, ok);
}
QString FromCp1251(QByteArrayView bytes)
{
    return decode(bytes, CodePage::Cp1251);
}
QString FromCp866(QByteArrayView bytes)
{
    return decode(bytes, CodePage::Cp866);
}

char AnsiByteToOem(unsigned char byte)
{
    const char32_t ch = xbase::toUnicode(byte, CodePage::Cp1251);
    const int oem = xbase::fromUnicode(ch, CodePage::Cp866);
    // A direct match wins; the plain form is tried only for characters page 866 lacks.
    if (oem >= 0)
        return char(oem);
    // Typographic marks have plain forms; take the first byte of that form so that the copy
    // stays byte for byte.
    std::string utf8;
    xbase::appendUtf8(utf8, ch);
    const xbase::Encoded plain = xbase::fromUtf8(utf8, CodePage::Cp866);
    // A plain form of two or more bytes is not used: it would shift the bytes after it, so '?'
    // takes the place instead.
    if (plain.ok && plain.bytes.size() == 1)
        return plain.bytes[0];
    return '?';
}

} // namespace common
