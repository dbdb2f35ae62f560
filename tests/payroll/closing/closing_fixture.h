// The base the month-closing tests close: the repository's empty base with the pay month March
// 2025 and
//   A  TN 1, calculated, with pay rows of the month (main calculation and a hand entry);
//   B  TN 2, not calculated (YES_RAS false), with a hand row;
//   C  TN 3, calculated, without pay rows;
//   a group row (TN 0);
//   statement lines of April for A and B and of May for A;
//   ZARARC and ARCHIV rows an earlier, failed closing of March left for A, and a February row;
// and a closing algorithm of two lines: the month's balance as a debt row (type 299), and the new
// month's days. DEN and CHAS are flagged CLEAR in the repository's base.
#pragma once

#include "../../lang/generated_base.h"
#include "closing_station.h"

#include "data/base_files/base_lock.h"
#include "data/base_files/step_hook.h"
#include "payroll/closing/month_closing.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QProcess>

#include <functional>
#include <map>
#include <string>

namespace closingtest {

namespace fs = std::filesystem;
using langbase::Row;

inline const QString kClosingAlgorithm =
    QStringLiteral("ФОРМИРОВАТЬ(СУММАНАЧ() - СУММАУДЕР(), 299)\r\n"
                   "REPLACE SR.DEN WITH 17\r\n");

// The value of a field in the source's rows, replaced in every row of the table.
inline void setEverywhere(mkbase::BaseSource &base, const std::string &table,
                          const std::string &field, const std::string &value)
{
    for (mkbase::TableSpec &t : base.tables)
        if (t.folder == "DBF" && t.name == table)
            for (mkbase::RowSpec &r : t.rows) {
                bool set = false;
                for (auto &[name, v] : r.values)
                    if (name == field) {
                        v = value;
                        set = true;
                    }
                if (!set)
                    r.values.emplace_back(field, value);
            }
}

// The closing algorithm's definition gets `text`.
inline void setClosingAlgorithm(mkbase::BaseSource &base, const std::string &text)
{
    for (mkbase::TableSpec &t : base.tables)
        if (t.folder == "DBF" && t.name == "MASSOT")
            for (mkbase::RowSpec &r : t.rows)
                if (mkbase::valueOf(r, "ID_SYSTEM") == "ЗАВЕРШИТЬМЕСЯЦ")
                    for (auto &[name, v] : r.values)
                        if (name == "FORMULA")
                            v = text;
}

inline mkbase::BaseSource closingSource()
{
    mkbase::BaseSource base = mkbase::loadBaseSource(MARDIAN_SOURCE_DIR "/base");
    setEverywhere(base, "ZSETUP", "DT_C", "202503");
    setEverywhere(base, "PARM", "DTTAR", "20250301");
    setClosingAlgorithm(base, kClosingAlgorithm.toStdString());
    langbase::addRows(base, "DBF", "SPRRAB",
                      {{{"TN", "0"}, {"FAM", "Цех"}, {"IS_FOLDER", "1"}, {"COD", "1"}},
                       {{"TN", "3"},
                        {"FAM", "Волков"},
                        {"IMIA", "Глеб"},
                        {"OTCH", "Ильич"},
                        {"NC", "5"},
                        {"OKLAD", "40000"},
                        {"DEN", "21"},
                        {"CHAS", "168"},
                        {"YES_RAS", "T"},
                        {"NO_RAS", "T"},
                        {"PARENT", "1"}},
                       {{"TN", "1"},
                        {"FAM", "Антонов"},
                        {"IMIA", "Андрей"},
                        {"OTCH", "Андреевич"},
                        {"NC", "5"},
                        {"DOLJ", "2"},
                        {"OKLAD", "50000"},
                        {"CHILDS", "2"},
                        {"DEN", "20"},
                        {"CHAS", "160"},
                        {"YES_RAS", "T"},
                        {"NO_RAS", "T"},
                        {"PARENT", "1"}},
                       {{"TN", "2"},
                        {"FAM", "Борисова"},
                        {"IMIA", "Вера"},
                        {"OTCH", "Петровна"},
                        {"NC", "6"},
                        {"OKLAD", "30000"},
                        {"DEN", "10"},
                        {"CHAS", "80"},
                        {"YES_RAS", "F"},
                        {"NO_RAS", "F"}}});
    const Row a = {{"TN", "1"}, {"NC", "5"}, {"FIO", "Антонов Андрей Андреевич"}};
    auto row = [](Row r, std::initializer_list<std::pair<std::string, std::string>> more) {
        r.insert(r.end(), more);
        return r;
    };
    langbase::addRows(base, "DBF", "ZARVX",
                      {row(a, {{"NP", "99999"},
                               {"VOP", "110"},
                               {"SM", "50000"},
                               {"DATTIME", "31.03.2025 10:00:00"},
                               {"LABEL", "отм"}}),
                       row(a, {{"NP", "99999"}, {"VOP", "302"}, {"SM", "6500"}}),
                       row(a, {{"NP", "0"},
                               {"VOP", "120"},
                               {"SM", "1000"},
                               {"NUMDOC", "7"},
                               {"IDDOC", "Приказ"},
                               {"DATDOC", "2025-03-20"},
                               {"AUTHOR", "Бухгалтер"}}),
                       {{"TN", "2"},
                        {"NC", "6"},
                        {"FIO", "Борисова Вера Петровна"},
                        {"NP", "0"},
                        {"VOP", "110"},
                        {"SM", "3000"}}});
    langbase::addRows(
        base, "DBF", "ZARVED",
        {{{"MES", "202504"},
          {"TN", "1"},
          {"NP", "5"},
          {"VOP", "310"},
          {"SM", "100"},
          {"IDDOC", "Касса"},
          {"NUMDOC", "15"},
          {"DATDOC", "2025-04-10"},
          {"AUTHOR", "Кассир"}},
         {{"MES", "202504"}, {"TN", "2"}, {"NP", "6"}, {"VOP", "120"}, {"SM", "200"}},
         {{"MES", "202505"}, {"TN", "1"}, {"NP", "7"}, {"VOP", "110"}, {"SM", "300"}}});
    langbase::addRows(
        base, "DBF", "ZARARC",
        {{{"MES", "202502"}, {"TN", "1"}, {"NP", "99999"}, {"VOP", "110"}, {"SM", "48000"}},
         {{"MES", "202503"}, {"TN", "1"}, {"NP", "99999"}, {"VOP", "999"}, {"SM", "1"}}});
    langbase::addRows(base, "DBF", "ARCHIV",
                      {{{"TN", "1"}, {"MES", "202503"}, {"OKLAD", "1"}, {"FAM", "Старое"}}});
    return base;
}

inline void writeClosingBase(const fs::path &out)
{
    langbase::writeIndexedBase(closingSource(), out);
    for (const char *folder : {"WORK", "ARC", "BACK", "TXT"})
        fs::create_directories(out / folder);
}

inline const fs::path &pristineBase()
{
    static const testbase::GeneratedBase base("payroll_closing_base_", writeClosingBase);
    return base.path();
}

// The fixture base written with a change to its source, removed when it goes.
class VariantBase
{
public:
    explicit VariantBase(const std::function<void(mkbase::BaseSource &)> &change)
        : base_("payroll_variant_" + std::to_string(counter()++) + "_", [&](const fs::path &out) {
              mkbase::BaseSource source = closingSource();
              change(source);
              langbase::writeIndexedBase(source, out);
              for (const char *folder : {"WORK", "ARC"})
                  fs::create_directories(out / folder);
          })
    {
    }
    const fs::path &path() const { return base_.path(); }

private:
    static int &counter()
    {
        static int n = 0;
        return n;
    }
    testbase::GeneratedBase base_;
};

inline mkbase::TableSpec &tableOf(mkbase::BaseSource &base, const std::string &name)
{
    for (mkbase::TableSpec &t : base.tables)
        if (t.folder == "DBF" && t.name == name)
            return t;
    throw std::runtime_error("no table " + name);
}

// A fresh copy of the fixture base (or of another), removed when it goes.
class BaseFolder
{
public:
    explicit BaseFolder(const fs::path &pristine = pristineBase())
        : path_(testbase::freshCopy(pristine, "payroll_closing_"))
    {
    }
    ~BaseFolder() { fs::remove_all(path_); }
    BaseFolder(const BaseFolder &) = delete;
    BaseFolder &operator=(const BaseFolder &) = delete;

