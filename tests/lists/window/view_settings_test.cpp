// The view settings of a list and the expression builder, offscreen on copies of the
// demonstration base: the column rows the dialog offers, what "Записать" writes into FORMS and
// how the list shows it, a write refused by a second workstation, and the builder's fields,
// functions, type test and writing back.
#include "../../common/qstring_printer.h"
#include "../list_fixture.h"

#include "lists/views/expression_window.h"
#include "lists/views/view_settings_window.h"
#include "lists/window/list_window.h"

#include "data/color_rules.h"
#include "fake_window_host.h"
#include "gui/button_edit.h"
#include "gui/font_color_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace liststest {
namespace {

using lists::ExpressionWindow;
using lists::ListWindow;
using lists::ViewColumn;
using lists::ViewSettingsWindow;

// Built once per process, on the first call, and then used as the source each test copies from.
// Tests write to their copy, so this one has to stay as generated or one test's FORMS row would
// show up in the next.
const fs::path &demoBase()
{
    static const testbase::GeneratedBase base("lists_views_base_", testbase::writeDemoBase);
    return base.path();
}

// One record of FORMS as the checks compare it: both memos trimmed, and the operator number, where
// 0 marks the common row and 5 the row the saving test creates for its own operator.
struct StoredRow
{
    int oper = 0;
    QString list, colors;
};

// Every test here gets its own copy of the base and its own window host. Tests open a list through
// the host, reach the settings through the list's button as a user would, and read FORMS back
// through a separate table handle, so what is checked is what reached the disk.
class ViewSettingsTest : public ListTest
{
protected:
    ViewSettingsTest()
    {
        // The old folder has to go first: a recursive copy without an overwrite option fails on
        // files that already exist.
        fs::remove_all(folder);
        fs::copy(demoBase(), folder, fs::copy_options::recursive);
        // Fixes the pay month at December 2025, so the lists that depend on it show the same
        // records whatever day the tests run.
        common::SetPayMonthProvider([] { return QStringLiteral("202512"); });
        host.dm = &dm;
    }
    ~ViewSettingsTest() override
    {
        // Windows a test left open are deleted here, in the destructor's body, while the host and
        // the fixture's data module still exist; members and the base class are destroyed after
        // the body.
        for (gui::ChildWindow *w : host.childWindows())
            delete w;
    }

