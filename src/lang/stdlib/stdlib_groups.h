// Internal to the standard function library: the registration function of each group of bodies
// and the small argument helpers they share. registerStdLibraryFunctions (stdlib_register.cpp)
// calls every group.
#pragma once

#include "lang/function_bodies.h"
#include "lang/lang_error.h"
#include "lang/text_format.h"

#include <QString>

#include <cmath>
#include <string>
#include <string_view>

namespace lang {

void registerStdNumberFunctions(BodyTable &t);
void registerStdTextFunctions(BodyTable &t);
void registerStdDateFunctions(BodyTable &t);
void registerStdBitFunctions(BodyTable &t);
void registerStdTableFunctions(BodyTable &t);
void registerStdFileFunctions(BodyTable &t);
void registerStdSystemFunctions(BodyTable &t);

namespace stdlib {

// A text a function builds may not grow beyond this: REPLICATE("x", 2000000000) must end the
// run with a message, not exhaust the memory of the whole program.
constexpr size_t kMaxTextLength = size_t(64) * 1024 * 1024;

inline void checkTextLength(double length)
{
    if (length > double(kMaxTextLength))
        throw ERunError(QStringLiteral("Слишком длинная строка: %1 символов")
                            .arg(QString::fromStdString(formatGeneral15(length))));
}

// A floating result becomes a value only when it is finite.
inline Value checkedNumber(double v, const char *what)
{
    if (std::isfinite(v))
        return Value::number(v);
    if (std::isnan(v))
        throw ERunError::invalidOp(QString::fromLatin1(what));
    throw ERunError::overflow();
}

// The bytes a text argument is read as, kept while other kinds are written as text.
struct TextArgBytes
{
    std::string written;
};

// An argument as the functions read texts (numbers in the general format, dates dd.mm.yyyy):
// the value's own bytes for a text, which is not copied, else its text. It lives no longer than
// the call, and is neither copied nor moved.
class TextArg : private TextArgBytes, public std::string_view
{
public:
    explicit TextArg(const Value &v)
        : TextArgBytes{v.isText() ? std::string() : v.toText()},
          std::string_view(v.isText() ? v.rawText() : std::string_view(written))
    {
    }
    explicit TextArg(std::string_view fallback) : std::string_view(fallback) {}
    TextArg(const TextArg &) = delete;
    TextArg &operator=(const TextArg &) = delete;

    std::string str() const { return std::string(*this); }
};

// Argument i as a text.
inline TextArg textArg(const CallContext &c, int i)
{
    return TextArg(c.arg(i));
}

// Argument i when the call passed it, else the default text (a left-out argument reads as the
// integer 0, which as a text would be "0"). The default must outlive the result.
inline TextArg optionalTextArg(const CallContext &c, int i, std::string_view fallback)
{
    return c.argc > i ? TextArg(c.arg(i)) : TextArg(fallback);
}

// The system's own (UTF-8 source) text as a value in the Windows code page.
inline Value systemText(const QString &s)
{
    return Value::text(toCp1251(s));
}

} // namespace stdlib
} // namespace lang
