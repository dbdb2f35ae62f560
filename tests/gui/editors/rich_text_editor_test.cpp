// The rich-text editor offscreen: commands, typing and pasting keep the style model, and what is
// saved is what was shown.
#include "gui/editors/rich_text_editor.h"
#include "richtext/document.h"
#include "richtext/rvf_format.h"
#include "richtext/table.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <gtest/gtest.h>

using gui::RichTextEditor;
using richtext::Document;

namespace {

struct StyledRun
{
    QString text;
    int style;
    bool operator==(const StyledRun &) const = default;
};

std::ostream &operator<<(std::ostream &os, const StyledRun &r)
{
    return os << r.text.toStdString() << ":" << r.style;
}

// The text fragments with their style numbers, in document order; checks on the way that each
// looks exactly like its style.
std::vector<StyledRun> runs(const Document &doc)
{
    std::vector<StyledRun> out;
    for (QTextBlock b = doc.textDocument()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            const int no = Document::styleOf(f);
            QTextCharFormat look = doc.charFormat(no);
            Document::keepOwnProperties(f, look);
            EXPECT_EQ(f, look) << it.fragment().text().toStdString() << " is not in its style";
            out.push_back({it.fragment().text(), no});
        }
    return out;
}

void selectText(RichTextEditor &ed, const QString &text)
{
    QTextCursor c = ed.textCursor();
    c.setPosition(0);
    ed.setTextCursor(c);
    ASSERT_TRUE(ed.find(text, {true, false, false})) << text.toStdString();
}

// Key presses with their text, as the keyboard gives them (QTest knows only Latin keys).
void typeText(RichTextEditor &ed, const QString &text)
{
    for (QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(ed.focusProxy(), &press);
    }
}

} // namespace

TEST(RichTextEditor, BoldOnASelectionIsANumberedStyleThatSurvivesTheFile)
{
    QTemporaryDir dir;
    RichTextEditor ed;
    ed.insertText(QStringLiteral("Оклад за март\nИтого"));
    selectText(ed, QStringLiteral("за"));
    QSignalSpy styleChanged(&ed, &RichTextEditor::currentTextStyleChanged);
    ed.setBold(true);
    const int bold = ed.currentTextStyle();
    EXPECT_TRUE(ed.document().styles().text[bold].bold);
    EXPECT_EQ(styleChanged.count(), 1);
    selectText(ed, QStringLiteral("Итого"));
    ed.setItalic(true);
    ed.setFontSize(14);
    ed.setAlignment(richtext::Align::Right);
    const std::vector<StyledRun> shown = runs(ed.document());
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[1], (StyledRun{QStringLiteral("за"), bold}));
    EXPECT_TRUE(ed.isModified());

    for (const char *name : {"документ.rvf", "документ.rtf"}) {
        const QString path = dir.filePath(QString::fromUtf8(name));
        QString error;
        ASSERT_TRUE(ed.saveFile(path, &error)) << error.toStdString();
        RichTextEditor back;
        ASSERT_TRUE(back.loadFile(path, &error)) << error.toStdString();
        const std::vector<StyledRun> read = runs(back.document());
        ASSERT_EQ(read.size(), shown.size()) << name;
        for (size_t i = 0; i < read.size(); ++i) {
            EXPECT_EQ(read[i].text, shown[i].text) << name;
            // RTF numbers styles afresh; the look is what counts there.
            const auto &was = ed.document().styles().text[size_t(shown[i].style)];
            const auto &is = back.document().styles().text[size_t(read[i].style)];
            EXPECT_TRUE(was.sameLook(is)) << name << " " << read[i].text.toStdString();
        }
        const QTextBlock last = back.document().textDocument()->lastBlock();
        EXPECT_EQ(back.document()
                      .styles()
                      .paraStyle(last.blockFormat().intProperty(richtext::kParaStyleNo))
                      .align,
                  richtext::Align::Right)
            << name;
        EXPECT_FALSE(back.isModified());
    }
    QString error;
    ASSERT_TRUE(ed.saveFile(dir.filePath(QStringLiteral("a.rvf")), &error));
    RichTextEditor again;
    ASSERT_TRUE(again.loadFile(dir.filePath(QStringLiteral("a.rvf")), &error));
    EXPECT_EQ(runs(again.document()), shown) << ".rvf keeps the style numbers too";
    EXPECT_EQ(again.document().styles(), ed.document().styles());
}

