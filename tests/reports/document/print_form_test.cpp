// The document window offscreen: the close question and the write-back to the file and to the
// caller's editor, Save after ExecuteOt and in template mode, damaged files, the toolbar and
// menu commands, and the preview.
#include "document_fixtures.h"
#include "fake_window_host.h"

#include "gui/editors/rich_text_editor.h"
#include "reports/document/document_window_service.h"
#include "reports/document/preview_form.h"
#include "reports/document/print_form.h"
#include "richtext/preview_widget.h"
#include "richtext/rvf_format.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextTable>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <functional>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace reports;
using namespace doctest;
using common::DialogResult;
using common::MessageKind;

namespace {

// A record window with a rich-text area, as the lists have: the caller of a document window.
class CallerWindow : public gui::ChildWindow
{
public:
    CallerWindow()
        : gui::ChildWindow(QStringLiteral("FormEdit")), editor(new gui::RichTextEditor(this))
    {
        (new QVBoxLayout(this))->addWidget(editor);
    }
    gui::RichTextEditor *editor;
};

QString textOf(const richtext::Document &doc)
{
    return doc.textDocument()->toPlainText();
}

QString fileText(const QString &path)
{
    richtext::Document doc;
    return richtext::readRvf(fileBytes(path), doc, nullptr) ? textOf(doc) : QStringLiteral("<нет>");
}

bool writeDoc(const QString &path, const QString &text)
{
    richtext::Document doc;
    doc.addParagraph(text);
    return writeBytes(path, richtext::writeRvf(doc));
}

// The window's command with this caption or tip, from its toolbars and menus.
QAction *command(QWidget &window, const QString &name)
{
    for (QAction *a : window.findChildren<QAction *>())
        if (a->text() == name || a->toolTip() == name)
            return a;
    ADD_FAILURE() << "no command " << name.toStdString();
    return nullptr;
}

// Accepts the next modal dialog as it stands (its defaults), once it is up.
void acceptNextDialog()
{
    auto *timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, tries] {
        if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            d->accept();
        else if (++*tries < 500)
            return;
        timer->deleteLater();
    });
    timer->start(10);
}

class DocumentWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        host.folder = dir.path();
        QDir(dir.path()).mkdir(QStringLiteral("TXT"));
    }
    QString path(const QString &name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    gui::FakeWindowHost host;
    ScriptedDialogs dialogs;
};

} // namespace