    ListWindow *open(const QString &kind)
    {
        ListWindow::Arguments a;
        a.kind = kind;
        return ListWindow::Execute(host, a);
    }
    // Gives the first child window of the type in the host's order, or null. With two windows of
    // one type open it cannot tell them apart, so tests that open several in turn delete the
    // earlier ones.
    template <class W> W *window() const
    {
        for (gui::ChildWindow *w : host.childWindows())
            if (auto *found = qobject_cast<W *>(w))
                return found;
        return nullptr;
    }
    // The list's "Вид".
    ViewSettingsWindow *views(ListWindow &list)
    {
        QToolButton *view = list.button(QStringLiteral("SbView"));
        // EXPECT and not ASSERT, because ASSERT returns without a value and so compiles only in
        // void functions. The caller checks the returned pointer instead.
        EXPECT_TRUE(view->isEnabled());
        view->click();
        return window<ViewSettingsWindow>();
    }
    // The index is also the item's place in the window's column tree, which is how tick() uses it.
    // A field that is not offered gives -1, and the test for the kinds relies on that for its
    // negative check.
    static int rowOf(const ViewSettingsWindow &w, const QString &field)
    {
        const auto &c = w.columns();
        for (size_t r = 0; r < c.size(); ++r)
            if (c[r].name == field)
                return int(r);
        return -1;
    }
    static void tick(ViewSettingsWindow &w, int row, bool on)
    {
        // Changes the tree item itself, so the window learns of it through its own handling of the
        // check state. The row must exist: for -1 topLevelItem gives null and the call would
        // crash, hence rowOf() is passed straight in only for fields known to be there.
        w.columnList()->topLevelItem(row)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    }
    // The rows of FORMS of the kind and sub-kind, in table order.
    std::vector<StoredRow> stored(const QString &kind, const QString &subKind = {})
    {
        // Opens FORMS anew and read-only on each call, so the result shows the records as they
        // stand at that moment. An empty sub-kind is compared like any other value: it matches the
        // rows whose ID1 is blank, not the rows of every sub-kind.
        xbase::OpenOptions o;
        o.path = table("FORMS");
        o.readOnly = true;
        auto t = env.open(o);
        std::vector<StoredRow> rows;
        const auto text = [&](const char *f) {
            return QString::fromStdString(t->text(t->fieldIndex(f))).trimmed();
        };
        for (t->goTop(); !t->eof(); t->skip())
            if (text("ID") == kind && text("ID1") == subKind)
                rows.push_back(
                    {int(t->number(t->fieldIndex("OPER"))), text("LIST"), text("COLORS")});
        return rows;
    }
    // Changes one value of a field's row in STRUC.
    void setStruc(const QString &code, const QString &field, const char *column,
                  const std::string &value)
    {
        // The exclusive open needs STRUC free of other users, so call this before a list is
        // opened. It also has to come first because the list and its settings take captions and
        // widths from these values.
        xbase::OpenOptions o;
        o.path = table("STRUC");
        o.exclusive = true;
        auto t = env.open(o);
        const auto text = [&](const char *f) {
            return QString::fromStdString(t->text(t->fieldIndex(f))).trimmed();
        };
        for (t->goTop(); !t->eof(); t->skip())
            if (text("FILE_COD") == code && text("FIELD_NAME") == field) {
                // The value goes in between edit and post. The loop does not stop at the first
                // match, and when nothing matches the table stays unchanged without a word.
                t->edit();
                t->setText(t->fieldIndex(column), value);
                t->post();
            }
        t->close();
    }
    // Answers the next modal font dialog with `choice`.
    static void answerFontDialog(const gui::FontChoice &choice)
    {
        // Call this before the click that opens the dialog. The click blocks inside the dialog's
        // own event loop, and the zero timer fires there, when the dialog is already the active
        // modal widget. Called afterwards it would come too late and the test would hang on the
        // open dialog.
        QTimer::singleShot(0, [choice] {
            auto *d = qobject_cast<gui::FontColorDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            d->setChoice(choice);
            d->accept();
        });
    }
    static void answerColorDialog(const QColor &color)
    {
        // The same timing as for the font dialog. The colour is set before accept(), since
        // accepting takes the colour that is current then.
        QTimer::singleShot(0, [color] {
            auto *d = qobject_cast<QColorDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            d->setCurrentColor(color);
            d->accept();
        });
    }
    static std::vector<data::ColorRule> readRules(const QString &memo)
    {
        // Parses the memo with the reader meant for the dialog, so the tests compare rules and not
        // raw memo text, and a change in spacing or layout of the memo does not matter here.
        return data::ReadColorRules(memo, data::ColorRulesReader::Dialog).rules;
    }
    static QStringList layoutNames(const QString &memo)
    {
        QStringList names;
        // The memo holds one column per CRLF line with the field name between the first two double
        // quotes: a line such as x "FAM" y gives FAM. Empty lines are skipped, so a trailing line
        // break adds no nameless column.
        for (const QString &line : memo.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            names << line.section(QLatin1Char('"'), 1, 1);
        return names;
    }
    // Walks the model in its present order and reads each record by number, so the row is valid
    // until the list is re-sorted or reopened. Gives -1 when the number is not in the list.
    int rowOfTn(ListWindow &list, int tn)
    {
        lists::ListModel &m = list.model();
        for (int r = 0; r < m.rowCount(); ++r)
            if (m.recordText(m.recNoAt(r), QStringLiteral("TN")).toInt() == tn)
                return r;
        return -1;
    }

    gui::FakeWindowHost host;
};

TEST_F(ViewSettingsTest, ColumnRowsAreTheListsColumnsThenTheStructuresOtherFields)
{
    // Two rows of STRUC are altered so that each source has its case: CITYR loses its short
    // caption and must fall back to FIELD_MSG, and RAYONR has its length marked as pixels instead
    // of characters.
    setStruc(QStringLiteral("SR"), QStringLiteral("CITYR"), "SHORT_MSG", "");
    setStruc(QStringLiteral("SR"), QStringLiteral("RAYONR"), "LEN_PIX", "T");
    ListWindow *list = open(QStringLiteral("SR"));
    ASSERT_NE(list, nullptr);
    // The grid starts with the code column: FAM, the second layout column, is grid column 2.
    list->grid()->setColumnWidth(2, 222);
    ViewSettingsWindow *w = views(*list);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("Цветовые настройки для \"") +
                                    list->windowTitle() + QLatin1Char('"'));

