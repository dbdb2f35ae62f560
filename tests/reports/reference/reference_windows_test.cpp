// The windows of this folder offscreen: the formula reference inserting into a caller's code
// editor, the reference documents window with its keys and its write-back, and the copy dialog.
#include "reference_fixture.h"

#include "reports/copying/copy_disk_form.h"
#include "reports/definitions/definition_record.h"
#include "reports/reference/formula_reference_window.h"
#include "reports/reference/ref_doc_window.h"

#include "fake_window_host.h"
#include "gui/button_edit.h"
#include "gui/editors/code_editor.h"
#include "gui/editors/rich_text_editor.h"

#include "reports/document/print_form.h"
#include "richtext/document.h"
#include "richtext/document_io.h"
#include "richtext/document_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextDocument>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace reportstest {
namespace {

using namespace Qt::StringLiterals;
using common::DialogResult;
using common::MessageKind;

// The definition editor as the reference sees it: a child window with a code editor.
class EditorWindow : public gui::ChildWindow
{
public:
    EditorWindow() : gui::ChildWindow(u"FormOtParms"_s)
    {
        auto *box = new QVBoxLayout(this);
        // Created without a parent; addWidget gives it to this window, which then deletes it.
        editor = new gui::CodeEditor;
        box->addWidget(editor);
    }
    gui::CodeEditor *editor;
};

// Ties the fake host to the fixture's data module and base folder, which the windows reach through
// the host they are opened on.
class ReferenceWindowsTest : public ReferenceBaseTest
{
protected:
    void SetUp() override
    {
        // Has to come first: it makes the base, with the STRUC and SYSFILE tables the formula
        // reference reads.
        ReferenceBaseTest::SetUp();
        host.dm = &dm;
        host.folder = folder.qpath();
    }
    // Windows a test left open, also after a failed ASSERT, are deleted here, while the data
    // module they were opened on still exists.
    void TearDown() override { qDeleteAll(host.childWindows()); }
    // Qt carries out deleteLater from an event loop, and these tests run none of their own.
    // Sending the pending events by hand finishes the deletion, after which a QPointer to a closed
    // window reads null.
    static void flushDeletes()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Compares the text of the first column and returns nullptr if the group has no such entry, so
    // callers check the result or rely on the entry being there.
    static QTreeWidgetItem *child(QTreeWidgetItem *group, const QString &text)
    {
        for (int i = 0; i < group->childCount(); ++i)
            if (group->child(i)->text(0) == text)
                return group->child(i);
        return nullptr;
    }
    gui::FakeWindowHost host;
};

TEST_F(ReferenceWindowsTest, ChoosingAFieldOrAFunctionInsertsItAtTheCallersCaret)
{
    struct Case
    {
        int page;
        int group;
        QString item;
        QString code; // the editor's text afterwards
    };
    const Case cases[] = {
        {0, 0, u"SR.Fam"_s, u"X = SR.Fam\r\nY = 1"_s},
        {0, 2, u"PARM.Bank"_s, u"X = PARM.Bank\r\nY = 1"_s},
        {1, 0, u"ABS"_s, u"X = ABS()\r\nY = 1"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item.toStdString());
        auto *caller = new EditorWindow;
        caller->showInHost(host);
        caller->editor->setCode(u"X = \r\nY = 1"_s);
        caller->editor->setCursorPosition(0, 4);
        // A known text is put on the clipboard so that the check after the insertion can show the
        // user's content was not replaced.
        QApplication::clipboard()->setText(u"что было в буфере"_s);

        // A QPointer, because the window deletes itself once an item is chosen and a plain pointer
        // would be left dangling.
        QPointer<reports::TFormHelp> help =
            reports::TFormHelp::Execute(host, caller->objectName(), caller->editor);
        ASSERT_TRUE(help);
        EXPECT_EQ(help->fieldTree()->topLevelItemCount(), 5);
        EXPECT_EQ(help->functionTree()->topLevelItemCount(), 8);
        for (QTreeWidget *tree : {help->fieldTree(), help->functionTree()})
            for (int i = 0; i < tree->topLevelItemCount(); ++i)
                EXPECT_FALSE(tree->topLevelItem(i)->isExpanded());

        help->pages()->setCurrentIndex(c.page);
        // The help topic follows the visible page, so it is read after the switch.
        EXPECT_EQ(help->helpTopic(),
                  QString::fromLatin1(c.page == 0 ? reports::kFieldsHelpTopic
                                                  : reports::kFunctionsHelpTopic));
        QTreeWidget *tree = c.page == 0 ? help->fieldTree() : help->functionTree();
        QTreeWidgetItem *group = tree->topLevelItem(c.group);
        // The same call does two things: on a group it expands the branch and leaves the window
        // open, on an entry, below, it inserts and closes.
        help->chooseItem(group); // a group opens
        EXPECT_TRUE(group->isExpanded());
        QTreeWidgetItem *item = child(group, c.item);
        ASSERT_NE(item, nullptr);
        help->chooseItem(item);
        flushDeletes();

        EXPECT_EQ(caller->editor->code(), c.code);
        EXPECT_EQ(QApplication::clipboard()->text(), u"что было в буфере"_s);
        EXPECT_FALSE(help); // the reference closed
        // Each case starts with its own caller and caret, so this one is removed before the next.
        delete caller;
    }
}

TEST_F(ReferenceWindowsTest, TheSortBoxRedrawsTheFieldsKeepingOpenGroupsOpen)
{
    auto *caller = new EditorWindow;
    caller->showInHost(host);
    reports::TFormHelp *help =
        reports::TFormHelp::Execute(host, caller->objectName(), caller->editor);
    QTreeWidgetItem *sr = help->fieldTree()->topLevelItem(0);
    help->chooseItem(sr);
    // Fetches the group anew on each call, since redrawing the tree may replace its items; sr must
    // not be relied on once the sort box has changed.
    auto order = [&] {
        QStringList names;
        QTreeWidgetItem *g = help->fieldTree()->topLevelItem(0);
        for (int i = 0; i < g->childCount(); ++i)
            names << g->child(i)->text(0);
        return names;
    };
    // Unsorted fields follow their number and not their place in the file: STRUC holds FAM (2), TN
    // (1), OKLAD (3), shown as Tn, Fam, Oklad. The row of kind SRX must not slip into this group
    // although its code begins with SR.
    EXPECT_EQ(order(), (QStringList{u"SR.Tn"_s, u"SR.Fam"_s, u"SR.Oklad"_s}));
    help->sortByNameBox()->setChecked(true);
    EXPECT_TRUE(help->fieldTree()->topLevelItem(0)->isExpanded());
    EXPECT_EQ(order(), (QStringList{u"SR.Fam"_s, u"SR.Oklad"_s, u"SR.Tn"_s}));
    // The other half of keeping the state: a group that was closed is not opened by the redraw.
    EXPECT_FALSE(help->fieldTree()->topLevelItem(1)->isExpanded());

    // The caller went away: choosing closes the reference and touches nothing.
    delete caller;
    QPointer<reports::TFormHelp> guard = help;
    // The editor handed to Execute is already destroyed here, so the reference has to notice that
    // before inserting.
    help->chooseItem(child(help->fieldTree()->topLevelItem(0), u"SR.Tn"_s));
    flushDeletes();
    EXPECT_FALSE(guard);
}

TEST_F(ReferenceWindowsTest, TheDocumentsWindowListsDeletesWithItsKeyAndWritesBackOnClose)
{
    reports::ReportDefinition d;
    d.ID = u"OT"_s;
    d.ID_OT = u"SR"_s;
    d.NO_OT = 3;
    d.NAMEOT = u"Стаж"_s;
    // Only a.rtf is created below. The third entry is both missing and of a format that is not
    // accepted.
    d.INFO = u"Name=\"Первый\", Path=\"a.rtf\";\r\nName=\"Второй\", Path=\"b.rtf\";\r\n"
             u"Name=\"Третий\", Path=\"c.doc\";\r\n"_s;
    const int recNo = reports::AppendDefinition(dm, d);
    ASSERT_GT(recNo, 0);

    richtext::Document first;
    first.addParagraph(u"Первый документ"_s);
    QString error;
    ASSERT_TRUE(richtext::saveDocumentFile(first, qfile("a.rtf"), &error)) << error.toStdString();

    QPointer<reports::TFormInfoDoc> w = reports::TFormInfoDoc::Open(host, recNo);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), u"Справочные материалы: Стаж"_s);
    // A second Open for the same record returns the existing window, so the host still counts one.
    EXPECT_EQ(reports::TFormInfoDoc::Open(host, recNo), w.data()); // brought forward
    EXPECT_EQ(host.childWindows().size(), 1);
    ASSERT_EQ(w->entryList()->count(), 3);
    EXPECT_EQ(w->nameBox()->text(), u"Первый"_s);

    // "Материал:" opens the document window on the file, which "Сохранить" writes.
    w->openClicked();
    reports::TPrintForm *opened = nullptr;
    // The document window is found by its type among the host's windows, since openClicked does
    // not hand it back.
    for (gui::ChildWindow *c : host.childWindows())
        if (auto *p = qobject_cast<reports::TPrintForm *>(c))
            opened = p;
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->windowTitle(), u" Первый "_s);
    EXPECT_EQ(opened->logic().CurFileName, qfile("a.rtf"));
    EXPECT_EQ(opened->editor().document().textDocument()->toPlainText().trimmed(),
              u"Первый документ"_s);
    // Removed so that the host is back to one window, which the count after the missing file
    // depends on.
    delete opened;

    w->entryList()->setCurrentRow(2);
    EXPECT_EQ(w->pathBox()->text(), u"c.doc"_s);
    // c.doc would also fail the format check, but the message is about the missing file: existence
    // is tested first.
    w->openClicked(); // a missing file: told, no window
    EXPECT_EQ(host.messages.texts(MessageKind::Error),
              std::vector<QString>{u"Файл c.doc не существует!!!"_s});
    EXPECT_EQ(host.childWindows().size(), 1);
    EXPECT_TRUE(w->previewPane()->toPlainText().endsWith(u"c.doc не существует!!!"_s));

    w->entryList()->setCurrentRow(1);
    // Scripted before the key press, because the deletion asks for confirmation while the key is
    // being handled.
    host.messages.scriptAnswer(DialogResult::Yes);
    QTest::keyClick(w->entryList(), Qt::Key_Delete);
    ASSERT_EQ(w->entryList()->count(), 2);
    // Row 1 was deleted and the third entry moved up into it, so the selection stays on row 1 and
    // the name box follows.
    EXPECT_EQ(w->entryList()->currentItem()->text(), u"Третий"_s);
    EXPECT_EQ(w->nameBox()->text(), u"Третий"_s);

    // Renamed by typing; the list follows.
    w->nameBox()->selectAll();
    w->nameBox()->insert(u"Образец"_s);
    EXPECT_EQ(w->entryList()->currentItem()->text(), u"Образец"_s);

    // Ins adds "Новый" and opens the file dialog at once.
    int asked = 0;
    // Replaces the file dialog, which would otherwise wait for a user, and counts the calls to
    // show that Ins asks exactly once.
    w->setFileChooser([&](QWidget *, const QString &) {
        ++asked;
        return folder.qpath() + u"/Sablon/Инструкция.rtf"_s;
    });
    QTest::keyClick(w->entryList(), Qt::Key_Insert);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(w->entryList()->count(), 3);
    EXPECT_EQ(w->entryList()->currentItem()->text(), u"Инструкция"_s);
    EXPECT_EQ(w->pathBox()->text(), u"Sablon\\Инструкция.rtf"_s);

    // Closing writes the list. The window itself goes only with the deferred deletion, so the
    // events are flushed before the pointer is checked.
    EXPECT_TRUE(w->close());
    flushDeletes();
    EXPECT_FALSE(w);
    const std::optional<reports::ReportDefinition> stored = reports::LoadDefinition(dm, recNo);
    ASSERT_TRUE(stored);
    // All three edits in one text: the second entry is gone, the third keeps c.doc under its new
    // name, and the added one stands last with a path relative to the base.
    EXPECT_EQ(stored->INFO,
              u"Name=\"Первый\", Path=\"a.rtf\";\r\nName=\"Образец\", Path=\"c.doc\";\r\n"
              u"Name=\"Инструкция\", Path=\"Sablon\\Инструкция.rtf\";\r\n"_s);
}

