#include "xbase/codepage.h"

#include "xbase/codepage_tables.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace xbase {
namespace {

const char16_t *unicodeTable(CodePage cp)
{
    return cp == CodePage::Cp866 ? cptables::kCp866ToUnicode : cptables::kCp1251ToUnicode;
}

// Reverse maps built once from the forward tables.
struct Reverse {
    std::array<std::pair<char16_t, unsigned char>, 256> pairs{};
    // Cyrillic letters (most of what is typed) by direct look-up: the byte the search below
    // finds, -1 where none.
    static constexpr char32_t kCyrillicFrom = 0x400, kCyrillicTo = 0x460;
    std::array<int16_t, kCyrillicTo - kCyrillicFrom> cyrillic{};
    Reverse(const char16_t *fwd)
    {
        for (int b = 0; b < 256; ++b)
            pairs[b] = {fwd[b], static_cast<unsigned char>(b)};
        std::sort(pairs.begin(), pairs.end());
        for (char32_t ch = kCyrillicFrom; ch < kCyrillicTo; ++ch)
            cyrillic[ch - kCyrillicFrom] = int16_t(search(ch));
    }
    int find(char32_t ch) const
    {
        if (ch >= kCyrillicFrom && ch < kCyrillicTo)
            return cyrillic[ch - kCyrillicFrom];
        return search(ch);
    }
    int search(char32_t ch) const
    {
        if (ch > 0xFFFF)
            return -1;
        auto it = std::lower_bound(pairs.begin(), pairs.end(),
                                   std::pair<char16_t, unsigned char>{char16_t(ch), 0});
        return it != pairs.end() && it->first == ch ? it->second : -1;
    }
};

const Reverse &reverse(CodePage cp)
{
    static const Reverse r866(cptables::kCp866ToUnicode);
    static const Reverse r1251(cptables::kCp1251ToUnicode);
    return cp == CodePage::Cp866 ? r866 : r1251;
}

// Plain forms of typographic marks that CP866 lacks.
const char *typographicFallback(char32_t ch)
{
    switch (ch) {
    case U'«': case U'»': case U'„': case U'“': case U'”':
        return "\"";
    case U'‘': case U'’':
        return "'";
    case U'—': case U'–':
        return "-";
    case U'…':
        return "...";
    case U'\u00A0':
        return " ";
    default:
        return nullptr;
    }
}

} // namespace

char32_t toUnicode(unsigned char byte, CodePage cp) { return unicodeTable(cp)[byte]; }

int fromUnicode(char32_t ch, CodePage cp)
{
    if (ch < 0x80)
        return int(ch);
    return reverse(cp).find(ch);
}

char32_t decodeUtf8(std::string_view s, size_t &pos)
{
    auto b = static_cast<unsigned char>(s[pos++]);
    if (b < 0x80)
        return b;
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
    if (extra < 0)
        return 0xFFFD;
    char32_t ch = b & (0x3F >> extra);
    for (int i = 0; i < extra; ++i) {
        if (pos >= s.size() || (static_cast<unsigned char>(s[pos]) & 0xC0) != 0x80)
            return 0xFFFD;
        ch = (ch << 6) | (static_cast<unsigned char>(s[pos++]) & 0x3F);
    }
    return ch;
}

void appendUtf8(std::string &out, char32_t ch)
{
    if (ch < 0x80) {
        out += char(ch);
    } else if (ch < 0x800) {
        out += char(0xC0 | (ch >> 6));
        out += char(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        out += char(0xE0 | (ch >> 12));
        out += char(0x80 | ((ch >> 6) & 0x3F));
        out += char(0x80 | (ch & 0x3F));
    } else {
        out += char(0xF0 | (ch >> 18));
        out += char(0x80 | ((ch >> 12) & 0x3F));
        out += char(0x80 | ((ch >> 6) & 0x3F));
        out += char(0x80 | (ch & 0x3F));
    }
}

std::string toUtf8(std::string_view bytes, CodePage cp)
{
    const char16_t *t = unicodeTable(cp);
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char c : bytes)
        appendUtf8(out, t[static_cast<unsigned char>(c)]);
    return out;
}

