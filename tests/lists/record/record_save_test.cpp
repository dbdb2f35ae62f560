// Saving a record, headless: the save over a record form of the demonstration base, a fake
// control map (what the user typed) and the form's table, which a test can make fail.
#include "record_fixture.h"

#include "lists/model/list_model.h"
#include "lists/record/record_save.h"
#include "lists/window/list_delete.h"

#include "common/dates.h"
#include "common/numbers.h"
#include "data/order_services.h"
#include "data/record_services.h"
#include "data/table_fields.h"
#include "xbase/error.h"
#include "xbase/table.h"

#include "../../data/data_fixture.h"
#include "../../xbase/child_process.h"

#include <chrono>
#include <thread>

namespace liststest {
namespace {

// The controls of a loaded form as the window shows them; a test types into them by name.
class FakeControls : public lists::RecordControls
{
public:
    FakeControls(const lists::RecordForm &form, const lists::RecordLoad &load) : form_(form)
    {
        for (size_t i = 0; i < form.elements().size(); ++i) {
            const lists::ElementValue &loaded = load.values[i];
            lists::ControlValue v;
            v.control = form.plans()[i].control;
            switch (v.control) {
            case lists::RecordControl::NumericEdit:
                v.number = loaded.hasNumber ? loaded.number : common::TextToNumber(loaded.text);
                break;
            case lists::RecordControl::LookupBox:
                v.key = loaded.hasNumber ? QVariant(qint64(loaded.number)) : QVariant(loaded.text);
                break;
            case lists::RecordControl::CheckBox:
                v.checked = loaded.checked;
                break;
            case lists::RecordControl::MaskEdit:
            case lists::RecordControl::DateEdit:
            case lists::RecordControl::ButtonEdit:
                v.text = loaded.text;
                break;
            default:
                continue;
            }
            values_.emplace(int(i), v);
        }
    }

    std::optional<lists::ControlValue> value(int element) const override
    {
        const auto found = values_.find(element);
        return found == values_.end() ? std::nullopt : std::optional(found->second);
    }
    void focus(int element) override { focused.push_back(form_.elements()[size_t(element)].Name); }

    lists::ControlValue &operator[](const char *name)
    {
        const int i = form_.builtElement(QString::fromLatin1(name));
        EXPECT_TRUE(values_.count(i)) << name;
        return values_[i];
    }
    void type(const char *name, const QString &text) { (*this)[name].text = text; }
    void key(const char *name, const QVariant &key) { (*this)[name].key = key; }
    // The window of this kind has no such control.
    void remove(const char *name) { values_.erase(form_.builtElement(QString::fromLatin1(name))); }

    std::vector<QString> focused;

private:
    const lists::RecordForm &form_;
    std::map<int, lists::ControlValue> values_;
};

// The form's table, whose post fails while `fail` is set, as a full disk makes it fail.
class FailingTable : public lists::FormSaveTable
{
public:
    using FormSaveTable::FormSaveTable;
    void post() override
    {
        if (fail)
            throw xbase::Error(xbase::ErrorCode::Io, "Нет места на диске");
        FormSaveTable::post();
    }
    bool fail = false;
};

class RecordSaveTest : public RecordTest
{
protected:
    // A record form as the window holds it after Execute, with its controls.
    struct Window
    {
        std::unique_ptr<lists::RecordForm> form;
        std::unique_ptr<FakeControls> controls;
        std::unique_ptr<FailingTable> table;
        std::unique_ptr<lists::RecordSave> save;
    };
    Window window(const QString &kind, const QString &subKind, char mode, int recNo,
                  qint64 group = 0)
    {
        Window w;
        dm.EditKind = kind;
        dm.EditId1 = subKind;
        w.form = std::make_unique<lists::RecordForm>(dm, host.user);
        const lists::RecordLoad load =
            w.form->load({kind, subKind, QLatin1Char(mode), group, recNo});
        w.controls = std::make_unique<FakeControls>(*w.form, load);
        w.table = std::make_unique<FailingTable>(*w.form);
        w.save = std::make_unique<lists::RecordSave>(dm, *w.form, *w.controls, *w.table);
        return w;
    }

    // The value of a field of a row, as the table shows it (numbers trimmed, dates dd.mm.yyyy).
    uint32_t rowCount(const QString &table)
    {
        data::TableObject t(QStringLiteral("probe"));
        data::OpenRequest r;
        r.folder = QStringLiteral("DBF\\");
        r.name = table;
        EXPECT_TRUE(dm.OpenApDBF(t, r).ok());
        const uint32_t n = t->countRows();
        dm.CloseTable(t);
        return n;
    }

    // Staff units: (1,1) with one free position, (1,2) full, (1,3) with two. The demonstration
    // base's own schedule is emptied first: these three are the whole schedule.
    void staffSchedule()
    {
        data::TableObject t(QStringLiteral("emptier"));
        data::OpenRequest r;
        r.folder = QStringLiteral("DBF\\");
        r.name = QStringLiteral("MANTABLE");
        r.exclusive = true;
        ASSERT_TRUE(dm.OpenApDBF(t, r).ok());
        t->zap();
        dm.CloseTable(t);
        unit11 = appendRow("MANTABLE", {{"NC", "1"}, {"DOLJ", "1"}, {"KOLS", "2"}, {"FREES", "1"}});
        unit12 = appendRow("MANTABLE", {{"NC", "1"}, {"DOLJ", "2"}, {"KOLS", "1"}, {"FREES", "0"}});
        unit13 = appendRow("MANTABLE", {{"NC", "1"}, {"DOLJ", "3"}, {"KOLS", "2"}, {"FREES", "2"}});
    }
    std::string frees(uint32_t unit) { return fieldOf(QStringLiteral("MANTABLE"), unit, "FREES"); }
    bool deletedRow(const QString &table, uint32_t recNo)
    {
        data::TableObject t(QStringLiteral("probe"));
        EXPECT_TRUE(openTable(t, table));
        t->goTo(recNo);
        const bool gone = t->isDeleted();
        dm.CloseTable(t);
        return gone;
    }

    // A stored order of the kind on the unit.
    uint32_t order(const char *kind, const char *number, const char *date, int nc1, int dolj1,
                   int nc2 = 0, int dolj2 = 0)
    {
        return appendRow("KADRS", {{"ID", kind},
                                   {"NUMP", number},
                                   {"DATP", date},
                                   {"TN", "1003"},
                                   {"NC1", std::to_string(nc1)},
                                   {"DOLJ1", std::to_string(dolj1)},
                                   {"NC2", std::to_string(nc2)},
                                   {"DOLJ2", std::to_string(dolj2)}});
    }

