// What a list window waits for: the list model over (a) the employees of a synthetic base of
// 10,000 (SPRRAB, group view at the root, the shipped SR layout and colour rules) and (b) a
// pay month of 1,000,000 rows (ZARVX with the ZAR layout and its three rules).
//
// Each figure is one thing the user does:
//   open      opening the list up to its first screen: the rows collected, counted, and the
//             first 50 rows decoded and painted (every column's text, alignment, colours, font
//             and the leading icon);
//   scroll    the next 50 rows decoded and painted (never read before);
//   filter    the stored-filter condition NP=99999 set over (b): the rows collected again;
//   refresh   at activation, nothing written meanwhile: the stamp compared, the first screen
//             read again;
//   refresh after append
//             a second process (a child of this one) appended a row: the rows collected again
//             and the first screen read;
//   window    the whole list window opened offscreen up to its first screen painted: model,
//             grid, toolbar, titles and colours;
//   find      a personnel number typed into the find panel of (b) with the stored filter
//             NP=99999 on: the key sought, the hidden rows passed over to a visible one;
//   name fragment
//             one key release in the payment types' name filter over (c) 1,000 payment types:
//             the rows collected again and the first screen painted.
// Targets (Release build, warm page cache): open under 0.2 s, a page under 20 ms, the filter
// under 1 s, an unchanged refresh under 1 ms; the window under 0.25 s over (a) and under 0.3 s
// over (b); the find under 20 ms, the name fragment under 10 ms.
//
//   list_model_bench [--base DIR] [benchmark options]
//     --base DIR   keep the generated base in DIR and use it again when it is there (its
//                  generation takes a while); a temporary folder otherwise
//   list_model_bench --open-list BASE
//     opens the employee list window of BASE offscreen and paints it, twice, between the marks
//     bench/payroll/count_syscalls.sh counts the system calls between
#include "stderr_messenger.h"
#include "synthetic_base.h"
#include "workstation.h"

#include "lists/model/list_model.h"
#include "lists/model/row_set.h"
#include "lists/window/list_search.h"
#include "lists/window/list_window.h"

#include "fake_window_host.h"

#include "data/data_module.h"
#include "data/index_tags.h"
#include "data/user_info.h"
#include "xbase/change_stamp.h"
#include "xbase/environment.h"
#include "xbase/table.h"

#include <QApplication>
#include <QStandardItemModel>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int kEmployees = 10000;
constexpr int kPayRows = 1000000;
constexpr int kScreen = 50;

using payrollbench::StderrMessenger;

// ---- the second workstation: a child process appending one ZARVX row per request ----

struct Appender
{
    int toChild = -1, fromChild = -1;

    // Forked before anything else exists in this process; the child only uses the engine.
    void start()
    {
        int down[2], up[2];
        if (::pipe(down) != 0 || ::pipe(up) != 0)
            return;
        if (::fork() == 0) {
            ::close(down[1]);
            ::close(up[0]);
            serve(down[0], up[1]);
            ::_exit(0);
        }
        ::close(down[0]);
        ::close(up[1]);
        toChild = down[1];
        fromChild = up[0];
    }

    static void serve(int in, int out)
    {
        xbase::Environment env;
        char path[4096];
        for (;;) {
            const ssize_t n = ::read(in, path, sizeof path - 1);
            if (n <= 0)
                return;
            path[n] = 0;
            char answer = '1';
            try {
                xbase::OpenOptions o;
                o.path = path;
                auto t = env.open(o);
                t->append();
                t->setNumber(t->fieldIndex("NP"), 99999);
                t->setNumber(t->fieldIndex("TN"), 10001);
                t->setNumber(t->fieldIndex("VOP"), 110);
                t->setNumber(t->fieldIndex("SM"), 1);
                t->post();
            } catch (const std::exception &e) {
                std::fprintf(stderr, "append: %s\n", e.what());
                answer = '0';
            }
            if (::write(out, &answer, 1) != 1)
                return;
        }
    }

    bool append(const std::string &path)
    {
        char answer = 0;
        return ::write(toChild, path.data(), path.size()) == ssize_t(path.size()) &&
               ::read(fromChild, &answer, 1) == 1 && answer == '1';
    }
};

Appender appender;

// ---- the base ----

// The table opened exclusively, without its index (which is rebuilt afterwards).
std::unique_ptr<xbase::Table> openAlone(xbase::Environment &env, const std::string &path)
{
    xbase::OpenOptions o;
    o.path = path;
    o.exclusive = true;
    o.openIndex = false;
    return env.open(o);
}

