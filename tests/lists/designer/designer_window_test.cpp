// The form designer on the object editor's page "Форма", offscreen on copies of the demonstration
// base: the shipped employee form on the surface, the field list, mouse clicks and drags on the
// surface, the properties window, the question on closing, a save another workstation prevents,
// and the road from placing a field to the record window that shows it.
#include "lists/designer/designer_page.h"
#include "lists/designer/designer_tables.h"
#include "lists/designer/field_list_window.h"
#include "lists/designer/properties_window.h"
#include "lists/objects/object_window.h"

#include "gui/editors/code_editor.h"
#include "gui/font_color_dialog.h"
#include "lists/forms/form_writer.h"

#include "../../xbase/child_process.h"
#include "../record/record_fixture.h"

#include "gui/callout_dialog.h"
#include "gui/callout_messenger.h"
#include "gui/flat_button.h"
#include "gui/message_list.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPicture>
#include <QScreen>
#include <QTabWidget>
#include <QTest>

namespace liststest {
namespace {

using lists::DesignerPage;
using lists::ObjectWindow;

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// A second workstation (list_station.cpp).
class Station : public testproc::LineSession
{
public:
    Station() : LineSession(MARDIAN_BINARY_DIR "/bin/lists_station") {}
};

class DesignerWindowTest : public RecordTest
{
protected:
    // The object editor of the employees, on its page "Форма".
    ObjectWindow *employees()
    {
        lists::EditorArguments a;
        a.kind = QStringLiteral("SR");
        ObjectWindow *w = ObjectWindow::Execute(host, a);
        EXPECT_NE(w, nullptr);
        if (w)
            w->showPage(QStringLiteral("Форма"));
        return w;
    }

    // Closes as the window's close button does; true when it went.
    static bool closed(ObjectWindow *w)
    {
        QPointer<ObjectWindow> guard(w);
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return guard.isNull();
    }

    // A left click on an element of the surface (or a page) at a point of it.
    static void press(DesignerPage *page, const char *name, QPoint at,
                      Qt::KeyboardModifiers modifiers = {})
    {
        QPointer<QWidget> w = page->surface()->element(u(name));
        ASSERT_NE(w, nullptr) << name;
        QTest::mousePress(w, Qt::LeftButton, modifiers, at);
        if (w) // a click that placed an element has rebuilt the surface
            QTest::mouseRelease(w, Qt::LeftButton, modifiers, at);
    }

    int pageOf(DesignerPage *page, const char *caption)
    {
        const auto &pages = page->model().pages;
        for (size_t i = 0; i < pages.size(); ++i)
            if (pages[i].caption == u(caption))
                return int(i);
        return -1;
    }

    // The page a control stands on, through its panels.
    static int pageHolding(DesignerPage *page, QString name)
    {
        const lists::DesignModel &m = page->model();
        while (const lists::DesignControl *c = m.control(name))
            name = c->container;
        for (size_t i = 0; i < m.pages.size(); ++i)
            if (m.pages[i].name == name)
                return int(i);
        return -1;
    }

