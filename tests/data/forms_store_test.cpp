// The FORMS store: which row each reader finds, the operator's own copy (once, under the header
// lock, also when two workstations make it at once), the record window's operator, and writing
// a memo, with its failures (a row locked by another workstation, a file that may not be
// written) changing nothing.
#include "data/forms_store.h"
#include "data/user_info.h"

#include "../common/qstring_printer.h"
#include "data_fixture.h"

#include <QDateTime>

#include <algorithm>
#include <utility>

#include <sys/stat.h>

namespace datatest {
namespace {

struct StoredForm
{
    std::string id, id1;
    int oper = 0;
    std::string list, form, colors, parms, formula;
};

// The rows the tests build, in this table order: the prefix traps (ZARVED before ZAR, JUR10
// before JUR1, an order form's row before the HR orders list's), a kind with only another
// operator's row, and a kind with a common row after another operator's.
const std::vector<StoredForm> kRows = {
    {"ZARVED", "", 0, "zarved list", "", "zarved colors", "", ""},
    {"ZAR", "", 0, "zar list", "", "zar colors", "", ""},
    {"JUR10", "", 0, "jur10 list", "", "", "", ""},
    {"JUR1", "", 0, "jur1 list", "", "", "", ""},
    {"KADRS", "ПРИЕМ", 0, "", "hiring form", "hiring colors", "", ""},
    {"KADRS", "ВСЕ ПРИКАЗЫ", 0, "orders list", "", "orders colors", "", ""},
    {"KADRS", "ПРИЕМ", 9, "", "hiring form of 9", "", "", ""},
    {"PSR", "", 7, "psr list of 7", "", "psr colors of 7", "", ""},
    {"SR", "", 3, "sr list of 3", "", "", "", ""},
    {"SR", "", 0, "sr list", "sr form", "sr colors", "SizeMainMenu=10;", "kept"},
};

// The second workstation (forms_station.cpp).
class Station
{
public:
    explicit Station(const std::vector<std::string> &args)
        : child_(testproc::startChild(MARDIAN_BINARY_DIR "/bin/data_forms_station", args))
    {
    }
    ~Station() { finish(); }

    std::string readLine()
    {
        char line[512] = {};
        return child_.fromChild && std::fgets(line, sizeof line, child_.fromChild) ? line : "";
    }
    // Closes its input, reads the rest of what it prints and waits for its end.
    std::string finish()
    {
        std::string out;
        if (child_.toChild)
            std::fclose(std::exchange(child_.toChild, nullptr));
        for (std::string line = readLine(); !line.empty(); line = readLine())
            out += line;
        if (child_.fromChild)
            std::fclose(std::exchange(child_.fromChild, nullptr));
        if (child_.pid > 0)
            ::waitpid(std::exchange(child_.pid, -1), &status_, 0);
        return out;
    }
    int exitCode() const { return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1; }

private:
    testproc::ChildPipes child_;
    int status_ = 0;
};

class FormsStoreTest : public DataTest
{
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        env.settings().lockWaitMs = 300;
        auto t = forms(true);
        t->zap();
        for (const StoredForm &r : kRows)
            add(*t, r);
        t->close();
    }

    std::unique_ptr<xbase::Table> forms(bool exclusive = false)
    {
        xbase::OpenOptions o;
        o.path = file("DBF/FORMS").string();
        o.exclusive = exclusive;
        o.readOnly = !exclusive; // the tests read, and read a file made read-only too
        return env.open(o);
    }

    static void add(xbase::Table &t, const StoredForm &r)
    {
        t.append();
        const std::pair<const char *, const std::string *> texts[] = {
            {"ID", &r.id},         {"ID1", &r.id1},     {"LIST", &r.list},       {"FORM", &r.form},
            {"COLORS", &r.colors}, {"PARMS", &r.parms}, {"FORMULA", &r.formula},
        };
        for (const auto &[field, value] : texts)
            t.setText(t.fieldIndex(field), *value);
        t.setNumber(t.fieldIndex("OPER"), r.oper);
        t.post();
    }

    // Every visible row of FORMS, in table order.
    std::vector<StoredForm> rows()
    {
        std::vector<StoredForm> out;
        auto t = forms();
        auto text = [&](const char *f) {
            return QString::fromStdString(t->text(t->fieldIndex(f))).trimmed().toStdString();
        };
        for (t->goTop(); !t->eof(); t->skip())
            out.push_back({text("ID"), text("ID1"), int(t->number(t->fieldIndex("OPER"))),
                           text("LIST"), text("FORM"), text("COLORS"), text("PARMS"),
                           text("FORMULA")});
        return out;
    }

    size_t count(const std::string &id, int oper)
    {
        size_t n = 0;
        for (const StoredForm &r : rows())
            n += r.id == id && r.oper == oper;
        return n;
    }

    std::vector<QString> errors() const { return messenger.texts(common::MessageKind::Error); }