    const std::vector<ViewColumn> &rows = w->columns();
    const QStringList layout{"TN", "FAM", "IMIA", "OTCH", "NC", "DOLJ", "OKLAD", "YES_RAS"};
    ASSERT_GT(rows.size(), size_t(layout.size()));
    // The layout's columns come first, in layout order and ticked; the row number in the window
    // equals the place in the layout.
    for (int r = 0; r < layout.size(); ++r) {
        EXPECT_EQ(rows[size_t(r)].name, layout[r]);
        EXPECT_TRUE(rows[size_t(r)].visible) << r;
    }
    EXPECT_EQ(rows[1].width, 222);  // dragged in the list
    EXPECT_EQ(rows[6].width, 90);   // as stored
    EXPECT_EQ(rows[4].sprav, "NC"); // a book named by its field
    // insert() reports false for a name already in the set, so this catches a field offered twice,
    // while the check above it catches one that repeats a layout column.
    std::set<QString> names;
    for (size_t r = layout.size(); r < rows.size(); ++r) {
        EXPECT_FALSE(rows[r].visible) << rows[r].name.toStdString();
        EXPECT_FALSE(layout.contains(rows[r].name)) << rows[r].name.toStdString();
        EXPECT_TRUE(names.insert(rows[r].name).second) << rows[r].name.toStdString();
    }
    // Lengths given in characters are turned into pixels by the width of a zero in the grid's
    // font, plus 8. Were a zero 7 pixels wide, 20 characters would give 20 * 7 + 8 = 148, while
    // RAYONR's 15 is already in pixels and stays 15. Measuring the font here keeps the test
    // independent of the machine's fonts.
    const int zero = QFontMetrics(list->grid()->font()).horizontalAdvance(QLatin1Char('0'));
    const struct
    {
        const char *field, *caption;
        int width;
    } offered[] = {
        {"RESPR", "РегионРег", 20 * zero + 8},                // SHORT_MSG, TITLE_LEN characters
        {"CITYR", "Город адреса регистрации", 15 * zero + 8}, // no SHORT_MSG: FIELD_MSG
        {"RAYONR", "РайонРег", 15},                           // LEN_PIX: pixels
    };
    for (const auto &o : offered) {
        SCOPED_TRACE(o.field);
        const int r = rowOf(*w, QString::fromLatin1(o.field));
        ASSERT_GE(r, 0);
        EXPECT_EQ(rows[size_t(r)].caption, QString::fromUtf8(o.caption));
        EXPECT_EQ(rows[size_t(r)].width, o.width);
    }
    EXPECT_FALSE(w->readOnlyBox()->isEnabled());
    EXPECT_FALSE(w->fixedBox()->isEnabled());
    EXPECT_FALSE(w->books().empty());

