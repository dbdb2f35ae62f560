// The reference documents of a definition: the list read from INFO, what the window's commands
// do to it, the preview of an entry and the write-back on close, on a small MASSOT made here.
#include "../base_fixture.h"

#include "reports/definitions/definition_record.h"
#include "reports/reference/ref_doc_list.h"

#include "richtext/document.h"
#include "richtext/document_io.h"

#include <QDir>
#include <QFile>
#include <QTextDocument>

#include <fstream>

namespace reportstest {
namespace {

using namespace Qt::StringLiterals;
using common::MessageKind;
using reports::RefDoc;
using reports::RefDocList;

// Each test appends a definition with a chosen INFO text to MASSOT, loads it into a RefDocList and
// calls the list's commands directly, with no window around it. Edits stay in the list until Close
// writes them to the memo, so what was stored is checked either by loading a second list from the
// same record or by reading the field through a separate table. Questions and errors go through
// the fixture's messenger: an answer has to be scripted before the command that asks for it, and
// the recorded messages are compared afterwards.
class RefDocListTest : public ReportsBaseTest
{
protected:
    // Returns the record number that Load takes. Only INFO differs between tests; the other values
    // just make a complete definition.
    int definitionWithInfo(const QString &info)
    {
        reports::ReportDefinition d;
        d.ID = u"OT"_s;
        d.ID_OT = u"SPI"_s;
        d.NO_OT = 7;
        d.NAMEOT = u"Свод по отделам"_s;
        d.INFO = info;
        const int recNo = reports::AppendDefinition(dm, d);
        EXPECT_GT(recNo, 0);
        // The table is closed before the number is handed out, so tests that open MASSOT on their
        // own or measure its memo file do so after this append is finished.
        dm.CloseTable(dm.TableOt);
        return recNo;
    }
    // Reads the memo through a table opened just for this call, so the result is what the file
    // holds and not what a RefDocList still keeps in memory.
    QString storedInfo(int recNo)
    {
        auto t = openOwn("DBF/MASSOT.dbf");
        t->goTo(uint32_t(recNo));
        return QString::fromStdString(t->text(t->fieldIndex("INFO")));
    }
    // The path is relative to the base folder, and its parent folders are made first because QFile
    // does not create them. A failed ASSERT leaves only this helper, not the calling test. The
    // bytes are flushed when f is destroyed on return.
    void writeFile(const std::string &relative, const QByteArray &bytes)
    {
        fs::create_directories(file(relative).parent_path());
        QFile f(qfile(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Builds a new list on every call, so a second call for the same record sees only what was
    // stored. A failed Load is recorded as a test failure, but the list is still returned.
    std::unique_ptr<RefDocList> openList(int recNo)
    {
        auto list = std::make_unique<RefDocList>(dm, messenger, folder.qpath());
        EXPECT_TRUE(list->Load(recNo));
        return list;
    }
    // Keeps the list's order, so comparing the result checks the positions of the entries as well
    // as their names.
    static std::vector<QString> names(const RefDocList &list)
    {
        std::vector<QString> out;
        for (const RefDoc &d : list.entries())
            out.push_back(d.Name);
        return out;
    }
};

// One entry per line, each closed by a semicolon and CRLF. The tests using this text work on names
// and paths alone, so none of these files is created.
const QString kThree = u"Name=\"Положение\", Path=\"Sablon\\Pol.rtf\";\r\n"
                       u"Name=\"Приказ\", Path=\"Sablon\\Prikaz.rtf\";\r\n"
                       u"Name=\"Образец\", Path=\"Sablon\\Obr.rvf\";\r\n"_s;

// After a deletion the same index stays current if an entry moved into it: with 0, 1, 2 and index
// 1 deleted, the former entry 2 is shown at 1. Deleting that one leaves no entry at 1, so the
// selection steps back to 0.
TEST_F(RefDocListTest, DeletingTheSecondOfThreeLeavesTheFirstAndTheThirdAndShowsTheThird)
{
    auto list = openList(definitionWithInfo(kThree));
    ASSERT_EQ(names(*list), (std::vector<QString>{u"Положение"_s, u"Приказ"_s, u"Образец"_s}));
    EXPECT_EQ(list->current(), 0);

    list->select(1);
    // Answering No has to leave all three entries in place, which makes the Yes below a deletion
    // of the same entry.
    messenger.scriptAnswer(common::DialogResult::No);
    EXPECT_FALSE(list->deleteCurrent(nullptr));
    EXPECT_EQ(list->entries().size(), 3u);

    messenger.scriptAnswer(common::DialogResult::Yes);
    EXPECT_TRUE(list->deleteCurrent(nullptr));
    EXPECT_EQ(names(*list), (std::vector<QString>{u"Положение"_s, u"Образец"_s}));
    EXPECT_EQ(list->currentEntry()->Name, u"Образец"_s);
    EXPECT_EQ(messenger.texts(MessageKind::Confirm).back(),
              u"Материал \"Приказ\"\nбудет удален. Подтвердите удаление !"_s);

    // The last one deleted: the one before it is shown.
    messenger.scriptAnswer(common::DialogResult::Yes);
    EXPECT_TRUE(list->deleteCurrent(nullptr));
    EXPECT_EQ(list->currentEntry()->Name, u"Положение"_s);

    // Both deletions reach the memo only here; the list loaded next from the same record proves
    // they were written.
    ASSERT_TRUE(list->Close(nullptr));
    auto again = openList(list->recNo());
    EXPECT_EQ(names(*again), std::vector<QString>{u"Положение"_s});
}

TEST_F(RefDocListTest, AChosenFileIsStoredRelativeToTheBaseAndNamedWithoutItsExtension)
{
    struct Case
    {
        const char *chosen; // under the base folder's parent
        const char *stored;
        const char *name;
    };
    const Case cases[] = {
        {"docs/rules.rtf", "..\\docs\\rules.rtf", "rules"},
        {"../up/two.rvf", "..\\..\\up\\two.rvf", "two"},
        {"BASE/Sablon/Положение.RTF", "Sablon\\Положение.RTF", "Положение"},
        {"BASE/Sablon/long.name.backup.rtf", "Sablon\\long.name.backup.rtf", "long.name.backup"},
    };
    // The folder above the base, with the ".." resolved, so the cases can name files beside the
    // base, further up and inside it.
    const QString parent = QDir::cleanPath(folder.qpath() + u"/.."_s);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.chosen);
        QString chosen = parent + u'/' + QString::fromUtf8(c.chosen);
        // The base is a temporary folder whose name is known only at run time, so BASE stands for
        // it in the table. "BASE/Sablon/Положение.RTF" becomes a path inside the base and is
        // stored without any leading "..\".
        chosen.replace(u"BASE"_s, QDir(folder.qpath()).dirName());
        // One "..\" is written for each level up from the base: "docs/rules.rtf" lies beside it
        // and gets one, "../up/two.rvf" lies a level higher and gets two. Separators are stored as
        // backslashes, and the case of the extension is kept.
        EXPECT_EQ(RefDocList::StoredPath(folder.qpath(), chosen), QString::fromUtf8(c.stored));
        // Only the part after the last dot is cut off, so "long.name.backup.rtf" keeps its inner
        // dots and gives "long.name.backup".
        EXPECT_EQ(RefDocList::EntryName(chosen), QString::fromUtf8(c.name));
    }

    // Added and chosen as the window does it: the entry "Новый" takes the file's name.
    auto list = openList(definitionWithInfo({}));
    list->add();
    EXPECT_EQ(list->currentEntry()->Name, u"Новый"_s);
    // Sets the name and the stored path together. The file is never created, so choosing must work
    // from the path text alone.
    list->chooseFile(parent + u"/docs/rules.rtf"_s);
    EXPECT_EQ(*list->currentEntry(), (RefDoc{u"rules"_s, u"..\\docs\\rules.rtf"_s}));
}

TEST_F(RefDocListTest, ALineWithoutANameGivesAnEntryWithAnEmptyName)
{
    // Three lines give two entries: the blank one in the middle adds nothing. The last line shows
    // the opposite gap, a name without a path, which gives an empty Path.
    auto list = openList(definitionWithInfo(u"Path=\"Sablon\\A.rtf\";\r\n\r\nName=\"Б\";\r\n"_s));
    ASSERT_EQ(list->entries().size(), 2u);
    EXPECT_EQ(list->entries()[0], (RefDoc{QString(), u"Sablon\\A.rtf"_s}));
    EXPECT_EQ(list->entries()[1], (RefDoc{u"Б"_s, QString()}));
}

TEST_F(RefDocListTest, NamesAndPathsWithDoubleQuotesSurviveCloseAndReopen)
{
    const int recNo = definitionWithInfo(kThree);
    auto list = openList(recNo);
    list->select(1);
    // Quotes, a comma and a semicolon are the characters that delimit the parts of a memo line, so
    // the writer and the reader have to agree on how they are carried inside a value.
    list->rename(u"Приказ \"О премии\", 2024; итог"_s);
    list->setPath(u"Sablon\\\"new\" file.rtf"_s);
    ASSERT_TRUE(list->Close(nullptr));
    EXPECT_TRUE(messenger.messages.empty());

    auto again = openList(recNo);
    ASSERT_EQ(again->entries().size(), 3u);
    EXPECT_EQ(again->entries()[1],
              (RefDoc{u"Приказ \"О премии\", 2024; итог"_s, u"Sablon\\\"new\" file.rtf"_s}));
    // The entry after the edited one is checked too: a quote taken as the end of a value would
    // upset the lines that follow.
    EXPECT_EQ(again->entries()[2].Name, u"Образец"_s);
}

TEST_F(RefDocListTest, OpeningAndClosingWithoutAChangeLeavesTheMemoUntouched)
{
    // Written by hand, not as the writer would write it.
    const QString handMade = u"Name=Положение, Path=\"Sablon\\Pol.rtf\";\r\n"_s;
    const int recNo = definitionWithInfo(handMade);
    // Size and time are taken after the definition is written and its table closed, so any later
    // difference comes from the list.
    const auto fptSize = sizeOf("DBF/MASSOT.fpt");
    const auto fptTime = fs::last_write_time(file("DBF/MASSOT.fpt"));

    auto list = openList(recNo);
    list->select(0); // selecting and showing is no change
    list->rename(u"Другое"_s);
    list->rename(u"Положение"_s); // typed and typed back
    // Two renames took place but the name is back to what was loaded, so the answer has to depend
    // on the content and not on whether a command was called.
    EXPECT_FALSE(list->changed());
    EXPECT_TRUE(list->Close(nullptr));

    EXPECT_EQ(storedInfo(recNo), handMade);
    // Equal text alone would not show that nothing was written; the size and time of the memo file
    // would also reveal a rewrite of the same text.
    EXPECT_EQ(sizeOf("DBF/MASSOT.fpt"), fptSize);
    EXPECT_EQ(fs::last_write_time(file("DBF/MASSOT.fpt")), fptTime);
}

TEST_F(RefDocListTest, ThePreviewShowsTheDocumentOrWhatIsWrongWithTheFile)
{
    richtext::Document doc;
    doc.addParagraph(u"Текст положения"_s);
    fs::create_directories(file("Sablon"));
    QString error;
    ASSERT_TRUE(richtext::saveDocumentFile(doc, qfile("Sablon/Pol.rtf"), &error))
        << error.toStdString();
    writeFile("Sablon/Obr.doc", "not a document");
    // The extension is an accepted one but the content is not, so this file gets past the format
    // check and fails only when it is read.
    writeFile("Sablon/Broken.rvf", "not our signature");
    // The first path is spelled "sablon\POL.RTF" while the file is "Sablon/Pol.rtf": the lookup
    // has to ignore case even where the file system does not.
    const QString info = u"Name=\"Положение\", Path=\"sablon\\POL.RTF\";\r\n"
                         u"Name=\"Пропал\", Path=\"Sablon\\Lost.rtf\";\r\n"
                         u"Name=\"Word\", Path=\"Sablon\\Obr.doc\";\r\n"
                         u"Name=\"Испорчен\", Path=\"Sablon\\Broken.rvf\";\r\n"_s;
    auto list = openList(definitionWithInfo(info));

    // The preview names a file by its full path under the base, while the message box uses the
    // path as stored in the entry. That is why each case has two different texts.
    const QString base = QDir::toNativeSeparators(folder.qpath());
    struct Case
    {
        int entry;
        reports::RefDocFileState state;
        QString shown; // the preview's text
        QString message;
    };
    const Case cases[] = {
        {0, reports::RefDocFileState::Readable, u"Текст положения"_s, {}},
        {1, reports::RefDocFileState::Missing,
         u"Файл "_s + base + u"/Sablon/Lost.rtf не существует!!!"_s,
         u"Файл Sablon\\Lost.rtf не существует!!!"_s},
        {2, reports::RefDocFileState::WrongFormat,
         u"Файл "_s + base + u"/Sablon/Obr.doc может быть форматов: rtf, rvf !!!"_s,
         u"Файл Sablon\\Obr.doc может быть форматов: rtf, rvf !!!"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry);
        list->select(c.entry);
        EXPECT_EQ(list->currentFile().state, c.state);
        richtext::Document shown;
        list->preview(shown);
        EXPECT_EQ(shown.textDocument()->toPlainText().trimmed(), c.shown);
        // Cleared between preview and checkOpen, so the errors compared below are those of
        // checkOpen alone. It returns true exactly in the case that expects no message.
        messenger.messages.clear();
        EXPECT_EQ(list->checkOpen(nullptr), c.message.isEmpty());
        if (!c.message.isEmpty())
            EXPECT_EQ(messenger.texts(MessageKind::Error), std::vector<QString>{c.message});
    }

    // A file that is there but cannot be read: the reader's message in the pane, and the file
    // stays as it was.
    list->select(3);
    richtext::Document shown;
    list->preview(shown);
    EXPECT_EQ(shown.textDocument()->toPlainText().trimmed(),
              u"Файл "_s + base +
                  u"/Sablon/Broken.rvf: Документ повреждён: это не документ .rvf"_s);
    // "not our signature" is 17 bytes long, the size the file had before the preview tried to read
    // it.
    EXPECT_EQ(sizeOf("Sablon/Broken.rvf"), 17u);
}

TEST_F(RefDocListTest, AWriteRefusedOnCloseKeepsTheWindowUnlessTheUserGivesItUp)
{
    const int recNo = definitionWithInfo(kThree);
    auto list = openList(recNo);
    list->add();
    list->chooseFile(folder.qpath() + u"/Sablon/New.rtf"_s);

    {
        // Holds a lock on the definition's record until the end of this block; the "ok" confirms
        // it is in place before Close tries to write.
        Station holder({"lock", file("DBF/MASSOT.dbf").string(), std::to_string(recNo)});
        ASSERT_EQ(holder.answer(), "ok");
        // Shortens the wait for the lock, so that the refusal comes quickly.
        env.settings().lockWaitMs = 100;

        // No to closing without saving means the window has to stay, so Close returns false after
        // one error and one question.
        messenger.scriptAnswer(common::DialogResult::No);
        EXPECT_FALSE(list->Close(nullptr));
        ASSERT_EQ(messenger.texts(MessageKind::Error).size(), 1u);
        EXPECT_EQ(messenger.texts(MessageKind::Confirm),
                  std::vector<QString>{u"Список справочных материалов не записан.\nЗакрыть окно "
                                       u"без записи изменений?"_s});
        EXPECT_EQ(storedInfo(recNo), kThree);
        EXPECT_EQ(list->entries().size(), 4u); // the list is kept
        EXPECT_TRUE(list->changed());
    }

    // The other workstation let go: closing again writes it.
    messenger.messages.clear();
    EXPECT_TRUE(list->Close(nullptr));
    EXPECT_TRUE(messenger.messages.empty());
    auto again = openList(recNo);
    ASSERT_EQ(again->entries().size(), 4u);
    EXPECT_EQ(again->entries()[3], (RefDoc{u"New"_s, u"Sablon\\New.rtf"_s}));
}

} // namespace
} // namespace reportstest