    std::vector<QString> texts(common::MessageKind kind) const { return host.messages.texts(kind); }
};

TEST_F(DesignerWindowTest, TheShippedFormOnTheSurface)
{
    ObjectWindow *w = employees();
    ASSERT_NE(w, nullptr);
    DesignerPage *page = w->designer();
    ASSERT_NE(page, nullptr);
    const lists::DesignModel &m = page->model();
    ASSERT_FALSE(m.controls.empty());
    EXPECT_FALSE(page->modified());
    EXPECT_EQ(page->surface()->pageControl()->count(), int(m.pages.size()));
    // Every element has its design control, marked as one; the window's own controls are not.
    for (const lists::DesignControl &c : m.controls) {
        QWidget *e = page->surface()->element(c.name);
        ASSERT_NE(e, nullptr) << c.name.toStdString();
        EXPECT_TRUE(e->property(lists::kDesignElement).toBool());
        EXPECT_EQ(e->geometry(), QRect(c.left, c.top, c.width, c.height)) << c.name.toStdString();
    }
    EXPECT_FALSE(page->tool("BitBtnSave")->property(lists::kDesignElement).toBool());
    EXPECT_FALSE(page->surface()->designForm()->property(lists::kDesignElement).toBool());
    // A field edit shows its name.
    auto *fam = page->surface()->element(u("FAM"))->findChild<QLineEdit *>();
    ASSERT_NE(fam, nullptr);
    EXPECT_EQ(fam->text(), u("FAM"));
    EXPECT_EQ(page->tool("btnPanel")->toolTip(), u("Вставить панель с заголовком"));
}

TEST_F(DesignerWindowTest, TheFieldListLeavesOutWhatIsOnTheForm)
{
    ObjectWindow *w = employees();
    ASSERT_NE(w, nullptr);
    DesignerPage *page = w->designer();
    page->btnFieldsClick();
    lists::FieldListWindow *list = page->fieldList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->windowTitle(), u("Список полей"));
    QStringList names;
    for (const lists::FieldRow &row : list->rows())
        names << row.name;
    EXPECT_TRUE(names.contains(u("KOLIJD")));
    for (const char *onForm : {"FAM", "SNILS"})
        EXPECT_FALSE(names.contains(u(onForm))) << onForm;
    // The address edits of the form (their KLADR lists) are not offered either.
    int addressEdits = 0;
    for (const lists::DesignControl &c : page->model().controls)
        if (!page->model().records[c.record].Kladr.isEmpty()) {
            ++addressEdits;
            EXPECT_FALSE(names.contains(c.name)) << c.name.toStdString();
        }
    EXPECT_GT(addressEdits, 0);
    for (const QString &name : names)
        EXPECT_EQ(page->model().control(name), nullptr) << name.toStdString();

    // Nothing selected: no information line, "Выбрать" does nothing.
    EXPECT_TRUE(list->infoName().isEmpty());
    list->ChooseClick();
    EXPECT_EQ(dm.PickedStrucRec, 0);

    // The information line of a numeric field with decimals.
    const int kolijd = int(names.indexOf(u("KOLIJD")));
    for (int i = 0; i < int(list->rows().size()); ++i) {
        const lists::FieldRow &row = list->rows()[size_t(i)];
        if (row.type != u("N") || row.decimals == 0)
            continue;
        list->list()->setCurrentRow(i);
        EXPECT_EQ(list->infoLength(), u("Длина ") + QString::number(row.width) + u(",") +
                                          QString::number(row.decimals));
        EXPECT_EQ(list->infoType(), u("Тип Цифровой"));
        break;
    }

    // Chosen: handed over, armed by the designer, the hand-over cleared.
    list->list()->setCurrentRow(kolijd);
    EXPECT_EQ(list->infoName(), u("Поле KOLIJD"));
    const uint32_t recNo = list->rows()[size_t(kolijd)].recNo;
    list->ChooseClick();
    EXPECT_EQ(page->designer().armedField(), recNo);
    EXPECT_EQ(dm.PickedStrucRec, 0);
    EXPECT_EQ(page->armedLabel()->text(), u("Иждивенцев"));
    EXPECT_TRUE(page->tool("btnFields")->isChecked());