    // "Вид" again brings the same window forward.
    list->button(QStringLiteral("SbView"))->click();
    // Counts the settings windows in the host, since window() would find the first one and not
    // notice a second.
    int open = 0;
    for (gui::ChildWindow *c : host.childWindows())
        open += qobject_cast<ViewSettingsWindow *>(c) ? 1 : 0;
    EXPECT_EQ(open, 1);
}

TEST_F(ViewSettingsTest, EachKindOffersTheFieldsOfItsOwnTable)
{
    // For each kind, a field its settings must offer, one they must not (an empty string skips
    // that check), and whether the two grid check boxes can be used.
    const struct
    {
        const char *kind, *offered, *notOffered;
        bool gridBoxes;
    } cases[] = {
        {"TAB", "INN", "", true},          // the employees' fields
        {"ARC", "DATTIME", "IMIA", false}, // the archived accruals, not the employees' archive
        {"VED", "MSG", "", false},
        {"JUR1", "DATN", "", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        ListWindow *list = open(QString::fromLatin1(c.kind));
        ASSERT_NE(list, nullptr);
        ViewSettingsWindow *w = views(*list);
        ASSERT_NE(w, nullptr);
        EXPECT_GE(rowOf(*w, QString::fromLatin1(c.offered)), 0);
        if (*c.notOffered) {
            EXPECT_LT(rowOf(*w, QString::fromLatin1(c.notOffered)), 0);
        }
        EXPECT_EQ(w->readOnlyBox()->isEnabled(), c.gridBoxes);
        EXPECT_EQ(w->fixedBox()->isEnabled(), c.gridBoxes);
        // Both windows go before the next kind is opened. Otherwise views() would find the
        // previous kind's settings first and check the wrong window.
        delete w;
        delete list;
    }
}

// The demonstration: an operator with only the common row unticks OKLAD and adds a bold rule
// for the hourly paid; his own row gets both memos, the common row stays, the list follows.
TEST_F(ViewSettingsTest, SavingWritesTheOperatorsOwnRowAndTheListFollows)
{
    // The operator is set before the list opens. FORMS has just the common row for this kind, so
    // the list starts from that row and saving has to add one for operator 5.
    host.user.UserId = 5;
    ASSERT_EQ(stored(QStringLiteral("SR")).size(), 1u);
    const StoredRow common = stored(QStringLiteral("SR"))[0];
    ListWindow *list = open(QStringLiteral("SR"));
    ASSERT_NE(list, nullptr);
    ASSERT_NE(columnOf(list->model(), QStringLiteral("OKLAD")), -1);
    // A guarded pointer, because a successful save closes the window; it turns null once the
    // window is really deleted.
    QPointer<ViewSettingsWindow> w = views(*list);
    ASSERT_TRUE(w);

    tick(*w, rowOf(*w, QStringLiteral("OKLAD")), false);
    w->pages()->setCurrentIndex(1);
    w->SbAddClick();
    w->ruleNameEdit()->setText(QString::fromUtf8("Почасовики"));
    // setText() does not emit textEdited, which Qt sends for typing alone, so the signal is sent
    // by hand for the name to reach the rule. The condition below gets there with setText() alone.
    emit w->ruleNameEdit()->textEdited(w->ruleNameEdit()->text());
    w->conditionEdit()->setText(QStringLiteral("TTAR=1"));
    gui::FontChoice bold{QStringLiteral("MS Sans Serif"), 8, Qt::black, true};
    answerFontDialog(bold);
    w->RzBitBtn1Click();
    EXPECT_TRUE(w->sample()->font().bold());
    EXPECT_TRUE(w->BitBtn1Click());
    // Deferred deletion waits for an event loop, and none runs in the test. Sending these events
    // by hand makes the window disappear now, so the check that follows means something.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w);

    const std::vector<StoredRow> rows = stored(QStringLiteral("SR"));
    ASSERT_EQ(rows.size(), 2u);
    // The common row is still first and the new one follows it, as a record added at the end of
    // the table does.
    EXPECT_EQ(rows[0].oper, 0);
    EXPECT_EQ(rows[0].list, common.list);
    EXPECT_EQ(rows[0].colors, common.colors);
    EXPECT_EQ(rows[1].oper, 5);
    EXPECT_FALSE(layoutNames(rows[1].list).contains(QStringLiteral("OKLAD")));
    // The common layout has eight columns; without OKLAD seven remain.
    EXPECT_EQ(layoutNames(rows[1].list).size(), 7);
    const std::vector<data::ColorRule> rules = readRules(rows[1].colors);
    ASSERT_EQ(rules.size(), readRules(common.colors).size() + 1);
    EXPECT_EQ(rules.back().name, QString::fromUtf8("Почасовики"));
    EXPECT_EQ(rules.back().condition, QStringLiteral("TTAR=1"));
    EXPECT_TRUE(rules.back().bold);

    // The list reopened with the new columns and rules: the hourly paid are bold.
    EXPECT_EQ(columnOf(list->model(), QStringLiteral("OKLAD")), -1);
    const int fam = columnOf(list->model(), QStringLiteral("FAM"));
    // The first five are hourly paid and must match TTAR=1. 1001 is the counter-example: without
    // it a list that turned every row bold would pass.
    for (const int tn : {1010, 1011, 1012, 1015, 1022, 1001}) {
        SCOPED_TRACE(tn);
        const int row = rowOfTn(*list, tn);
        ASSERT_GE(row, 0);
        const QFont f =
            list->model().data(list->model().index(row, fam), Qt::FontRole).value<QFont>();
        EXPECT_EQ(f.bold(), tn != 1001);
    }
    EXPECT_TRUE(messenger.messages.empty());
}

// A list opened again after "Записать" keeps the key that was active: the order, the key's
// caption and its title stay together, and a search on that key lands.
TEST_F(ViewSettingsTest, SavingKeepsTheActiveKeyItsOrderAndCaption)
{
    const struct
    {
        const char *kind;
        const char *tag; // the name key's
        const char *field;
    } cases[] = {{"SR", "SR_5", "FAM"}, {"ZAR", "ZAR_2", "FIO"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        ListWindow *list = open(QString::fromLatin1(c.kind));
        ASSERT_NE(list, nullptr);
        // Key 1 is the search by name, whose order has the tag given in the case. It is not the
        // key the list opens with, so a reopening that fell back to the default would be noticed.
        list->SelectSearchKey(1);
        ASSERT_EQ(list->model().order(), c.tag);
        QPointer<ViewSettingsWindow> w = views(*list);
        ASSERT_TRUE(w);
        EXPECT_TRUE(w->BitBtn1Click());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        EXPECT_EQ(list->ActiveKey(), 1);
        EXPECT_EQ(list->model().order(), c.tag);
        EXPECT_EQ(list->findChild<QLabel *>(QStringLiteral("RxLabelKey"))->text(), "ФИО");
        EXPECT_EQ(list->highlightedTitle(), list->searchKeys()[1].column);
        list->EnterFindPanel();
        // Typed in capitals while the stored name is in mixed case, so the search has to land
        // regardless of case. It works only if the active key and the table's order still agree
        // after the reopening.
        list->findEdit()->setText(QStringLiteral("КУЗН"));
        list->FindRecord();
        lists::ListModel &m = list->model();
        EXPECT_TRUE(m.recordText(m.currentRecNo(), QString::fromLatin1(c.field))
                        .startsWith(QStringLiteral("Кузнецов")));
    }
    EXPECT_TRUE(messenger.messages.empty());
}

TEST_F(ViewSettingsTest, SavingKeepsTheFirstColumnDropsEmptiedRulesAndKeepsConditionsWhole)
{
    // This kind stores its settings under a sub-kind, so the row is looked up by both, and at the
    // end no row may have appeared for the kind alone.
    ListWindow *list = open(QStringLiteral("KADRS"));
    ASSERT_NE(list, nullptr);
    const QString subKind = QString::fromUtf8("ВСЕ ПРИКАЗЫ");
    ASSERT_EQ(stored(QStringLiteral("KADRS"), subKind).size(), 1u);
    ViewSettingsWindow *w = views(*list);
    ASSERT_NE(w, nullptr);
    const QString first = w->columns()[0].name;
    // With every column unticked the list would have nothing to show; the save is expected to keep
    // the first column, and the stored layout and the reopened list must both have just that one.
    for (int r = 0; r < int(w->columns().size()); ++r)
        tick(*w, r, false);

    const size_t before = w->rules().size();
    w->SbAddClick();
    // The condition contains double quotes and Cyrillic letters, and has to come back from the
    // memo whole, quotes included.
    w->conditionEdit()->setText(QStringLiteral("ID=\"ПРИЕМ\""));
    w->SbAddClick();
    w->conditionEdit()->setText(QStringLiteral("TN>0"));
    w->conditionEdit()->clear(); // emptied: dropped
    w->SbAddClick();             // never given one: dropped
    ASSERT_TRUE(w->BitBtn1Click());

    const std::vector<StoredRow> rows = stored(QStringLiteral("KADRS"), subKind);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(layoutNames(rows[0].list), QStringList{first});
    const std::vector<data::ColorRule> rules = readRules(rows[0].colors);
    // Three rules were added and two of them have no condition at the time of saving, so one more
    // than before is stored.
    ASSERT_EQ(rules.size(), before + 1);
    // The first rule has an empty condition by nature and must survive the dropping of emptied
    // rules.
    EXPECT_TRUE(rules[0].condition.isEmpty());
    EXPECT_EQ(rules.back().condition, QString::fromUtf8("ID=\"ПРИЕМ\""));
    EXPECT_TRUE(stored(QStringLiteral("KADRS")).empty()); // no row without the sub-kind
    ASSERT_EQ(list->model().columnPlans().size(), 1u);
}

TEST_F(ViewSettingsTest, RulesKeepTheirOwnFontsColoursAndPlaces)
{
    ListWindow *list = open(QStringLiteral("SR"));
    ASSERT_NE(list, nullptr);
    ViewSettingsWindow *w = views(*list);
    ASSERT_NE(w, nullptr);
    // The number of rules before any is added, and so also the index of the first one added below.
    const int base = int(w->rules().size());
    // The base rule stays first: no arrow moves it, nor the rule below it up.
    w->selectRule(0);
    EXPECT_FALSE(w->button(QStringLiteral("SbDel"))->isEnabled());
    EXPECT_FALSE(w->button(QStringLiteral("SbUpRec"))->isEnabled());
    EXPECT_FALSE(w->button(QStringLiteral("SbDownRec"))->isEnabled());
    EXPECT_FALSE(w->conditionEdit()->isEnabled());

    // The two fonts differ in name, size, colour, bold and italic, so a setting that leaks from
    // one rule into the other shows in the checks.
    const gui::FontChoice a{QStringLiteral("Arial"), 12, QColor(255, 0, 0), true};
    const gui::FontChoice b{QStringLiteral("Courier New"), 10, QColor(0, 0, 255), false, true};
    w->SbAddClick();
    w->conditionEdit()->setText(QStringLiteral("TTAR=1"));
    answerFontDialog(a);
    w->RzBitBtn1Click();
    answerColorDialog(QColor(0, 255, 0));
    w->RzBitBtn2Click();
    w->SbAddClick();
    w->conditionEdit()->setText(QStringLiteral("TTAR=0"));
    answerFontDialog(b);
    w->RzBitBtn1Click();

    const auto &r = w->rules();
    ASSERT_EQ(int(r.size()), base + 2);
    // References into the window's own rules, good until the next move or deletion; the checks
    // after this block read w->rules() again.
    const data::ColorRule &ra = r[size_t(base)], &rb = r[size_t(base + 1)];
    EXPECT_EQ(ra.fontName, "Arial");
    EXPECT_EQ(ra.size, 12);
    EXPECT_TRUE(ra.bold);
    EXPECT_EQ(ra.fontColor, 0x0000FF); // stored as 0x00BBGGRR
    EXPECT_EQ(ra.background, 0x00FF00);
    EXPECT_EQ(rb.fontName, "Courier New");
    EXPECT_EQ(rb.size, 10);
    EXPECT_TRUE(rb.italic && !rb.bold);
    // Pure blue, QColor(0, 0, 255), lands in the highest of the three bytes: 0xFF0000. Red in the
    // rule above gives 0x0000FF, so swapped bytes would fail both checks.
    EXPECT_EQ(rb.fontColor, 0xFF0000);
    // No colour was chosen for this rule, so it keeps white and does not inherit the green of the
    // rule added before it.
    EXPECT_EQ(rb.background, data::kWhiteColor);

    // The last rule moves up, not past the base rule; deleting keeps the position.
    EXPECT_TRUE(w->button(QStringLiteral("SbUpRec"))->isEnabled());
    EXPECT_FALSE(w->button(QStringLiteral("SbDownRec"))->isEnabled());
    // The rule moves from base + 1 to base and the selection goes with it, so a repeated click
    // would go on moving the same rule.
    w->SbUpRecClick();
    EXPECT_EQ(w->rules()[size_t(base)].condition, "TTAR=0");
    EXPECT_EQ(w->ruleList()->currentRow(), base);
    w->selectRule(1);
    // Row 1 is right below the base rule, so the click must change nothing.
    w->SbUpRecClick();
    EXPECT_EQ(w->ruleList()->currentRow(), 1);
    // Deleting in the middle leaves the selection on the same row, now held by the next rule. Of
    // base + 2 rules base + 1 remain, with base as the last index; deleting that one leaves no
    // rule there, and the selection steps back to base - 1.
    w->SbDelClick();
    EXPECT_EQ(int(w->rules().size()), base + 1);
    EXPECT_EQ(w->ruleList()->currentRow(), 1);
    w->selectRule(base);
    w->SbDelClick();
    EXPECT_EQ(w->ruleList()->currentRow(), base - 1);
}

TEST_F(ViewSettingsTest, ColumnMovesFollowTheSelection)
{
    ListWindow *list = open(QStringLiteral("SR"));
    ASSERT_NE(list, nullptr);
    ViewSettingsWindow *w = views(*list);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->button(QStringLiteral("SbUp"))->isEnabled());
    w->selectColumn(1);
    // The caption is changed just before the move, so the checks can tell whether the move carries
    // the edited row along, with its caption, tick and selection, or merely swaps names.
    w->captionEdit()->setText(QStringLiteral("Ф"));
    emit w->captionEdit()->textEdited(QStringLiteral("Ф"));
    w->SbUpClick();
    EXPECT_EQ(w->columns()[0].name, "FAM");
    EXPECT_EQ(w->columns()[0].caption, QStringLiteral("Ф"));
    EXPECT_EQ(w->columnList()->topLevelItem(0)->text(0), QStringLiteral("Ф"));
    EXPECT_EQ(w->columnList()->topLevelItem(0)->checkState(0), Qt::Checked);
    EXPECT_EQ(w->columnList()->currentItem(), w->columnList()->topLevelItem(0));
    w->selectColumn(int(w->columns().size()) - 1);
    EXPECT_FALSE(w->button(QStringLiteral("SbDown"))->isEnabled());
    // Saved after the move, so the new order and the new caption have to make the whole way
    // through FORMS and back into the reopened list.
    ASSERT_TRUE(w->BitBtn1Click());
    EXPECT_EQ(list->model().columnPlans()[1].field, "FAM"); // after the code column
    EXPECT_EQ(list->model().columnPlans()[1].caption, QStringLiteral("Ф"));
}

TEST_F(ViewSettingsTest, AFailedWriteKeepsTheStoredMemosAndTheWindow)
{
    ListWindow *list = open(QStringLiteral("SR"));
    ASSERT_NE(list, nullptr);
    const StoredRow before = stored(QStringLiteral("SR"))[0];
    data::FormsStore store(dm, host.user);
    // Finds the record that a save would write, so that exactly this one can be locked. A record
    // number of 0 means there is no such row, and the test would then prove nothing.
    const uint32_t recNo = store.operatorRow(QStringLiteral("SR")).recNo;
    ASSERT_NE(recNo, 0u);
    // Declared in the test's own scope, so the second station is there for the whole of the save
    // and the checks after it.
    Station other;
    ASSERT_EQ(other.ask("lock " + table("FORMS") + " " + std::to_string(recNo)), "ok");

    QPointer<ViewSettingsWindow> w = views(*list);
    ASSERT_TRUE(w);
    tick(*w, rowOf(*w, QStringLiteral("OKLAD")), false);
    w->SbAddClick();
    w->conditionEdit()->setText(QStringLiteral("TTAR=1"));
    EXPECT_FALSE(w->BitBtn1Click());
    // Had the window been closed in spite of the failure, its deletion would be pending; sending
    // those events brings that to light before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    ASSERT_FALSE(messenger.messages.empty());
    EXPECT_TRUE(messenger.messages.back().text.startsWith(
        QString::fromUtf8("Не могу записать в FORMS!!!")));
    // One row still and both memos as before: a failed save may neither add a row nor leave one
    // memo new and the other old. The list keeps its OKLAD column as well.
    const std::vector<StoredRow> after = stored(QStringLiteral("SR"));
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].list, before.list);
    EXPECT_EQ(after[0].colors, before.colors);
    EXPECT_NE(columnOf(list->model(), QStringLiteral("OKLAD")), -1);
    // The settings wait for the next try.
    EXPECT_FALSE(w->columns()[size_t(rowOf(*w, QStringLiteral("OKLAD")))].visible);
    EXPECT_EQ(w->rules().back().condition, "TTAR=1");
}

