// A save checks every field again, offscreen on the demonstration base: Ctrl+Enter in a field
// that holds a refused value, and a click on "Записать" whose press and release come before the
// field's own leaving check, write nothing and show the refusal once; the value mended, the
// same save writes the row.
#include "record_fixture.h"

#include "xbase/table.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace liststest {
namespace {

class SaveChecksTest : public RecordTest
{
protected:
    // Lets the queued checks and focus changes run.
    static void settle()
    {
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
    }

    uint32_t rowCount(const QString &table)
    {
        data::TableObject t(QStringLiteral("probe"));
        data::OpenRequest r;
        r.folder = QStringLiteral("DBF\\");
        r.name = table;
        EXPECT_TRUE(dm.OpenApDBF(t, r).ok());
        const uint32_t n = t.isOpen() ? t->countRows() : 0;
        dm.CloseTable(t);
        return n;
    }

    std::vector<QString> errors() const { return host.messages.texts(common::MessageKind::Error); }
};

enum class Way
{
    CtrlEnter,
    Button,
};

// The field that is typed into last, with the value refused and the value that passes.
struct Case
{
    const char *kind;
    const char *subKind;
    const char *table;
    const char *field;
    const char *refused;
    const char *message;
    // The field the refusal stands at, when another field's check refuses, and the value typed
    // there next for each way of saving (the first is written by the time of the second).
    const char *mended[2];
    const char *refusedAt;
    // What the user typed before into the other fields.
    std::function<void(lists::RecordWindow *)> before;
};

void setText(lists::RecordWindow *w, const char *name, const char *text)
{
    auto *edit = qobject_cast<QLineEdit *>(w->control(QString::fromLatin1(name)));
    ASSERT_NE(edit, nullptr) << name;
    edit->setText(QString::fromUtf8(text));
}

TEST_F(SaveChecksTest, EverySaveChecksEveryField)
{
    const auto nothing = [](lists::RecordWindow *) {};
    const Case cases[] = {
        {"SR",
         "",
         "SPRRAB",
         "TN",
         "1001",
         " Табельный Номер=1001 уже существует !!!",
         {"1026", "1027"},
         nullptr,
         nothing},
        {"VOP",
         "",
         "SPRVOP",
         "VOP",
         "110",
         " Вид Оплаты=110 уже существует !!!",
         {"777", "778"},
         nullptr,
         [](lists::RecordWindow *w) { setText(w, "NAMEO", "Премия разовая"); }},
        {"KADRS",
         "ОТПУСК",
         "KADRS",
         "TN",
         "9999",
         " Табельный номер9999 не существует !!!",
         {"1003", "1003"},
         nullptr,
         nothing},
        {"KADRS",
         "ОТПУСК",
         "KADRS",
         "DAT2",
         "09.07.2025",
         "Неправильно заданы даты",
         {"23.07.2025", "10.07.2025"},
         nullptr,
         [](lists::RecordWindow *w) {
             setText(w, "TN", "1003");
             setText(w, "DAT1", "10.07.2025");
         }},
        // The first day moved after the last, which was left long before: the last day's
        // check refuses it.
        {"KADRS",
         "ОТПУСК",
         "KADRS",
         "DAT1",
         "24.07.2025",
         "Неправильно заданы даты",
         {"31.07.2025", "30.07.2025"},
         "DAT2",
         [](lists::RecordWindow *w) {
             setText(w, "TN", "1003");
             setText(w, "DAT2", "23.07.2025");
         }},
    };
    for (const Case &c : cases) {
        for (const Way way : {Way::CtrlEnter, Way::Button}) {
            SCOPED_TRACE(std::string(c.kind) + " " + c.field + " " + c.refused +
                         (way == Way::Button ? " button" : " Ctrl+Enter"));
            host.messages.messages.clear();
            const QString table = QString::fromLatin1(c.table);
            const uint32_t count = rowCount(table);
            lists::RecordWindow *w =
                open(QString::fromLatin1(c.kind), QString::fromUtf8(c.subKind), 'n', 0);
            ASSERT_NE(w, nullptr);
            QApplication::setActiveWindow(w);
            c.before(w);
            auto *field = qobject_cast<QLineEdit *>(w->control(QString::fromLatin1(c.field)));
            ASSERT_NE(field, nullptr);
            field->setFocus(Qt::OtherFocusReason);
            field->setText(QString::fromUtf8(c.refused));
            auto *button = qobject_cast<QPushButton *>(w->control(QStringLiteral("BITBTN1")));
            ASSERT_NE(button, nullptr);
            const auto save = [&] {
                if (way == Way::CtrlEnter)
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return,
                                    Qt::ControlModifier);
                else
                    QTest::mouseClick(button, Qt::LeftButton);
                settle();
            };
            QPointer<lists::RecordWindow> alive(w);
            save();
            ASSERT_FALSE(alive.isNull());
            EXPECT_EQ(errors(), std::vector<QString>{QString::fromUtf8(c.message)});
            auto *at = c.refusedAt
                           ? qobject_cast<QLineEdit *>(w->control(QString::fromLatin1(c.refusedAt)))
                           : field;
            EXPECT_EQ(QApplication::focusWidget(), at);
            EXPECT_EQ(rowCount(table), count);

            at->setText(QString::fromUtf8(c.mended[way == Way::CtrlEnter ? 0 : 1]));
            save();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(alive.isNull()) << "a valid save closes the window";
            EXPECT_EQ(errors().size(), 1u);
            EXPECT_EQ(rowCount(table), count + 1);
            if (alive)
                delete w;
        }
    }
}

// The field the save starts from is left first, as Tab would leave it: the vacation days typed
// set the last day that is written.
TEST_F(SaveChecksTest, TheFieldTheSaveStartsFromIsLeftFirst)
{
    lists::RecordWindow *w = open(QStringLiteral("KADRS"), QStringLiteral("ОТПУСК"), 'n', 0);
    ASSERT_NE(w, nullptr);
    QApplication::setActiveWindow(w);
    auto *tn = qobject_cast<QLineEdit *>(w->control(QStringLiteral("TN")));
    ASSERT_NE(tn, nullptr);
    tn->setFocus(Qt::OtherFocusReason);
    tn->setText(QStringLiteral("1003"));
    setText(w, "DAYOTP", "14");
    setText(w, "DAT1", "01.07.2025");
    auto *dayotp = w->control(QStringLiteral("DAYOTP"));
    dayotp->setFocus(Qt::OtherFocusReason);
    settle();
    QTest::keyClick(dayotp, Qt::Key_Return, Qt::ControlModifier);
    settle();
    EXPECT_TRUE(errors().empty());
    const uint32_t row = rowWhere(QStringLiteral("KADRS"), "TN = 1003 .AND. DAYOTP = 14");
    ASSERT_GT(row, 0u);
    data::TableObject t(QStringLiteral("probe"));
    ASSERT_TRUE(dm.OpenApDBF(t, {QStringLiteral("DBF\\"), QStringLiteral("KADRS"), {}}).ok());
    t->goTo(row);
    EXPECT_EQ(QString::fromStdString(t->text(t->fieldIndex("FIO"))).trimmed(),
              "Морозова Елена Андреевна");
    EXPECT_EQ(QString::fromStdString(t->text(t->fieldIndex("DAT2"))), "14.07.2025");
    dm.CloseTable(t);
}

} // namespace
} // namespace liststest