// Builds every tag of the table anew (the path without extension).
void rebuildIndex(xbase::Environment &env, const std::string &dbf, const char *table)
{
    auto t = openAlone(env, dbf);
    data::RebuildTags(*t, data::TagInfos(*data::FindTableTags(table)), nullptr);
    t->close();
}

// The pay month grown to kPayRows rows: per employee, in personnel-number order, as a month's
// calculation writes them (the synthetic base has each one's advance already).
void growPayMonth(const fs::path &base)
{
    const std::string dbf = (base / "DBF" / "ZARVX").string();
    fs::remove(dbf + ".cdx");
    xbase::Environment env;
    {
        auto t = openAlone(env, dbf + ".dbf");
        const int np = t->fieldIndex("NP"), tn = t->fieldIndex("TN"), vop = t->fieldIndex("VOP"),
                  fio = t->fieldIndex("FIO"), sm = t->fieldIndex("SM"), nc = t->fieldIndex("NC"),
                  den = t->fieldIndex("DEN");
        static const int kVops[] = {110, 120, 130, 302, 310, 320, 330};
        std::mt19937 rng(42);
        const int perEmployee = (kPayRows - int(t->recCount())) / kEmployees;
        t->setWriteBehind(true);
        for (int e = 0; e < kEmployees; ++e) {
            for (int i = 0; i < perEmployee; ++i) {
                t->append();
                t->setNumber(np, i % 10 == 9 ? 99998 : 99999);
                t->setNumber(tn, payrollbench::kFirstTn + e);
                t->setNumber(vop, kVops[i % 7]);
                t->setNumber(nc, 1 + e % 5);
                t->setNumber(den, i % 23);
                t->setText(fio, "Сотрудник " + std::to_string(payrollbench::kFirstTn + e));
                t->setNumber(sm, double(rng() % 10000000) / 100);
                t->post();
            }
        }
        t->setWriteBehind(false);
        t->close();
    }
    rebuildIndex(env, dbf, "ZARVX");
}

constexpr int kPaymentTypes = 1000;

// The payment types grown to kPaymentTypes, with names of several words.
void growPaymentTypes(const fs::path &base)
{
    const std::string dbf = (base / "DBF" / "SPRVOP").string();
    xbase::Environment env;
    {
        auto t = openAlone(env, dbf + ".dbf");
        if (t->recCount() >= uint32_t(kPaymentTypes))
            return;
        fs::remove(dbf + ".cdx");
        const int vop = t->fieldIndex("VOP"), name = t->fieldIndex("NAMEO"),
                  pvp = t->fieldIndex("PVP");
        static const char *const kWords[] = {"Оклад",     "Премия", "Доплата",    "Надбавка",
                                             "Удержание", "Отпуск", "Больничный", "Аванс"};
        for (int v = int(t->recCount()); v < kPaymentTypes; ++v) {
            t->append();
            t->setNumber(vop, 1 + v % 999);
            t->setText(name, std::string(kWords[v % 8]) + " " + kWords[(v / 8) % 8] + " " +
                                 std::to_string(v));
            t->setLogical(pvp, v % 3 != 0);
            t->post();
        }
        t->close();
    }
    rebuildIndex(env, dbf, "SPRVOP");
}

fs::path prepareBase(const std::string &kept)
{
    const fs::path dir = kept.empty() ? fs::temp_directory_path() /
                                            ("list_model_bench_" + std::to_string(::getpid()))
                                      : fs::path(kept);
    if (!kept.empty() && fs::exists(dir / "DBF" / "ZARVX.dbf")) {
        growPaymentTypes(dir); // a base kept from before the payment types grew
        return dir;
    }
    fs::remove_all(dir);
    std::fprintf(stderr, "generating the base in %s...\n", dir.c_str());
    const payrollbench::SyntheticSource s =
        payrollbench::syntheticSource(MARDIAN_SOURCE_DIR "/base", kEmployees);
    if (!payrollbench::writeSyntheticBase(s.source, dir))
        throw std::runtime_error("the base's index marker cannot be written");
    growPayMonth(dir);
    growPaymentTypes(dir);
    // A look within the file times' settle period always counts as changed; the unchanged
    // refresh is measured as the user meets it, after a while without writes.
    std::this_thread::sleep_for(std::chrono::seconds(xbase::kStampSettleSeconds + 1));
    return dir;
}

struct Session
{
    explicit Session(const fs::path &base) : dm(env, messenger, QString())
    {
        dm.SetBaseFolder(QString::fromStdString(base.string()));
    }
    xbase::Environment env;
    StderrMessenger messenger;
    data::TDMform dm;
    data::UserInfo user; // operator 0: the common layouts, no own copies
};