    // A new order of the kind typed with number, date and units.
    Window newOrder(const char *kind, const QString &number, const QString &date, int nc1,
                    int dolj1, int nc2 = 0, int dolj2 = 0)
    {
        Window w = window(QStringLiteral("KADRS"), QString::fromUtf8(kind), 'n', 0);
        w.controls->type("NUMP", number);
        w.controls->type("DATP", date);
        w.controls->type("TN", QStringLiteral("1003"));
        w.controls->key("NC1", nc1);
        w.controls->key("DOLJ1", dolj1);
        if (w.form->builtElement(QStringLiteral("NC2")) >= 0) {
            w.controls->key("NC2", nc2);
            w.controls->key("DOLJ2", dolj2);
        }
        return w;
    }

    uint32_t unit11 = 0, unit12 = 0, unit13 = 0;
};

// A second workstation (list_station.cpp): one command line in, one answer line out.
class Station : public testproc::LineSession
{
public:
    Station() : LineSession(MARDIAN_BINARY_DIR "/bin/lists_station") {}
};

std::vector<QString> errors(const common::RecordingMessenger &m)
{
    return m.texts(common::MessageKind::Error);
}

// The order number must not repeat within the year of the order's date; the order's own number
// and date are its own.
TEST_F(RecordSaveTest, RepeatedOrderNumbers)
{
    const uint32_t first = order("ОТПУСК", "5-К", "10.03.2025", 0, 0);
    order("ОТПУСК", "6-К", "12.03.2025", 0, 0);
    // A company-wide leave order 9-О of 2025 with one of its leave orders, and a company-wide
    // hiring order 8-К with none yet.
    appendRow("KADRS",
              {{"ID", "ПО ПРЕДПРИЯТИЮ"}, {"NUMP", "9-О"}, {"DATP", "01.04.2025"}, {"TYPEPR", "2"}});
    order("ОТПУСК", "9-О", "02.04.2025", 0, 0);
    appendRow("KADRS",
              {{"ID", "ПО ПРЕДПРИЯТИЮ"}, {"NUMP", "8-К"}, {"DATP", "01.04.2025"}, {"TYPEPR", "0"}});
    struct Case
    {
        const char *what;
        const char *kind;
        char mode;
        const char *number;
        const char *date;
        bool refused;
    } cases[] = {
        {"a new order with a taken number", "ОТПУСК", 'n', "5-К", "01.12.2025", true},
        {"a new order with that number in another year", "ОТПУСК", 'n', "5-К", "01.12.2024", false},
        {"the order itself, unchanged", "ОТПУСК", 'k', "5-К", "10.03.2025", false},
        {"the order given the number of another", "ОТПУСК", 'k', "6-К", "10.03.2025", true},
        {"another leave order under the company-wide leave order", "ОТПУСК", 'n', "9-О",
         "03.04.2025", false},
        {"a hiring order with the company-wide leave order's number", "ПРИЕМ", 'n', "9-О",
         "03.04.2025", true},
        {"a hiring order under the company-wide hiring order", "ПРИЕМ", 'n', "8-К", "03.04.2025",
         false},
        {"a leave order with the company-wide hiring order's number", "ОТПУСК", 'n', "8-К",
         "03.04.2025", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        messages().messages.clear();
        const uint32_t count = rowCount(QStringLiteral("KADRS"));
        Window w = window(QStringLiteral("KADRS"), QString::fromUtf8(c.kind), c.mode,
                          c.mode == 'k' ? int(first) : 0);
        w.controls->type("NUMP", QString::fromUtf8(c.number));
        w.controls->type("DATP", QString::fromUtf8(c.date));
        if (QString::fromUtf8(c.kind) == QStringLiteral("ПРИЕМ")) {
            w.controls->key("NC1", 2); // the demonstration schedule's turners have a free unit
            w.controls->key("DOLJ1", 5);
        }
        const lists::SaveOutcome outcome = w.save->Full(nullptr);
        if (c.refused) {
            EXPECT_EQ(outcome, lists::SaveOutcome::Refused);
            EXPECT_EQ(errors(messages()), std::vector<QString>{"Повторение номера приказа!!!"});
            EXPECT_EQ(w.controls->focused, std::vector<QString>{"NUMP"});
            EXPECT_EQ(rowCount(QStringLiteral("KADRS")), count);
        } else {
            EXPECT_EQ(outcome, lists::SaveOutcome::Saved);
            EXPECT_TRUE(messages().messages.empty());
        }
        w.form.reset();
    }
    EXPECT_EQ(QString::fromStdString(fieldOf(QStringLiteral("KADRS"), first, "NUMP")).trimmed(),
              "5-К");
}

// Hiring and transfer orders need a unit of the staff schedule with a free position, unless
// the settings say to ignore the schedule; new orders book and free positions.
TEST_F(RecordSaveTest, StaffUnitsOfNewOrders)
{
    staffSchedule();
    dm.AuthorName = QStringLiteral("Кадровик");
    struct Case
    {
        const char *what;
        const char *kind;
        int nc1, dolj1, nc2, dolj2;
        bool ignoreSchedule;
        const char *refusal; // nullptr: saved
        const char *focus;
        const char *frees11, *frees12, *frees13; // afterwards
    } cases[] = {
        {"hiring into a missing unit", "ПРИЕМ", 9, 9, 0, 0, false, "Нет в штатном расписании",
         "NC1", "1.00", "0.00", "2.00"},
        {"hiring into a full unit", "ПРИЕМ", 1, 2, 0, 0, false, "Нет свободных штатных единиц",
         "NC1", "1.00", "0.00", "2.00"},
        {"hiring into a full unit, schedule ignored", "ПРИЕМ", 1, 2, 0, 0, true, nullptr, "",
         "1.00", "0.00", "2.00"},
        {"hiring books one position", "ПРИЕМ", 1, 1, 0, 0, false, nullptr, "", "0.00", "0.00",
         "2.00"},
        {"a dismissal frees one", "УВОЛЬНЕНИЕ", 1, 2, 0, 0, false, nullptr, "", "1.00", "1.00",
         "2.00"},
        {"a transfer into a full unit", "ПЕРЕВОД", 1, 3, 1, 2, false,
         "Нет свободных штатных единиц", "NC2", "1.00", "0.00", "2.00"},
        {"a transfer frees one and books one", "ПЕРЕВОД", 1, 3, 1, 1, false, nullptr, "", "0.00",
         "0.00", "3.00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        setField(QStringLiteral("MANTABLE"), unit11, "FREES", "1");
        setField(QStringLiteral("MANTABLE"), unit12, "FREES", "0");
        setField(QStringLiteral("MANTABLE"), unit13, "FREES", "2");
        setField(QStringLiteral("ZSETUP"), 1, "IGNOREST", c.ignoreSchedule ? "T" : "F");
        dm.CloseAllFiles(); // the settings are read again
        data::OpenRequest settings;
        settings.folder = QStringLiteral("DBF\\");
        settings.name = QStringLiteral("ZSETUP");
        ASSERT_TRUE(dm.OpenApDBF(dm.TableSet, settings).ok());
        messages().messages.clear();
        const uint32_t count = rowCount(QStringLiteral("KADRS"));
        Window w = newOrder(c.kind, QString::number(&c - cases + 1) + QStringLiteral("-К"),
                            QStringLiteral("01.12.2025"), c.nc1, c.dolj1, c.nc2, c.dolj2);
        const lists::SaveOutcome outcome = w.save->Full(nullptr);
        if (c.refusal) {
            EXPECT_EQ(outcome, lists::SaveOutcome::Refused);
            EXPECT_EQ(errors(messages()), std::vector<QString>{QString::fromUtf8(c.refusal)});
            EXPECT_EQ(w.controls->focused, std::vector<QString>{QString::fromUtf8(c.focus)});
            EXPECT_EQ(rowCount(QStringLiteral("KADRS")), count);
        } else {
            EXPECT_EQ(outcome, lists::SaveOutcome::Saved);
            EXPECT_TRUE(messages().messages.empty());
            EXPECT_EQ(rowCount(QStringLiteral("KADRS")), count + 1);
            const uint32_t row = uint32_t(w.save->savedRecNo());
            EXPECT_EQ(fieldOf(QStringLiteral("KADRS"), row, "ID"),
                      QString::fromUtf8(c.kind).leftJustified(20).toStdString());
            EXPECT_EQ(
                QString::fromStdString(fieldOf(QStringLiteral("KADRS"), row, "AUTHOR")).trimmed(),
                "Кадровик");
        }
        w.form.reset();
        EXPECT_EQ(frees(unit11), c.frees11);
        EXPECT_EQ(frees(unit12), c.frees12);
        EXPECT_EQ(frees(unit13), c.frees13);
    }
}

// The demonstration base's own schedule: its turners' unit (row 10) has one free position, which
// a hiring order takes; the next hiring finds the unit full.
TEST_F(RecordSaveTest, HiringBooksAUnitOfTheDemoSchedule)
{
    const uint32_t turners = 10;
    ASSERT_EQ(fieldOf(QStringLiteral("MANTABLE"), turners, "DOLJ"), "5");
    EXPECT_EQ(frees(turners), "1.00");
    Window w = newOrder("ПРИЕМ", QStringLiteral("70-К"), QStringLiteral("17.12.2025"), 2, 5);
    EXPECT_EQ(w.save->Full(nullptr), lists::SaveOutcome::Saved);
    EXPECT_TRUE(messages().messages.empty());
    EXPECT_EQ(frees(turners), "0.00");
    w.form.reset();
    Window next = newOrder("ПРИЕМ", QStringLiteral("71-К"), QStringLiteral("18.12.2025"), 2, 5);
    EXPECT_EQ(next.save->Full(nullptr), lists::SaveOutcome::Refused);
    EXPECT_EQ(errors(messages()), std::vector<QString>{"Нет свободных штатных единиц"});
}

// An edited order is checked and booked only when its unit changed, so saving an unchanged
// order that took the last position again is no refusal and books nothing.
TEST_F(RecordSaveTest, StaffUnitsOfEditedOrders)
{
    staffSchedule();
    setField(QStringLiteral("MANTABLE"), unit11, "FREES", "0"); // the order took the last one
    const uint32_t hiring = order("ПРИЕМ", "1-К", "01.12.2025", 1, 1);
    const uint32_t transfer = order("ПЕРЕВОД", "2-К", "02.12.2025", 1, 3, 1, 1);
    struct Case
    {
        const char *what;
        uint32_t row;
        const char *kind;
        int nc1, dolj1, nc2, dolj2;
        const char *refusal;
        const char *frees11, *frees12, *frees13;
    } cases[] = {
        {"an unchanged hiring order", hiring, "ПРИЕМ", 1, 1, 0, 0, nullptr, "0.00", "0.00", "2.00"},
        {"a hiring order moved to a full unit", hiring, "ПРИЕМ", 1, 2, 0, 0,
         "Нет свободных штатных единиц", "0.00", "0.00", "2.00"},
        {"a hiring order moved to a free unit", hiring, "ПРИЕМ", 1, 3, 0, 0, nullptr, "1.00",
         "0.00", "1.00"},
        {"an unchanged transfer", transfer, "ПЕРЕВОД", 1, 3, 1, 1, nullptr, "1.00", "0.00", "1.00"},
        {"a transfer now from another unit", transfer, "ПЕРЕВОД", 1, 2, 1, 1, nullptr, "1.00",
         "1.00", "0.00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        messages().messages.clear();
        Window w = window(QStringLiteral("KADRS"), QString::fromUtf8(c.kind), 'k', int(c.row));
        w.controls->key("NC1", c.nc1);
        w.controls->key("DOLJ1", c.dolj1);
        if (c.nc2) {
            w.controls->key("NC2", c.nc2);
            w.controls->key("DOLJ2", c.dolj2);
        }
        const lists::SaveOutcome outcome = w.save->Full(nullptr);
        if (c.refusal) {
            EXPECT_EQ(outcome, lists::SaveOutcome::Refused);
            EXPECT_EQ(errors(messages()), std::vector<QString>{QString::fromUtf8(c.refusal)});
        } else {
            EXPECT_EQ(outcome, lists::SaveOutcome::Saved);
            EXPECT_TRUE(messages().messages.empty());
            EXPECT_EQ(w.save->savedRecNo(), int(c.row));
        }
        w.form.reset();
        EXPECT_EQ(frees(unit11), c.frees11);
        EXPECT_EQ(frees(unit12), c.frees12);
        EXPECT_EQ(frees(unit13), c.frees13);
    }
}

// Deleting an order from the order list gives back exactly what its save booked, and a
// company-wide order's delete does so for every linked order of its year it takes with it.
TEST_F(RecordSaveTest, DeletingAnOrderGivesBackWhatItsSaveBooked)
{
    staffSchedule();
    struct Typed
    {
        const char *kind;
        const char *number;
        int nc1, dolj1, nc2, dolj2;
    };
    struct Case
    {
        const char *what;
        std::vector<Typed> orders; // saved through the window, in this order
        bool companyWide;          // a company-wide order of number 5-К links them
        const char *booked11, *booked12, *booked13; // after the saves
    } cases[] = {
        {"a hiring", {{"ПРИЕМ", "1-К", 1, 1, 0, 0}}, false, "0.00", "0.00", "2.00"},
        {"a dismissal", {{"УВОЛЬНЕНИЕ", "2-К", 1, 2, 0, 0}}, false, "1.00", "1.00", "2.00"},
        {"a transfer", {{"ПЕРЕВОД", "3-К", 1, 3, 1, 1}}, false, "0.00", "0.00", "3.00"},
        {"a company-wide order",
         {{"ПРИЕМ", "5-К", 1, 3, 0, 0}, {"ПРИЕМ", "5/2-К", 1, 1, 0, 0}},
         true,
         "0.00",
         "0.00",
         "1.00"},
    };
    // An order of another year carrying the same company-wide number is not linked to it.
    const uint32_t earlier = order("УВОЛЬНЕНИЕ", "5-К", "10.12.2024", 1, 2);
    setField(QStringLiteral("KADRS"), earlier, "PARENT", "5-К");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint32_t> saved;
        for (const Typed &t : c.orders) {
            Window w = newOrder(t.kind, QString::fromUtf8(t.number), QStringLiteral("01.12.2025"),
                                t.nc1, t.dolj1, t.nc2, t.dolj2);
            ASSERT_EQ(w.save->Full(nullptr), lists::SaveOutcome::Saved);
            saved.push_back(uint32_t(w.save->savedRecNo()));
        }
        uint32_t deleted = saved[0];
        if (c.companyWide) {
            deleted = appendRow("KADRS", {{"ID", "ПО ПРЕДПРИЯТИЮ"},
                                          {"NUMP", "5-К"},
                                          {"DATP", "01.12.2025"},
                                          {"TYPEPR", "0"},
                                          {"FIO", "О приеме сотрудников на работу"}});
            for (const uint32_t linked : saved)
                setField(QStringLiteral("KADRS"), linked, "PARENT", "5-К");
        }
        EXPECT_EQ(frees(unit11), c.booked11);
        EXPECT_EQ(frees(unit12), c.booked12);
        EXPECT_EQ(frees(unit13), c.booked13);

        lists::ListModel list(dm, host.user);
        ASSERT_TRUE(list.open({QStringLiteral("KADRS")}));
        lists::CommandRow row;
        row.openKind = row.listKind = QStringLiteral("KADRS");
        row.recNo = int(deleted);
        messages().messages.clear();
        messages().defaultAnswer = common::DialogResult::Yes;
        EXPECT_TRUE(lists::RowDelete(dm, messages(), list).run(row, nullptr, 0, 0));
        messages().defaultAnswer = common::DialogResult::No;
        EXPECT_TRUE(errors(messages()).empty());
        if (c.companyWide) {
            EXPECT_EQ(messages().texts(common::MessageKind::Confirm),
                      std::vector<QString>{"О приеме сотрудников на работу\rПриказ \"ПО "
                                           "ПРЕДПРИЯТИЮ\" Номер 5-К\rи связанные с ним приказы "
                                           "по сотрудникам (2)\rбудут удалены. Подтвердите "
                                           "удаление !"});
        }

        EXPECT_EQ(frees(unit11), "1.00");
        EXPECT_EQ(frees(unit12), "0.00");
        EXPECT_EQ(frees(unit13), "2.00");
        for (const uint32_t order : saved)
            EXPECT_TRUE(deletedRow(QStringLiteral("KADRS"), order));
    }
    EXPECT_FALSE(deletedRow(QStringLiteral("KADRS"), earlier));
}

// A unit another workstation holds stops the delete whole: the order stays, no unit moves.
TEST_F(RecordSaveTest, AnOrderWhoseUnitIsHeldElsewhereStays)
{
    staffSchedule();
    Window w = newOrder("ПЕРЕВОД", QStringLiteral("1-К"), QStringLiteral("01.12.2025"), 1, 3, 1, 1);
    ASSERT_EQ(w.save->Full(nullptr), lists::SaveOutcome::Saved);
    const uint32_t saved = uint32_t(w.save->savedRecNo());
    w.form.reset();
    lists::ListModel list(dm, host.user);
    ASSERT_TRUE(list.open({QStringLiteral("KADRS")}));
    lists::CommandRow row;
    row.openKind = row.listKind = QStringLiteral("KADRS");
    row.recNo = int(saved);
    Station other;
    ASSERT_EQ(
        other.ask("lock " + (file("DBF") / "MANTABLE").string() + " " + std::to_string(unit11)),
        "ok");
    messages().defaultAnswer = common::DialogResult::Yes;
    EXPECT_FALSE(lists::RowDelete(dm, messages(), list).run(row, nullptr, 0, 0));
    messages().defaultAnswer = common::DialogResult::No;
    EXPECT_EQ(errors(messages()),
              std::vector<QString>{"Приказ не удален: его запись или строка штатного расписания "
                                   "заняты другим пользователем."});
    EXPECT_FALSE(deletedRow(QStringLiteral("KADRS"), saved));
    EXPECT_EQ(frees(unit11), "0.00");
    EXPECT_EQ(frees(unit13), "3.00");
}

// A window without the unit's look-up boxes neither checks nor books, also when editing.
TEST_F(RecordSaveTest, OrdersWithoutUnitBoxesLeaveTheScheduleAlone)
{
    staffSchedule();
    const uint32_t hiring = order("ПРИЕМ", "1-К", "01.12.2025", 1, 1);
    Window w = window(QStringLiteral("KADRS"), QStringLiteral("ПРИЕМ"), 'k', int(hiring));
    w.controls->remove("NC1");
    w.controls->remove("DOLJ1");
    EXPECT_EQ(w.save->Full(nullptr), lists::SaveOutcome::Saved);
    w.form.reset();
    EXPECT_EQ(frees(unit11), "1.00");
    EXPECT_EQ(fieldOf(QStringLiteral("KADRS"), hiring, "NC1"), "1");
}

// Who is marked for recalculation, and which row the list goes to.
TEST_F(RecordSaveTest, RecalculationMarksAndTheListsRow)
{
    auto marks = [this] {
        std::string out;
        data::TableObject t(QStringLiteral("probe"));
        data::OpenRequest r;
        r.folder = QStringLiteral("DBF\\");
        r.name = QStringLiteral("SPRRAB");
        EXPECT_TRUE(dm.OpenApDBF(t, r).ok());
        for (t->goTop(); !t->eof(); t->skip())
            out += t->logical(t->fieldIndex("NO_RAS")) ? 'T' : 'F';
        dm.CloseTable(t);
        return out;
    };
    auto markAll = [this] {
        data::TableObject t(QStringLiteral("writer"));
        data::OpenRequest r;
        r.folder = QStringLiteral("DBF\\");
        r.name = QStringLiteral("SPRRAB");
        ASSERT_TRUE(dm.OpenApDBF(t, r).ok());
        for (t->goTop(); !t->eof(); t->skip()) {
            t->edit();
            t->setLogical(t->fieldIndex("NO_RAS"), true);
            t->post();
        }
        dm.CloseTable(t);
    };
    const uint32_t employee = rowWhere(QStringLiteral("SPRRAB"), "TN = 1003");
    const std::string all(marks().size(), 'T');
    std::string one = all;
    one[employee - 1] = 'F';
    ASSERT_TRUE(data::SetDateOt(dm, QStringLiteral("202512")));
    const int parameters = int(dm.TableParm->recno());
    struct Case
    {
        const char *kind;
        int recNo;
        std::string marksAfter;
    } cases[] = {
        {"SR", int(employee), one},
        {"PRM", parameters, std::string(all.size(), 'F')},
        {"VOP", int(rowWhere(QStringLiteral("SPRVOP"), "VOP > 0")), all},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        markAll();
        dm.ReselectRow = 0;
        Window w = window(QString::fromLatin1(c.kind), {}, 'k', c.recNo);
        EXPECT_EQ(w.save->Full(nullptr), lists::SaveOutcome::Saved);
        for (const common::MessageRequest &m : messages().messages)
            ADD_FAILURE() << m.text.toStdString();
        w.form.reset();
        EXPECT_EQ(marks(), c.marksAfter);
        // The row goes back to the window's caller only, never to whichever list is
        // activated next.
        EXPECT_EQ(w.save->savedRecNo(), c.recNo);
        EXPECT_EQ(dm.ReselectRow, 0);
    }
}

// The demonstration base's pay month, December 2025, as the start installs it, for a test.
struct DemoPayMonth
{
    DemoPayMonth()
    {
        common::SetPayMonthProvider([] { return QStringLiteral("202512"); });
    }
    ~DemoPayMonth() { common::SetPayMonthProvider({}); }
};

// A hiring or dismissal date saved inside the pay month (December 2025: calendar 1 has 22
// working days of 8 hours, 31 December is a holiday) offers to fill the employee's timesheet by
// the dates, as the closing fills the next month's; "Да" writes it and marks him for
// recalculation, "Нет" keeps the row as it is. A date outside the month, one saved unchanged, a
// timesheet that holds the figures already, or an order of another kind asks nothing.
TEST_F(RecordSaveTest, DatesInThePayMonthFillTheTimesheet)
{
    using Answer = common::DialogResult;
    const DemoPayMonth month;
    const uint32_t employee = rowWhere(QStringLiteral("SPRRAB"), "TN = 1003");
    struct Case
    {
        const char *what;
        const char *kind;   // "SR": his card; else an order of that kind for him
        const char *stored; // his DATU before the save, with its timesheet
        const char *field;  // what the save types
        const char *date;
        Answer answer;
        bool asked;
        const char *den, *chas, *noRas; // his row afterwards
    } cases[] = {
        {"a dismissal in the card", "SR", "", "DATU", "16.12.2025", Answer::Yes, true, "12",
         "96.00", "F"},
        {"a dismissal in the card, not filled", "SR", "", "DATU", "16.12.2025", Answer::No, true,
         "22", "176.00", "F"},
        {"a hiring in the card", "SR", "", "DATP", "22.12.2025", Answer::Yes, true, "7", "56.00",
         "F"},
        {"a dismissal taken back", "SR", "16.12.2025", "DATU", "  .  .    ", Answer::Yes, true,
         "22", "176.00", "F"},
        {"a dismissal saved again", "SR", "16.12.2025", "DATU", "16.12.2025", Answer::Yes, false,
         "12", "96.00", "F"},
        {"a dismissal after the month", "SR", "", "DATU", "16.01.2026", Answer::Yes, false, "22",
         "176.00", "F"},
        {"a dismissal on the month's last day", "SR", "", "DATU", "31.12.2025", Answer::Yes, false,
         "22", "176.00", "F"},
        {"a dismissal order", "УВОЛЬНЕНИЕ", "", "DAT1", "16.12.2025", Answer::Yes, true, "12",
         "96.00", "F"},
        {"a hiring order", "ПРИЕМ", "", "DAT1", "22.12.2025", Answer::Yes, true, "7", "56.00", "F"},
        {"a leave order", "ОТПУСК", "", "DAT1", "16.12.2025", Answer::Yes, false, "22", "176.00",
         "T"},
    };
    auto field = [&](const char *name) {
        return QString::fromStdString(fieldOf(QStringLiteral("SPRRAB"), employee, name))
            .trimmed()
            .toStdString();
    };
    int number = 80;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A stored dismissal came with its timesheet.
        const bool dismissed = *c.stored != 0;
        setField(QStringLiteral("SPRRAB"), employee, "DATP", "01.06.2021");
        setField(QStringLiteral("SPRRAB"), employee, "DATU", c.stored);
        setField(QStringLiteral("SPRRAB"), employee, "DEN", dismissed ? "12" : "22");
        setField(QStringLiteral("SPRRAB"), employee, "CHAS", dismissed ? "96" : "176");
        setField(QStringLiteral("SPRRAB"), employee, "NO_RAS", "T");
        messages().messages.clear();
        messages().scriptAnswer(c.answer);
        const bool card = std::string(c.kind) == "SR";
        Window w = card ? window(QStringLiteral("SR"), {}, 'k', int(employee))
                        : window(QStringLiteral("KADRS"), QString::fromUtf8(c.kind), 'n', 0);
        if (!card) {
            w.controls->type("NUMP", QString::number(number++) + QStringLiteral("-К"));
            w.controls->type("DATP", QStringLiteral("01.12.2025"));
            w.controls->type("TN", QStringLiteral("1003"));
            if (w.form->builtElement(QStringLiteral("NC1")) >= 0) {
                w.controls->key("NC1", 2); // the turners' unit, with a free position
                w.controls->key("DOLJ1", 5);
            }
        }
        w.controls->type(c.field, QString::fromUtf8(c.date));
        EXPECT_EQ(w.save->Full(nullptr), lists::SaveOutcome::Saved);
        w.form.reset();
        const std::vector<QString> asked = messages().texts(common::MessageKind::Confirm);
        EXPECT_EQ(asked.size(), c.asked ? 1u : 0u);
        EXPECT_EQ(messages().messages.size(), asked.size());
        EXPECT_EQ(field("DEN"), c.den);
        EXPECT_EQ(field("CHAS"), c.chas);
        EXPECT_EQ(field("NO_RAS"), c.noRas);
    }
}

// The question says whose timesheet, which month, by which date, and what it will hold.
TEST_F(RecordSaveTest, TheTimesheetQuestionNamesTheEmployeeTheDateAndTheFigures)
{
    const DemoPayMonth month;
    const uint32_t employee = rowWhere(QStringLiteral("SPRRAB"), "TN = 1003");
    Window w = window(QStringLiteral("SR"), {}, 'k', int(employee));
    w.controls->type("DATP", QStringLiteral("15.12.2025"));
    w.controls->type("DATU", QStringLiteral("19.12.2025"));
    EXPECT_EQ(w.save->Full(nullptr), lists::SaveOutcome::Saved);
    EXPECT_EQ(messages().texts(common::MessageKind::Confirm),
              std::vector<QString>{QStringLiteral(
                  "Заполнить табель сотрудника 1003 Морозова Елена Андреевна за декабрь 2025 года "
                  "по датам приема 15.12.2025 и увольнения 19.12.2025?\n"
                  "Будет дней 5, часов 40.00 (в табеле дней 22, часов 176.00).")});
}

// Another workstation edits the employee's card: the order is saved all the same, and the
// timesheet it could not fill is said, not passed over.
TEST_F(RecordSaveTest, ATimesheetAnotherWorkstationHoldsIsNotFilledAndSaid)
{
    const DemoPayMonth month;
    const uint32_t employee = rowWhere(QStringLiteral("SPRRAB"), "TN = 1003");
    const uint32_t ordersBefore = rowCount(QStringLiteral("KADRS"));
    // The first open of the test's base brings its index up to date, which a held table cannot.
    ASSERT_TRUE(data::detail::ScratchTable(dm, "SPRRAB", "SR_1").isOpen());
    dm.CloseAllFiles();
    const datatest::Holder station(file("DBF/SPRRAB.dbf"), false, employee);
    ASSERT_TRUE(station.holding());
    messages().scriptAnswer(common::DialogResult::Yes);
    Window w = window(QStringLiteral("KADRS"), QStringLiteral("УВОЛЬНЕНИЕ"), 'n', 0);
    w.controls->type("NUMP", QStringLiteral("80-К"));
    w.controls->type("DATP", QStringLiteral("01.12.2025"));
    w.controls->type("TN", QStringLiteral("1003"));
    w.controls->type("DAT1", QStringLiteral("16.12.2025"));
    EXPECT_EQ(w.save->Full(nullptr), lists::SaveOutcome::Saved);
    w.form.reset();
    EXPECT_EQ(rowCount(QStringLiteral("KADRS")), ordersBefore + 1);
    EXPECT_EQ(messages().texts(common::MessageKind::Confirm).size(), 1u);
    const std::vector<QString> errors = messages().texts(common::MessageKind::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Табель не заполнен: ")))
        << errors[0].toStdString();
    EXPECT_EQ(fieldOf(QStringLiteral("SPRRAB"), employee, "DEN"), "22");
}

// A new row of a grouped table goes into the caller's group; an edited one keeps its own.
TEST_F(RecordSaveTest, GroupsOfNewAndEditedRows)
{
    const uint32_t employee = rowWhere(QStringLiteral("SPRRAB"), "TN = 1003");
    setField(QStringLiteral("SPRRAB"), employee, "PARENT", "7");
    {
        Window w = window(QStringLiteral("SR"), {}, 'k', int(employee), 3);
        EXPECT_EQ(w.save->Full(nullptr), lists::SaveOutcome::Saved);
    }
    EXPECT_EQ(fieldOf(QStringLiteral("SPRRAB"), employee, "PARENT"), "7");
    Window w = window(QStringLiteral("SR"), {}, 'n', int(employee), 3);
    w.controls->type("TN", QStringLiteral("4321"));
    w.controls->type("FAM", QStringLiteral("Новикова"));
    EXPECT_EQ(w.save->Full(nullptr), lists::SaveOutcome::Saved);
    const uint32_t fresh = uint32_t(w.save->savedRecNo());
    w.form.reset();
    EXPECT_NE(fresh, employee);
    EXPECT_EQ(fieldOf(QStringLiteral("SPRRAB"), fresh, "PARENT"), "3");
    EXPECT_EQ(fieldOf(QStringLiteral("SPRRAB"), fresh, "TN"), "4321");
    EXPECT_EQ(fieldOf(QStringLiteral("SPRRAB"), fresh, "NO_RAS"), "F");
    EXPECT_TRUE(messages().messages.empty());
}

// What each control writes into its field.
TEST_F(RecordSaveTest, ControlsIntoFields)
{
    const uint32_t employee = rowWhere(QStringLiteral("SPRRAB"), "TN = 1003");
    struct Case
    {
        const char *field;
        std::function<void(FakeControls &)> type;
        std::string stored;
    } cases[] = {
        {"DATU", [](FakeControls &c) { c.type("DATU", QStringLiteral("  .  .    ")); }, ""},
        {"DATU", [](FakeControls &c) { c.type("DATU", QStringLiteral("03.04.2025")); },
         "03.04.2025"},
        {"OKLAD", [](FakeControls &c) { c["OKLAD"].number = 1234.5; }, "1234.50"},
        {"NC", [](FakeControls &c) { c.key("NC", qint64(12)); }, "12"},
        {"ZT", [](FakeControls &c) { c.key("ZT", QStringLiteral("А17")); }, "А17"},
        {"FAM", [](FakeControls &c) { c.type("FAM", QStringLiteral("Морозова-Юдина")); },
         "Морозова-Юдина"},
        {"YES_RAS", [](FakeControls &c) { c["YES_RAS"].checked = false; }, "F"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        Window w = window(QStringLiteral("SR"), {}, 'k', int(employee));
        c.type(*w.controls);
        EXPECT_EQ(w.save->Full(nullptr), lists::SaveOutcome::Saved);
        w.form.reset();
        const QString stored =
            QString::fromStdString(fieldOf(QStringLiteral("SPRRAB"), employee, c.field));
        EXPECT_EQ(common::DateTextOrEmpty(stored).trimmed().toStdString(), c.stored);
    }
    EXPECT_TRUE(messages().messages.empty());
}

// A typed date that is no date refuses the save, full or plain, before anything is written: the
// warning names the field as the user knows it, not by the table's field name, and the field
// takes the focus.
TEST_F(RecordSaveTest, ADateThatIsNoDateIsRefusedByTheFieldsCaption)
{
    const uint32_t employee = rowWhere(QStringLiteral("SPRRAB"), "TN = 1003");
    struct Case
    {
        const char *field, *typed, *warning;
        bool plain;
    } cases[] = {
        {"DATR", "31.02.2025", "Неверная дата для поля \"Дата рождения\": 31.02.2025", false},
        {"DATU", "15.13.2025", "Неверная дата для поля \"Дата увольнения\": 15.13.2025", false},
        {"DATR", "29.02.2023", "Неверная дата для поля \"Дата рождения\": 29.02.2023", true},
    };
    const std::string before = fieldOf(QStringLiteral("SPRRAB"), employee, "DATR");
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed);
        messages().messages.clear();
        Window w = window(QStringLiteral("SR"), {}, 'k', int(employee));
        w.controls->type(c.field, QString::fromUtf8(c.typed));
        EXPECT_EQ(c.plain ? w.save->Plain(nullptr) : w.save->Full(nullptr),
                  lists::SaveOutcome::Refused);
        EXPECT_EQ(messages().texts(common::MessageKind::Warning),
                  std::vector<QString>{QString::fromUtf8(c.warning)});
        EXPECT_EQ(messages().messages.size(), 1u);
        EXPECT_EQ(w.controls->focused, std::vector<QString>{QString::fromLatin1(c.field)});
        w.form.reset();
        EXPECT_EQ(fieldOf(QStringLiteral("SPRRAB"), employee, "DATR"), before);
    }
}

// An address element writes its text and the nine parts into the fields its description
// names; an empty name and a field the table lacks are passed over.
TEST_F(RecordSaveTest, AddressPartsIntoTheirFields)
{
    describe(QStringLiteral("SR"), {},
             QStringLiteral("Type=List, Name=COM, Caption=\"Лист\";\r\n"
                            "Type=ComboEdit, Name=ADDRES, Parent=COM, KLADR=\"INDEKSR,RESPR,"
                            "RAYONR,CITYR,,STREETR,HOUSER,NOFIELD,FLATR\";\r\n"));
    const uint32_t employee = rowWhere(QStringLiteral("SPRRAB"), "TN = 1003");
    Window w = window(QStringLiteral("SR"), {}, 'k', int(employee));
    const int address = w.form->builtElement(QStringLiteral("ADDRES"));
    ASSERT_GE(address, 0);
    w.form->elements()[size_t(address)].Address.parts = {
        "620000", "Свердловская", "Район", "Екатеринбург", "Поселок", "Ленина", "5", "1", "12"};
    w.controls->type("ADDRES", QStringLiteral("620000,Свердловская,,Екатеринбург,,Ленина,5,1,12"));
    EXPECT_EQ(w.save->Full(nullptr), lists::SaveOutcome::Saved);
    w.form.reset();
    EXPECT_TRUE(messages().messages.empty());
    struct
    {
        const char *field;
        const char *value;
    } expected[] = {{"INDEKSR", "620000"}, {"RESPR", "Свердловская"},
                    {"RAYONR", "Район"},   {"CITYR", "Екатеринбург"},
                    {"COUNTRYR", ""},      {"STREETR", "Ленина"},
                    {"HOUSER", "5"},       {"BULKR", ""},
                    {"FLATR", "12"}};
    for (const auto &e : expected)
        EXPECT_EQ(
            QString::fromStdString(fieldOf(QStringLiteral("SPRRAB"), employee, e.field)).trimmed(),
            QString::fromUtf8(e.value))
            << e.field;
    EXPECT_EQ(
        QString::fromStdString(fieldOf(QStringLiteral("SPRRAB"), employee, "ADDRES")).trimmed(),
        "620000,Свердловская,,Екатеринбург,,Ленина,5,1,12");
}

// A write that fails leaves the base as it was: the row, the row count and the staff schedule;
// the user is told why in the "Внимание!" box.
TEST_F(RecordSaveTest, AFailedWriteChangesNothing)
{
    staffSchedule();
    const uint32_t ordersBefore = rowCount(QStringLiteral("KADRS"));
    const uint32_t hiring = order("ПРИЕМ", "1-К", "01.12.2025", 1, 3);
    const fs::path kadrs = file("DBF/KADRS.dbf");
    struct Case
    {
        const char *what;
        char mode;
        bool lockedElsewhere;
    } cases[] = {
        {"a new order, the disk full", 'n', false},
        {"a moved order, the disk full", 'k', false},
        {"a moved order another workstation edits", 'k', true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        messages().messages.clear();
        dm.CloseAllFiles();
        const QByteArray before = datatest::readBytes(kadrs);
        {
            std::unique_ptr<datatest::Holder> station;
            if (c.lockedElsewhere) {
                station = std::make_unique<datatest::Holder>(kadrs, false, hiring);
                ASSERT_TRUE(station->holding());
            }
            Window w =
                c.mode == 'n'
                    ? newOrder("ПРИЕМ", QStringLiteral("9-К"), QStringLiteral("03.12.2025"), 1, 1)
                    : window(QStringLiteral("KADRS"), QStringLiteral("ПРИЕМ"), 'k', int(hiring));
            if (c.mode == 'k')
                w.controls->key("DOLJ1", 1);
            w.table->fail = !c.lockedElsewhere;
            EXPECT_EQ(w.save->Full(nullptr), lists::SaveOutcome::Failed);
            const auto attention = messages().texts(common::MessageKind::Attention);
            ASSERT_EQ(attention.size(), 1u);
            EXPECT_TRUE(attention[0].startsWith("Ошибка при сохранении ("))
                << attention[0].toStdString();
            EXPECT_TRUE(attention[0].endsWith(")"));
            EXPECT_EQ(messages().messages.size(), 1u);
            EXPECT_EQ(w.save->savedRecNo(), 0);
            EXPECT_EQ(dm.ReselectRow, 0);
        }
        EXPECT_EQ(frees(unit11), "1.00");
        EXPECT_EQ(frees(unit13), "2.00");
        EXPECT_EQ(rowCount(QStringLiteral("KADRS")), ordersBefore + 1);
        EXPECT_EQ(fieldOf(QStringLiteral("KADRS"), hiring, "DOLJ1"), "3");
        if (c.mode == 'k') {
            dm.CloseAllFiles();
            EXPECT_EQ(datatest::readBytes(kadrs), before);
        }
    }
}

// The plain save writes the row and nothing else: no recalculation marks, no list row. What
// is stored beside the row follows every post of both saves.
TEST_F(RecordSaveTest, ThePlainSave)
{
    ASSERT_TRUE(data::SetDateOt(dm, QStringLiteral("202512")));
    const int parameters = int(dm.TableParm->recno());
    const uint32_t employee = rowWhere(QStringLiteral("SPRRAB"), "TN = 1003");
    setField(QStringLiteral("SPRRAB"), employee, "NO_RAS", "T");
    Window w = window(QStringLiteral("PRM"), {}, 'k', parameters);
    // What is stored beside the row hears of every post, and of no failed one.
    std::vector<int> posted;
    w.save->setAfterPost([&posted](int recNo) { posted.push_back(recNo); });
    w.controls->type("SHORT_NAME", QStringLiteral("АО \"Новое имя\""));
    EXPECT_EQ(w.save->Plain(nullptr), lists::SaveOutcome::Saved);
    w.table->fail = true;
    EXPECT_EQ(w.save->Plain(nullptr), lists::SaveOutcome::Failed);
    EXPECT_EQ(fieldOf(QStringLiteral("SPRRAB"), employee, "NO_RAS"), "T")
        << "the plain save marks nobody";
    EXPECT_EQ(dm.ReselectRow, 0);
    EXPECT_EQ(w.save->Full(nullptr), lists::SaveOutcome::Failed);
    w.table->fail = false;
    EXPECT_EQ(w.save->Full(nullptr), lists::SaveOutcome::Saved);
    EXPECT_EQ(posted, std::vector<int>({parameters, parameters}));
    w.form.reset();
    EXPECT_EQ(
        QString::fromStdString(fieldOf(QStringLiteral("PARM"), uint32_t(parameters), "SHORT_NAME"))
            .trimmed(),
        "АО \"Новое имя\"");
    EXPECT_EQ(fieldOf(QStringLiteral("SPRRAB"), employee, "NO_RAS"), "F") << "the full save";
    EXPECT_EQ(dm.ReselectRow, 0);
    EXPECT_EQ(messages().texts(common::MessageKind::Attention).size(), 2u);
}

// The number of a new employee or payment type is sought again with the write, under the
// table's lock: a number another workstation wrote after the field was left is refused as the
// field refuses it, and an employee edited with his own number is saved.
TEST_F(RecordSaveTest, TakenNumbersAtTheWrite)
{
    standOnEmployee(1003);
    const int employee = int(dm.TableSR->recno());
    struct Case
    {
        const char *kind;
        char mode;
        const char *field;
        const char *number;
        const char *refusal; // empty: saved
    } cases[] = {
        {"SR", 'n', "TN", "1001", " Табельный Номер=1001 уже существует !!!"},
        {"SR", 'n', "TN", "1026", ""},
        {"SR", 'k', "TN", "1003", ""},
        {"VOP", 'n', "VOP", "110", " Вид Оплаты=110 уже существует !!!"},
        {"VOP", 'n', "VOP", "777", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.number);
        messages().messages.clear();
        const QString table =
            c.kind == std::string("SR") ? QStringLiteral("SPRRAB") : QStringLiteral("SPRVOP");
        const uint32_t count = rowCount(table);
        Window w = window(QString::fromLatin1(c.kind), {}, c.mode, c.mode == 'k' ? employee : 0);
        w.controls->type(c.field, QString::fromLatin1(c.number));
        const bool refused = *c.refusal != 0;
        EXPECT_EQ(w.save->Full(nullptr),
                  refused ? lists::SaveOutcome::Refused : lists::SaveOutcome::Saved);
        EXPECT_EQ(rowCount(table), count + (refused || c.mode == 'k' ? 0 : 1));
        if (refused) {
            EXPECT_EQ(errors(messages()), std::vector<QString>{QString::fromUtf8(c.refusal)});
            EXPECT_EQ(w.controls->focused, std::vector<QString>{QString::fromLatin1(c.field)});
        } else {
            EXPECT_TRUE(messages().messages.empty());
        }
    }
}

// Two workstations saving one new personnel number: the other one holds SPRRAB's header lock
// and appends 1026 under it while this one saves 1026. This one waits for the lock, then finds
// the number taken: one row of 1026, and the refusal. (A check before the lock would pass and
// write the number twice.)
TEST_F(RecordSaveTest, TwoWorkstationsSavingOneNewNumberWriteItOnce)
{
    Window w = window(QStringLiteral("SR"), {}, 'n', 0);
    w.controls->type("TN", QStringLiteral("1026"));
    w.controls->type("FAM", QStringLiteral("Ёлкин"));
    const std::string sprrab = (folder_ / "DBF" / "SPRRAB").string();
    Station station;
    ASSERT_EQ(station.ask("hold " + sprrab), "held");
    env.settings().lockWaitMs = 10000;
    lists::SaveOutcome mine = lists::SaveOutcome::Saved;
    std::thread saving([&] { mine = w.save->Full(nullptr); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(station.ask("append TN=1026|FAM=Петров").substr(0, 3), "ok ");
    saving.join();

    EXPECT_EQ(mine, lists::SaveOutcome::Refused);
    EXPECT_EQ(errors(messages()),
              std::vector<QString>{QStringLiteral(" Табельный Номер=1026 уже существует !!!")});
    EXPECT_EQ(rowWhere(QStringLiteral("SPRRAB"), "FAM = 'Ёлкин'"), 0u);
    EXPECT_GT(rowWhere(QStringLiteral("SPRRAB"), "TN = 1026"), 0u);
}

} // namespace
} // namespace liststest