    const fs::path &path() const { return path_; }
    QString qpath() const { return QString::fromStdString(path_.string()); }
    fs::path file(const std::string &relative) const
    {
        return fs::path(xbase::Environment::tablePath((path_ / relative).string()));
    }

private:
    fs::path path_;
};

// A workstation on a fresh copy of a base, opened; and a closing on it.
class ClosingSession : public BaseFolder
{
public:
    explicit ClosingSession(const fs::path &pristine = pristineBase())
        : BaseFolder(pristine), station(qpath(), messenger)
    {
        EXPECT_TRUE(station.open()) << lastMessage();
    }

    data::TDMform &dm() { return station.dm(); }

    // A closing with a fixed clock and no other window open.
    std::unique_ptr<payroll::MonthClosing> closing(payroll::ClosingHooks hooks = {})
    {
        if (!hooks.clock)
            hooks.clock = [] { return kClock; };
        auto c = std::make_unique<payroll::MonthClosing>(dm(), messenger, std::move(hooks));
        c->setProgress(&progress);
        return c;
    }

    // Pre-check and the three stages; true when the month was closed.
    bool closeMonth(payroll::ClosingHooks hooks = {})
    {
        auto c = closing(std::move(hooks));
        if (!c->PrepareEndOfMonth() || !c->CheckControlTotals())
            return false;
        c->Continue();
        return c->stage() == payroll::MonthClosing::Stage::Closed;
    }