std::unique_ptr<Session> session;
fs::path basePath;

const lists::ListRequest kEmployeesList{"SR"};
const lists::ListRequest kPayMonthList{"ZAR"};

// What a grid asks for each cell of the rows it draws.
void paint(const lists::ListModel &m, int first, int count)
{
    for (int r = first; r < first + count && r < m.rowCount(); ++r)
        for (int c = 0; c < m.columnCount(); ++c) {
            const QModelIndex i = m.index(r, c);
            for (int role : {int(Qt::DisplayRole), int(Qt::TextAlignmentRole),
                             int(Qt::BackgroundRole), int(Qt::ForegroundRole), int(Qt::FontRole)})
                benchmark::DoNotOptimize(m.data(i, role));
            if (c == 0)
                benchmark::DoNotOptimize(m.data(i, Qt::DecorationRole));
        }
}

std::unique_ptr<lists::ListModel> openModel(const lists::ListRequest &request)
{
    auto m = std::make_unique<lists::ListModel>(session->dm, session->user);
    if (!m->open(request))
        throw std::runtime_error("the list does not open");
    return m;
}

void openToFirstScreen(benchmark::State &state, lists::ListRequest request)
{
    int rows = 0;
    for (auto _ : state) {
        lists::ListModel m(session->dm, session->user);
        m.open(request);
        paint(m, 0, kScreen);
        rows = m.RowCount();
    }
    state.counters["rows"] = rows;
}

// The list window as the menu opens it, painted once.
void windowToFirstScreen(benchmark::State &state, lists::ListRequest request)
{
    gui::FakeWindowHost host;
    host.dm = &session->dm;
    int rows = 0;
    for (auto _ : state) {
        lists::ListWindow::Arguments a;
        a.kind = request.kind;
        lists::ListWindow *w = lists::ListWindow::Execute(host, a);
        if (!w)
            throw std::runtime_error("the list window does not open");
        benchmark::DoNotOptimize(w->grab());
        rows = w->model().RowCount();
        delete w;
    }
    state.counters["rows"] = rows;
}

void scrollPage(benchmark::State &state, lists::ListRequest request)
{
    auto m = openModel(request);
    int first = 0;
    for (auto _ : state) {
        paint(*m, first, kScreen);
        first += kScreen;
        if (first + kScreen > m->rowCount())
            first = 0;
    }
    state.counters["columns"] = m->columnCount();
}

void filterPayMonth(benchmark::State &state)
{
    auto m = openModel(kPayMonthList);
    for (auto _ : state) {
        m->setFilter(QStringLiteral("NP=99999"));
        paint(*m, 0, kScreen);
        state.PauseTiming();
        state.counters["rows"] = m->RowCount();
        m->clearFilter();
        state.ResumeTiming();
    }
}

// A personnel number sought with the stored filter on; each time another employee.
void findWithFilter(benchmark::State &state)
{
    auto m = openModel(kPayMonthList);
    m->setFilter(QStringLiteral("NP=99999"));
    std::mt19937 rng(7);
    int found = 0, sought = 0;
    for (auto _ : state) {
        const int tn = payrollbench::kFirstTn + int(rng() % kEmployees);
        const lists::FindPlan plan =
            lists::PlanFind(m->source(), 0, false, {}, QString::number(tn));
        found += lists::FindRecord(*m, plan) >= 0;
        ++sought;
    }
    state.counters["rows"] = m->RowCount();
    state.counters["found"] = sought ? double(found) / sought : 0;
}

// One key release of the name fragment: two fragments in turn, so each sets a new filter.
void nameFragment(benchmark::State &state)
{
    auto m = openModel(lists::ListRequest{"VOP"});
    const QString fragments[] = {QStringLiteral("ОКЛ"), QStringLiteral("ОКЛА")};
    int i = 0;
    for (auto _ : state) {
        m->setFilter(lists::NameFragmentCondition(QStringLiteral("NAMEO"), fragments[i++ % 2]));
        paint(*m, 0, kScreen);
    }
    m->clearFilter();
    state.counters["types"] = m->RowCount();
}

void refreshUnchanged(benchmark::State &state, lists::ListRequest request)
{
    auto m = openModel(request);
    for (auto _ : state) {
        if (m->refresh() != lists::ListModel::Refreshed::Repainted) {
            state.SkipWithError("the rows were collected again: the table's files changed");
            break;
        }
        paint(*m, 0, kScreen);
    }
}

