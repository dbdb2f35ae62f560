// The definition editor window offscreen, on a small MASSOT made by the test: closing with
// changes, the formula reference and the search going to the code editor last focused, the
// lists' keys and panels, and a save refused while another workstation holds the row.
#include "../base_fixture.h"

#include "reports/definitions/definition_record.h"
#include "reports/definitions/report_kinds.h"
#include "reports/definitions/text_formats.h"
#include "reports/editor/definition_editor_window.h"
#include "reports/list/definition_editor_hook.h"
#include "reports/reference/formula_reference_window.h"

#include "fake_window_host.h"
#include "gui/editors/code_editor.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace reports;
using namespace Qt::StringLiterals;
using common::DialogResult;
using common::MessageKind;
namespace fs = std::filesystem;

namespace {

// Drives the definition editor through its own controls on a fake window host and compares the
// result with what LoadDefinition reads back from the table. The fixture appends one definition,
// keeps its record number and a copy as stored, and opens each window on that row. Questions and
// messages of the window gather in the host, where a test scripts the answer beforehand and reads
// the texts afterwards. A finished window goes away by deferred deletion, so tests hold it in a
// QPointer and deliver that event by hand before they look.
class EditorWindowTest : public reportstest::ReportsBaseTest
{
protected:
    void SetUp() override
    {
        ReportsBaseTest::SetUp();
        host.dm = &dm;
        host.folder = folder.qpath();
        ReportDefinition d;
        d.ID = kFamilyReport;
        d.ID_OT = u"SUM"_s;
        d.NAMEOT = u"Свод"_s;
        d.NO_OT = d.NPP = 1;
        d.STRLIST = 40;
        d.COLOR_ML = d.COLOR_TL = d.COLOR_BORD = d.COLOR_IL = 0x808080;
        // One column with a formula block; the list test relies on starting with exactly this
        // entry.
        d.REC = u"Name=\"Сумма\", Type=\"N\", Len=\"12\", Dec=\"2\";\r\n<Formula>\r\nС=1\r\n"
                "<\\Formula>\r\n\r\n"_s;
        d.FORMULA = u"ОКЛАД = 1\r\nПРЕМИЯ = ОКЛАД\r\nоклад = 2"_s;
        recNo = AppendDefinition(dm, d);
        ASSERT_GT(recNo, 0);
        // Read back rather than copied from d, so later comparisons are with what the table really
        // returns.
        stored = *LoadDefinition(dm, recNo);
    }
    // Deletes the windows a test left open while the host and the data module they use still
    // exist.
    void TearDown() override { qDeleteAll(host.childWindows()); }

    TFormOtParms *open()
    {
        TFormOtParms *w = TFormOtParms::Open(host, recNo);
        // Only EXPECT is possible here, as the ASSERT macros need a function returning void. On
        // failure the null pointer still goes to the caller.
        EXPECT_TRUE(w);
        return w;
    }
    // Hands the widget a made-up focus event, since offscreen real focus can't be relied on.
    // sendEvent returns after the event is handled, so the target can be checked at once.
    static void focus(QWidget *w)
    {
        QFocusEvent in(QEvent::FocusIn);
        QApplication::sendEvent(w, &in);
    }
    static void leave(QWidget *w)
    {
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(w, &out);
    }

    gui::FakeWindowHost host;
    int recNo = 0;
    ReportDefinition stored;
};

} // namespace

TEST_F(EditorWindowTest, ClosingWithChangesAsksAndEachAnswerDoesWhatItSays)
{
    struct Case
    {
        DialogResult answer;
        bool closed;
        QString nameStored;
    };
    // Yes has to come last: it stores "Свод за год", and a case after it would type the name
    // already stored and so make no change.
    const std::vector<Case> cases{
        {DialogResult::Cancel, false, u"Свод"_s},
        {DialogResult::No, true, u"Свод"_s},
        {DialogResult::Yes, true, u"Свод за год"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.answer));
        host.messages.messages.clear();
        QPointer<TFormOtParms> w = open();
        ASSERT_TRUE(w);
        w->nameEdit()->setText(u"Свод за год"_s);
        // The answer must be waiting before close(), because the question is asked inside that
        // call.
        host.messages.scriptAnswer(c.answer);
        w->close();
        // Without a running event loop a deferred deletion stays queued; sending it here lets the
        // QPointer turn null if the window really closed.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(host.messages.texts(MessageKind::ConfirmCancel),
                  std::vector<QString>{u"Сохранить изменения?"_s});
        EXPECT_EQ(w.isNull(), c.closed);
        EXPECT_EQ(LoadDefinition(dm, recNo)->NAMEOT, c.nameStored);
        // After Cancel the window is still there. Deleting it directly skips the closing question
        // and lets the next case open a fresh window on the row.
        if (w)
            delete w.data();
    }
    // Without changes nothing is asked.
    host.messages.messages.clear();
    QPointer<TFormOtParms> w = open();
    w->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
    EXPECT_TRUE(host.messages.messages.empty());
}

