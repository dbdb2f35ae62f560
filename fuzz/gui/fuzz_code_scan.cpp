// Any text given to the code editor is coloured without a fault: the scanner's runs cover each
// line in order without gaps, what a line hands on survives its packed form, the compiler's
// statement lines map to editor lines in order, and QScintilla styles the whole text through our
// lexer (UTF-8 lengths, lines left open by strings).
#include "gui/editors/code_editor.h"
#include "gui/editors/code_scan.h"
#include "lang/function_bodies.h"

#include <QApplication>
#include <cstdlib>

namespace {

gui::CodeEditor &editor()
{
    static gui::CodeEditor *ed = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "fuzz";
        static char *argv[] = {name, nullptr};
        new QApplication(argc, argv);
        return new gui::CodeEditor;
    }();
    return *ed;
}

void check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

// Only the tables' rows matter here: the functions' bodies stay unregistered.
void lang::registerAllBodies(BodyTable &) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    gui::CodeEditor &ed = editor();
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList lines = gui::codeLines(text);
    gui::CodeLineState state;
    for (const QString &line : lines) {
        int at = 0;
        for (const gui::CodeRun &r : gui::scanCodeLine(line, state)) {
            check(r.start == at && r.length > 0);
            at += r.length;
        }
        check(at == line.size());
        const gui::CodeLineState back = gui::CodeLineState::unpack(state.pack());
        check(back.quote == state.quote && back.continued == state.continued &&
              back.tokens == state.tokens);
    }
    int previous = 1;
    for (int statement = 1; statement <= 8; ++statement) {
        const int line = gui::editorLineOfStatement(text, statement);
        check(line >= previous && line <= lines.size());
        previous = line;
    }
    ed.setCode(text);
    ed.SendScintilla(QsciScintilla::SCI_COLOURISE, 0, -1);
    const long length = ed.SendScintilla(QsciScintilla::SCI_GETLENGTH);
    check(ed.SendScintilla(QsciScintilla::SCI_GETENDSTYLED) == length);
    return 0;
}