void refreshAfterAppend(benchmark::State &state, lists::ListRequest request)
{
    auto m = openModel(request);
    const std::string zarvx = (basePath / "DBF" / "ZARVX").string();
    for (auto _ : state) {
        state.PauseTiming();
        const bool appended = appender.append(zarvx);
        state.ResumeTiming();
        if (!appended) {
            state.SkipWithError("the second process could not append");
            break;
        }
        m->refresh();
        paint(*m, 0, kScreen);
    }
    state.counters["rows"] = m->RowCount();
}

void registerAll()
{
    using benchmark::RegisterBenchmark;
    const auto ms = benchmark::kMillisecond;
    RegisterBenchmark("open to first screen/SR 10000", openToFirstScreen, kEmployeesList)
        ->Unit(ms)
        ->UseRealTime();
    RegisterBenchmark("open to first screen/ZAR 1000000", openToFirstScreen, kPayMonthList)
        ->Unit(ms)
        ->UseRealTime();
    RegisterBenchmark("window to first screen/SR 10000", windowToFirstScreen, kEmployeesList)
        ->Unit(ms)
        ->UseRealTime();
    RegisterBenchmark("window to first screen/ZAR 1000000", windowToFirstScreen, kPayMonthList)
        ->Unit(ms)
        ->UseRealTime();
    RegisterBenchmark("scroll a page/SR 10000", scrollPage, kEmployeesList)
        ->Unit(ms)
        ->UseRealTime();
    RegisterBenchmark("scroll a page/ZAR 1000000", scrollPage, kPayMonthList)
        ->Unit(ms)
        ->UseRealTime();
    RegisterBenchmark("filter NP=99999/ZAR 1000000", filterPayMonth)->Unit(ms)->UseRealTime();
    RegisterBenchmark("find TN, filter NP=99999/ZAR 1000000", findWithFilter)
        ->Unit(ms)
        ->UseRealTime();
    RegisterBenchmark("name fragment/VOP 1000", nameFragment)->Unit(ms)->UseRealTime();
    RegisterBenchmark("refresh, nothing written/SR 10000", refreshUnchanged, kEmployeesList)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    RegisterBenchmark("refresh, nothing written/ZAR 1000000", refreshUnchanged, kPayMonthList)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    RegisterBenchmark("refresh after another process appended/ZAR 1000000", refreshAfterAppend,
                      kPayMonthList)
        ->Unit(ms)
        ->UseRealTime();
}

// ---- the system calls of opening the employee list ----

// Opens the employee list window over `base` as the menu does and paints it: first in a data
// module with no table open yet, as the program opens it at its start, then again with the
// tables open. Each opening stands between marks (access() of a name no file has) that a trace
// counts between; closing the window does not. Qt's own first use (fonts, style, icons) is paid
// before, on a grid of no base, so that the counts are the list's. 0 when both opened.
int countOpening(int argc, char **argv, const fs::path &base)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    {
        QStandardItemModel cells(kScreen, 10);
        for (int r = 0; r < kScreen; ++r)
            for (int c = 0; c < 10; ++c)
                cells.setItem(r, c, new QStandardItem(QStringLiteral("Сотрудник %1").arg(r)));
        QTableView grid;
        grid.setModel(&cells);
        benchmark::DoNotOptimize(grid.grab());
    }
    payrollbench::Workstation ws(base);
    int rows = 0;
    for (const char *pass : {"opening the employee list", "opening it again"}) {
        const std::string mark = std::string("list_model_bench: ") + pass;
        ::access((mark + " begins").c_str(), F_OK);
        lists::ListWindow::Arguments a;
        a.kind = QStringLiteral("SR");
        lists::ListWindow *w = lists::ListWindow::Execute(ws.host, a);
        if (w) {
            benchmark::DoNotOptimize(w->grab());
            rows = w->model().RowCount();
        }
        ::access((mark + " ends").c_str(), F_OK);
        if (!w || !ws.quiet()) {
            std::fprintf(stderr, "the employee list of %s does not open\n", base.c_str());
            return 1;
        }
        delete w;
    }
    std::printf("the employee list: %d rows\n", rows);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::string(argv[1]) == "--open-list")
        return countOpening(1, argv, argv[2]);
    appender.start();
    std::string kept;
    std::vector<char *> args{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--base" && i + 1 < argc)
            kept = argv[++i];
        else
            args.push_back(argv[i]);
    }
    int n = int(args.size());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(n, args.data());
    benchmark::Initialize(&n, args.data());
    try {
        basePath = prepareBase(kept);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    session = std::make_unique<Session>(basePath);
    registerAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    session.reset();
    if (kept.empty())
        fs::remove_all(basePath);
    return 0;
}