TEST_F(EditorWindowTest, TheReferenceAndTheSearchGoToTheEditorLastFocused)
{
    TFormOtParms *w = open();
    gui::CodeEditor *before = w->codeEditor(TFormOtParms::BeforeLoop);
    gui::CodeEditor *loop = w->codeEditor(TFormOtParms::InLoop);
    focus(loop);
    focus(w->nameEdit()); // a control that is not a code editor leaves the target
    EXPECT_EQ(w->targetEditor(), loop);

    // Search: forward from the caret, backward, case and "Не могу найти".
    loop->setCursorPosition(0, 0);
    EXPECT_TRUE(w->findInTarget(u"ОКЛАД"_s, true, true, true));
    EXPECT_EQ(loop->caretLine(), 1);
    EXPECT_TRUE(w->findInTarget(u"ОКЛАД"_s, true, true, true));
    EXPECT_EQ(loop->caretLine(), 2);
    EXPECT_TRUE(w->findInTarget(u"оклад"_s, false, true, true));
    EXPECT_EQ(loop->caretLine(), 3);
    EXPECT_FALSE(w->findInTarget(u"оклад"_s, true, true, true));
    EXPECT_EQ(host.messages.texts(MessageKind::Warning), std::vector<QString>{u"Не могу найти"_s});
    EXPECT_TRUE(w->findInTarget(u"ПРЕМИЯ"_s, true, false, false));
    EXPECT_EQ(loop->caretLine(), 2);

    // The reference inserts into the editor focused last.
    focus(before);
    // Emptied first, so whatever text is there afterwards came from the reference.
    before->setCode(QString());
    w->openReference();
    TFormHelp *help = nullptr;
    // The host keeps all child windows in one list; the form id picks out the reference and is
    // what makes the cast valid.
    for (gui::ChildWindow *c : host.childWindows())
        if (c->formId() == QLatin1String(TFormHelp::kFormId))
            help = static_cast<TFormHelp *>(c);
    ASSERT_TRUE(help);
    QTreeWidgetItem *category = help->functionTree()->topLevelItem(0);
    ASSERT_TRUE(category && category->childCount() > 0);
    // Kept to show that the insertion leaves the editor focused earlier as it was.
    const QString loopCode = loop->code();
    help->chooseItem(category->child(0));
    EXPECT_FALSE(before->code().isEmpty());
    EXPECT_EQ(loop->code(), loopCode);
}

