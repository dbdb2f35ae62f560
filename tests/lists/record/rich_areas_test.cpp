// Rich-text areas of the record window on copies of the demonstration base: where each record's
// texts are kept in INFO, what an area shows for missing, empty and unreadable rows, a row
// another workstation holds, the context menu, the keys, and the document window.
#include "record_fixture.h"

#include "lists/record/rich_areas.h"

#include "common/text_routines.h"
#include "data/record_services.h"
#include "data/table_fields.h"
#include "gui/editors/rich_text_editor.h"
#include "richtext/document.h"
#include "richtext/rvf_format.h"
#include "xbase/table.h"

#include "../../xbase/child_process.h"

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTextDocument>
#include <QTextEdit>

#include <random>

namespace liststest {
namespace {

using RichAreasTest = RecordTest;

class Station : public testproc::LineSession
{
public:
    Station() : LineSession(MARDIAN_BINARY_DIR "/bin/lists_station") {}
};

// An employee form with two areas around the personnel number: the area numbered 0 comes
// before TN, as a description that does not put TN first.
const char kEmployeeForm[] =
    "Type=Form, Height=300, Width=500;\n"
    "Type=List, Name=COM ,Caption=\"Основные\";\n"
    "Type=List, Name=NOTE ,Caption=\"Примечание\";\n"
    "Type=RichView, Name=RICHA ,Parent=NOTE ,Number=0 ,Top=0 ,Left=0 ,Height=100,Width=400;\n"
    "Type=ComboEdit, Name=TN ,Parent=COM ,Top=8 ,Left=8 ,Height=24,Width=80;\n"
    "Type=MaskEdit, Name=FAM ,Parent=COM ,Top=40 ,Left=8 ,Height=24,Width=200;\n"
    "Type=RichView, Name=RICHB ,Parent=NOTE ,Number=2 ,Top=110 ,Left=0 ,Height=100,Width=400;\n"
    "Type=BitBtn, Name=BITBTN1 ,Caption=\"Записать\",Top=260 ,Left=300 ,Height=24,Width=88;\n";

// The same record read with the numbers 1 and 999.
const char kEmployeeFormOneAnd999[] =
    "Type=Form, Height=300, Width=500;\n"
    "Type=List, Name=COM ,Caption=\"Основные\";\n"
    "Type=ComboEdit, Name=TN ,Parent=COM ,Top=8 ,Left=8 ,Height=24,Width=80;\n"
    "Type=RichView, Name=RICHA ,Parent=COM ,Number=1 ,Top=40 ,Left=0 ,Height=100,Width=400;\n"
    "Type=RichView, Name=RICHB ,Parent=COM ,Number=999 ,Top=150 ,Left=0 ,Height=100,Width=400;\n";

// One area, for the kinds that share a TN.
QString oneAreaForm(const char *fields)
{
    return QStringLiteral("Type=Form, Height=300, Width=500;\n"
                          "Type=List, Name=COM ,Caption=\"Примечание\";\n") +
           QString::fromUtf8(fields) +
           QStringLiteral(
               "Type=RichView, Name=RICHA ,Parent=COM ,Number=1 ,Top=40 ,Left=0 ,Height=100,"
               "Width=400;\n"
               "Type=BitBtn, Name=BITBTN1 ,Caption=\"Записать\",Top=260 ,Left=300 ,Height=24,"
               "Width=88;\n");
}

QString key(const char *id, const QString &number, int npp)
{
    return common::PadRight(QString::fromLatin1(id), 3) + common::PadLeft(number, 20) +
           common::PadLeft(QString::number(npp), 10);
}

QString employeeKey(qint64 tn, int npp = 1)
{
    return key("SR", QString::number(tn), npp);
}

QString textOf(gui::RichTextEditor *area)
{
    return area ? area->document().textDocument()->toPlainText() : QStringLiteral("<none>");
}

QByteArray rvfOf(const QString &text)
{
    richtext::Document doc;
    QTextCursor c(doc.textDocument());
    doc.insertText(c, text, doc.charFormat(0));
    return richtext::writeRvf(doc);
}

class AreasTest : public RichAreasTest
{
protected:
    gui::RichTextEditor *area(lists::RecordWindow *w, const char *name)
    {
        return control<gui::RichTextEditor>(w, name);
    }

    // Types into an area as the user does: the change marks the record changed.
    void typeInto(gui::RichTextEditor *a, const QString &text)
    {
        a->selectAll();
        a->insertText(text);
    }