    data::UserInfo user(int id)
    {
        data::UserInfo u;
        u.UserId = id;
        return u;
    }
};

TEST_F(FormsStoreTest, EachReaderFindsItsOwnRow)
{
    const struct
    {
        const char *kind, *subKind;
        int oper;
        const char *list, *colors; // nullptr: no row
        int foundOper;
    } cases[] = {
        {"ZAR", "", 5, "zar list", "zar colors", 0},
        {"ZARVED", "", 5, "zarved list", "zarved colors", 0},
        {"JUR1", "", 5, "jur1 list", "", 0},
        {"KADRS", "ВСЕ ПРИКАЗЫ", 5, "orders list", "orders colors", 0},
        {"KADRS", "", 5, nullptr, nullptr, 0},
        {"JUR", "", 0, nullptr, nullptr, 0},
        // Only the operator falls back: to the common row before another operator's.
        {"SR", "", 5, "sr list", "sr colors", 0},
        {"SR", "", 3, "sr list of 3", "", 3},
        {"SR", "", 0, "sr list", "sr colors", 0},
        {"PSR", "", 5, "psr list of 7", "psr colors of 7", 7},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.kind) + "/" + c.subKind + "/" + std::to_string(c.oper));
        const data::UserInfo u = user(c.oper);
        data::FormsStore store(dm, u);
        const data::FormsRow row =
            store.operatorRow(QString::fromUtf8(c.kind), QString::fromUtf8(c.subKind));
        ASSERT_EQ(row.found(), c.list != nullptr);
        if (!row.found())
            continue;
        EXPECT_EQ(row.list.toStdString(), c.list);
        EXPECT_EQ(row.colors.toStdString(), c.colors);
        EXPECT_EQ(row.oper, c.foundOper);
    }
    EXPECT_TRUE(messenger.messages.empty());
}

TEST_F(FormsStoreTest, RecordWindowReadsTheFormOfItsOperatorSetting)
{
    const struct
    {
        int vuf;
        const char *idforms;
        const char *form;
    } cases[] = {
        {0, "", "hiring form"},
        {1, "", "hiring form"}, // operator 5 has no form of his own: the common one
        {2, "9", "hiring form of 9"},
        {2, "4", "hiring form"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.vuf);
        data::UserInfo u = user(5);
        u.VUF = c.vuf;
        u.IDFORMS = QString::fromLatin1(c.idforms);
        data::FormsStore store(dm, u);
        EXPECT_EQ(store.recordForm(QStringLiteral("KADRS"), QStringLiteral("ПРИЕМ")).form,
                  QString::fromUtf8(c.form));
    }
    data::UserInfo nine = user(9);
    nine.VUF = 1;
    EXPECT_EQ(data::FormsStore::RecordFormOperator(nine), 9);
}

TEST_F(FormsStoreTest, OwnCopyIsMadeOnceAndNeverForOperatorZero)
{
    const data::UserInfo five = user(5);
    data::FormsStore store(dm, five);
    const data::FormsRow copy = store.listLayout(QStringLiteral("SR"), {});
    ASSERT_TRUE(copy.found());
    EXPECT_EQ(copy.oper, 5);
    EXPECT_EQ(copy.list, QStringLiteral("sr list"));
    EXPECT_TRUE(copy.problem.isEmpty());

    const std::vector<StoredForm> after = rows();
    ASSERT_EQ(after.size(), kRows.size() + 1);
    const StoredForm &made = after.back();
    EXPECT_EQ(made.id, "SR");
    EXPECT_EQ(made.oper, 5);
    EXPECT_EQ(made.form, "sr form");
    EXPECT_EQ(made.colors, "sr colors");
    EXPECT_EQ(made.parms, "SizeMainMenu=10;");
    EXPECT_EQ(made.formula, ""); // not copied

    EXPECT_EQ(store.listLayout(QStringLiteral("SR"), {}).recNo, copy.recNo);
    EXPECT_EQ(rows().size(), kRows.size() + 1);
    // Later readings of the operator find his own row first.
    EXPECT_EQ(store.operatorRow(QStringLiteral("SR")).recNo, copy.recNo);

    // Another operator's row is copied when there is no common one.
    const data::FormsRow psr = store.listLayout(QStringLiteral("PSR"), {});
    EXPECT_EQ(psr.oper, 5);
    EXPECT_EQ(psr.list, QStringLiteral("psr list of 7"));

    const data::UserInfo zero = user(0);
    data::FormsStore common(dm, zero);
    EXPECT_EQ(common.listLayout(QStringLiteral("ZAR"), {}).oper, 0);
    EXPECT_EQ(common.listLayout(QStringLiteral("PSR"), {}).oper, 7);
    EXPECT_EQ(rows().size(), kRows.size() + 2);
    EXPECT_TRUE(messenger.messages.empty());
}