TEST_F(EditorWindowTest, ListsFollowInsDelAndAPanelWithoutSelectionChangesNothing)
{
    TFormOtParms *w = open();
    w->pages()->setCurrentIndex(TFormOtParms::PageColumns);
    QListWidget *list = w->columnList();
    EXPECT_EQ(w->statusText(1), u"Поля 1:1"_s);
    // "Сумма" uses no number, so the two new entries become Новый1 and Новый2. The last one added
    // is selected, hence position 3 of 3.
    QTest::keyClick(list, Qt::Key_Insert);
    QTest::keyClick(list, Qt::Key_Insert);
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(list->currentItem()->text(), u"Новый2"_s);
    EXPECT_EQ(w->statusText(1), u"Поля 3:3"_s);
    // The name edit follows at every change; a type change gives its defaults.
    list->setCurrentRow(0);
    w->columnNameEdit()->setText(u"Итог"_s);
    // Setting text from code does not emit textEdited, nor does setCurrentIndex emit activated, so
    // the test emits both as a user's action would.
    emit w->columnNameEdit()->textEdited(u"Итог"_s);
    EXPECT_EQ(list->item(0)->text(), u"Итог"_s);
    w->columnTypeBox()->setCurrentIndex(4);
    emit w->columnTypeBox()->activated(4);
    EXPECT_EQ(w->draft().columns[0].Type, u"G"_s);
    EXPECT_EQ(w->draft().columns[0].Len, 10);
    // Del on the last entry selects the one before it.
    list->setCurrentRow(2);
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(list->currentRow(), 1);

    // Parameters: decimals fitted when the edit is left; nothing selected changes nothing.
    w->pages()->setCurrentIndex(TFormOtParms::PageParams);
    QTest::keyClick(w->paramList(), Qt::Key_Insert);
    // Length 3 less the point and one leading digit leaves one decimal, so the 2 entered next
    // becomes 1 in the draft and in the edit.
    w->paramLenEdit()->setValue(3);
    w->paramDecEdit()->setValue(2);
    emit w->paramDecEdit()->editingFinished();
    EXPECT_EQ(w->draft().params[0].Dec, 1);
    EXPECT_EQ(w->paramDecEdit()->value(), 1);
    // Copied before the selection is cleared; the 7 typed afterwards has no entry to go to and
    // must not reach the first one.
    const std::vector<InfoParm> params = w->draft().params;
    w->paramList()->setCurrentRow(-1);
    w->paramLenEdit()->setValue(7);
    emit w->paramLenEdit()->editingFinished();
    EXPECT_EQ(w->draft().params, params);
}

TEST_F(EditorWindowTest, ARowHeldElsewhereKeepsTheWindowAndItsEdits)
{
    QPointer<TFormOtParms> w = open();
    w->nameEdit()->setText(u"Свод новый"_s);
    w->codeEditor(TFormOtParms::InLoop)->setCode(u"Х = 5"_s);
    {
        // The table is closed on this side before the station locks the row. The block matters
        // too: the holder ends with it, and the second save below needs the row free.
        dm.CloseTable(dm.TableOt);
        reportstest::Station holder(
            {"lock", file("DBF/MASSOT.dbf").string(), std::to_string(recNo)});
        ASSERT_EQ(holder.answer(), "ok");
        // A short wait, so the refusal comes after about a tenth of a second.
        env.settings().lockWaitMs = 100;
        EXPECT_FALSE(w->save());
        // Delivers any deletion the failed save might have queued; the window must outlive this.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(w.isNull());
        EXPECT_EQ(messenger.texts(MessageKind::Error).size(), 1u); // the data module tells
        EXPECT_EQ(w->nameEdit()->text(), u"Свод новый"_s);
        EXPECT_EQ(w->codeEditor(TFormOtParms::InLoop)->code(), u"Х = 5"_s);
    }
    // The refused save must leave the whole row as it was, not just the name.
    EXPECT_EQ(*LoadDefinition(dm, recNo), stored);
    EXPECT_TRUE(w->save());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(LoadDefinition(dm, recNo)->FORMULA, u"Х = 5"_s);
}

TEST_F(EditorWindowTest, TheListOpensTheEditorThroughItsHookOnceRegistered)
{
    ProvideDefinitionEditor();
    ASSERT_TRUE(DefinitionEditorAvailable());
    EXPECT_TRUE(OpenDefinitionEditor(host, recNo));
    EXPECT_TRUE(OpenDefinitionEditor(host, recNo)); // brought forward, not a second window
    int editors = 0;
    for (gui::ChildWindow *c : host.childWindows())
        editors += c->formId() == QLatin1String(TFormOtParms::kFormId);
    EXPECT_EQ(editors, 1);
    // The registration is not tied to the fixture and would outlast this test, so it is emptied
    // again.
    SetDefinitionEditor({});
}

