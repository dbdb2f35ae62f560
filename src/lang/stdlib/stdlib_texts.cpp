// Standard functions on texts. Texts are Windows Cyrillic bytes, so positions and lengths count
// bytes, letter classes and case follow the code page (Ё and ё are no letters), and the token
// functions (SUBNUM, NUMSUB, REPSUB) use the common procedures that every list of codes in the
// program goes through.
#include "lang/stdlib/stdlib_groups.h"

#include "common/text_routines.h"
#include "xbase/codepage.h"

#include <algorithm>

namespace lang {

namespace {

using stdlib::checkTextLength;
using stdlib::optionalTextArg;
using stdlib::TextArg;
using stdlib::textArg;

Value text(std::string s)
{
    return Value::text(std::move(s));
}

bool isBlankOrControl(unsigned char c)
{
    return c <= ' ';
}

std::string_view trimLeft(std::string_view s)
{
    while (!s.empty() && isBlankOrControl((unsigned char)s.front()))
        s.remove_prefix(1);
    return s;
}

std::string_view trimRight(std::string_view s)
{
    while (!s.empty() && isBlankOrControl((unsigned char)s.back()))
        s.remove_suffix(1);
    return s;
}

std::string_view trimBoth(std::string_view s)
{
    return trimRight(trimLeft(s));
}

Value leftBody(CallContext &c)
{
    const TextArg s = textArg(c, 0);
    const int32_t n = c.arg(1).toInteger();
    return Value::text(n <= 0 ? std::string_view() : s.substr(0, size_t(n)));
}

Value rightBody(CallContext &c)
{
    const TextArg s = textArg(c, 0);
    const int32_t n = c.arg(1).toInteger();
    if (n <= 0)
        return Value::text(std::string_view());
    return Value::text(size_t(n) < s.size() ? s.substr(s.size() - size_t(n)) : std::string_view(s));
}

std::string repeat(std::string_view s, int32_t n)
{
    if (n <= 0 || s.empty())
        return {};
    checkTextLength(double(s.size()) * n);
    std::string out;
    out.reserve(s.size() * size_t(n));
    for (int32_t i = 0; i < n; ++i)
        out.append(s);
    return out;
}

Value replicateBody(CallContext &c)
{
    return text(repeat(textArg(c, 0), c.arg(1).toInteger()));
}

Value spaceBody(CallContext &c)
{
    return text(repeat(" ", c.arg(0).toInteger()));
}

enum class PadSide
{
    Left,
    Right,
    Centre
};

// The fill put `count` times; a one-character fill at once.
void appendFill(std::string &out, std::string_view fill, int32_t count)
{
    if (count <= 0 || fill.empty())
        return;
    if (fill.size() == 1)
        out.append(size_t(count), fill[0]);
    else
        out += repeat(fill, count);
}

// The text cut to width (0: whole, negative: empty), then the fill put width - length times in
// front, behind, or split with the smaller half in front.
Value pad(CallContext &c, PadSide side)
{
    const TextArg arg = textArg(c, 0);
    std::string_view s = arg;
    const int32_t width = c.arg(1).toInteger();
    const TextArg fill = optionalTextArg(c, 2, " ");
    if (width < 0)
        return text({});
    if (width > 0 && s.size() > size_t(width))
        s = s.substr(0, size_t(width));
    if (width == 0 || s.size() >= size_t(width))
        return Value::text(s);
    const int32_t missing = width - int32_t(s.size());
    const int32_t front = side == PadSide::Left    ? missing
                          : side == PadSide::Right ? 0
                                                   : missing / 2;
    checkTextLength(double(missing) * double(fill.size()));
    std::string out;
    out.reserve(s.size() + size_t(missing) * fill.size());
    appendFill(out, fill, front);
    out.append(s);
    appendFill(out, fill, missing - front);
    return text(std::move(out));
}

Value padlBody(CallContext &c)
{
    return pad(c, PadSide::Left);
}
Value padrBody(CallContext &c)
{
    return pad(c, PadSide::Right);
}
Value padcBody(CallContext &c)
{
    return pad(c, PadSide::Centre);
}

// A trimmed text value: the argument itself when nothing is trimmed.
template <std::string_view (*Trim)(std::string_view)> Value trimmed(CallContext &c)
{
    const Value &v = c.arg(0);
    if (v.isText()) {
        const std::string_view t = Trim(v.rawText());
        return t.size() == v.rawText().size() ? v : Value::text(t);
    }
    const TextArg s = textArg(c, 0);
    return Value::text(Trim(s));
}

Value upperBody(CallContext &c)
{
    return text(upperCp1251(textArg(c, 0)));
}
Value lowerBody(CallContext &c)
{
    return text(lowerCp1251(textArg(c, 0)));
}

Value properBody(CallContext &c)
{
    std::string s = textArg(c, 0).str();
    bool wordStart = true;
    for (char &ch : s) {
        const unsigned char b = (unsigned char)ch;
        ch = char(wordStart ? xbase::upperByte(b, xbase::CodePage::Cp1251)
                            : xbase::lowerByte(b, xbase::CodePage::Cp1251));
        wordStart = ch == ' ';
    }
    return text(std::move(s));
}

// The first character of argument 0 by a test; an empty text tests false.
template <bool (*Test)(unsigned char)> Value firstCharIs(CallContext &c)
{
    const TextArg s = textArg(c, 0);
    return Value::logical(!s.empty() && Test((unsigned char)s[0]));
}

bool digitChar(unsigned char b)
{
    return b >= '0' && b <= '9';
}
bool upperLetter(unsigned char b)
{
    return (b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDF);
}
bool lowerLetter(unsigned char b)
{
    return (b >= 'a' && b <= 'z') || b >= 0xE0;
}
bool anyLetter(unsigned char b)
{
    return upperLetter(b) || lowerLetter(b);
}

// Positions (from 1) of every match of `what` in `s`, overlapping ones included.
std::vector<size_t> matchPositions(std::string_view what, std::string_view s)
{
    std::vector<size_t> at;
    if (what.empty() || what.size() > s.size())
        return at;
    for (size_t p = s.find(what); p != std::string_view::npos; p = s.find(what, p + 1))
        at.push_back(p + 1);
    return at;
}

// The n-th match from the left, overlapping ones included; the last one when there are fewer
// or n is 0.
int32_t nthFromLeft(std::string_view what, std::string_view s, int32_t n)
{
    if (what.empty() || what.size() > s.size())
        return 0;
    size_t last = std::string_view::npos;
    int32_t seen = 0;
    for (size_t p = s.find(what); p != std::string_view::npos; p = s.find(what, p + 1)) {
        last = p;
        if (++seen == n)
            break;
    }
    return last == std::string_view::npos ? 0 : int32_t(last + 1);
}

Value atBody(CallContext &c)
{
    return Value::integer(nthFromLeft(textArg(c, 0), textArg(c, 1), c.arg(2).toInteger()));
}

Value atcBody(CallContext &c)
{
    return Value::integer(
        nthFromLeft(upperCp1251(textArg(c, 0)), upperCp1251(textArg(c, 1)), c.arg(2).toInteger()));
}

// The n-th match from the right (0 or 1: the last); the leftmost when there are fewer.
Value ratBody(CallContext &c)
{
    const std::vector<size_t> at = matchPositions(textArg(c, 0), textArg(c, 1));
    const int32_t n = std::max(c.arg(2).toInteger(), 1);
    if (at.empty())
        return Value::integer(0);
    if (size_t(n) <= at.size())
        return Value::integer(int32_t(at[at.size() - size_t(n)]));
    return Value::integer(int32_t(at.front()));
}

Value occursBody(CallContext &c)
{
    const TextArg what = textArg(c, 0), s = textArg(c, 1);
    int32_t count = 0;
    if (what.empty())
        return Value::integer(0);
    for (size_t p = s.find(what); p != std::string_view::npos; p = s.find(what, p + what.size()))
        ++count;
    return Value::integer(count);
}

// The characters of s from position `from` (counted from 1; below 1 counts as 1) on.
std::string_view tailFrom(std::string_view s, int64_t from)
{
    const int64_t start = std::max<int64_t>(from, 1) - 1;
    return size_t(start) >= s.size() ? std::string_view() : s.substr(size_t(start));
}

Value stuffBody(CallContext &c)
{
    const TextArg s = textArg(c, 0);
    const int64_t start = std::max<int64_t>(c.arg(1).toInteger(), 1);
    const int64_t count = c.arg(2).toInteger();
    std::string out(s.substr(0, std::min(size_t(start - 1), s.size())));
    out += textArg(c, 3);
    out += tailFrom(s, start + count);
    return text(std::move(out));
}

// A character found in `from` becomes the character at the same place of `to`, or is dropped
// when `to` is shorter.
Value chrtranBody(CallContext &c)
{
    const TextArg s = textArg(c, 0), from = textArg(c, 1), to = textArg(c, 2);
    std::string out;
    out.reserve(s.size());
    for (char ch : s) {
        const size_t p = from.find(ch);
        if (p == std::string_view::npos)
            out.push_back(ch);
        else if (p < to.size())
            out.push_back(to[p]);
    }
    return text(std::move(out));
}

// Each step replaces the first occurrence in the text as changed so far, so a replacement that
// contains the search text is found again; at most `count` steps (100 when count is 0 or less).
Value strtranBody(CallContext &c)
{
    std::string s = textArg(c, 0).str();
    const TextArg what = textArg(c, 1), with = textArg(c, 2);
    int32_t count = c.arg(3).toInteger();
    if (count <= 0)
        count = 100;
    if (what.empty())
        return text(std::move(s));
    for (int32_t i = 0; i < count; ++i) {
        const size_t p = s.find(what);
        if (p == std::string::npos)
            break;
        checkTextLength(double(s.size()) + double(with.size()));
        s.replace(p, what.size(), with);
    }
    return text(std::move(s));
}

// Words of the trimmed text split by a one-character separator; a longer one never matches.
Value wordBody(CallContext &c)
{
    const TextArg arg = textArg(c, 0);
    const std::string_view s = trimBoth(arg);
    const int32_t n = c.arg(1).toInteger();
    const TextArg sep = optionalTextArg(c, 2, ",");
    std::string word;
    int32_t current = 1;
    for (char ch : s) {
        if (sep.size() == 1 && ch == sep[0])
            ++current;
        else if (current == n)
            word.push_back(ch);
    }
    return text(std::string(trimBoth(word)));
}

Value subnumBody(CallContext &c)
{
    const TextArg list = textArg(c, 0);
    const int32_t n = c.arg(1).toInteger();
    const TextArg separator = optionalTextArg(c, 2, ",");
    return Value::text(common::GetTokenBytes(list, n, separator));
}

Value numsubBody(CallContext &c)
{
    const TextArg list = textArg(c, 0), value = textArg(c, 1);
    const TextArg separator = optionalTextArg(c, 2, ",");
    return Value::integer(common::TokenIndexBytes(list, value, separator));
}

Value repsubBody(CallContext &c)
{
    const TextArg list = textArg(c, 0), value = textArg(c, 1);
    const int32_t n = c.arg(2).toInteger();
    const TextArg separator = optionalTextArg(c, 3, ",");
    return Value::text(common::ReplaceTokenBytes(list, value, n, separator));
}

// The fill, then every character followed by the fill again, except blanks, which stand alone.
Value fillsimbolBody(CallContext &c)
{
    const TextArg s = textArg(c, 0);
    const TextArg fill = optionalTextArg(c, 1, ".");
    if (s.empty())
        return text({});
    checkTextLength(double(s.size()) * double(fill.size() + 1));
    std::string out = fill.str();
    for (char ch : s) {
        out.push_back(ch);
        if (ch != ' ')
            out += fill;
    }
    return text(std::move(out));
}

} // namespace

void registerStdTextFunctions(BodyTable &t)
{
    t.standard("LEFT", leftBody);
    t.standard("RIGHT", rightBody);
    t.standard("REPLICATE", replicateBody);
    t.standard("SPACE", spaceBody);
    t.standard("PADL", padlBody);
    t.standard("PADR", padrBody);
    t.standard("PADC", padcBody);
    t.standard("ALLTRIM", trimmed<trimBoth>);
    t.standard("LTRIM", trimmed<trimLeft>);
    t.standard("RTRIM", trimmed<trimRight>);
    t.standard("UPPER", upperBody);
    t.standard("LOWER", lowerBody);
    t.standard("PROPER", properBody);
    t.standard("ISDIGIT", firstCharIs<digitChar>);
    t.standard("ISALPHA", firstCharIs<anyLetter>);
    t.standard("ISUPPER", firstCharIs<upperLetter>);
    t.standard("ISLOWER", firstCharIs<lowerLetter>);
    t.standard("AT", atBody);
    t.standard("ATC", atcBody);
    t.standard("RAT", ratBody);
    t.standard("OCCURS", occursBody);
    t.standard("STUFF", stuffBody);
    t.standard("CHRTRAN", chrtranBody);
    t.standard("STRTRAN", strtranBody);
    t.standard("WORD", wordBody);
    t.standard("SUBNUM", subnumBody);
    t.standard("NUMSUB", numsubBody);
    t.standard("REPSUB", repsubBody);
    t.standard("FILLSIMBOL", fillsimbolBody);
}

} // namespace lang
