// Small stateless routines on texts: padding, slices, tokens of delimited lists, case, line
// breaks kept in one-line texts, booleans, UTF-8 and GUID texts. Positions count from 1, as the
// stored programs count them.
#pragma once

#include <QString>
#include <QtGlobal>

#include <string>
#include <string_view>

namespace common {

// Removes every character with a code of 32 or less at both ends.
QString TrimText(const QString &text);

// Pads on the left (right) with `ch` up to `length`; a longer text is returned whole.
QString PadLeft(const QString &text, int length, QChar ch = QLatin1Char(' '));
QString PadRight(const QString &text, int length, QChar ch = QLatin1Char(' '));
QString ReplicateChar(QChar ch, int count);
QString ReplicateStr(const QString &text, int count);
// Decimal text padded with '0' (the sign is not treated apart: -5 to 3 gives "0-5").
QString IntToZeroStr(qint64 value, int width);
QString IntToSpaceStr(qint64 value, int width);
// The general 15-digit format padded with blanks.
QString FloatToSpaceStr(double value, int width);
QString StrLeft(const QString &text, int count);
QString StrRight(const QString &text, int count);

// Token n (from 1) of the trimmed text split by a one-character delimiter, trimmed; empty when
// missing. A delimiter of any other length never matches, so the whole text is token 1.
QString GetToken(const QString &text, int n, const QString &delim);
// Replaces token n (its text without surrounding blanks) by newValue; the trimmed text when
// there is no such token or it is empty.
QString ReplaceToken(const QString &text, const QString &newValue, int n, const QString &delim);
// Place (from 1) of value among the delimiter-terminated tokens of the trimmed list, by exact
// comparison; a last token without a delimiter after it is never compared. 0 when absent.
int TokenIndex(const QString &list, const QString &value, const QString &delim);
// The same three on single-byte text (the algorithm language's code page), without going
// through Unicode; the token is a view into `text`.
std::string_view GetTokenBytes(std::string_view text, int n, std::string_view delim);
std::string ReplaceTokenBytes(std::string_view text, std::string_view newValue, int n,
                              std::string_view delim);
int TokenIndexBytes(std::string_view list, std::string_view value, std::string_view delim);
// Occurrences of ch in the trimmed text.
int CountChar(QChar ch, const QString &text);
// Position of the n-th (possibly overlapping) occurrence of sub, or of the last one when there
// are fewer; 0 when none.
int PosNth(const QString &sub, const QString &text, int n);
// The first pos-1 characters, newText, then the rest of the text from pos+len (kept whole).
QString ReplaceSubstr(const QString &text, int pos, int len, const QString &newText);
// Each character found in fromChars becomes the character of toChars at the same place.
QString TranslateChars(const QString &text, const QString &fromChars, const QString &toChars);

// Trimmed text; mode 1 ANSI upper case, 2 ANSI lower case, 3 ProperCase, other modes unchanged.
QString ConvertCase(const QString &text, int mode);
// Trimmed; the first character and every one after a blank or '-' upper-cased, the rest lower.
QString ProperCase(const QString &text);
// Once a line passes `width` characters, a CR goes after the next blank, ',', '-' or ';'.
QString BreakLines(const QString &text, int width);
// Stored one-line texts keep line breaks as '\'.
QString BackslashToLineBreak(const QString &text);
QString LineBreakToBackslash(const QString &text);

// True for "TRUE" in any case or exactly "1" (no trimming).
bool TextToBool(const QString &text);
QString BoolToText(bool value);
QString BoolToDigit(bool value);

// Each UTF-16 unit encoded by itself (surrogates are not combined).
QByteArray WideToUtf8(const QString &text);
// The same into a buffer of maxBytes: a character that does not fit whole stops the encoding, a
// NUL always ends it. Returns bytes written + 1 (0 without a source); without dest it only
// counts.
int UnicodeToUtf8Buf(char *dest, int maxBytes, const char16_t *source, int count);
// A new GUID: 36 upper-case hexadecimal characters in groups 8-4-4-4-12, no braces.
QString NewGuid();

} // namespace common
