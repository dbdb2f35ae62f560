// Code pages of the tables: CP866 (DOS Cyrillic, every table of a base) and CP1251 (Windows
// Cyrillic, the base list). Text crosses the engine's API as UTF-8; inside, keys, filters and
// comparisons work on the file's own bytes. Every byte 0..255 maps to one Unicode character and
// back, so a byte string survives a trip through UTF-8 unchanged.
#pragma once

#include <string>
#include <string_view>

namespace xbase {

enum class CodePage { Cp866, Cp1251 };

// Unicode character of one byte.
char32_t toUnicode(unsigned char byte, CodePage cp);
// Byte of one Unicode character, or -1 when the code page has none.
int fromUnicode(char32_t ch, CodePage cp);

// Bytes in the code page -> UTF-8.
std::string toUtf8(std::string_view bytes, CodePage cp);

// UTF-8 -> bytes in the code page. Typographic marks the code page lacks are mapped to their
// plain forms (« » „ “ ” → ", — – → -, … → ...); any other character the code page cannot hold
// stops the conversion: `ok` is false and `bad` names that character. Nothing is replaced
// silently.
struct Encoded {
    std::string bytes;
    char32_t bad = 0;
    bool ok = true;
};
Encoded fromUtf8(std::string_view utf8, CodePage cp);
// The same conversion into `out`, which takes its first `room` bytes (the rest of the text is
// still checked): what a field of `room` bytes holds. Gives the bytes written, and as fromUtf8
// whether every character converted.
struct EncodedInto {
    size_t written = 0;
    char32_t bad = 0;
    bool ok = true;
};
EncodedInto fromUtf8Into(std::string_view utf8, CodePage cp, char *out, size_t room);

// Case mapping of one byte as the code page defines it (Latin and Cyrillic, Ё/ё included).
unsigned char upperByte(unsigned char byte, CodePage cp);
unsigned char lowerByte(unsigned char byte, CodePage cp);
std::string upper(std::string_view bytes, CodePage cp);
std::string lower(std::string_view bytes, CodePage cp);

// Decodes one UTF-8 sequence at `pos`, advancing it; malformed input gives U+FFFD.
char32_t decodeUtf8(std::string_view s, size_t &pos);
void appendUtf8(std::string &out, char32_t ch);

} // namespace xbase
