// The object editor offscreen on copies of the demonstration base: its pages per object, the
// description page (and the files it may read and write), the structure page's boxes and keys,
// and an enumeration's parameters.
#include "object_fixture.h"

#include "gui/editors/rich_text_editor.h"
#include "lists/objects/object_description.h"
#include "richtext/document.h"
#include "richtext/document_io.h"
#include <QTextDocument>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <fstream>
#include <functional>
#include <iterator>
#include <sys/stat.h>

namespace objectstest {
namespace {

using ObjectWindowTest = ObjectTest;
using lists::ObjectWindow;

// Builds the arguments as a tab of the administration window would. Mode 'k' edits an existing
// object and 'n' starts a new one; recNo stays 0 for books and orders, which are found by their
// codes. The operator keeps its default value.
lists::EditorArguments args(const char *kind, int recNo = 0, char mode = 'k',
                            const char *subKind = "")
{
    lists::EditorArguments a;
    a.mode = QLatin1Char(mode);
    a.kind = QString::fromUtf8(kind);
    a.subKind = QString::fromUtf8(subKind);
    a.recNo = recNo;
    return a;
}

QString plain(const richtext::Document &doc)
{
    // The trim drops the empty paragraphs and blanks around the text, so a document can be
    // compared with one plain sentence.
    return doc.textDocument()->toPlainText().trimmed();
}

// Closes the window as Esc does; true when it went.
bool closeByEscape(ObjectWindow *w, QWidget *focused)
{
    // The window is destroyed by a deferred delete, which does not run until the event is
    // delivered, so it is sent here by hand. The guard turns null once the window is really gone.
    // After a true result the caller's pointer must not be used; after false the window is still
    // open.
    QPointer<ObjectWindow> guard(w);
    w->previewKey(focused, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return guard.isNull();
}

TEST_F(ObjectWindowTest, PagesCaptionsAndTablesPerObject)
{
    // Books and orders are opened without a record number, the archive, the journal and the
    // enumeration with their SYSFILE row, as the tabs do it. PSR is the case of a book with a form
    // but no structure page, NC that of an object with parameters in place of both.
    const struct
    {
        lists::EditorArguments a;
        const char *caption;
        bool parameters, structure, form;
        const char *file;
    } cases[] = {
        {args("SR"), "Справочник \"Сотрудники\"", false, true, true, "dbf\\sprrab"},
        {args("PSR"), "Справочник \"Физические лица\"", false, false, true, ""},
        {args("ARC", int(catalogueRow("ARC"))), "Документ \"Архив сотрудников\"", false, true,
         false, "dbf\\archiv"},
        {args("JUR1", int(catalogueRow("JUR1"))), "Журнал \"Больничные листы\"", false, true, true,
         "dbf\\JUR1"},
        {args("KADRS", 0, 'k', "ОТПУСК"), "Кадровые приказы \"ОТПУСК\"", false, true, true,
         "dbf\\kadrs"},
        {args("NC", int(catalogueRow("NC"))), "Перечисление \"Подразделения\"", true, false, false,
         ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.a.kind.toStdString());
        ObjectWindow *w = editor(c.a);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_TRUE(w->pageShown("Описание"));
        EXPECT_EQ(w->pageShown("Параметры"), c.parameters);
        EXPECT_EQ(w->pageShown("Структура"), c.structure);
        EXPECT_EQ(w->pageShown("Форма"), c.form);
        // EditFile is read just where the structure page exists, since it shows the file of the
        // table described there.
        if (c.structure) {
            EXPECT_EQ(w->control<QLineEdit>("EditFile")->text(), QString::fromUtf8(c.file));
        }
        // The object's description from Sablon, and the topic of each page.
        EXPECT_FALSE(plain(w->description()->document()).startsWith("Не нахожу описание"));
        if (c.structure) {
            // The topic follows the page, so it is checked on the way there and again on the way
            // back.
            w->showPage("Структура");
            EXPECT_EQ(w->helpTopic(), "zarstruc.htm");
            w->showPage("Описание");
            EXPECT_EQ(w->helpTopic(), "zarobject.htm");
        }
        if (c.form) { // the designer's own page of help, F1's at once
            w->showPage("Форма");
            EXPECT_EQ(w->helpTopic(), "zarform.htm");
            EXPECT_EQ(host.helpTopic, "zarform.htm");
        }
        // Each window goes before the next case opens its own.
        EXPECT_TRUE(closeByEscape(w, w->pages()));
    }
    // Opening, turning pages and closing without a change must raise no question and no error for
    // any object.
    EXPECT_TRUE(messages().messages.empty());
}

TEST_F(ObjectWindowTest, EmployeeStructureShowsTheDictionary)
{
    ObjectWindow *w = editor(args("SR"));
    ASSERT_NE(w, nullptr);
    // The expected count is taken from the columns of SPRRAB itself, so the test holds the
    // dictionary against the real table and follows the demonstration base when its fields change.
    const int fields = int(open("SPRRAB")->fields().size());
    EXPECT_EQ(w->control<QLabel>("LabelCount")->text(), QStringLiteral("Полей: %1").arg(fields));
    EXPECT_EQ(w->fieldGrid()->model()->headerData(0, Qt::Horizontal).toString(), "Коментарий");
    // The first row is TN, a reserved field: locked, its definition disabled.
    EXPECT_EQ(w->control<QLineEdit>("EditName")->text(), "TN");
    EXPECT_FALSE(w->control<QLineEdit>("EditName")->isEnabled());
    EXPECT_TRUE(w->control<QCheckBox>("cbEdit")->isChecked());
    EXPECT_FALSE(w->control<QCheckBox>("cbEdit")->isEnabled());
    EXPECT_TRUE(w->control<QLineEdit>("EditMsg")->isEnabled());
    // isHidden tells whether the box itself was hidden; isVisible would also be false just because
    // its page is not in front.
    EXPECT_FALSE(w->control<QCheckBox>("cbArc")->isHidden());

    // "Новый" on the second row: NEW1 beside it, the name box focused.
    w->showPage("Структура");
    w->fieldGrid()->setCurrentIndex(w->fields()->index(1, 0));
    w->SbInsClick();
    // The selected row was 1, so the new one is 2 and becomes the current row, and the boxes below
    // already show it.
    EXPECT_EQ(w->fields()->currentRow(), 2);
    // SPRRAB and its dictionary have no NEW1, so the first number is free here.
    EXPECT_EQ(w->control<QLineEdit>("EditName")->text(), "NEW1");
    EXPECT_EQ(w->control<QComboBox>("cbType")->currentText(), "Числовой");
    EXPECT_EQ(w->control<QSpinBox>("EditLen")->value(), 10);
    // The label counts the rows of the dictionary: it grows at once, although the table has not
    // been rebuilt.
    EXPECT_EQ(w->control<QLabel>("LabelCount")->text(),
              QStringLiteral("Полей: %1").arg(fields + 1));

    // Esc in the name box closes the window without writing the name.
    QApplication::setActiveWindow(w);
    QLineEdit *name = w->control<QLineEdit>("EditName");
    name->setFocus();
    // The text stands in the box but is not written yet; writing happens when the box is left.
    name->setText("BADNAME1");
    // Taken now, because the field list goes together with the window.
    const uint32_t recNo = w->fields()->current().recNo;
    EXPECT_TRUE(closeByEscape(w, name));
    EXPECT_EQ(field("STRUC", recNo, "FIELD_NAME"), "NEW1");
    EXPECT_TRUE(messages().messages.empty());
}

TEST_F(ObjectWindowTest, LeftBoxesWriteTheirFields)
{
    ObjectWindow *w = editor(args("SR"));
    ASSERT_NE(w, nullptr);
    w->showPage("Структура");
    // The place of OKLAD depends on the dictionary, so it is looked up by name; -1 stops the test
    // before an invalid index is selected.
    int oklad = -1;
    for (int i = 0; i < w->fields()->count(); ++i)
        if (w->fields()->row(i).name == "OKLAD")
            oklad = i;
    ASSERT_GE(oklad, 0);
    w->fieldGrid()->setCurrentIndex(w->fields()->index(oklad, 0));
    // The record number lets the test read STRUC with its own cursor, even after the window is
    // gone.
    const uint32_t recNo = w->fields()->current().recNo;
    QLineEdit *name = w->control<QLineEdit>("EditName");
    QLineEdit *comment = w->control<QLineEdit>("EditMsg");
    QSpinBox *width = w->control<QSpinBox>("EditLen");
    QSpinBox *decimals = w->control<QSpinBox>("EditDec");
    ASSERT_TRUE(name->isEnabled());
    // Without an active window the setFocus calls below would not make the boxes lose focus, and
    // nothing would be written or refused.
    QApplication::setActiveWindow(w);

    // A repeated name: the message, the focus back in the box, nothing written.
    name->setFocus();
    name->setText("FAM");
    comment->setFocus();
    // Runs whatever the loss of focus has queued, so that the message and the final place of the
    // focus can be read.
    QCoreApplication::processEvents();
    EXPECT_EQ(messages().texts(common::MessageKind::Warning),
              std::vector<QString>{"Повторение имени поля БД !"});
    // The test moved the focus to the comment, so finding it in the name box shows that the box
    // took it back.
    EXPECT_EQ(QApplication::focusWidget(), name);
    EXPECT_EQ(field("STRUC", recNo, "FIELD_NAME"), "OKLAD");

    // The width's coupling: five wide leaves three decimals; leaving writes both.
    name->setText("OKLAD");
    width->setFocus();
    QCoreApplication::processEvents();
    // The decimals are set first, so that the change of width is what cuts them: 5 - 2 = 3.
    decimals->setValue(4);
    width->setValue(5);
    EXPECT_EQ(decimals->value(), 3);
    comment->setFocus();
    QCoreApplication::processEvents();
    // One move out of the size boxes writes the width and the decimals together, so the dictionary
    // does not hold a 5 with the old decimals.
    EXPECT_EQ(field("STRUC", recNo, "FIELD_LEN"), "5");
    EXPECT_EQ(field("STRUC", recNo, "FIELD_DEC"), "3");

    // A comment typed and the window closed by its button: the comment is written.
    comment->setText("Оклад по штату");
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(field("STRUC", recNo, "FIELD_MSG"), "Оклад по штату");
}

// A memo field of the sick-leave journal: its row shows "Мемо", tabbing through the type box
// writes nothing, another type is refused with its reason, and a dictionary row that already
// says otherwise never turns the texts into another type.
TEST_F(ObjectWindowTest, MemoFieldKeepsItsType)
{
    // Added before the editor opens, so that the window lists NOTE from the start. The length 10
    // is the width a memo field takes in a dbf record, where it holds a reference to the text. The
    // row's number serves for the checks in STRUC to the end of the test.
    const uint32_t noteRow = append("STRUC", {{"FILE_COD", "JUR1"},
                                              {"FIELD_NUMB", "8"},
                                              {"FIELD_NAME", "NOTE"},
                                              {"FIELD_MSG", "Примечание"},
                                              {"FIELD_TYPE", "M"},
                                              {"FIELD_LEN", "10"}});
    ObjectWindow *w = editor(args("JUR1", int(catalogueRow("JUR1"))));
    ASSERT_NE(w, nullptr);
    // The rebuilding asks for consent, so the answer must be waiting before the click.
    messages().scriptAnswer(common::DialogResult::Yes);
    ASSERT_EQ(w->RzBitBtnOkClick(), lists::RestructureResult::Rebuilt); // the table gets NOTE
    // This row can be added just now: before the rebuilding the table had no NOTE column to write
    // to.
    append("JUR1", {{"TN", "1001"}, {"NOTE", "Лист продлен, см. справку от 12.12.2025"}});
    // Drops the question of the rebuilding, so that the check for silence below concerns the boxes
    // alone.
    messages().messages.clear();

    w->showPage("Структура");
    // The list has an order of its own, so the record number is turned into a row before
    // selecting.
    const int note = w->fields()->rowOf(noteRow);
    ASSERT_GE(note, 0);
    w->fieldGrid()->setCurrentIndex(w->fields()->index(note, 0));
    QComboBox *type = w->control<QComboBox>("cbType");
    QLineEdit *comment = w->control<QLineEdit>("EditMsg");
    EXPECT_EQ(type->currentText(), "Мемо");
    // The width of a memo is fixed, so its box gives no way to change it.
    EXPECT_FALSE(w->control<QSpinBox>("EditLen")->isEnabled());
    QApplication::setActiveWindow(w);

    // Tabbing through the box.
    type->setFocus();
    comment->setFocus();
    QCoreApplication::processEvents();
    // Leaving the box with the same choice must not count as a change: a written preset would
    // replace the type or the length 10.
    EXPECT_EQ(field("STRUC", noteRow, "FIELD_TYPE"), "M");
    EXPECT_EQ(field("STRUC", noteRow, "FIELD_LEN"), "10");
    EXPECT_TRUE(messages().messages.empty());

    // Another type chosen.
    type->setFocus();
    // The refusal comes when the box is left, not when the choice is made, hence the move to the
    // comment after it.
    type->setCurrentIndex(1);
    comment->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(messages().texts(common::MessageKind::Warning),
              std::vector<QString>{lists::MemoTypeText("NOTE")});
    // The box goes back to the stored type, so the screen and the dictionary agree after the
    // refusal.
    EXPECT_EQ(type->currentText(), "Мемо");
    EXPECT_EQ(field("STRUC", noteRow, "FIELD_TYPE"), "M");

    // A row another program made text: restructuring refuses, the table stays.
    {
        // A cursor of the test's own changes the row behind the window's back. The block closes it
        // before the window reads again.
        auto t = open("STRUC");
        t->goTo(noteRow);
        t->edit();
        t->setText(t->fieldIndex("FIELD_TYPE"), "C");
        t->setText(t->fieldIndex("FIELD_LEN"), "50");
        t->post();
    }
    // The window still has the row as a memo from its earlier reading; the reload makes it see
    // type C.
    w->fields()->reload();
    // The first 32 bytes of a dbf hold the date of the last change and the record count, which may
    // be rewritten without any change to the rows, so they are left out. The field descriptions
    // and the records remain. substr throws if the file is shorter than that, so an empty one
    // cannot pass as unchanged.
    const auto bytes = [&] {
        std::ifstream in(table("JUR1") + ".dbf", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {}).substr(32);
    };
    const std::string before = bytes();
    messages().messages.clear();
    // The table still has NOTE as a memo while the dictionary says C,50. The refusal has the same
    // text as the one in the type box, here as an error.
    EXPECT_EQ(w->RzBitBtnOkClick(), lists::RestructureResult::Failed);
    EXPECT_EQ(messages().texts(common::MessageKind::Error),
              std::vector<QString>{lists::MemoTypeText("NOTE")});
    EXPECT_EQ(bytes(), before);
    // The dbf holds just a reference to a memo's text, so equal bytes do not prove that the text
    // survived; it is read back as well. Record 1 is the row appended above.
    EXPECT_EQ(field("JUR1", 1, "NOTE"), "Лист продлен, см. справку от 12.12.2025");
}

TEST_F(ObjectWindowTest, DescriptionIsSavedOnCloseAndKeptWhenItCannotBe)
{
    // No description yet: the page says so.
    std::filesystem::remove(folder_ / "Sablon" / "SR.rtf");
    ObjectWindow *w = editor(args("SR"));
    ASSERT_NE(w, nullptr);
    // The missing file is reported in the page itself, not by a message.
    EXPECT_EQ(plain(w->description()->document()), "Не нахожу описание, файл Sablon\\SR.rtf");
    EXPECT_TRUE(w->description()->document().styles().textStyle(1).bold);

    // A change saved on close reads back.
    w->description()->clear();
    w->description()->insertText("Сотрудники организации и их постоянные данные.");
    EXPECT_TRUE(w->descriptionChanged());
    EXPECT_TRUE(closeByEscape(w, w->pages()));
    richtext::Document saved;
    QString error;
    // The file is loaded without the window, so the check does not depend on what an editor still
    // holds in memory.
    ASSERT_TRUE(richtext::loadDocumentFile(qpath() + "/Sablon/SR.rtf", saved, &error))
        << error.toStdString();
    EXPECT_EQ(plain(saved), "Сотрудники организации и их постоянные данные.");

    // A Sablon folder nobody may write into: the message, and the window stays with the text.
    w = editor(args("SR"));
    ASSERT_NE(w, nullptr);
    // The text goes in at the start of the document, so the final text begins with it and goes on
    // with the sentence saved above.
    w->description()->insertText("Дополнено. ");
    // (A file where the folder should be: no permission bit stops the superuser.)
    const fs::path sablon = folder_ / "Sablon";
    // The real folder is moved aside with its files, to be put back below; deleting it would lose
    // the description that the last check needs.
    fs::rename(sablon, folder_ / "Sablon.kept");
    {
        // The block closes the stream at once, so the file is complete before the window tries to
        // save.
        std::ofstream(sablon) << "not a folder";
    }
    // Closing is where the description is saved, so a failed save has to stop the closing too, or
    // the typed text would be lost.
    EXPECT_FALSE(closeByEscape(w, w->pages()));
    // The file has to go first: a folder cannot be renamed onto it.
    fs::remove(sablon);
    fs::rename(folder_ / "Sablon.kept", sablon);
    ASSERT_EQ(messages().texts(common::MessageKind::Error).size(), 1u);
    EXPECT_TRUE(messages().texts(common::MessageKind::Error)[0].startsWith(
        "Не могу сохранить описание в файл Sablon\\SR.rtf"));
    EXPECT_TRUE(plain(w->description()->document()).startsWith("Дополнено. "));
    // The failed attempt left the change marked as unsaved, so the second Esc saves it and then
    // closes.
    EXPECT_TRUE(closeByEscape(w, w->pages())) << "once the folder may be written";
    ASSERT_TRUE(richtext::loadDocumentFile(qpath() + "/Sablon/SR.rtf", saved, &error))
        << error.toStdString();
    EXPECT_TRUE(plain(saved).startsWith("Дополнено. Сотрудники"));
}

TEST_F(ObjectWindowTest, OpenInEditorHandsTheFileToTheDocumentWindow)
{
    std::vector<gui::DocumentWindowRequest> requests;
    gui::Services::Handlers h;
    // The handler keeps a reference to the local `requests`, while the host belongs to the fixture
    // and lives longer, so no document window may be asked for after the test body ends.
    h.OpenDocumentWindow = [&](const gui::DocumentWindowRequest &r) {
        requests.push_back(r);
        return true;
    };
    // Provided before the editor opens, so that the service is there when the window hands the
    // file over.
    host.services().provide(h);
    ObjectWindow *w = editor(args("VOP"));
    ASSERT_NE(w, nullptr);
    w->description()->insertText("Новое начало. ");
    w->OpenInEditor();
    ASSERT_EQ(requests.size(), 1u);
    // Loaded from and saved to the same file, named from the base folder with a backslash.
    EXPECT_EQ(requests[0].loadFile, "Sablon\\VOP.rtf");
    EXPECT_EQ(requests[0].saveFile, "Sablon\\VOP.rtf");
    // The request carries the editor and the name of the calling window, so the document window
    // can tell where the text came from.
    EXPECT_EQ(requests[0].callerEditor, w->description());
    EXPECT_EQ(requests[0].callerName, w->objectName());
    EXPECT_FALSE(w->descriptionChanged()) << "saved before the document window opened";
    richtext::Document saved;
    QString error;
    ASSERT_TRUE(richtext::loadDocumentFile(qpath() + "/Sablon/VOP.rtf", saved, &error))
        << error.toStdString();
    // The document window reads the file, not the editor, so the typed text has to be on disk by
    // the time of the request.
    EXPECT_TRUE(plain(saved).startsWith("Новое начало. "));
}

TEST_F(ObjectWindowTest, EnumerationParametersSetUp)
{
    // The record numbers are looked up because they depend on the order in which the demonstration
    // base was filled.
    const uint32_t nc = catalogueRow("NC");
    const uint32_t zt = catalogueRow("ZT");
    // An enumeration without code type and with a short access string.
    const uint32_t bare =
        append("SYSFILE", {{"IMREC", "KLASS"}, {"TYPE", "ENU"}, {"NAME", "Классы"}, {"ACC", "1"}});
    // The code type can be chosen while the row has none: for a new enumeration and for KLASS,
    // which both start as numeric with length 10. NC and ZT have theirs recorded, so the buttons
    // are off. The access string is read by position, for administrator, accountant and user: the
    // "1" of KLASS ticks the first and leaves the two places it does not reach unticked.
    const struct
    {
        lists::EditorArguments a;
        const char *caption, *name, *id;
        bool idEnabled, numeric, codeTypeEnabled;
        int length;
        bool admin, accountant, user;
    } cases[] = {
        {args("NC", int(nc), 'n'), "Новое перечисление", "Новый", "Новый", true, true, true, 10,
         true, true, true},
        // A blank access string admits every level: every box ticked, so that "Записать" keeps
        // the enumeration open to all.
        {args("NC", int(nc)), "Перечисление \"Подразделения\"", "Подразделения", "NC", false, true,
         false, 3, true, true, true},
        {args("ZT", int(zt)), "Перечисление \"Статьи затрат\"", "Статьи затрат", "ZT", false, false,
         false, 8, true, true, true},
        {args("KLASS", int(bare)), "Перечисление \"Классы\"", "Классы", "KLASS", false, true, true,
         10, true, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caption);
        ObjectWindow *w = editor(c.a);
        ASSERT_NE(w, nullptr);
        // An enumeration opens on its parameters, without a showPage call.
        EXPECT_EQ(w->pages()->currentWidget(), w->page("Параметры"));
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(w->control<QLineEdit>("EditFullName")->text(), QString::fromUtf8(c.name));
        EXPECT_EQ(w->control<QLineEdit>("EditId")->text(), QString::fromUtf8(c.id));
        // The identifier can be typed just for a new enumeration; for an existing one it is the
        // key that its catalogue row is known by.
        EXPECT_EQ(w->control<QLineEdit>("EditId")->isEnabled(), c.idEnabled);
        EXPECT_EQ(w->control<QRadioButton>("rbNumeric")->isChecked(), c.numeric);
        EXPECT_EQ(w->control<QRadioButton>("rbNumeric")->isEnabled(), c.codeTypeEnabled);
        EXPECT_EQ(w->control<QSpinBox>("EditLenKey")->value(), c.length);
        EXPECT_EQ(w->control<QCheckBox>("cbAdmin")->isChecked(), c.admin);
        EXPECT_EQ(w->control<QCheckBox>("cbAccountant")->isChecked(), c.accountant);
        EXPECT_EQ(w->control<QCheckBox>("cbUser")->isChecked(), c.user);
        // This button works on an enumeration that is already in the catalogue, so it stays off in
        // mode 'n'.
        EXPECT_EQ(w->control<QPushButton>("RzBitBtn7")->isEnabled(), c.a.mode != 'n');
        EXPECT_TRUE(closeByEscape(w, w->pages()));
    }
}

TEST_F(ObjectWindowTest, EnumerationIdentifierIsChecked)
{
    // Case does not matter in the search for repeats, so "nc" meets NC, but the whole identifier
    // does: N and NCX pass beside NC. The limit is tried on both sides, with 16 letters up to P
    // refused and 15 up to O accepted.
    const struct
    {
        const char *id;
        lists::IdCheck result;
        const char *message;
    } cases[] = {
        {"1NC", lists::IdCheck::Invalid,
         "Идентификатор может содержать латинские буквы и цифры и должен начинаться с буквы!"},
        {"NC", lists::IdCheck::Repeated, "Повторение имени идентификатора !"},
        {"nc", lists::IdCheck::Repeated, "Повторение имени идентификатора !"},
        {"ABCDEFGHIJKLMNOP", lists::IdCheck::TooLong,
         "Идентификатор может содержать не более 15 символов!"},
        {"ABCDEFGHIJKLMNO", lists::IdCheck::Ok, nullptr},
        {"N", lists::IdCheck::Ok, nullptr}, // begins an existing identifier
        {"NCX", lists::IdCheck::Ok, nullptr},
    };
    for (const auto &c : cases) {
        // Without this the warning of one case would be counted in the next, and the accepted
        // identifiers would seem to complain.
        messages().messages.clear();
        EXPECT_EQ(lists::CheckEnumId(dm, c.id, nullptr), c.result) << c.id;
        const auto warnings = messages().texts(common::MessageKind::Warning);
        if (c.message)
            EXPECT_EQ(warnings, std::vector<QString>{QString::fromUtf8(c.message)}) << c.id;
        else
            EXPECT_TRUE(warnings.empty()) << c.id;
    }
}

TEST_F(ObjectWindowTest, NewEnumerationIsWrittenOnceAndClosesTheWindow)
{
    const uint32_t nc = catalogueRow("NC");
    // The catalogue's size is taken before the window opens, so the new row can be found by
    // counting.
    const uint32_t rowsBefore = open("SYSFILE")->recCount();
    // Mode 'n' with the row of NC: the window is opened from an existing enumeration but has to
    // write a row of its own.
    ObjectWindow *w = editor(args("NC", int(nc), 'n'));
    ASSERT_NE(w, nullptr);
    w->control<QLineEdit>("EditFullName")->setText("Категории");
    w->control<QLineEdit>("EditShort")->setText("Категории");
    w->control<QLineEdit>("EditId")->setText("KAT");
    // click() acts as the user does and emits clicked, which setChecked would not; choosing the
    // character type also sets the length to 20.
    w->control<QRadioButton>("rbCharacter")->click();
    EXPECT_EQ(w->control<QSpinBox>("EditLenKey")->value(), 20);
    w->control<QCheckBox>("cbAccountant")->setChecked(false);
    w->description()->insertText("Категории работников.");
    // WriteEnumClick closes the window when it succeeds, so `w` must not be used after it; the
    // guard tells whether it went.
    QPointer<ObjectWindow> guard(w);
    w->WriteEnumClick();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    // A message here means that something was refused, so its text goes into the failure report.
    for (const auto &m : messages().messages)
        ADD_FAILURE() << m.text.toStdString();

    auto t = open("SYSFILE");
    ASSERT_EQ(t->recCount(), rowsBefore + 1);
    // A new row goes to the end of the table, so its number is the old count plus one.
    const uint32_t added = rowsBefore + 1;
    EXPECT_EQ(field("SYSFILE", added, "IMREC"), "KAT");
    EXPECT_EQ(field("SYSFILE", added, "TYPE"), "ENU");
    EXPECT_EQ(field("SYSFILE", added, "TYPE_KEY"), "C");
    // The test did not type this length: it came with the choice of the character type.
    EXPECT_EQ(field("SYSFILE", added, "LEN_KEY"), "20");
    // Administrator and user ticked, accountant not: 1, 0, 1 in the order of the boxes.
    EXPECT_EQ(field("SYSFILE", added, "ACC"), "101");
    // The group was not touched in the test, so this is the value the form starts with.
    EXPECT_EQ(field("SYSFILE", added, "GROUP"), "Основные");
    EXPECT_EQ(field("SYSFILE", nc, "IMREC"), "NC") << "the row it was opened from is kept";
    // Its description under its own identifier; the other's untouched.
    richtext::Document saved;
    QString error;
    ASSERT_TRUE(richtext::loadDocumentFile(qpath() + "/Sablon/KAT.rtf", saved, &error))
        << error.toStdString();
    EXPECT_EQ(plain(saved), "Категории работников.");
}

// A text longer than its catalogue field is refused with the field's limit, never cut: the
// group box takes any text typed, the name boxes hold what their fields hold.
TEST_F(ObjectWindowTest, AnEnumerationTextLongerThanItsFieldIsRefusedWithItsLimit)
{
    const uint32_t nc = catalogueRow("NC");
    // Thirty Cyrillic letters are 60 bytes in UTF-8, so a limit counted in bytes would refuse
    // them. The field holds 30 characters, and one more letter, Д, makes the 31 named in the
    // refusal.
    const QString group30 = QString(30, QChar(0x0413)); // "ГГГ..."
    const struct
    {
        QString group;
        const char *refusal; // nullptr: written whole
    } cases[] = {
        {group30 + QStringLiteral("Д"),
         "\"В составе группы\" может содержать не более 30 символов (набрано 31)"},
        {group30, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.group.size());
        messages().messages.clear();
        // Counted again for each case, since the second one does add a row.
        const uint32_t rowsBefore = open("SYSFILE")->recCount();
        ObjectWindow *w = editor(args("NC", int(nc), 'n'));
        ASSERT_NE(w, nullptr);
        // The identifier is made from the length, GR31 and then GR30, so the cases do not meet as
        // repeats and the group is the one thing that can be refused.
        w->control<QLineEdit>("EditId")->setText(QStringLiteral("GR%1").arg(c.group.size()));
        // setEditText types into the box a text that its list does not have, as a user may.
        w->control<QComboBox>("cbGroup")->setEditText(c.group);
        QPointer<ObjectWindow> guard(w);
        w->WriteEnumClick();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (c.refusal) {
            EXPECT_EQ(messages().texts(common::MessageKind::Warning),
                      std::vector<QString>{QString::fromUtf8(c.refusal)});
            EXPECT_EQ(open("SYSFILE")->recCount(), rowsBefore) << "nothing written";
            // This is an ASSERT because the next line uses `w`, which would be gone if the window
            // had closed.
            ASSERT_FALSE(guard.isNull()) << "the window stays with what was typed";
            EXPECT_TRUE(closeByEscape(w, w->pages()));
        } else {
            EXPECT_TRUE(guard.isNull());
            ASSERT_EQ(open("SYSFILE")->recCount(), rowsBefore + 1);
            // Compared whole: a value cut by even one letter would differ.
            EXPECT_EQ(QString::fromStdString(field("SYSFILE", rowsBefore + 1, "GROUP")), c.group);
        }
    }
}

TEST_F(ObjectWindowTest, ValueListOpensTheBookOrBringsItForward)
{
    // Collects the record numbers of the requests, so the test can tell a new opening from a
    // window brought forward.
    std::vector<int> opened;
    gui::Services::Handlers h;
    h.OpenReferenceBook = [&](const gui::ReferenceBookRequest &r) {
        opened.push_back(r.sysfileRecNo);
        return true;
    };
    host.services().provide(h);
    const uint32_t nc = catalogueRow("NC");
    ObjectWindow *w = editor(args("NC", int(nc)));
    ASSERT_NE(w, nullptr);
    w->EnumValuesClick();
    // The book is asked for by its SYSFILE row, not by its code.
    EXPECT_EQ(opened, std::vector<int>{int(nc)});

    // An open list of the book comes forward instead.
    class Book : public gui::ChildWindow
    {
    public:
        // A bare window that looks like an open list of NC: it has the name FormSprOne and the key
        // NC, by which the editor is to recognise it.
        Book() : gui::ChildWindow(QStringLiteral("FormSprOne")) { setWindowKey("NC"); }
    };
    auto *book = new Book;
    // Once shown in the host it is among the host's child windows, which the fixture's destructor
    // deletes, so the test frees neither window itself.
    book->showInHost(host);
    w->EnumValuesClick();
    // Still the one request from the first click: the second was met by the open window.
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(host.broughtForward, book);
}

} // namespace
} // namespace objectstest

namespace objectstest {
namespace {

// A description file named from the catalogue is one file of Sablon: a name reaching out of it,
// a link out of it (to a file or a FIFO) and a FIFO are refused, and a file planted outside the
// base stays as it was, byte for byte.
TEST_F(ObjectWindowTest, ADescriptionIsReadAndWrittenOnlyInsideSablon)
{
    // The folder lies beside the base copy, not in it, so the fixture's clean-up does not reach it
    // and the test removes it at the end. The name is built from that of the copy, so it goes with
    // this run.
    const fs::path victimFolder = folder_.parent_path() / (folder_.filename().string() + "_victim");
    fs::create_directories(victimFolder);
    const fs::path victim = victimFolder / "x.rtf";
    const std::string victimBytes = "{\\rtf1 \\ansi чужой файл}";
    std::ofstream(victim) << victimBytes;
    // Just the folder's name: from Sablon one step up is the base and the second its parent, where
    // "..\..\" with this name and "\x" leads to x.rtf, the planted file. The second case takes the
    // same way with slashes.
    const std::string outside = victimFolder.filename().string();
    const fs::path sablon = folder_ / "Sablon";
    richtext::Document shown;
    shown.addParagraph(QStringLiteral("Новое описание"));
    const struct
    {
        const char *name;
        std::string kind;
        // Prepares the files right before its case runs. It returns nothing because ASSERT_EQ,
        // used in two of them, needs a void function; a failure there leaves the lambda, not the
        // test.
        std::function<void()> plant;
        bool saveRefused;
    } cases[] = {
        {"a name up and out", "..\\..\\" + outside + "\\x", [] {}, true},
        {"a name with slashes", "../../" + outside + "/x", [] {}, true},
        {"a link to a file outside", "SR",
         [&] {
             // Removing a link takes away the link and not its target, so a case can clear SR.rtf
             // left by the one before it.
             fs::remove(sablon / "SR.rtf");
             fs::create_symlink(victim, sablon / "SR.rtf");
         },
         true},
        // (A FIFO of the test's own stands for a device: a save that followed a link to a
        // real device would replace the device itself.)
        {"a link to a FIFO outside", "SR",
         [&] {
             fs::remove(sablon / "SR.rtf");
             ASSERT_EQ(::mkfifo((victimFolder / "pipe.rtf").c_str(), 0600), 0);
             fs::create_symlink(victimFolder / "pipe.rtf", sablon / "SR.rtf");
         },
         true},
        {"the folder a link", "x",
         [&] {
             // The file name is harmless here and the folder itself leads out: "x" in the linked
             // Sablon is the planted x.rtf.
             fs::rename(sablon, folder_ / "Sablon.kept");
             fs::create_directory_symlink(victimFolder, sablon);
         },
         true},
        {"a FIFO", "SR",
         [&] {
             fs::remove(sablon / "SR.rtf");
             // This file lies in Sablon and is no link, so the two ways differ: reading is
             // refused, since opening a FIFO with no writer would wait for one, and saving goes
             // ahead.
             ASSERT_EQ(::mkfifo((sablon / "SR.rtf").c_str(), 0600), 0);
         },
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.plant();
        const QString kind = QString::fromStdString(c.kind);
        richtext::Document doc;
        // A refusal has a result of its own, and the document is filled with a notice that names
        // Sablon, so the page has something to show.
        EXPECT_EQ(lists::LoadDescription(qpath(), kind, doc), lists::DescriptionLoad::Refused);
        EXPECT_TRUE(plain(doc).contains(QStringLiteral("Sablon"))) << plain(doc).toStdString();
        QString error;
        // The text in `shown` is one the planted file does not have, so a save that reached it
        // would change its bytes.
        EXPECT_EQ(lists::SaveDescription(qpath(), kind, shown, &error), !c.saveRefused)
            << error.toStdString();
        // Read after both the loading and the saving, so one comparison covers the two.
        std::ifstream in(victim, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), victimBytes);
        // True after the case that replaced the folder. The link goes and the real Sablon comes
        // back, since the next case works in it.
        if (fs::is_symlink(sablon)) {
            fs::remove(sablon);
            fs::rename(folder_ / "Sablon.kept", sablon);
        }
    }

    // The object editor on such a name shows why, takes no typing and closes without a write.
    ObjectWindow *w = editor(args(cases[0].kind.c_str()));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(plain(w->description()->document()).startsWith("Описание объекта может быть"));
    // Typing is barred because there is no permitted file to save it to; with nothing changed, Esc
    // closes the window without trying to write.
    EXPECT_TRUE(w->description()->isReadOnly());
    EXPECT_FALSE(w->control<QPushButton>("RzBitBtn1")->isEnabled());
    EXPECT_TRUE(closeByEscape(w, w->pages()));
    std::ifstream in(victim, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), victimBytes);
    fs::remove_all(victimFolder);
}

} // namespace
} // namespace objectstest