// Closing, case by case: what the question is answered, which files are written, whether the
// caller's editor takes the document back and whether the window stays open.
TEST_F(DocumentWindowTest, CloseQuestionWritesBackAndReloadsTheCallerAsAnswered)
{
    enum Answer
    {
        None, // no question expected
        Yes,
        No,
        Cancel
    };
    struct Case
    {
        const char *name;
        bool modified, readOnly;
        Answer answer;
        bool curFile, backFile, callerOpen;
        bool saveAsGiven; // when Save has to ask for a name
        // expected
        bool curWritten, backWritten, saveAsWritten, reloaded, staysOpen;
    };
    const Case cases[] = {
        {"unchanged: nothing written, the caller reloaded", false, false, None, true, true, true,
         false, false, false, false, true, false},
        {"unchanged without files", false, false, None, false, false, true, false, false, false,
         false, false, false},
        {"cancel keeps the window", true, false, Cancel, true, true, true, false, false, false,
         false, false, true},
        {"no: nothing goes back", true, false, No, true, true, true, false, false, false, false,
         false, false},
        {"no without a file", true, false, No, false, true, true, false, false, false, false, false,
         false},
        {"yes: saved and given back", true, false, Yes, true, true, true, false, true, true, false,
         true, false},
        {"yes with the caller closed: the file alone", true, false, Yes, true, true, false, false,
         true, true, false, false, false},
        {"yes without a write-back file", true, false, Yes, true, false, true, false, true, false,
         false, false, false},
        {"yes, no file, Save as cancelled: stays", true, false, Yes, false, true, true, false,
         false, false, false, false, true},
        {"yes, no file, Save as written: closes and gives back", true, false, Yes, false, true,
         true, true, false, true, true, true, false},
        {"yes, no files at all, Save as written", true, false, Yes, false, false, true, true, false,
         false, true, false, false},
        {"yes, no files at all, Save as cancelled", true, false, Yes, false, false, true, false,
         false, false, false, false, true},
        {"cancel without files", true, false, Cancel, false, false, true, false, false, false,
         false, false, true},
        {"read-only changed: no question, written back", true, true, None, true, true, true, false,
         false, true, false, true, false},
        {"read-only changed, the caller closed", true, true, None, true, true, false, false, false,
         true, false, false, false},
        {"read-only changed without files", true, true, None, false, false, true, false, false,
         false, false, false, false},
        {"read-only unchanged, the caller closed", false, true, None, true, true, false, false,
         false, false, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString back = path(QStringLiteral("TXT/back%1.rvf").arg(&c - cases));
        const QString cur = path(QStringLiteral("TXT/cur%1.rvf").arg(&c - cases));
        const QString saveAs = path(QStringLiteral("TXT/saveas%1.rvf").arg(&c - cases));
        ASSERT_TRUE(writeDoc(back, QStringLiteral("из файла")));
        auto *caller = new CallerWindow;
        caller->showInHost(host);
        caller->editor->insertText(QStringLiteral("в окне записи"));
        host.messages.messages.clear();

        gui::DocumentWindowRequest request;
        request.callerName = c.callerOpen ? caller->objectName() : QStringLiteral("FormGone");
        request.callerEditor = caller->editor;
        request.loadFile = QStringLiteral("TXT\\") + QFileInfo(back).fileName();
        if (c.backFile)
            request.saveFile = request.loadFile;
        request.readOnly = c.readOnly;
        QPointer<TPrintForm> w = OpenDocumentWindow(host, request, &dialogs);
        ASSERT_EQ(textOf(w->editor().document()), QStringLiteral("из файла"));
        w->logic().CurFileName = c.curFile ? cur : QString();
        if (c.modified) {
            w->editor().insertText(QStringLiteral("правка "));
            ASSERT_TRUE(w->editor().isModified());
        }
        if (c.answer != None)
            host.messages.scriptAnswer(c.answer == Yes  ? DialogResult::Yes
                                       : c.answer == No ? DialogResult::No
                                                        : DialogResult::Cancel);
        dialogs.saveAnswers = {{c.saveAsGiven ? saveAs : QString(), 2}};

        const bool closed = w->close();

        EXPECT_EQ(host.messages.texts(MessageKind::ConfirmCancel).size(),
                  c.answer != None ? 1u : 0u);
        EXPECT_EQ(closed, !c.staysOpen);
        EXPECT_EQ(QFileInfo::exists(cur), c.curWritten);
        EXPECT_EQ(QFileInfo::exists(saveAs), c.saveAsWritten);
        const QString edited = QStringLiteral("правка из файла");
        EXPECT_EQ(fileText(back), c.backWritten ? edited : QStringLiteral("из файла"));
        if (c.curWritten) {
            EXPECT_EQ(fileText(cur), edited);
        }
        EXPECT_EQ(textOf(caller->editor->document()),
                  c.reloaded ? fileText(back) : QStringLiteral("в окне записи"));
        EXPECT_TRUE(host.messages.texts(MessageKind::Error).empty());
        if (w) {
            EXPECT_EQ(textOf(w->editor().document()),
                      c.modified ? edited : QStringLiteral("из файла"));
            w->editor().setModified(false);
            w->logic().SaveFileName.clear();
            w->close();
        }
        delete caller;
    }
}

TEST_F(DocumentWindowTest, AWriteBackThatFailsIsToldAndTheWindowKeepsItsText)
{
    const QString folder = path(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(writeDoc(folder + QStringLiteral("/note.rvf"), QStringLiteral("примечание")));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    gui::DocumentWindowRequest request;
    request.loadFile = request.saveFile = QStringLiteral("locked\\note.rvf");
    QPointer<TPrintForm> w = OpenDocumentWindow(host, request, &dialogs);
    w->editor().insertText(QStringLiteral("новое "));
    w->editor().setReadOnly(true);      // no question: straight to the write-back
    const bool root = ::geteuid() == 0; // root writes into any folder
    if (!root) {
        EXPECT_FALSE(w->close());
        ASSERT_TRUE(w);
        EXPECT_EQ(host.messages.texts(MessageKind::Error).size(), 1u);
        EXPECT_EQ(textOf(w->editor().document()), QStringLiteral("новое примечание"));
        EXPECT_EQ(fileText(folder + QStringLiteral("/note.rvf")), QStringLiteral("примечание"));
    }
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    // The same failure made for root too: the write-back file's folder is a file.
    w->logic().SaveFileName = path(QStringLiteral("locked/note.rvf/inside.rvf"));
    host.messages.messages.clear();
    EXPECT_FALSE(w->close());
    ASSERT_TRUE(w);
    EXPECT_EQ(host.messages.texts(MessageKind::Error).size(), 1u);
    EXPECT_EQ(textOf(w->editor().document()), QStringLiteral("новое примечание"));
    w->logic().SaveFileName.clear();
    EXPECT_TRUE(w->close());
}

TEST_F(DocumentWindowTest, WithoutAWriteBackFileSaveAsksForANameEvenForALoadedDocument)
{
    ASSERT_TRUE(writeDoc(path(QStringLiteral("TXT/ot1_1.rvf")), QStringLiteral("отчёт")));
    gui::DocumentWindowRequest request;
    request.caption = QStringLiteral("Отчет: Ведомость");
    request.loadFile = QStringLiteral("txt\\OT1_1.RVF"); // stored names ignore case
    QPointer<TPrintForm> w = OpenDocumentWindow(host, request, &dialogs);
    EXPECT_EQ(textOf(w->editor().document()), QStringLiteral("отчёт"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Отчет: Ведомость"));
    EXPECT_TRUE(w->logic().CurFileName.isEmpty());
    EXPECT_EQ(w->logic().DocFileName, path(QStringLiteral("TXT/ot1_1.rvf")));
    dialogs.saveAnswers = {{path(QStringLiteral("копия")), -1}};
    EXPECT_TRUE(w->saveDocument());
    EXPECT_EQ(dialogs.saveAsked, 1);
    EXPECT_EQ(dialogs.preselected, 0) << "RTF first";
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("копия.rtf"))));
    w->close();
}

TEST_F(DocumentWindowTest, ADamagedDocumentFileOpensAnEmptyWindowWithTheMessageAndStaysAsItWas)
{
    QByteArray rvf;
    {
        richtext::Document doc;
        doc.addParagraph(QStringLiteral("текст документа"));
        rvf = richtext::writeRvf(doc);
    }
    const struct
    {
        const char *name;
        QByteArray bytes;
    } files[] = {
        {"cut.rvf", rvf.left(rvf.size() - 5)},
        {"other.rvf", QByteArray("-RVF-OTHER 7\n") + rvf.mid(rvf.indexOf('\n') + 1)},
        {"broken.rtf",
         QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard ") + QByteArray(300, '{')},
    };
    for (const auto &f : files) {
        SCOPED_TRACE(f.name);
        const QString file = path(QStringLiteral("TXT/") + QString::fromLatin1(f.name));
        ASSERT_TRUE(writeBytes(file, f.bytes));
        host.messages.messages.clear();
        gui::DocumentWindowRequest request;
        request.loadFile = request.saveFile = QStringLiteral("TXT\\") + QString::fromLatin1(f.name);
        QPointer<TPrintForm> w = OpenDocumentWindow(host, request, &dialogs);
        EXPECT_EQ(host.messages.texts(MessageKind::Error).size(), 1u);
        EXPECT_TRUE(w->editor().document().isEmpty());
        EXPECT_TRUE(w->close());
        EXPECT_EQ(fileBytes(file), f.bytes) << "closing an unchanged window writes nothing";
    }
    // A missing file or one of another kind: an empty window without a message.
    host.messages.messages.clear();
    ASSERT_TRUE(writeBytes(path(QStringLiteral("TXT/note.txt")), "text"));
    for (const char *name : {"TXT\\missing.rvf", "TXT\\note.txt"}) {
        gui::DocumentWindowRequest request;
        request.loadFile = QString::fromLatin1(name);
        QPointer<TPrintForm> w = OpenDocumentWindow(host, request, &dialogs);
        EXPECT_TRUE(w->editor().document().isEmpty());
        w->close();
    }
    EXPECT_TRUE(host.messages.messages.empty());
}

TEST_F(DocumentWindowTest, StatusBarTellsChangesTheCaretAndTheReadOnlyNote)
{
    gui::DocumentWindowRequest request;
    request.readOnlyNote = true;
    QPointer<TPrintForm> w = OpenDocumentWindow(host, request, &dialogs);
    EXPECT_EQ(w->readOnlyNoteText(), QStringLiteral("Редактирование запрещено"));
    EXPECT_TRUE(w->statusText().isEmpty());
    w->editor().insertText(QStringLiteral("abc\nde"));
    EXPECT_EQ(w->statusText(), QStringLiteral("Изменено"));
    QCoreApplication::processEvents();
    QTextCursor c = w->editor().textCursor();
    c.movePosition(QTextCursor::Start);
    c.movePosition(QTextCursor::Right);
    w->editor().setTextCursor(c);
    EXPECT_EQ(w->statusText(), QStringLiteral("1 : 2"));
    w->editor().selectAll();
    QCoreApplication::processEvents();
    w->editor().setBold(true);
    EXPECT_EQ(w->statusText(), QStringLiteral("Изменено"));
    dialogs.saveAnswers = {{path(QStringLiteral("a.rvf")), 2}};
    w->logic().CurFileName = path(QStringLiteral("a.rvf"));
    EXPECT_TRUE(w->saveDocument());
    EXPECT_TRUE(w->statusText().isEmpty());
    EXPECT_TRUE(w->newDocument());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Новый"));
    EXPECT_TRUE(w->logic().CurFileName.isEmpty());
    EXPECT_TRUE(w->editor().document().isEmpty());
    w->close();
}

// Each command of the toolbars and menus, on a paragraph and a table of two rows and three
// columns, gives the document its structure through the style model.
TEST_F(DocumentWindowTest, ToolbarAndMenuCommandsChangeTheDocumentsStructure)
{
    using richtext::Document;
    const auto fixture = [] {
        auto doc = std::make_unique<Document>();
        doc->addParagraph(QStringLiteral("один два три"));
        richtext::Table t = doc->addTable(2, 3);
        t.setCellText(0, 0, QStringLiteral("а"));
        t.setCellText(0, 1, QStringLiteral("б"));
        return doc;
    };
    const auto at = [](const QString &text) {
        return [text](Document &d) { return d.textDocument()->find(text); };
    };
    const auto caretAt = [](const QString &text) {
        return [text](Document &d) {
            QTextCursor c = d.textDocument()->find(text);
            c.setPosition(c.selectionStart());
            return c;
        };
    };
    const auto tables = [](Document &d) {
        std::vector<QTextTable *> found;
        for (QTextFrame *f : d.textDocument()->rootFrame()->childFrames())
            if (auto *t = qobject_cast<QTextTable *>(f))
                found.push_back(t);
        return found;
    };
    const auto firstCells = [&](Document &d) { // (0,0) and (0,1) of the fixture's table
        QTextTable *t = tables(d).at(0);
        QTextCursor c = t->cellAt(0, 0).firstCursorPosition();
        c.setPosition(t->cellAt(0, 1).lastCursorPosition().position(), QTextCursor::KeepAnchor);
        return c;
    };
    const auto firstPara = [](Document &d) {
        return d.styles().paraStyle(
            d.textDocument()->firstBlock().blockFormat().intProperty(richtext::kParaStyleNo));
    };
    const auto breaks = [](Document &d) {
        QStringList before;
        for (QTextBlock b = d.textDocument()->begin(); b.isValid(); b = b.next())
            if (b.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
                before << b.text();
        return before;
    };
    struct Case
    {
        QStringList commands;
        std::function<QTextCursor(Document &)> where;
        std::function<void(Document &, gui::RichTextEditor &)> check;
        bool dialog = false; // the command asks first; its defaults are taken
    };
    const Case cases[] = {
        {{QStringLiteral("Полужирный")},
         at(QStringLiteral("два")),
         [](Document &d, gui::RichTextEditor &) {
             const QTextCursor hit = d.textDocument()->find(QStringLiteral("два"));
             QTextCursor inside(hit);
             inside.setPosition(hit.selectionEnd());
             const int style = Document::styleOf(inside.charFormat());
             EXPECT_GT(style, 0) << "a numbered style of the sheet";
             EXPECT_TRUE(d.styles().text[style].bold);
             Document back;
             ASSERT_TRUE(richtext::readRvf(richtext::writeRvf(d), back, nullptr));
             EXPECT_TRUE(back.styles().text[style].bold);
         }},
        {{QStringLiteral("По центру")},
         caretAt(QStringLiteral("два")),
         [&](Document &d, gui::RichTextEditor &) {
             EXPECT_EQ(firstPara(d).align, richtext::Align::Center);
         }},
        {{QStringLiteral("Двойной интервал"), QStringLiteral("Увеличить отступ")},
         caretAt(QStringLiteral("два")),
         [&](Document &d, gui::RichTextEditor &) {
             EXPECT_EQ(firstPara(d).lineSpacing, 200);
             EXPECT_GT(firstPara(d).leftIndent, 0);
         }},
        {{QStringLiteral("Нумерация")},
         caretAt(QStringLiteral("два")),
         [](Document &, gui::RichTextEditor &e) {
             EXPECT_EQ(e.currentList(), richtext::ListKind::Number);
         }},
        {{QStringLiteral("Вставить разрыв страницы")},
         caretAt(QStringLiteral("два")),
         [&](Document &d, gui::RichTextEditor &) {
             EXPECT_EQ(breaks(d), QStringList{QStringLiteral("два три")});
         }},
        {{QStringLiteral("Вставить разрыв страницы"), QStringLiteral("Удалить разрыв страницы")},
         caretAt(QStringLiteral("два")),
         [&](Document &d, gui::RichTextEditor &) { EXPECT_TRUE(breaks(d).isEmpty()); }},
        {{QStringLiteral("Вставить таблицу...")},
         caretAt(QStringLiteral("один")),
         [&](Document &d, gui::RichTextEditor &) {
             const auto found = tables(d);
             ASSERT_EQ(found.size(), 2u);
             EXPECT_EQ(
                 std::count_if(found.begin(), found.end(),
                               [](QTextTable *t) { return t->rows() == 3 && t->columns() == 2; }),
                 1);
         },
         true},
        {{QStringLiteral("Объединить ячейки")},
         firstCells,
         [&](Document &d, gui::RichTextEditor &) {
             EXPECT_EQ(tables(d).at(0)->cellAt(0, 0).columnSpan(), 2);
         }},
        {{QStringLiteral("Вставить строку ниже"), QStringLiteral("Удалить столбцы")},
         caretAt(QStringLiteral("б")),
         [&](Document &d, gui::RichTextEditor &) {
             EXPECT_EQ(tables(d).at(0)->rows(), 3);
             EXPECT_EQ(tables(d).at(0)->columns(), 2);
         }},
    };
    QPointer<TPrintForm> w = OpenDocumentWindow(host, {}, &dialogs);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.commands.join(QStringLiteral(", ")).toStdString());
        w->editor().setDocument(fixture());
        w->editor().setTextCursor(c.where(w->editor().document()));
        QCoreApplication::processEvents();
        if (c.dialog)
            acceptNextDialog();
        for (const QString &name : c.commands)
            if (QAction *a = command(*w, name))
                a->trigger();
        c.check(w->editor().document(), w->editor());
        EXPECT_TRUE(w->editor().isModified());
    }
    EXPECT_TRUE(host.messages.messages.empty());
    w->editor().setModified(false);
    w->close();
}

// The definition editor's template mode: the template opens as the current file, Save writes it
// back without asking, and the window keeps the definition's columns.
TEST_F(DocumentWindowTest, TemplateModeSavesTheTemplateItCameFrom)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Sablon")));
    const QString file = path(QStringLiteral("Sablon/ved.rvf"));
    ASSERT_TRUE(writeDoc(file, QStringLiteral("шаблон")));
    std::vector<TInfoColumn> columns(5);
    for (size_t i = 0; i < columns.size(); ++i)
        columns[i].Name = QStringLiteral("Графа %1").arg(i);

    QPointer<TPrintForm> w = new TPrintForm(host, &dialogs);
    w->logic().DocFileName = w->logic().SaveAsFileName = QStringLiteral("SABLON\\VED.RVF");
    w->Execute(columns, 2);
    ASSERT_EQ(w->logic().Columns.size(), 3u);
    EXPECT_EQ(w->logic().Columns.back().Name, QStringLiteral("Графа 2"));
    EXPECT_EQ(textOf(w->editor().document()), QStringLiteral("шаблон"));
    EXPECT_EQ(w->logic().CurFileName, file);

    w->editor().insertText(QStringLiteral("новый "));
    EXPECT_TRUE(w->saveDocument());
    EXPECT_EQ(dialogs.saveAsked, 0);
    EXPECT_EQ(fileText(file), QStringLiteral("новый шаблон"));
    EXPECT_TRUE(w->close()) << "saved: no question";
    EXPECT_TRUE(host.messages.messages.empty());
}