    std::string lastMessage() const
    {
        return messenger.messages.empty() ? std::string()
                                          : messenger.messages.back().text.toStdString();
    }
    std::vector<QString> errors() const { return messenger.texts(common::MessageKind::Error); }

    inline static const QDateTime kClock = QDateTime(QDate(2025, 4, 1), QTime(9, 30, 15));

    common::RecordingMessenger messenger;
    common::RecordingProgress progress;
    Station station;
};

// ---- reading the base back ----

// One row of a table as text: the fields named, by name.
using TableRow = std::map<std::string, std::string>;

// The live rows of a table (DBF\<name> or any path under the base), every field trimmed.
inline std::vector<TableRow> rowsOf(const fs::path &base, const std::string &relative)
{
    xbase::Environment env;
    xbase::OpenOptions o;
    o.path = xbase::Environment::tablePath((base / relative).string());
    o.openIndex = false;
    o.readOnly = true;
    std::vector<TableRow> out;
    auto t = env.open(o);
    for (t->goTop(); !t->eof(); t->skip()) {
        TableRow r;
        for (size_t i = 0; i < t->fields().size(); ++i)
            r[t->fields()[i].name] =
                QString::fromStdString(t->text(int(i))).trimmed().toStdString();
        out.push_back(r);
    }
    return out;
}

// The rows whose fields have the given values.
inline std::vector<TableRow> rowsWhere(const std::vector<TableRow> &rows, const TableRow &match)
{
    std::vector<TableRow> out;
    for (const TableRow &r : rows) {
        bool ok = true;
        for (const auto &[k, v] : match)
            ok = ok && r.count(k) && r.at(k) == v;
        if (ok)
            out.push_back(r);
    }
    return out;
}

// `xdbtool dump` of a table file.
inline std::string dumpTable(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral(MARDIAN_BINARY_DIR "/bin/xdbtool"), {QStringLiteral("dump"), path});
    p.waitForFinished(60000);
    return p.readAllStandardOutput().toStdString() + p.readAllStandardError().toStdString();
}

// The dumps of every table under DBF (and of the extra files named), by path relative to the base
// in upper case.
inline std::map<std::string, std::string> dumpBase(const fs::path &base,
                                                   const std::vector<std::string> &extra = {})
{
    std::map<std::string, std::string> out;
    const QString folder = QString::fromStdString((base / "DBF").string());
    QDirIterator it(folder, {QStringLiteral("*.dbf"), QStringLiteral("*.DBF")}, QDir::Files);
    while (it.hasNext()) {
        const QString path = it.next();
        out["DBF/" + QFileInfo(path).fileName().toUpper().toStdString()] = dumpTable(path);
    }
    for (const std::string &e : extra) {
        const std::string path = xbase::Environment::tablePath((base / e).string());
        out[QString::fromStdString(e).toUpper().toStdString()] =
            fs::exists(path) ? dumpTable(QString::fromStdString(path)) : "(none)";
    }
    return out;
}

// Whether two sets of dumps agree; `detail` names the tables that differ.
inline bool sameDumps(const std::map<std::string, std::string> &a,
                      const std::map<std::string, std::string> &b, std::string *detail = nullptr)
{
    bool same = a.size() == b.size();
    for (const auto &[name, dump] : a) {
        auto it = b.find(name);
        if (it == b.end() || it->second != dump) {
            same = false;
            if (detail)
                *detail += name + " ";
        }
    }
    return same;
}

} // namespace closingtest