TEST_F(ReferenceWindowsTest, TheCopyDialogShowsTheFilesAndCopiesThemIntoTheFolder)
{
    fs::create_directories(file("TXT"));
    fs::create_directories(file("OUT"));
    {
        QFile f(qfile("TXT/r.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("report");
    }
    // Built directly with one file and a drive that is not there, so the folder box has to fall
    // back to the second argument, the base folder.
    reports::TCopyDiskForm dialog({{u"r.txt"_s, {qfile("TXT/r.txt")}}}, folder.qpath(), u"A:\\"_s,
                                  host.messages);
    EXPECT_EQ(dialog.windowTitle(), u"Копирование файлов"_s);
    EXPECT_EQ(dialog.countLabel()->text(), u"Файлы для копирования ( 1 ) :"_s);
    EXPECT_EQ(dialog.fileList()->count(), 1);
    EXPECT_EQ(dialog.folderBox()->text(), folder.qpath()); // the offered folder is not there

    // Takes the place of the folder dialog, so chooseFolder returns at once with OUT.
    dialog.setFolderChooser([&](QWidget *, const QString &) { return qfile("OUT"); });
    dialog.chooseFolder();
    EXPECT_EQ(dialog.folderBox()->text(), qfile("OUT"));
    dialog.writeClicked();
    EXPECT_TRUE(fs::exists(file("OUT/r.txt")));
    EXPECT_TRUE(dialog.written());
    EXPECT_EQ(dialog.logic().usedFolder(), qfile("OUT"));
    // The button stays usable after a successful copy, so the same files can be written to another
    // folder.
    EXPECT_TRUE(dialog.writeButton()->isEnabled());
    EXPECT_EQ(host.messages.texts(MessageKind::Info),
              std::vector<QString>{u"Файл скопирован. Успешное завершение операции."_s});
}

} // namespace
} // namespace reportstest