    // A field handed over that is on the form already is refused, and not offered again.
    for (const lists::FieldRow &row : lists::ReadDictionary(dm, u("SR")))
        if (row.name == u("FAM"))
            dm.PickedStrucRec = int(row.recNo);
    page->FormActivate();
    EXPECT_EQ(texts(common::MessageKind::Attention),
              std::vector<QString>{u("Поле \"FAM\" уже есть на форме")});
    EXPECT_EQ(dm.PickedStrucRec, 0);
}

// Clicks and drags on the surface: an element is selected and dragged by the mouse's delta;
// Shift adds a control of the same panel; the arrow keys on the handles move by one pixel;
// Delete keeps the save button.
TEST_F(DesignerWindowTest, TheMouseAndTheKeysOnTheSurface)
{
    ObjectWindow *w = employees();
    ASSERT_NE(w, nullptr);
    DesignerPage *page = w->designer();
    lists::DesignModel &m = page->model();
    const lists::DesignControl *fam = m.control(u("FAM"));
    ASSERT_NE(fam, nullptr);
    // Another control of FAM's container, and one of another container.
    QString sibling, stranger;
    for (const lists::DesignControl &c : m.controls) {
        if (c.name == fam->name || c.kind == lists::ControlKind::Button)
            continue;
        if (c.container == fam->container && sibling.isEmpty())
            sibling = c.name;
        if (c.container != fam->container && !c.container.isEmpty() && stranger.isEmpty())
            stranger = c.name;
    }
    ASSERT_FALSE(sibling.isEmpty());
    ASSERT_FALSE(stranger.isEmpty());
    page->surface()->pageControl()->setCurrentIndex(pageHolding(page, u("FAM")));

    const QRect before(fam->left, fam->top, fam->width, fam->height);
    QWidget *famWidget = page->surface()->element(u("FAM"));
    QTest::mousePress(famWidget, Qt::LeftButton, {}, QPoint(5, 5));
    QMouseEvent move(QEvent::MouseMove, QPointF(5 + 3, 5 - 2),
                     famWidget->mapToGlobal(QPointF(5 + 3, 5 - 2)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(famWidget, &move);
    QTest::mouseRelease(famWidget, Qt::LeftButton, {}, QPoint(8, 3));
    EXPECT_EQ(page->designer().selection(), std::vector<QString>{u("FAM")});
    EXPECT_EQ(famWidget->geometry(), before.translated(3, -2));
    EXPECT_TRUE(page->modified());

    press(page, sibling.toLatin1().constData(), QPoint(2, 2), Qt::ShiftModifier);
    EXPECT_EQ(page->designer().selection(), (std::vector<QString>{u("FAM"), sibling}));
    press(page, stranger.toLatin1().constData(), QPoint(2, 2), Qt::ShiftModifier);
    EXPECT_EQ(page->designer().selection(), std::vector<QString>{stranger});

    press(page, "FAM", QPoint(2, 2));
    QWidget *handles = reinterpret_cast<QWidget *>(page->surface()->handles());
    QTest::keyClick(handles, Qt::Key_Right);
    QTest::keyClick(handles, Qt::Key_Down);
    EXPECT_EQ(famWidget->geometry(), before.translated(4, -1));

    press(page, "BITBTN1", QPoint(2, 2));
    QTest::keyClick(handles, Qt::Key_Delete);
    EXPECT_NE(page->surface()->element(u("BITBTN1")), nullptr);
    EXPECT_EQ(texts(common::MessageKind::Warning),
              std::vector<QString>{u("Данную кнопку нельзя удалять!!!")});
    press(page, "FAM", QPoint(2, 2));
    QTest::keyClick(handles, Qt::Key_Delete);
    EXPECT_EQ(page->surface()->element(u("FAM")), nullptr);
    EXPECT_EQ(m.control(u("FAM")), nullptr);
}

// The properties window of a button: "Общие" and "Действие"; "Ok" stores the script and the
// report; clicking another element while it is open fills it for that one.
TEST_F(DesignerWindowTest, ThePropertiesWindow)
{
    ObjectWindow *w = employees();
    ASSERT_NE(w, nullptr);
    DesignerPage *page = w->designer();
    press(page, "BITBTN1", QPoint(2, 2));
    page->BitBtnSvClick();
    lists::PropertiesWindow *p = page->propertiesWindow();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->isVisible());
    EXPECT_TRUE(p->windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(p->pageShown(u("Общие")));
    EXPECT_TRUE(p->pageShown(u("Действие")));
    EXPECT_FALSE(p->pageShown(u("Тип")));
    EXPECT_FALSE(p->pageShown(u("Дополнительно")));
    EXPECT_EQ(p->windowTitle(), u("Свойства: Кнопка \"Записать\""));

    p->script()->setCode(u("Отметка = 1"));
    p->findChild<QLineEdit *>(u("cbOt"))->setText(u("ОТЧЕТ1"));
    press(page, "FAM", QPoint(2, 2)); // another element: what was typed goes
    EXPECT_EQ(p->windowTitle(), u("Свойства: Поле ввода \"FAM\""));
    EXPECT_TRUE(p->pageShown(u("Тип")));
    EXPECT_FALSE(p->pageShown(u("Действие")));
    const lists::TObjInfo &button =
        page->model().records[page->model().control(u("BITBTN1"))->record];
    EXPECT_TRUE(button.ActionReport.isEmpty());

    press(page, "BITBTN1", QPoint(2, 2));
    EXPECT_TRUE(p->script()->code().isEmpty() || p->script()->code() == button.Script);
    p->script()->setCode(u("Отметка = 1"));
    p->findChild<QLineEdit *>(u("cbOt"))->setText(u("ОТЧЕТ1"));
    p->OkClick();
    EXPECT_FALSE(p->isVisible());
    EXPECT_FALSE(page->designer().hasSelection());
    EXPECT_TRUE(button.Script.startsWith(u("Отметка = 1")));
    EXPECT_EQ(button.ActionReport, u("ОТЧЕТ1"));
}

// "Шрифт" and "Фон" change the element at once, before "Ok", and stay after "Закрыть"; an
// element that takes neither keeps its look.
TEST_F(DesignerWindowTest, FontAndBackgroundActAtOnce)
{
    ObjectWindow *w = employees();
    ASSERT_NE(w, nullptr);
    DesignerPage *page = w->designer();
    lists::DesignModel &m = page->model();
    QString label;
    for (const lists::DesignControl &c : m.controls)
        if (c.kind == lists::ControlKind::Label && label.isEmpty())
            label = c.name;
    ASSERT_FALSE(label.isEmpty());
    page->designer().SelectControl(label);
    page->BitBtnSvClick();
    lists::PropertiesWindow *p = page->propertiesWindow();
    p->chooseFont = [](gui::FontChoice &choice) {
        choice.size = 12;
        choice.bold = true;
        return true;
    };
    p->chooseColor = [](QColor &color) {
        color = QColor(255, 0, 0);
        return true;
    };
    p->FontClick();
    p->BackgroundClick();
    p->close();
    const lists::DesignControl *c = m.control(label);
    EXPECT_EQ(c->font.size, 12);
    EXPECT_TRUE(c->font.bold);
    EXPECT_EQ(c->font.color, lists::kReferenceTextColor); // the colour was left as it was
    EXPECT_EQ(c->background, 255);                        // red, as stored: 0x0000FF
    QWidget *shown = page->surface()->element(label);
    EXPECT_TRUE(shown->font().bold());
    EXPECT_TRUE(lists::WriteFormDescription(m).contains(u("Name=") + label + u(" ")));

    // The design form takes a font; "Фон" is not offered for it.
    page->designer().SelectControl(QString());
    page->BitBtnSvClick();
    EXPECT_FALSE(p->findChild<QWidget *>(u("BitBtnFon"))->isEnabled());
    p->FontClick();
    EXPECT_EQ(m.form.font.size, 12);
}

// Selecting without changing anything still asks on closing; "Отмена" keeps the window, "Нет"
// closes without writing.
TEST_F(DesignerWindowTest, ClosingAfterASelectionAsks)
{
    data::FormsStore store(dm, host.user);
    const QString stored = store.find({u("SR"), {}, 0}).form;
    ObjectWindow *w = employees();
    ASSERT_NE(w, nullptr);
    // Untouched: no question.
    {
        ObjectWindow *quiet = employees();
        ASSERT_TRUE(closed(quiet));
        EXPECT_TRUE(texts(common::MessageKind::ConfirmCancel).empty());
    }
    press(w->designer(), "FAM", QPoint(2, 2));
    w->showPage(u("Описание"));
    host.messages.scriptAnswer(common::DialogResult::Cancel);
    EXPECT_FALSE(closed(w));
    EXPECT_EQ(texts(common::MessageKind::ConfirmCancel),
              std::vector<QString>{u("Сохранить изменения на форме?")});
    EXPECT_EQ(w->pages()->currentWidget(), w->formPage());
    host.messages.scriptAnswer(common::DialogResult::No);
    EXPECT_TRUE(closed(w));
    EXPECT_EQ(store.find({u("SR"), {}, 0}).form, stored);
}

// A save that another workstation prevents (it holds the FORMS row) shows the message, keeps
// the window and its surface, and closing asks again.
TEST_F(DesignerWindowTest, ASaveThatFailsKeepsEverything)
{
    ObjectWindow *w = employees();
    ASSERT_NE(w, nullptr);
    DesignerPage *page = w->designer();
    press(page, "FAM", QPoint(2, 2));
    QTest::keyClick(reinterpret_cast<QWidget *>(page->surface()->handles()), Qt::Key_Right);
    const size_t controls = page->model().controls.size();
    data::FormsStore store(dm, host.user);
    const data::FormsRow row = store.find({u("SR"), {}, 0});
    Station holder;
    ASSERT_EQ(holder.ask("lock " + file("DBF/FORMS").string() + " " + std::to_string(row.recNo)),
              "ok");
    EXPECT_FALSE(page->BitBtnSaveClick());
    ASSERT_EQ(texts(common::MessageKind::Error).size(), 1u);
    EXPECT_TRUE(texts(common::MessageKind::Info).empty());
    EXPECT_TRUE(page->modified());
    EXPECT_EQ(page->model().controls.size(), controls);

    // "Да" on closing tries again, fails again, and the window stays.
    host.messages.scriptAnswer(common::DialogResult::Yes);
    EXPECT_FALSE(closed(w));
    EXPECT_EQ(texts(common::MessageKind::ConfirmCancel).size(), 1u);
    EXPECT_EQ(texts(common::MessageKind::Error).size(), 2u);
    EXPECT_NE(page->surface()->element(u("FAM")), nullptr);
    EXPECT_EQ(store.find({u("SR"), {}, 0}).form, row.form);
    holder.ask("quit");
    host.messages.scriptAnswer(common::DialogResult::No);
    EXPECT_TRUE(closed(w));
}

// The road of the demonstration: KOLIJD placed on the page «Оплата», a script given to the
// button "Записать", saved and closed; a new employee's window shows the edit where it was put,
// compiles the button's script, and the address elements are still there.
TEST_F(DesignerWindowTest, APlacedFieldShowsInTheRecordWindow)
{
    ObjectWindow *w = employees();
    ASSERT_NE(w, nullptr);
    DesignerPage *page = w->designer();
    const int pay = pageOf(page, "Оплата");
    ASSERT_GE(pay, 0);
    page->surface()->pageControl()->setCurrentIndex(pay);
    EXPECT_EQ(page->designer().activePage(), pay);
    const QString payName = page->model().pages[size_t(pay)].name;
    QStringList addresses;
    for (const lists::DesignControl &c : page->model().controls)
        if (!page->model().records[c.record].Kladr.isEmpty())
            addresses << c.name;
    ASSERT_FALSE(addresses.isEmpty());

    for (const lists::FieldRow &row : lists::ReadDictionary(dm, u("SR")))
        if (row.name == u("KOLIJD"))
            dm.PickedStrucRec = int(row.recNo);
    ASSERT_NE(dm.PickedStrucRec, 0);
    page->FormActivate();
    press(page, payName.toLatin1().constData(), QPoint(400, 150));
    const lists::DesignControl *placed = page->model().control(u("KOLIJD"));
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->container, payName);
    const QRect where(placed->left, placed->top, placed->width, placed->height);
    EXPECT_EQ(where.top(), 150);

    press(page, "BITBTN1", QPoint(2, 2));
    page->BitBtnSvClick();
    page->propertiesWindow()->script()->setCode(u("Отметка = 1"));
    page->propertiesWindow()->OkClick();
    ASSERT_TRUE(page->BitBtnSaveClick());
    EXPECT_EQ(texts(common::MessageKind::Info),
              std::vector<QString>{u("Сохранили форму редактирования")});
    EXPECT_TRUE(closed(w));
    EXPECT_TRUE(texts(common::MessageKind::ConfirmCancel).empty());

    lists::RecordWindow *r = open(u("SR"), {}, 'n', 0);
    ASSERT_NE(r, nullptr);
    QWidget *kolijd = r->control(u("KOLIJD"));
    ASSERT_NE(kolijd, nullptr);
    EXPECT_EQ(kolijd->geometry().topLeft(), where.topLeft());
    EXPECT_GT(r->scripts().programCount(r->form().builtElement(u("BITBTN1"))), 0);
    for (const QString &name : addresses)
        EXPECT_NE(r->control(name), nullptr) << name.toStdString();
}

} // namespace
} // namespace liststest