TEST_F(FormsStoreTest, TwoWorkstationsOfOneOperatorMakeOneCopy)
{
    const char *kinds[] = {"SR", "ZAR", "ZARVED", "JUR1", "JUR10", "PSR"};
    const std::string start = std::to_string(QDateTime::currentMSecsSinceEpoch() + 700);
    std::vector<std::string> args{folder.path().string(), "copy", "5", start};
    args.insert(args.end(), std::begin(kinds), std::end(kinds));
    Station a(args), b(args);
    const std::string answers[2] = {a.finish(), b.finish()};
    EXPECT_EQ(a.exitCode(), 0);
    EXPECT_EQ(b.exitCode(), 0);
    EXPECT_EQ(std::count(answers[0].begin(), answers[0].end(), '\n'), std::ssize(kinds));
    EXPECT_EQ(answers[0], answers[1]); // both got the same rows
    for (const char *kind : kinds) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(count(kind, 5), 1u);
    }
    EXPECT_EQ(rows().size(), kRows.size() + std::size(kinds));
}

TEST_F(FormsStoreTest, WriteMemoAddsTheMissingRowAndLeavesTheCommonOne)
{
    const data::UserInfo five = user(5);
    data::FormsStore store(dm, five);
    const data::FormsKey key{QStringLiteral("SR"), {}, 5};
    ASSERT_TRUE(
        store.writeMemo(key, data::FormsMemo::Colors, QStringLiteral("new colors")).written);
    std::vector<StoredForm> after = rows();
    ASSERT_EQ(after.size(), kRows.size() + 1);
    EXPECT_EQ(after.back().id, "SR");
    EXPECT_EQ(after.back().oper, 5);
    EXPECT_EQ(after.back().colors, "new colors");
    EXPECT_EQ(after.back().list, "");
    EXPECT_EQ(after[9].colors, "sr colors"); // the common row

    // The row now exists: it is edited, not added again.
    ASSERT_TRUE(store.writeMemo(key, data::FormsMemo::List, QStringLiteral("new list")).written);
    after = rows();
    ASSERT_EQ(after.size(), kRows.size() + 1);
    EXPECT_EQ(after.back().list, "new list");
    EXPECT_EQ(after.back().colors, "new colors");

    // A sub-kind is a key like the kind: the HR orders list's row, not the order form's.
    ASSERT_TRUE(store
                    .writeMemo({QStringLiteral("KADRS"), QStringLiteral("ВСЕ ПРИКАЗЫ"), 0},
                               data::FormsMemo::Colors, QStringLiteral("ID=\"ПРИЕМ\""))
                    .written);
    after = rows();
    EXPECT_EQ(after[5].colors, "ID=\"ПРИЕМ\"");
    EXPECT_EQ(after[4].colors, "hiring colors");
    EXPECT_TRUE(messenger.messages.empty());
}

// What a failed write must leave: the message shown, the memo and the rows as they were.
void expectNothingChanged(const std::vector<StoredForm> &before,
                          const std::vector<StoredForm> &after)
{
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(after[i].list, before[i].list) << i;
}

TEST_F(FormsStoreTest, WriteToARowLockedElsewhereChangesNothing)
{
    const std::vector<StoredForm> before = rows();
    Station holder({folder.path().string(), "lock", "2"}); // the ZAR row
    ASSERT_EQ(holder.readLine(), "ok\n");

    const data::UserInfo zero = user(0);
    data::FormsStore store(dm, zero);
    const data::FormsWrite w =
        store.writeMemo({QStringLiteral("ZAR"), {}, 0}, data::FormsMemo::List, QStringLiteral("x"));
    holder.finish();

    EXPECT_FALSE(w.written);
    EXPECT_TRUE(w.message.startsWith(QStringLiteral("Не могу записать в FORMS!!!\n")))
        << w.message.toStdString();
    EXPECT_TRUE(w.message.contains(QStringLiteral("занята другим пользователем")))
        << w.message.toStdString();
    EXPECT_EQ(errors(), std::vector<QString>{w.message});
    expectNothingChanged(before, rows());
}

TEST_F(FormsStoreTest, WriteToAReadOnlyFileChangesNothing)
{
    const std::vector<StoredForm> before = rows();
    for (const char *f : {"DBF/FORMS.dbf", "DBF/FORMS.fpt"})
        ASSERT_EQ(::chmod(file(f).c_str(), 0444), 0);
    // The station writes as an unprivileged user: the superuser may write any file.
    Station station({folder.path().string(), "write", "ZAR", "0", "x"});
    const std::string answer = station.finish();
    ASSERT_EQ(station.exitCode(), 0) << answer;
    EXPECT_EQ(QString::fromStdString(answer),
              QStringLiteral("failed\nНе могу записать в FORMS!!!\nВероятно, у Вас нет права "
                             "доступа на запись к этому файлу.\n"));
    expectNothingChanged(before, rows());
}

TEST_F(FormsStoreTest, MissingTableGivesNoRowAndSaysSo)
{
    fs::remove(file("DBF/FORMS.dbf"));
    const data::UserInfo five = user(5);
    data::FormsStore store(dm, five);
    EXPECT_FALSE(store.listLayout(QStringLiteral("SR"), {}).found());
    const data::FormsWrite w =
        store.writeMemo({QStringLiteral("SR"), {}, 5}, data::FormsMemo::List, QStringLiteral("x"));
    EXPECT_FALSE(w.written);
    EXPECT_EQ(w.message, QStringLiteral("Не нахожу файл FORMS"));
    EXPECT_EQ(errors().size(), 2u);
}

} // namespace
} // namespace datatest
