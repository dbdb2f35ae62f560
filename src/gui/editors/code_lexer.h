// The code editor's lexer of the algorithm language: hands QScintilla the styles of
// code_scan.h line by line, with what each line leaves open (a string, a continued statement)
// kept in QScintilla's per-line state.
#pragma once

#include "gui/editors/code_scan.h"

#include <Qsci/qscilexercustom.h>

namespace gui {

class CodeLexer : public QsciLexerCustom
{
    Q_OBJECT
public:
    explicit CodeLexer(QObject *parent = nullptr);

    const char *language() const override;
    QString description(int style) const override;
    QColor defaultColor(int style) const override;
    QFont defaultFont(int style) const override;
    void styleText(int start, int end) override;

    // The font of every style: "Courier New" as the code editors of the program use.
    static QFont codeFont();

private:
    void styleLine(int line);
};

} // namespace gui