namespace {

// The conversion of fromUtf8, its bytes handed to `put` (a run of them, or one byte, at a
// time); false, with `bad` set, at a character the code page cannot hold.
template <class Put> bool encodeUtf8(std::string_view utf8, CodePage cp, Put &&put, char32_t &bad)
{
    const Reverse &r = reverse(cp);
    size_t pos = 0;
    while (pos < utf8.size()) {
        // Digits, Latin letters and punctuation are the same bytes in either code page: a run
        // of them (a whole key, often) is handed over at once.
        size_t plain = pos;
        for (uint64_t w; plain + 8 <= utf8.size(); plain += 8) {
            std::memcpy(&w, utf8.data() + plain, 8);
            if (w & 0x8080808080808080u)
                break;
        }
        while (plain < utf8.size() && static_cast<unsigned char>(utf8[plain]) < 0x80)
            ++plain;
        if (plain > pos)
            put(utf8.data() + pos, plain - pos);
        pos = plain;
        while (pos < utf8.size() && static_cast<unsigned char>(utf8[pos]) >= 0x80) {
            // Two-byte sequences (every Cyrillic letter) decoded here, the rest by decodeUtf8.
            const auto lead = static_cast<unsigned char>(utf8[pos]);
            char32_t ch;
            if ((lead & 0xE0) == 0xC0 && pos + 1 < utf8.size() &&
                (static_cast<unsigned char>(utf8[pos + 1]) & 0xC0) == 0x80) {
                ch =
                    char32_t(lead & 0x1F) << 6 | (static_cast<unsigned char>(utf8[pos + 1]) & 0x3F);
                pos += 2;
            } else {
                ch = decodeUtf8(utf8, pos);
            }
            const int b = r.find(ch);
            if (b >= 0) {
                put(char(b));
            } else if (const char *fallback = typographicFallback(ch)) {
                put(fallback, std::strlen(fallback));
            } else {
                bad = ch;
                return false;
            }
        }
    }
    return true;
}

struct ToString
{
    std::string &out;
    void operator()(const char *p, size_t n) { out.append(p, n); }
    void operator()(char c) { out += c; }
};

// Bytes into a field: those past its end are dropped.
struct ToField
{
    char *out;
    size_t room, written = 0;
    void operator()(const char *p, size_t n)
    {
        const size_t take = std::min(n, room - written);
        std::memcpy(out + written, p, take);
        written += take;
    }
    void operator()(char c)
    {
        if (written < room)
            out[written++] = c;
    }
};

} // namespace

Encoded fromUtf8(std::string_view utf8, CodePage cp)
{
    Encoded r;
    r.bytes.reserve(utf8.size());
    r.ok = encodeUtf8(utf8, cp, ToString{r.bytes}, r.bad);
    return r;
}

EncodedInto fromUtf8Into(std::string_view utf8, CodePage cp, char *out, size_t room)
{
    EncodedInto r;
    ToField field{out, room};
    r.ok = encodeUtf8(utf8, cp, field, r.bad);
    r.written = field.written;
    return r;
}

unsigned char upperByte(unsigned char byte, CodePage cp)
{
    return cp == CodePage::Cp866 ? cptables::kCp866Upper[byte] : cptables::kCp1251Upper[byte];
}

unsigned char lowerByte(unsigned char byte, CodePage cp)
{
    return cp == CodePage::Cp866 ? cptables::kCp866Lower[byte] : cptables::kCp1251Lower[byte];
}

std::string upper(std::string_view bytes, CodePage cp)
{
    std::string out(bytes);
    for (char &c : out)
        c = char(upperByte(static_cast<unsigned char>(c), cp));
    return out;
}

std::string lower(std::string_view bytes, CodePage cp)
{
    std::string out(bytes);
    for (char &c : out)
        c = char(lowerByte(static_cast<unsigned char>(c), cp));
    return out;
}

} // namespace xbase