// Two document windows of one caller both give their text back to it; the last closed wins.
TEST_F(DocumentWindowTest, TwoWindowsOfOneCallerBothGiveBackTheLastClosedWinning)
{
    ASSERT_TRUE(writeDoc(path(QStringLiteral("TXT/field1.rvf")), QStringLiteral("поле")));
    auto *caller = new CallerWindow;
    caller->showInHost(host);
    gui::DocumentWindowRequest request;
    request.callerName = caller->objectName().toUpper(); // names compare without case
    request.callerEditor = caller->editor;
    request.loadFile = request.saveFile = QStringLiteral("TXT\\field1.rvf");
    QPointer<TPrintForm> first = OpenDocumentWindow(host, request, &dialogs);
    QPointer<TPrintForm> second = OpenDocumentWindow(host, request, &dialogs);
    first->editor().insertText(QStringLiteral("первое "));
    second->editor().insertText(QStringLiteral("второе "));

    host.messages.scriptAnswer(DialogResult::Yes);
    EXPECT_TRUE(second->close());
    EXPECT_EQ(textOf(caller->editor->document()), QStringLiteral("второе поле"));
    host.messages.scriptAnswer(DialogResult::Yes);
    EXPECT_TRUE(first->close());
    EXPECT_EQ(textOf(caller->editor->document()), QStringLiteral("первое поле"));
    EXPECT_EQ(fileText(path(QStringLiteral("TXT/field1.rvf"))), QStringLiteral("первое поле"));
    delete caller;
}