    // INFO's rows: key -> memo bytes.
    std::map<QString, std::string> info()
    {
        data::TableObject t(QStringLiteral("probe"));
        EXPECT_TRUE(openTable(t, QStringLiteral("INFO")));
        std::map<QString, std::string> rows;
        std::map<QString, int> count;
        for (t->goTop(); !t->eof(); t->skip()) {
            const QString k = QString::fromStdString(t->text(t->fieldIndex("ID"))) +
                              QString::fromStdString(t->text(t->fieldIndex("NUMBER"))) +
                              data::detail::str(qint64(t->number(t->fieldIndex("NPP"))), 10);
            rows[k] = t->memo(t->fieldIndex("INFO"));
            EXPECT_EQ(++count[k], 1) << "a second row of " << k.toStdString();
        }
        dm.CloseTable(t);
        return rows;
    }

    // An INFO row as another program left it.
    uint32_t putInfo(const QString &k, const std::string &memo)
    {
        data::TableObject t(QStringLiteral("writer"));
        EXPECT_TRUE(openTable(t, QStringLiteral("INFO")));
        t->append();
        t->setText(t->fieldIndex("ID"), k.left(3).trimmed().toStdString());
        t->setText(t->fieldIndex("NUMBER"), k.mid(3, 20).toStdString());
        t->setNumber(t->fieldIndex("NPP"), k.mid(23).trimmed().toInt());
        t->setMemoBytes(t->fieldIndex("INFO"), memo);
        t->post();
        const uint32_t recNo = t->recno();
        dm.CloseTable(t);
        return recNo;
    }

    std::string text(const QString &k)
    {
        const auto rows = info();
        const auto found = rows.find(k);
        if (found == rows.end())
            return "<no row>";
        richtext::Document doc;
        if (!richtext::readRvf(QByteArray::fromStdString(found->second), doc, nullptr))
            return "<unreadable>";
        return doc.textDocument()->toPlainText().toStdString();
    }

    // The employee rows of a number, and whether each has the surname.
    int employeeRows(qint64 tn, const char *surname)
    {
        data::TableObject t(QStringLiteral("probe"));
        EXPECT_TRUE(openTable(t, QStringLiteral("SPRRAB")));
        int rows = 0;
        for (t->goTop(); !t->eof(); t->skip())
            if (qint64(t->number(t->fieldIndex("TN"))) == tn) {
                ++rows;
                EXPECT_EQ(QString::fromStdString(t->text(t->fieldIndex("FAM"))).trimmed(),
                          QString::fromUtf8(surname));
            }
        dm.CloseTable(t);
        return rows;
    }