namespace liststest {
namespace {

// In the main window's window area the page's window is the main window: the design form's
// "Текст" is still the object editor's caption, and a click inside a page reaches the page (and
// drops the selection of the design form) instead of dragging the design form.
TEST_F(DesignerWindowTest, TheDesignFormInTheWindowArea)
{
    QMdiArea area;
    area.setWindowTitle(u("Главное окно"));
    area.resize(1200, 800);
    area.show();
    ObjectWindow *w = employees();
    ASSERT_NE(w, nullptr);
    area.addSubWindow(w)->showMaximized();
    DesignerPage *page = w->designer();
    lists::DesignSurface *surface = page->surface();

    page->designer().SelectControl(QString());
    surface->syncGeometry();
    page->BitBtnSvClick();
    auto *text = page->propertiesWindow()->findChild<QLineEdit *>(u("EditText"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), w->windowTitle());
    page->propertiesWindow()->close();

    ASSERT_TRUE(page->designer().formSelected());
    // A point of the page free of elements, away from the form's edge.
    QWidget *shown = surface->pageControl()->currentWidget();
    QPoint inside;
    for (int y = shown->height() - 20; y > 20 && inside.isNull(); y -= 8)
        for (int x = 20; x < shown->width() - 20 && inside.isNull(); x += 8)
            if (shown->childAt(x, y) == nullptr)
                inside = shown->mapTo(surface, QPoint(x, y));
    ASSERT_FALSE(inside.isNull());
    QWidget *hit = surface->childAt(inside);
    ASSERT_EQ(hit, shown) << "the handles of the design form take only its edge";
    const QPoint at = hit->mapFrom(surface, inside);
    QTest::mousePress(hit, Qt::LeftButton, {}, at);
    QTest::mouseRelease(hit, Qt::LeftButton, {}, at);
    EXPECT_FALSE(page->designer().hasSelection());
    // The design form still moves by its edge.
    page->designer().SelectControl(QString());
    surface->syncGeometry();
    const QRect form = page->designer().geometryOf({});
    EXPECT_EQ(surface->handles()->gripAt(QPoint(form.center().x(), form.top() + 2)),
              lists::Grip::Move);
    EXPECT_EQ(surface->handles()->gripAt(form.center()), std::nullopt);
    area.removeSubWindow(w);
}

// The designer's questions (closing with changes, deleting a page) stand in the middle of the
// designer with their buttons on the screen, also when the object editor is maximised in the
// window area: what the program's callout makes of each question asked.
TEST_F(DesignerWindowTest, TheQuestionsStandOverTheDesignerAlsoMaximised)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QMdiArea area;
    area.setGeometry(screen);
    area.show();
    ObjectWindow *w = employees();
    ASSERT_NE(w, nullptr);
    QMdiSubWindow *frame = area.addSubWindow(w);
    DesignerPage *page = w->designer();
    for (const bool maximised : {true, false}) {
        SCOPED_TRACE(maximised ? "maximised" : "restored");
        host.messages.messages.clear();
        if (maximised) {
            frame->showMaximized();
        } else {
            frame->showNormal();
            frame->setGeometry(40, 30, 700, 500);
        }
        QCoreApplication::processEvents();
        press(page, "FAM", QPoint(2, 2));
        host.messages.scriptAnswer(common::DialogResult::Cancel);
        EXPECT_FALSE(closed(w));
        page->designer().setActivePage(1);
        host.messages.scriptAnswer(common::DialogResult::No);
        page->btnListDeleteClick();
        ASSERT_EQ(host.messages.messages.size(), 2u);
        for (const common::MessageRequest &asked : host.messages.messages) {
            SCOPED_TRACE(asked.text.toStdString());
            auto *at = qobject_cast<QWidget *>(asked.control);
            ASSERT_NE(at, nullptr);
            QRect shown;
            std::vector<QRect> buttons;
            gui::CalloutMessenger callout({}, [&](gui::CalloutDialog &d) {
                shown = d.geometry();
                for (gui::CalloutButton b : d.buttonKinds())
                    buttons.emplace_back(d.button(b)->mapToGlobal(QPoint(0, 0)),
                                         d.button(b)->size());
                return common::DialogResult::Cancel;
            });
            callout.ConfirmCancelBox(at, asked.text);
            const QRect designer(page->mapToGlobal(QPoint(0, 0)), page->size());
            EXPECT_TRUE(designer.contains(shown)) << "over the designer";
            EXPECT_LE((shown.center() - designer.center()).manhattanLength(), 2) << "centred";
            ASSERT_FALSE(buttons.empty());
            for (const QRect &b : buttons)
                EXPECT_TRUE(screen.contains(b));
        }
    }
    area.removeSubWindow(w);
}

// The field list shows every caption whole, however long, in columns as wide as the longest.
TEST_F(DesignerWindowTest, TheFieldListShowsWholeCaptions)
{
    const uint32_t kolijd =
        rowWhere(u("STRUC"), "alltrim(FILE_COD) == \"SR\" .and. alltrim(FIELD_NAME) == \"KOLIJD\"");
    ASSERT_NE(kolijd, 0u);
    setField(u("STRUC"), kolijd, "FIELD_MSG",
             "Количество иждивенцев, на которых предоставляется вычет по налогу");
    ObjectWindow *w = employees();
    ASSERT_NE(w, nullptr);
    w->designer()->btnFieldsClick();
    lists::FieldListWindow *list = w->designer()->fieldList();
    ASSERT_NE(list, nullptr);
    QCoreApplication::processEvents();
    QListWidget *items = list->list();
    bool longOne = false;
    for (int i = 0; i < items->count(); ++i) {
        const QString caption = items->item(i)->text();
        longOne = longOne || caption.startsWith(u("Количество иждивенцев, на которых"));
        EXPECT_GE(items->visualItemRect(items->item(i)).width(),
                  items->fontMetrics().horizontalAdvance(caption))
            << caption.toStdString();
    }
    EXPECT_TRUE(longOne);
}

// However many elements a description has that the designer cannot show, they are listed in
// one window that fits the screen, with their number.
TEST_F(DesignerWindowTest, TheLoadWarningListsTheProblemsInAWindowThatFits)
{
    QString memo = u("Type=Form;\r\nType=List, Name=COM;\r\nType=Label, Name=L1;\r\n");
    for (int i = 0; i < 3000; ++i)
        memo += QStringLiteral("Type=Label, Name=L%1;\r\nType=Label, Name=L%1;\r\n").arg(i + 2);
    describe(u("SR"), {}, memo);
    ObjectWindow *w = employees();
    ASSERT_NE(w, nullptr);
    QCoreApplication::processEvents();
    auto *shown = w->findChild<gui::MessageListDialog *>();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->list()->count(), 3000);
    EXPECT_TRUE(shown->textLabel()->text().endsWith(u("Всего: 3000")));
    EXPECT_TRUE(shown->screen()->availableGeometry().contains(shown->frameGeometry()));
    EXPECT_TRUE(texts(common::MessageKind::Warning).empty());
    shown->close();
}