// The preview: the zoom box, zoom steps at the limits, paging buttons, and "Печать" through the
// document window's own print routine until that window closes.
TEST_F(DocumentWindowTest, PreviewZoomsPagesAndPrintsThroughItsDocumentWindow)
{
    QPointer<TPrintForm> w = OpenDocumentWindow(host, {}, &dialogs);
    w->editor().setDocument(reportOfSheets(3));
    ASSERT_TRUE(w->preview());
    auto *preview = qobject_cast<TPreviewForm *>(host.childWindows().last());
    ASSERT_TRUE(preview);
    richtext::PreviewWidget &view = preview->view();

    const struct
    {
        const char *typed;
        int percent;
        bool message;
    } zooms[] = {{"75", 75, false}, {"75%", 75, false}, {"5", 75, true},
                 {"600", 75, true}, {"abc", 75, true},  {"200%", 200, false}};
    for (const auto &z : zooms) {
        SCOPED_TRACE(z.typed);
        host.messages.messages.clear();
        preview->applyZoomText(QString::fromUtf8(z.typed));
        EXPECT_EQ(view.zoomPercent(), z.percent);
        EXPECT_EQ(preview->zoomBox().currentText(), QStringLiteral("%1%").arg(z.percent));
        const auto errors = host.messages.texts(MessageKind::Error);
        EXPECT_EQ(errors.size(), z.message ? 1u : 0u);
        if (z.message) {
            EXPECT_EQ(errors.front(), QStringLiteral("Пожалуйста введите число от 10 до 500"));
        }
    }
    view.setZoomPercent(12);
    view.zoomOut();
    EXPECT_EQ(view.zoomPercent(), 10);
    view.setZoomPercent(498);
    view.zoomIn();
    EXPECT_EQ(view.zoomPercent(), 500);
    preview->applyZoomText(richtext::kZoomPageWidth);
    EXPECT_EQ(view.zoomMode(), richtext::ZoomMode::PageWidth);

    const int pages = view.pageCount();
    ASSERT_GE(pages, 3);
    const auto buttons = [&] {
        return std::array{preview->firstAction()->isEnabled(),
                          preview->previousAction()->isEnabled(),
                          preview->nextAction()->isEnabled(), preview->lastAction()->isEnabled()};
    };
    EXPECT_EQ(preview->pageText(), QStringLiteral("1 из %1").arg(pages));
    EXPECT_EQ(buttons(), (std::array{false, false, true, true}));
    view.nextPage();
    EXPECT_EQ(preview->pageText(), QStringLiteral("2 из %1").arg(pages));
    EXPECT_EQ(buttons(), (std::array{true, true, true, true}));
    view.lastPage();
    EXPECT_EQ(buttons(), (std::array{true, true, false, false}));

    dialogs.printFiles = {path(QStringLiteral("from-preview.pdf"))};
    EXPECT_TRUE(preview->print());
    EXPECT_EQ(pdfPageTexts(path(QStringLiteral("from-preview.pdf"))).size(), pages);

    w->editor().setModified(false);
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(preview->canPrint());
    EXPECT_FALSE(preview->print());
    EXPECT_EQ(dialogs.printDialogs, 1);
    preview->close();

    // A one-page document: nowhere to go.
    QPointer<TPrintForm> single = OpenDocumentWindow(host, {}, &dialogs);
    single->editor().insertText(QStringLiteral("одна страница"));
    ASSERT_TRUE(single->preview());
    auto *one = qobject_cast<TPreviewForm *>(host.childWindows().last());
    EXPECT_EQ(one->pageText(), QStringLiteral("1 из 1"));
    EXPECT_EQ((std::array{one->firstAction()->isEnabled(), one->previousAction()->isEnabled(),
                          one->nextAction()->isEnabled(), one->lastAction()->isEnabled()}),
              (std::array{false, false, false, false}));
    one->close();
    single->editor().setModified(false);
    single->close();

    // An empty document has no preview.
    QPointer<TPrintForm> empty = OpenDocumentWindow(host, {}, &dialogs);
    const int before = int(host.childWindows().size());
    EXPECT_FALSE(empty->preview());
    EXPECT_EQ(int(host.childWindows().size()), before);
    empty->close();
}
