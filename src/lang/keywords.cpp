#include "lang/keywords.h"

#include "lang/function_table.h"

namespace lang {

namespace {

const char *const kWholeKeywords[] = {"OR",     "XOR", "AND",  "NOT",  "DO",   "SET", "FOR", "STEP",
                                      "ENDFOR", "IF",  "ELSE", "LOOP", "EXIT", "TO",  "CASE"};
const char *const kAbbreviableKeywords[] = {"ENDIF",   "ENDCASE", "ENDDO",    "RETURN",
                                            "REPLACE", "WITH",    "OTHERWISE"};

bool isWholeKeyword(std::string_view name)
{
    for (const char *k : kWholeKeywords)
        if (name == k)
            return true;
    for (const char *k : kAbbreviableKeywords)
        if (name == k)
            return true;
    return false;
}

} // namespace

bool Abbreviates(std::string_view word, std::string_view keyword)
{
    return word == keyword || (word.size() >= 4 && keyword.substr(0, word.size()) == word);
}

bool IsKeyword(std::string_view name)
{
    if (isWholeKeyword(name))
        return true;
    for (const char *k : kAbbreviableKeywords)
        if (Abbreviates(name, k))
            return true;
    return false;
}

bool IsKeywordBeforeParen(std::string_view name)
{
    if (isWholeKeyword(name))
        return true;
    return IsKeyword(name) && FindStdFunction(name) < 0 && FindUserFunction(name) < 0;
}

const char *FindSetOption(std::string_view word)
{
    static const char *const kSetOptions[] = {"DATE",    "ESCAPE",  "DECIMALS", "EXACT",
                                              "SECONDS", "CENTURE", "DEFAULT",  "FIXED",
                                              "HOURS",   "CLEAR",   "TALK"};
    for (const char *o : kSetOptions) {
        const std::string_view name(o);
        const bool match = (word.size() <= 4 && name.size() <= 4)
                               ? word == name
                               : (word.size() >= 4 && name.substr(0, word.size()) == word);
        if (match)
            return o;
    }
    return nullptr;
}

} // namespace lang