TEST_F(EditorWindowTest, TemplatesOpenInTheDocumentWindowOrSayWhyNot)
{
    fs::create_directories(file("Sablon"));
    // Old.doc really exists, so its refusal can only come from the format. Nope.rtf has an
    // accepted format but is never created, which leaves the missing file as the reason.
    for (const char *name : {"Sablon/Zag.rtf", "Sablon/Old.doc"}) {
        std::FILE *f = std::fopen(file(name).c_str(), "wb");
        ASSERT_TRUE(f);
        std::fputs("{\\rtf1\\ansi Заголовок}", f);
        std::fclose(f);
    }
    TFormOtParms *w = open();
    struct Case
    {
        QString name;
        QString message; // empty: a document window opens
    };
    const std::vector<Case> cases{
        {u"Sablon\\Nope.rtf"_s, u"Файл Sablon\\Nope.rtf не существует!!!"_s},
        {u"Sablon\\Old.doc"_s, u"Файл Sablon\\Old.doc может быть форматов: rtf, rvf, xlsx !!!"_s},
        {u"Sablon\\Zag.rtf"_s, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        host.messages.messages.clear();
        // Counted anew for each case, since the editor itself and documents opened earlier are in
        // the list too.
        const qsizetype before = host.childWindows().size();
        w->setTemplateName(1, c.name);
        w->openTemplate(1);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(host.messages.messages.empty());
            EXPECT_EQ(host.childWindows().size(), before + 1);
        } else {
            EXPECT_EQ(host.messages.texts(MessageKind::Error), std::vector<QString>{c.message});
            EXPECT_EQ(host.childWindows().size(), before);
        }
    }
}

TEST_F(EditorWindowTest, SavedUntouchedTheMemosStayAsStoredWhateverTheirLineEnds)
{
    // Mixes bare line feeds with a lone carriage return, so a save that rewrote line ends in one
    // style would change the record and fail the final comparison.
    ReportDefinition lf = stored;
    lf.FORMULA = u"А = 1\nБ = 2\n"_s;
    lf.BEFOR = u"В = 0\rГ = 1"_s;
    lf.USLOT = u"TN>1\nTN<9\n<CondisionInfo>\n<\\Condision>\n"_s;
    lf.REC = u"Name=\"Сумма\", Type=\"N\", Len=\"12\";\n<Formula>\nС=1\nД=2\n<\\Formula>\n\n"_s;
    ASSERT_TRUE(WriteDefinition(dm, lf, stored));
    QPointer<TFormOtParms> w = open();
    ASSERT_TRUE(w);
    // Showing the columns page must not count as an edit of the column text.
    w->pages()->setCurrentIndex(TFormOtParms::PageColumns);
    EXPECT_TRUE(w->save());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
    EXPECT_TRUE(host.messages.messages.empty());
    EXPECT_EQ(*LoadDefinition(dm, recNo), lf);
}

// "Ориентация" is two buttons, each with its own page picture (upright, on its side): the
// stored orientation checks one, the one chosen is stored.
TEST_F(EditorWindowTest, TheOrientationIsOneOfTwoButtonsWithTheirPagePictures)
{
    for (const int orient : {0, 1}) {
        SCOPED_TRACE(orient);
        ReportDefinition d = *LoadDefinition(dm, recNo);
        ReportDefinition changed = d;
        changed.ORIENT = orient;
        // Written only when the row differs. The first pass ends by storing 1, which is just what
        // the second pass starts from.
        if (changed != d)
            ASSERT_TRUE(WriteDefinition(dm, changed, d));
        QPointer<TFormOtParms> w = open();
        ASSERT_TRUE(w);
        QRadioButton *portrait = nullptr, *landscape = nullptr;
        // The buttons are found by their captions; a changed caption leaves a null pointer and
        // stops the test at the assertion below.
        for (QRadioButton *b : w->findChildren<QRadioButton *>()) {
            if (b->text() == u"Книжная"_s)
                portrait = b;
            if (b->text() == u"Альбомная"_s)
                landscape = b;
        }
        ASSERT_TRUE(portrait && landscape);
        EXPECT_EQ(portrait->isChecked(), orient == 0);
        EXPECT_EQ(landscape->isChecked(), orient == 1);
        // The opaque part of each picture: taller than wide upright, wider on its side.
        const auto sheet = [](const QRadioButton *b) {
            const QImage image = b->icon().pixmap(b->iconSize()).toImage();
            QRect r;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (qAlpha(image.pixel(x, y)) > 0)
                        r |= QRect(x, y, 1, 1);
            return r;
        };
        EXPECT_GT(sheet(portrait).height(), sheet(portrait).width());
        EXPECT_GT(sheet(landscape).width(), sheet(landscape).height());

        (orient == 0 ? landscape : portrait)->click();
        EXPECT_TRUE(w->save());
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(LoadDefinition(dm, recNo)->ORIENT, orient == 0 ? 1 : 0);
    }
}