TEST(RichTextEditor, TypedTextTakesTheStyleAtTheCaretAlsoInATableCell)
{
    RichTextEditor ed;
    ed.insertText(QStringLiteral("до "));
    ed.setBold(true); // no selection: what is typed next
    typeText(ed, QStringLiteral("жирно"));
    ed.setBold(false);
    typeText(ed, QStringLiteral(" после"));
    std::vector<StyledRun> r = runs(ed.document());
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].style, 0);
    EXPECT_TRUE(ed.document().styles().text[size_t(r[1].style)].bold);
    EXPECT_EQ(r[1].text, QStringLiteral("жирно"));
    EXPECT_EQ(r[2].style, 0);

    ed.insertTable(2, 2);
    ASSERT_TRUE(ed.isInTable());
    ed.document().tableAtCaret()->setCellFill(0, 0, Qt::yellow);
    QTextCursor c = ed.textCursor();
    c.setPosition(c.currentTable()->cellAt(0, 1).firstPosition());
    ed.setTextCursor(c);
    c.setPosition(c.currentTable()->cellAt(0, 0).firstPosition());
    ed.setTextCursor(c);
    typeText(ed, QStringLiteral("ячейка"));
    r = runs(ed.document()); // also checks that the text carries no cell format of its own
    EXPECT_EQ(r.back(), (StyledRun{QStringLiteral("ячейка"), 0}));
}

TEST(RichTextEditor, EnterOnAnEmptyParagraphKeepsItsStyles)
{
    RichTextEditor ed;
    ed.setAlignment(richtext::Align::Center);
    ed.setItalic(true);
    for (int i = 0; i < 3; ++i) {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(ed.focusProxy(), &enter);
    }
    typeText(ed, QStringLiteral("текст"));
    const QTextDocument *qd = ed.document().textDocument();
    ASSERT_EQ(qd->blockCount(), 4);
    for (QTextBlock b = qd->begin(); b.isValid(); b = b.next())
        EXPECT_EQ(ed.document()
                      .styles()
                      .paraStyle(b.blockFormat().intProperty(richtext::kParaStyleNo))
                      .align,
                  richtext::Align::Center);
    const std::vector<StyledRun> r = runs(ed.document());
    ASSERT_EQ(r.size(), 1u);
    EXPECT_TRUE(ed.document().styles().text[size_t(r[0].style)].italic);
}

TEST(RichTextEditor, PastingKeepsLooksFromOurDocumentsAndTakesOthersAsText)
{
    RichTextEditor from;
    from.insertText(QStringLiteral("красное слово"));
    selectText(from, QStringLiteral("красное"));
    from.setTextColor(Qt::red);
    from.copy();
    const richtext::TextStyle red = from.document().styles().text[size_t(from.currentTextStyle())];

    RichTextEditor to;
    to.setDocument(std::make_unique<Document>(richtext::StyleSheet::tableDefault()));
    to.insertText(QStringLiteral("[]"));
    QTextCursor c = to.textCursor();
    c.setPosition(1);
    to.setTextCursor(c);
    to.paste();
    std::vector<StyledRun> r = runs(to.document());
    auto pasted = std::find_if(
        r.begin(), r.end(), [](const StyledRun &x) { return x.text == QStringLiteral("красное"); });
    ASSERT_NE(pasted, r.end());
    EXPECT_TRUE(to.document().styles().text[size_t(pasted->style)].sameLook(red));

    auto *html = new QMimeData;
    html->setHtml(QStringLiteral("<b style='color:green'>чужой</b>"));
    html->setText(QStringLiteral("чужой"));
    QApplication::clipboard()->setMimeData(html);
    c = to.textCursor();
    c.movePosition(QTextCursor::End);
    to.setTextCursor(c);
    to.paste();
    r = runs(to.document());
    EXPECT_EQ(r.back().text, QStringLiteral("]чужой"));
    EXPECT_EQ(r.back().style, 0);
}

TEST(RichTextEditor, UndoTakesBackOneCommandAtATime)
{
    RichTextEditor ed;
    ed.insertText(QStringLiteral("текст"));
    ed.setModified(false);
    ed.selectAll();
    ed.setUnderline(true);
    ed.insertTable(1, 2);
    ASSERT_TRUE(ed.insertColumnsRight());
    EXPECT_EQ(ed.document().tableAtCaret()->columns(), 3);
    EXPECT_TRUE(ed.canUndo());

    ed.undo();
    EXPECT_EQ(ed.document().tableAtCaret()->columns(), 2);
    ed.undo();
    EXPECT_TRUE(ed.document().textDocument()->rootFrame()->childFrames().isEmpty());
    ed.undo();
    EXPECT_EQ(runs(ed.document()), (std::vector<StyledRun>{{QStringLiteral("текст"), 0}}));
    EXPECT_FALSE(ed.isModified());
    ed.redo();
    EXPECT_TRUE(ed.document().styles().text[size_t(runs(ed.document())[0].style)].underline);
}