TEST_F(ViewSettingsTest, AStatementListsCaptionKeepsOnePeriodAfterSaving)
{
    ListWindow *list = open(QStringLiteral("VED"));
    ASSERT_NE(list, nullptr);
    // Saving reopens the list, which sets its title again. Comparing with the title from before
    // the save shows a period that was added a second time.
    const QString caption = list->windowTitle();
    ViewSettingsWindow *w = views(*list);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->BitBtn1Click());
    EXPECT_EQ(list->windowTitle(), caption);
}

TEST_F(ViewSettingsTest, WithTheListClosedNothingIsSaved)
{
    ListWindow *list = open(QStringLiteral("SR"));
    ASSERT_NE(list, nullptr);
    QPointer<ViewSettingsWindow> w = views(*list);
    ASSERT_TRUE(w);
    const StoredRow before = stored(QStringLiteral("SR"))[0];
    tick(*w, 0, false);
    // The settings window outlives its list. Saving must notice that the list is gone, return
    // false without touching FORMS and leave the window open; the fixture deletes it afterwards.
    delete list;
    EXPECT_FALSE(w->BitBtn1Click());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w);
    EXPECT_EQ(stored(QStringLiteral("SR"))[0].list, before.list);
}

// ---- the expression builder ----

TEST_F(ViewSettingsTest, BuilderWritesIntoTheConditionWhileTheSettingsAreOpen)
{
    ListWindow *list = open(QStringLiteral("SR"));
    ASSERT_NE(list, nullptr);
    QPointer<ViewSettingsWindow> w = views(*list);
    ASSERT_TRUE(w);
    w->SbAddClick();
    w->conditionEdit()->setText(QStringLiteral("TTAR"));
    // The builder takes the condition's text when it opens, so the text is set first. Its own save
    // writes back into the same edit, and the rule follows from there.
    w->EditConditionButtonClick();
    QPointer<ExpressionWindow> b = window<ExpressionWindow>();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->windowTitle(),
              QString::fromUtf8("Конструктор выражений справочника \"Работники\""));
    EXPECT_EQ(b->expressionEdit()->text(), "TTAR");
    b->expressionEdit()->setText(QStringLiteral("TTAR=1"));
    b->BitBtn1Click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(b);
    EXPECT_EQ(w->conditionEdit()->text(), "TTAR=1");
    EXPECT_EQ(w->rules().back().condition, "TTAR=1");

    // With the settings closed first, "Записать" does nothing and the builder stays.
    w->EditConditionButtonClick();
    b = window<ExpressionWindow>();
    ASSERT_TRUE(b);
    b->expressionEdit()->setText(QStringLiteral("TTAR=0"));
    // Deletes the edit the builder was to write into. The builder must find that out for itself,
    // since writing through a stale pointer would crash here.
    delete w.data();
    b->BitBtn1Click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(b);
}

