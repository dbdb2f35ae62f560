// The statement and operator words of the language as the lexer reads them. The code editor
// colours a program with the same rules, so what it shows as a keyword compiles as one.
#pragma once

#include <string_view>

namespace lang {

// `word` (upper-cased) is `keyword` itself or an abbreviation of it of at least 4 letters
// (ENDI, RETU, OTHE).
bool Abbreviates(std::string_view word, std::string_view keyword);

// A name that the lexer reads as a statement or operator word when no '(' follows it: OR, XOR,
// AND, NOT, DO, SET, FOR, STEP, ENDFOR, IF, ELSE, LOOP, EXIT, TO, CASE as written; ENDIF,
// ENDCASE, ENDDO, RETURN, REPLACE, WITH and OTHERWISE also abbreviated.
bool IsKeyword(std::string_view upperName);

// The same before '(': a statement keyword stays a keyword («RETURN (0-1)», «WITH (1+2)»), so
// that parentheses around an expression never turn it into a call. A keyword written in full
// is always the keyword (REPLACE is not the alias of REPLACEDBF there); an abbreviation yields
// to a function of that name, as «REPL("-", 10)» has always called REPLICATE.
bool IsKeywordBeforeParen(std::string_view upperName);

// The full name of the SET option that `upperWord` names (DATE, ESCAPE, DECIMALS, ... TALK,
// matched as function names are: «CENT» is CENTURE), or nullptr.
const char *FindSetOption(std::string_view upperWord);

} // namespace lang