TEST(RichTextEditor, AFileThatDoesNotLoadLeavesTheDocument)
{
    QTemporaryDir dir;
    const QString bad = dir.filePath(QStringLiteral("bad.rvf"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("MARDIAN-RVF 1\n999\n{}");
    f.close();
    RichTextEditor ed;
    ed.insertText(QStringLiteral("остаётся"));
    for (const QString &path :
         {bad, dir.filePath(QStringLiteral("нет.rvf")), dir.filePath(QStringLiteral("x.doc"))}) {
        QString error;
        EXPECT_FALSE(ed.loadFile(path, &error));
        EXPECT_FALSE(error.isEmpty()) << path.toStdString();
    }
    EXPECT_EQ(ed.document().textDocument()->toPlainText(), QStringLiteral("остаётся"));
}

TEST(RichTextEditor, CaretReportsItsParagraphColumnAndStyles)
{
    RichTextEditor ed;
    ed.insertText(QStringLiteral("первая\nвторая строка"));
    selectText(ed, QStringLiteral("строка"));
    EXPECT_EQ(ed.caretLine(), 2);
    EXPECT_EQ(ed.caretColumn(), 14);
    QSignalSpy moved(&ed, &RichTextEditor::caretMoved);
    QSignalSpy para(&ed, &RichTextEditor::currentParaStyleChanged);
    ed.setAlignment(richtext::Align::Center);
    ASSERT_EQ(para.count(), 1);
    EXPECT_EQ(para.last().at(0).toInt(), 1) << "the centred standard paragraph style";
    QTextCursor c = ed.textCursor();
    c.setPosition(2);
    ed.setTextCursor(c);
    ASSERT_FALSE(moved.isEmpty());
    EXPECT_EQ(moved.last().at(0).toInt(), 1);
    EXPECT_EQ(moved.last().at(1).toInt(), 3);
    EXPECT_EQ(para.last().at(0).toInt(), 0);
    EXPECT_EQ(ed.currentLook().fontName, QStringLiteral("Arial"));
}

// A long table is shown as a chain of shorter ones (richtext/table_chain.h): the caret passes
// the joints between them, commands on the whole table see all its rows, and the file is
// written back as it was read.
TEST(RichTextEditor, ALongTableIsEditedAsOneTable)
{
    Document source;
    richtext::Table t = source.addTable(1, 2);
    t.appendRows(899);
    for (int r = 0; r < 900; ++r)
        t.setCellText(r, 0, QString::number(r));
    const QByteArray file = richtext::writeRvf(source);

    RichTextEditor ed;
    ASSERT_TRUE(ed.loadRvf(file, nullptr));
    const QList<QTextFrame *> parts = ed.document().textDocument()->rootFrame()->childFrames();
    ASSERT_GT(parts.size(), 1);
    auto *first = qobject_cast<QTextTable *>(parts[0]);
    const int lastRow = first->rows() - 1;
    ed.setTextCursor(first->cellAt(lastRow, 0).firstCursorPosition());
    const auto press = [&](Qt::Key key) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(ed.focusProxy(), &e);
    };
    press(Qt::Key_Down);
    EXPECT_EQ(ed.textCursor().currentTable(), parts[1]) << "past the joint into the next part";
    EXPECT_EQ(ed.textCursor().block().text(), QString::number(lastRow + 1));
    press(Qt::Key_Up);
    EXPECT_EQ(ed.textCursor().currentTable(), parts[0]) << "and back";
    EXPECT_FALSE(ed.isModified());
    EXPECT_EQ(ed.rvf(), file);

    ed.setTextCursor(first->cellAt(5, 1).firstCursorPosition());
    const std::optional<richtext::Table> whole = ed.wholeTable();
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->rows(), 900);
    EXPECT_EQ(ed.document().textDocument()->rootFrame()->childFrames().size(), 1);
    EXPECT_EQ(ed.textCursor().currentTable()->cellAt(ed.textCursor().position()).row(), 5);
    EXPECT_EQ(ed.rvf(), file) << "joining changes nothing in the file";
    ed.undo();
    EXPECT_EQ(ed.document().textDocument()->rootFrame()->childFrames().size(), parts.size());
}

namespace {

// A window that listens to its editor as the object, record and document windows do; it notes
// every signal that reaches it after its own destructor ran (its child editor goes after that).
class ListeningWindow : public QWidget
{
public:
    explicit ListeningWindow(int &lateSignals) : late_(lateSignals)
    {
        editor = new RichTextEditor(this);
        const auto note = [this] {
            if (gone_)
                ++late_;
        };
        connect(editor, &RichTextEditor::changed, this, note);
        connect(editor, &RichTextEditor::caretMoved, this, note);
        connect(editor, &RichTextEditor::currentTextStyleChanged, this, note);
        connect(editor, &RichTextEditor::currentParaStyleChanged, this, note);
        connect(editor, &RichTextEditor::modificationChanged, this, note);
        connect(editor, &RichTextEditor::undoAvailable, this, note);
        connect(editor, &RichTextEditor::copyAvailable, this, note);
    }
    ~ListeningWindow() override { gone_ = true; }

    RichTextEditor *editor = nullptr;

private:
    int &late_;
    bool gone_ = false;
};

} // namespace

TEST(RichTextEditor, AWindowClosingHearsNothingFromItsEditor)
{
    int late = 0;
    {
        ListeningWindow w(late);
        RichTextEditor &ed = *w.editor;
        ed.insertText(QStringLiteral("Описание объекта"));
        ed.selectAll(); // a selection and a caret inside the text, as a user leaves them
        ASSERT_TRUE(ed.isModified());
    }
    EXPECT_EQ(late, 0);
}