// A huge description: the surface holds its sizes, and panels nested past the limit are not
// built, so the widgets are never deeper than that.
TEST_F(DesignerWindowTest, AHugeDeepDescriptionStaysWithinItsLimits)
{
    QString memo = u("Type=Form, Height=100000, Width=100000;\r\nType=List, Name=COM;\r\n");
    for (int i = 1; i <= 2000; ++i)
        memo += QStringLiteral("Type=Panel, Name=P%1, Parent=%2, Width=100000, Height=100000;\r\n")
                    .arg(i)
                    .arg(i == 1 ? u("COM") : QStringLiteral("P%1").arg(i - 1));
    describe(u("SR"), {}, memo);
    ObjectWindow *w = employees();
    ASSERT_NE(w, nullptr);
    lists::DesignSurface *surface = w->designer()->surface();
    EXPECT_EQ(surface->designForm()->size(), QSize(lists::kLargestPlace, lists::kLargestPlace));
    QWidget *deepest = surface->element(QStringLiteral("P%1").arg(lists::kDeepestNesting));
    ASSERT_NE(deepest, nullptr);
    EXPECT_EQ(surface->element(QStringLiteral("P%1").arg(lists::kDeepestNesting + 1)), nullptr);
    EXPECT_LE(deepest->width(), lists::kLargestPlace);
    int levels = 0;
    for (QWidget *p = deepest; p && p != surface; p = p->parentWidget())
        ++levels;
    EXPECT_LT(levels, lists::kDeepestNesting * 3);

    // Painting a part of the design form costs what that part needs, not what the whole form
    // would: a small corner of the 4000 x 4000 form records no more than the same corner of
    // a small one.
    const auto recorded = [](QWidget *form) {
        QPicture picture;
        form->render(&picture, QPoint(), QRegion(0, 0, 64, 64), QWidget::DrawWindowBackground);
        return picture.size();
    };
    const uint big = recorded(surface->designForm());
    surface->designForm()->resize(64, 64);
    EXPECT_LE(big, recorded(surface->designForm()) + 64);
}

} // namespace
} // namespace liststest
