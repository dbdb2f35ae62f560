// The document window offscreen: the close question and the write-back to the file and to the
// caller's editor, Save after ExecuteOt, damaged files, and the preview.
#include "document_fixtures.h"
#include "fake_window_host.h"

#include "gui/editors/rich_text_editor.h"
#include "reports/document/document_window_service.h"
#include "reports/document/preview_form.h"
#include "reports/document/print_form.h"
#include "richtext/preview_widget.h"
#include "richtext/rvf_format.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTextDocument>
#include <QVBoxLayout>
#include <array>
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