TEST_F(ViewSettingsTest, BuilderTestsTheExpressionOnTheListsTable)
{
    // The cases cover the three outcomes: an expression of a type other than logical, a logical
    // one that passes, and one that cannot be parsed. The table is given apart from the kind
    // because they can differ, as with ARC and ZARARC.
    const struct
    {
        const char *kind, *table, *expression, *message;
    } cases[] = {
        {"SR", "SPRRAB", "OKLAD", "Выражении имеет цифровой тип, д.б. логический"},
        {"SR", "SPRRAB", "TTAR=1 .and. OKLAD>1000", "К счастью, ошибок не обнаружено!!!"},
        {"SR", "SPRRAB", "DATR", "Выражении имеет тип дата, д.б. логический"},
        {"SR", "SPRRAB", "FAM", "Выражении имеет символьный тип, д.б. логический"},
        {"SR", "SPRRAB", "OKLAD >", "Ошибка в выражении"},
        {"ARC", "ZARARC", "SM>0 .and. MES=\"2025\"", "К счастью, ошибок не обнаружено!!!"},
        {"PSR", "SPRFL", "FAM=\"А\"", "К счастью, ошибок не обнаружено!!!"},
        {"VED", "VED", "IDDOC", "Выражении имеет символьный тип, д.б. логический"},
        {"JUR1", "JUR1", "DNI>3", "К счастью, ошибок не обнаружено!!!"},
    };
    // Stands in for the condition edit of the settings, so the builder is tested without them. It
    // is declared outside the loop and outlives each builder.
    QLineEdit target;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.kind) + ": " + c.expression);
        // Must precede Execute: the builder starts from the target's text, and the test button is
        // enabled only with an expression present.
        target.setText(QString::fromUtf8(c.expression));
        ExpressionWindow *b = ExpressionWindow::Execute(
            host, QString::fromLatin1(c.kind), QString::fromLatin1(c.table), &target, nullptr);
        ASSERT_TRUE(b->testButton()->isEnabled());
        b->testButton()->click();
        EXPECT_TRUE(b->infoPane()->toPlainText().contains(QString::fromUtf8(c.message)));
        b->expressionEdit()->clear();
        EXPECT_FALSE(b->testButton()->isEnabled());
        delete b;
    }
}