    lists::RecordWindow *employee(qint64 tn)
    {
        return open(QStringLiteral("SR"), {}, 'k',
                    int(rowWhere("SPRRAB", "TN = " + std::to_string(tn))));
    }
};

// The key of every kind names the record; the kinds that have a TN also read the employee's.
TEST_F(AreasTest, KeysOfEveryKind)
{
    const uint32_t order = appendRow(QStringLiteral("KADRS"), {{"ID", "ОТПУСК"}, {"TN", "1003"}});
    const uint32_t journal = appendRow(QStringLiteral("JUR1"), {{"TN", "1003"}});
    const uint32_t month = appendRow(QStringLiteral("ARCHIV"), {{"TN", "1003"}, {"MES", "202411"}});
    const uint32_t person = appendRow(QStringLiteral("SPRFL"), {{"TN", "5001"}});
    struct Case
    {
        const char *kind;
        const char *table;
        uint32_t recNo;
        int number;
        QString key, oldKey;
    } cases[] = {
        {"SR", "SPRRAB", rowWhere(QStringLiteral("SPRRAB"), "TN = 1003"), 0, employeeKey(1003), {}},
        {"VOP",
         "SPRVOP",
         rowWhere(QStringLiteral("SPRVOP"), "VOP = 110"),
         999,
         key("VOP", "110", 1),
         {}},
        {"PSR", "SPRFL", person, 2, key("PSR", "5001", 2), employeeKey(5001, 2)},
        {"ARC", "ARCHIV", month, 1, key("ARC", "  1003202411", 1), employeeKey(1003)},
        {"KADRS", "KADRS", order, 1, key("KDR", QString::number(order), 1), employeeKey(1003)},
        {"JUR1", "JUR1", journal, 1,
         key("JUR", "   1" + common::PadLeft(QString::number(journal), 16), 1), employeeKey(1003)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        data::TableObject t(QStringLiteral("probe"));
        ASSERT_TRUE(openTable(t, QString::fromLatin1(c.table)));
        ASSERT_GT(c.recNo, 0u);
        t->goTo(c.recNo);
        const std::optional<lists::AreaKey> k =
            lists::RichAreaKey(QString::fromLatin1(c.kind), *t.get(), c.recNo, c.number);
        ASSERT_TRUE(k.has_value());
        EXPECT_EQ(k->key, c.key);
        EXPECT_EQ(k->oldKey, c.oldKey);
        EXPECT_EQ(k->key.size(), 33);
        dm.CloseTable(t);
    }
    // The organisation parameters have no TN: no key.
    data::TableObject parm(QStringLiteral("probe"));
    ASSERT_TRUE(openTable(parm, QStringLiteral("PARM")));
    parm->goTop();
    EXPECT_FALSE(lists::RichAreaKey(QStringLiteral("PRM"), *parm.get(), parm->recno(), 1));
    dm.CloseTable(parm);
}

// Numbers 0 and 999 are stored as 1, so areas 0, 1 and 999 share one row; a save stores every
// area and a second save adds no row.
TEST_F(AreasTest, NumbersAndSharedRows)
{
    describe(QStringLiteral("SR"), {}, QString::fromUtf8(kEmployeeForm));
    lists::RecordWindow *w = employee(1003);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(textOf(area(w, "RICHA")), "");
    typeInto(area(w, "RICHA"), QStringLiteral("номер ноль"));
    typeInto(area(w, "RICHB"), QStringLiteral("номер два"));
    ASSERT_TRUE(w->PlainSave());
    ASSERT_TRUE(w->PlainSave());
    const auto rows = info();
    EXPECT_EQ(text(employeeKey(1003, 1)), "номер ноль");
    EXPECT_EQ(text(employeeKey(1003, 2)), "номер два");
    w->close();

    describe(QStringLiteral("SR"), {}, QString::fromUtf8(kEmployeeFormOneAnd999));
    w = employee(1003);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(textOf(area(w, "RICHA")), "номер ноль");
    EXPECT_EQ(textOf(area(w, "RICHB")), "номер ноль");
    EXPECT_EQ(info().size(), rows.size());
    EXPECT_TRUE(messages().messages.empty());
}

// Saving a record whose areas stay empty adds no INFO row for them.
TEST_F(AreasTest, AnAreaLeftEmptyAddsNoRow)
{
    describe(QStringLiteral("SR"), {}, QString::fromUtf8(kEmployeeForm));
    lists::RecordWindow *w = employee(1003);
    ASSERT_NE(w, nullptr);
    const auto rows = info();
    typeInto(area(w, "RICHB"), QStringLiteral("только второе"));
    ASSERT_TRUE(w->PlainSave());
    EXPECT_EQ(info().count(employeeKey(1003, 1)), 0u);
    EXPECT_EQ(text(employeeKey(1003, 2)), "только второе");
    EXPECT_EQ(info().size(), rows.size() + 1);
}

// A new employee whose TN element comes after the area finds his text under the TN he was saved
// with; a new record's areas start empty.
TEST_F(AreasTest, ANewEmployeeFindsHisTextUnderHisNumber)
{
    describe(QStringLiteral("SR"), {}, QString::fromUtf8(kEmployeeForm));
    lists::RecordWindow *w = open(QStringLiteral("SR"), {}, 'n', 0);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(textOf(area(w, "RICHA")), "");
    control<QLineEdit>(w, "TN")->setText(QStringLiteral("1026"));
    control<QLineEdit>(w, "FAM")->setText(QStringLiteral("Новиков"));
    typeInto(area(w, "RICHA"), QStringLiteral("принят с испытательным сроком"));
    w->BitBtn1Click(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(text(employeeKey(1026)), "принят с испытательным сроком");
    EXPECT_EQ(info().count(employeeKey(0)), 0u) << "no stray row of an empty TN";

    w = employee(1026);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(textOf(area(w, "RICHA")), "принят с испытательным сроком");
}

// Under the record's own key: a natural person and the employee of the same number, and two
// orders of one employee, keep separate texts; an order without its own row shows the
// employee's, and a save gives it its own while the employee's stays as it was.
TEST_F(AreasTest, EachRecordKeepsItsOwnText)
{
    describe(QStringLiteral("SR"), {}, oneAreaForm(""));
    describe(QStringLiteral("PSR"), {}, oneAreaForm(""));
    describe(QStringLiteral("KADRS"), QStringLiteral("ОТПУСК"), oneAreaForm(""));
    appendRow(QStringLiteral("SPRRAB"), {{"TN", "5001"}, {"FAM", "Пятитысячный"}});
    const int person = int(appendRow(QStringLiteral("SPRFL"), {{"TN", "5001"}, {"FAM", "Лицо"}}));
    const int first = int(appendRow(QStringLiteral("KADRS"), {{"ID", "ОТПУСК"}, {"TN", "1003"}}));
    const int second = int(appendRow(QStringLiteral("KADRS"), {{"ID", "ОТПУСК"}, {"TN", "1003"}}));
    putInfo(employeeKey(1003), rvfOf(QStringLiteral("о сотруднике")).toStdString());

    struct Case
    {
        const char *kind;
        const char *subKind;
        int recNo;
        const char *shown; // before the save
        const char *typed;
    } cases[] = {
        {"PSR", "", person, "", "физическое лицо 5001"},
        {"SR", "", int(rowWhere(QStringLiteral("SPRRAB"), "TN = 5001")), "", "сотрудник 5001"},
        {"KADRS", "ОТПУСК", first, "о сотруднике", "первый приказ"},
        {"KADRS", "ОТПУСК", second, "о сотруднике", "второй приказ"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.recNo));
        lists::RecordWindow *w =
            open(QString::fromLatin1(c.kind), QString::fromUtf8(c.subKind), 'k', c.recNo);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(textOf(area(w, "RICHA")), QString::fromUtf8(c.shown));
        typeInto(area(w, "RICHA"), QString::fromUtf8(c.typed));
        ASSERT_TRUE(w->PlainSave());
        w->close();
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.recNo));
        lists::RecordWindow *w =
            open(QString::fromLatin1(c.kind), QString::fromUtf8(c.subKind), 'k', c.recNo);
        EXPECT_EQ(textOf(area(w, "RICHA")), QString::fromUtf8(c.typed));
        w->close();
    }
    EXPECT_EQ(text(employeeKey(1003)), "о сотруднике");
    EXPECT_EQ(text(key("KDR", QString::number(first), 1)), "первый приказ");
    EXPECT_TRUE(messages().messages.empty());
}

// An empty memo after a filled area loads empty; a memo that is no document shows "Текст не
// читается", read-only, and a save leaves its bytes as they were.
TEST_F(AreasTest, EmptyAndUnreadableRows)
{
    describe(QStringLiteral("SR"), {}, QString::fromUtf8(kEmployeeForm));
    putInfo(employeeKey(1003, 1), rvfOf(QStringLiteral("первая")).toStdString());
    putInfo(employeeKey(1003, 2), std::string());
    lists::RecordWindow *w = employee(1003);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(textOf(area(w, "RICHA")), "первая");
    EXPECT_EQ(textOf(area(w, "RICHB")), "");
    EXPECT_FALSE(area(w, "RICHB")->isReadOnly());
    w->close();

    std::mt19937 random(74);
    std::string noise(600, '\0');
    for (char &c : noise)
        c = char(random());
    putInfo(employeeKey(1004, 1), noise);
    const std::string before = info()[employeeKey(1004, 1)];
    w = employee(1004);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(textOf(area(w, "RICHA")), lists::RichAreas::unreadableText());
    EXPECT_TRUE(area(w, "RICHA")->isReadOnly());
    control<QLineEdit>(w, "FAM")->setText(QStringLiteral("Иной"));
    ASSERT_TRUE(w->PlainSave());
    EXPECT_EQ(info()[employeeKey(1004, 1)], before);
    EXPECT_TRUE(messages().messages.empty());
}

// An INFO row another workstation holds: the record is written, the message names the area,
// and the window stays open with the text; once the row is free the save goes through, and a
// new employee's row is not appended a second time.
TEST_F(AreasTest, ARowAnotherWorkstationHolds)
{
    describe(QStringLiteral("SR"), {},
             oneAreaForm("Type=ComboEdit, Name=TN ,Parent=COM ,Top=8 ,Left=8 ,Height=24,Width=80;\n"
                         "Type=MaskEdit, Name=FAM ,Parent=COM ,Top=8 ,Left=100 ,Height=24,"
                         "Width=200;\n"));
    env.settings().lockWaitMs = 200;
    for (const auto &[tn, mode] : {std::pair<qint64, char>{1003, 'k'}, {1026, 'n'}}) {
        SCOPED_TRACE(tn);
        messages().messages.clear();
        const uint32_t row =
            putInfo(employeeKey(tn), rvfOf(QStringLiteral("старый")).toStdString());
        auto station = std::make_unique<Station>();
        ASSERT_EQ(
            station->ask("lock " + (folder_ / "DBF" / "INFO").string() + " " + std::to_string(row)),
            "ok");
        lists::RecordWindow *w =
            mode == 'k' ? employee(tn) : open(QStringLiteral("SR"), {}, 'n', 0);
        ASSERT_NE(w, nullptr);
        QPointer<lists::RecordWindow> guard(w);
        control<QLineEdit>(w, "TN")->setText(QString::number(tn));
        control<QLineEdit>(w, "FAM")->setText(QStringLiteral("Новая фамилия"));
        typeInto(area(w, "RICHA"), QStringLiteral("новый"));
        w->BitBtn1Click(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(guard) << "the window stays open";
        EXPECT_TRUE(w->isChanged());
        EXPECT_EQ(textOf(area(w, "RICHA")), "новый");
        const std::vector<QString> told = messages().texts(common::MessageKind::Attention);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_TRUE(told[0].startsWith("Ошибка при сохранении (текст «Примечание»: "))
            << told[0].toStdString();
        EXPECT_TRUE(told[0].endsWith(")"));
        EXPECT_EQ(employeeRows(tn, "Новая фамилия"), 1) << "the record is written";
        EXPECT_EQ(text(employeeKey(tn)), "старый");

        station.reset();
        w->BitBtn1Click(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(guard);
        EXPECT_EQ(text(employeeKey(tn)), "новый");
        EXPECT_EQ(employeeRows(tn, "Новая фамилия"), 1) << "written once";
    }
}

// The context menu follows the selection, the clipboard and whether the area may be written.
TEST_F(AreasTest, TheContextMenu)
{
    describe(QStringLiteral("SR"), {}, QString::fromUtf8(kEmployeeForm));
    putInfo(employeeKey(1004, 1), "не документ");
    putInfo(employeeKey(1003, 1), rvfOf(QStringLiteral("текст примечания")).toStdString());
    struct Case
    {
        qint64 tn;
        bool select;
        const char *clipboard;
        bool cut, copy, paste;
    } cases[] = {
        {1003, false, "", false, false, false},       {1003, true, "", true, true, false},
        {1003, false, "вставка", false, false, true}, {1003, true, "вставка", true, true, true},
        {1004, true, "вставка", false, true, false}, // unreadable: read-only
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.tn) + (c.select ? " selected " : " ") + c.clipboard);
        if (*c.clipboard)
            QApplication::clipboard()->setText(QString::fromUtf8(c.clipboard));
        else
            QApplication::clipboard()->clear();
        lists::RecordWindow *w = employee(c.tn);
        ASSERT_NE(w, nullptr);
        gui::RichTextEditor *a = area(w, "RICHA");
        a->setFocus();
        QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
        QApplication::sendEvent(a->findChild<QTextEdit *>(), &in);
        EXPECT_EQ(w->currentArea(), a);
        if (c.select)
            a->selectAll();
        w->updateAreaMenu();
        const auto enabled = [&](const char *name) {
            auto *item = w->areaMenu()->findChild<QAction *>(QString::fromLatin1(name));
            return item && item->isEnabled();
        };
        EXPECT_EQ(enabled("ItemCut"), c.cut);
        EXPECT_EQ(enabled("ItemDelete"), c.cut);
        EXPECT_EQ(enabled("ItemCopy"), c.copy);
        EXPECT_EQ(enabled("ItemPaste"), c.paste);
        if (c.select && c.cut) {
            w->areaMenu()->findChild<QAction *>(QStringLiteral("ItemCut"))->trigger();
            EXPECT_EQ(textOf(a), "");
            EXPECT_EQ(QApplication::clipboard()->text(), "текст примечания");
        }
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Enter stays in the area; Ctrl+Enter there saves the record as the button does.
TEST_F(AreasTest, KeysInAnArea)
{
    describe(QStringLiteral("SR"), {}, QString::fromUtf8(kEmployeeForm));
    lists::RecordWindow *w = employee(1003);
    ASSERT_NE(w, nullptr);
    QPointer<lists::RecordWindow> guard(w);
    w->pages()->setCurrentIndex(1);
    gui::RichTextEditor *a = area(w, "RICHA");
    auto *view = a->findChild<QTextEdit *>();
    view->setFocus(Qt::MouseFocusReason);
    QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(view, &in);
    ASSERT_TRUE(w->richTextFocused());
    a->insertText(QStringLiteral("строка"));
    const auto press = [&](Qt::KeyboardModifiers modifiers) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, modifiers);
        QApplication::sendEvent(view, &key);
    };
    press(Qt::NoModifier);
    EXPECT_EQ(a->document().textDocument()->blockCount(), 2) << "Enter starts a paragraph";
    EXPECT_TRUE(guard);
    press(Qt::ControlModifier);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(guard) << "saved and closed";
    EXPECT_EQ(text(employeeKey(1003)), "строка\n");
}

// "Открыть в редакторе" hands the area's document to the document window through a file under
// the base, takes the edited one back when that window closes, and the file goes with it.
TEST_F(AreasTest, OpeningInTheDocumentWindow)
{
    describe(QStringLiteral("SR"), {}, QString::fromUtf8(kEmployeeForm));
    putInfo(employeeKey(1003, 1), rvfOf(QStringLiteral("до правки")).toStdString());
    std::vector<gui::DocumentWindowRequest> asked;
    QString handed;
    QPointer<gui::ChildWindow> document;
    gui::Services::Handlers h;
    h.OpenDocumentWindow = [&](const gui::DocumentWindowRequest &r) {
        asked.push_back(r);
        richtext::Document doc;
        QFile file(qpath() + "/" + QString(r.loadFile).replace('\\', '/'));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(richtext::readRvf(file.readAll(), doc, nullptr));
        handed = doc.textDocument()->toPlainText();
        document = new gui::ChildWindow(QStringLiteral("PrintForm"));
        document->showInHost(host);
        return true;
    };
    host.services().provide(h);
    dm.TempFileNumber = 7;
    lists::RecordWindow *w = employee(1003);
    ASSERT_NE(w, nullptr);
    gui::RichTextEditor *a = area(w, "RICHA");
    QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(a->findChild<QTextEdit *>(), &in);
    w->updateAreaMenu();
    w->areaMenu()->findChild<QAction *>(QStringLiteral("ItemOpenEdit"))->trigger();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].loadFile, "txt\\RICHA7.rvf");
    EXPECT_EQ(asked[0].saveFile, asked[0].loadFile);
    EXPECT_EQ(asked[0].callerEditor, a);
    EXPECT_EQ(asked[0].caption, "Примечание");
    EXPECT_EQ(handed, "до правки");
    const fs::path written = file("txt/RICHA7.rvf");
    EXPECT_TRUE(fs::exists(written));

    // The document window writes the edited text and gives it back as it closes.
    QFile out(QString::fromStdString(written.string()));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(rvfOf(QStringLiteral("после правки")));
    out.close();
    QString error;
    ASSERT_TRUE(a->loadFile(QString::fromStdString(written.string()), &error))
        << error.toStdString();
    delete document.data();
    EXPECT_FALSE(fs::exists(written));
    EXPECT_EQ(textOf(a), "после правки");
    EXPECT_TRUE(w->isChanged());
    ASSERT_TRUE(w->PlainSave());
    EXPECT_EQ(text(employeeKey(1003)), "после правки");
}

// The organisation parameters keep no texts: their areas are empty and fixed, and a save
// writes no INFO row.
TEST_F(AreasTest, AKindWithoutKeys)
{
    describe(QStringLiteral("PRM"), {}, oneAreaForm(""));
    ASSERT_TRUE(data::SetDateOt(dm, QStringLiteral("202512")));
    const size_t rows = info().size();
    lists::RecordWindow *w = open(QStringLiteral("PRM"), {}, 'k', int(dm.TableParm->recno()));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(textOf(area(w, "RICHA")), "");
    EXPECT_TRUE(area(w, "RICHA")->isReadOnly());
    ASSERT_TRUE(w->PlainSave());
    EXPECT_EQ(info().size(), rows);
}

} // namespace
} // namespace liststest
