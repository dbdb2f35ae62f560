// Shows the two editors as a user meets them and saves pictures of the screen: the code editor
// with the demo base's main calculation, then with a compile error at its line; the rich-text
// editor with a document made through its commands (styles, a table with a merged heading).
//   gui_editor_screenshots <folder>
#include "gui/editors/code_editor.h"
#include "gui/editors/rich_text_editor.h"
#include "lang/analyzer.h"
#include "lang/lang_error.h"
#include "lang/text_format.h"
#include "lang/vars.h"
#include "richtext/document.h"

#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QTextTable>
#include <QThread>

namespace {

void grab(const QString &file)
{
    // Time for the window manager to map and the editor to paint.
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QThread::msleep(25);
    }
    QGuiApplication::primaryScreen()->grabWindow(0).save(file);
}

QString mainCalculation()
{
    QFile f(QStringLiteral(MARDIAN_SOURCE_DIR "/base/DBF/memo/main_calc.prg"));
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

void showCode(const QString &folder)
{
    gui::CodeEditor ed;
    ed.setWindowTitle(QStringLiteral("Алгоритм: Основной расчет зарплаты"));
    ed.resize(900, 640);
    ed.setCode(mainCalculation());
    ed.show();
    ed.goToLine(30);
    grab(folder + QStringLiteral("/code_editor.png"));

    // A misspelt ENDIF: the compiler stops there and the editor shows where.
    QString broken = ed.code();
    broken.replace(broken.indexOf(QStringLiteral("ENDIF")), 5, QStringLiteral("ENDIFF"));
    ed.setCode(broken);
    // The variables the main calculation starts with.
    lang::TVars vars;
    vars.Add(QStringLiteral("Дата"), lang::Value::date(lang::dayNumber(2025, 3, 1)));
    vars.Add(QStringLiteral("ТекДата"), lang::Value::date(lang::dayNumber(2025, 3, 1)));
    lang::CurrentVarsScope scope(&vars);
    lang::TLexicalAnalyzer analyzer;
    try {
        analyzer.CompileText(ed.code());
    } catch (const lang::ESyntaxError &e) {
        ed.showCompileError(e);
    }
    grab(folder + QStringLiteral("/code_editor_error.png"));
}

void showRichText(const QString &folder)
{
    gui::RichTextEditor ed;
    ed.setWindowTitle(QStringLiteral("Форма для печати"));
    ed.resize(900, 640);
    ed.show();
    ed.insertText(QStringLiteral("Расчетный листок за март 2025 г.\n"));
    QTextCursor c = ed.textCursor();
    c.setPosition(0);
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    ed.setTextCursor(c);
    ed.setBold(true);
    ed.setFontSize(14);
    ed.setAlignment(richtext::Align::Center);
    c.movePosition(QTextCursor::End);
    ed.setTextCursor(c);
    ed.setAlignment(richtext::Align::Left);
    ed.setBold(false);
    ed.setFontSize(12);
    ed.insertText(QStringLiteral("Сотрудник: Иванова Мария Петровна, табельный номер 77.\n"
                                 "Начислено за месяц по окладу и премии; удержан налог на "
                                 "доходы физических лиц и профсоюзный взнос."));
    c.setPosition(0);
    ed.setTextCursor(c);
    ed.find(QStringLiteral("Иванова Мария Петровна"), {});
    ed.setItalic(true);
    ed.find(QStringLiteral("удержан"), {});
    ed.setTextColor(Qt::darkRed);
    c = ed.textCursor();
    c.movePosition(QTextCursor::End);
    ed.setTextCursor(c);
    ed.insertText(QStringLiteral("\n"));
    ed.insertTable(4, 3);
    const QStringList cells = {QStringLiteral("Начисления и удержания"),
                               QString(),
                               QString(),
                               QStringLiteral("Оклад"),
                               QStringLiteral("110"),
                               QStringLiteral("45 000.00"),
                               QStringLiteral("Премия"),
                               QStringLiteral("120"),
                               QStringLiteral("9 000.00"),
                               QStringLiteral("НДФЛ"),
                               QStringLiteral("302"),
                               QStringLiteral("7 020.00")};
    QTextTable *table = ed.textCursor().currentTable();
    for (int i = 0; i < cells.size(); ++i) {
        if (cells[i].isEmpty())
            continue;
        QTextCursor cell = table->cellAt(i / 3, i % 3).firstCursorPosition();
        ed.setTextCursor(cell);
        ed.insertText(cells[i]);
    }
    c = table->cellAt(0, 0).firstCursorPosition();
    c.setPosition(table->cellAt(0, 2).lastPosition(), QTextCursor::KeepAnchor);
    ed.setTextCursor(c);
    ed.mergeCells();
    c = ed.textCursor();
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    ed.setTextCursor(c);
    ed.setBold(true);
    ed.setAlignment(richtext::Align::Center);
    ed.setTextCursor(table->cellAt(3, 0).firstCursorPosition());
    ed.insertRowsBelow();
    grab(folder + QStringLiteral("/rich_text_editor.png"));
    ed.setShowSpecialCharacters(true);
    grab(folder + QStringLiteral("/rich_text_editor_marks.png"));
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    showCode(folder);
    showRichText(folder);
    return 0;
}
