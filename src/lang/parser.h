// The second and third passes of the compiler: tokens to a postfix list (shunting-yard with the
// language's priorities), and the postfix list to three-address instructions with their jumps
// closed.
#pragma once

#include "lang/oper_info.h"

#include <vector>

namespace lang {

class TLexicalAnalyzer;
class TVars;

class Parser
{
public:
    Parser(TLexicalAnalyzer &analyzer, TVars &vars) : a_(analyzer), vars_(vars) {}
    void toPostfix();
    void generate();
    // No jump may stay open: a block left open is an error with the block's message.
    void checkOpenJumps();

private:
    struct Item
    {
        int token = -1;    // index into the token list
        int temporary = 0; // > 0: result of instruction temporary - 1
    };

    [[noreturn]] void fail(int token, const char *utf8Message, const char *tag = "");
    int priority(int token) const;
    void moveTop();
    void moveUntil(uint8_t kind, bool dropIt);
    int nearestFunction() const;

    TOperand operand(const Item &item);
    void emitOperator(int token);
    void emitCall(int token);
    void emitStatement(int token);
    void emitBlockEnd(int token);
    TOperInfo &newInstruction(int token, uint8_t opcode);
    bool take(int count);
    void closeElse(int n, int token);
    void closeEndIf(int n, int token);
    void closeLoop(int n, int token, uint8_t loopOp, uint8_t headOp, const char *message);
    void closeLabel(int n, int token);
    void closeEndCase(int n, int token);

    TLexicalAnalyzer &a_;
    TVars &vars_;
    std::vector<int> stack_;
    std::vector<int> postfix_;
    std::vector<Item> items_;
    std::vector<Item> taken_;
};

} // namespace lang