TEST_F(ViewSettingsTest, BuilderAddsFieldsAndFunctionsAndFiltersByType)
{
    QLineEdit target;
    ExpressionWindow *b = ExpressionWindow::Execute(host, QStringLiteral("TAB"),
                                                    QStringLiteral("SPRRAB"), &target, nullptr);
    // Searches the fields in the order they have at the moment of the call, so a row found earlier
    // is no longer valid after the order is switched; the lambda is called again for each use.
    const auto fieldRow = [&](const char *name) {
        for (size_t r = 0; r < b->fields().size(); ++r)
            if (b->fields()[r].name == QLatin1String(name))
                return int(r);
        return -1;
    };
    // The timesheet's builder shows the employees' fields.
    ASSERT_GE(fieldRow("OKLAD"), 0);
    ASSERT_GE(fieldRow("DATR"), 0);
    const QString firstByNumber = b->fields()[0].name;

    b->setCurrentField(fieldRow("OKLAD"));
    b->RzToolButton4Click();
    // setText() leaves the cursor at the end, so the next field is added after the typed operator
    // and not in front of it.
    b->expressionEdit()->setText(b->expressionEdit()->text() + QStringLiteral(">1 .and. "));
    b->RzToolButton4Click();
    EXPECT_EQ(b->expressionEdit()->text(), "OKLAD>1 .and. OKLAD");
    b->RzToolButton1Click(); // none selected: the first
    const QString first = b->functionList()->item(0)->text();
    EXPECT_EQ(b->expressionEdit()->text(), "OKLAD>1 .and. OKLAD" + first + "()");

    const int all = b->functionList()->count();
    // The current field is still OKLAD, a number, so the filter leaves the functions for numbers,
    // fewer than the full list.
    b->typeFilter()->setChecked(true);
    QStringList numeric;
    for (int i = 0; i < b->functionList()->count(); ++i)
        numeric << b->functionList()->item(i)->text();
    EXPECT_LT(numeric.size(), all);
    // Choosing a date field with the filter on must refill the list at once, without the box being
    // toggled.
    b->setCurrentField(fieldRow("DATR"));
    QStringList dates;
    for (int i = 0; i < b->functionList()->count(); ++i)
        dates << b->functionList()->item(i)->text();
    EXPECT_NE(dates, numeric);
    EXPECT_TRUE(b->infoPane()->toPlainText().contains(QStringLiteral("DATR")));
    b->typeFilter()->setChecked(false);
    EXPECT_EQ(b->functionList()->count(), all);

    // By name and back by number; the current field stays.
    b->RzToolButton2Click();
    EXPECT_EQ(b->order(), lists::FieldOrder::ByName);
    // The field is looked up through the grid's current row, because after sorting by name DATR
    // may be on another row; what must stay is the field, not the row number.
    EXPECT_EQ(b->fields()[size_t(b->fieldGrid()->currentIndex().row())].name, "DATR");
    b->RzToolButton2Click();
    EXPECT_EQ(b->fields()[0].name, firstByNumber);
    delete b;
}

} // namespace
} // namespace liststest
