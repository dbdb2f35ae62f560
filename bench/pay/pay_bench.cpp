// Prints two figures: the time the result matrix takes to sort and describe 100,000 random cells
// (and whether the order equals a stable sort of the padded row keys), and how many employees
// per second the main calculation handles on a generated base. Target: the sort well under a
// second; the month's calculation at least 2,000 employees per second.
#include "lang/payroll/pay_main_calc.h"
#include "lang/payroll/pay_matrix.h"

#include "base_source.h"
#include "base_writer.h"
#include "common/dates.h"
#include "common/messenger.h"
#include "data/data_module.h"
#include "xbase/table.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

double now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::string padded(const std::string &key)
{
    return key.size() >= 20 ? key : key + std::string(20 - key.size(), ' ');
}

void matrixSort()
{
    constexpr int kCells = 100000;
    std::mt19937 random(12345);
    lang::ResultMatrix m;
    std::vector<std::string> rows;
    const std::array<double, 5> one{1, 0, 0, 0, 0};
    for (int i = 0; i < kCells; ++i) {
        std::string row = std::to_string(random() % 50000);
        std::string col = std::to_string(random() % 300);
        m.Sum(i % 2 ? "DEP" : "VOP", row, col + "/" + std::to_string(i), one);
        rows.push_back(row);
    }
    const double t0 = now();
    const int rowCount = m.Rows("DEP");
    const double t1 = now();

    std::vector<std::string> expected;
    for (const std::string &r : rows)
        expected.push_back(padded(r));
    std::vector<size_t> order(expected.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return expected[a] < expected[b]; });
    bool same = true;
    for (size_t i = 0; i < order.size() && same; ++i)
        same = padded(m.cells()[i].RowKey) == expected[order[i]];
    std::printf("matrix: %d cells sorted and described in %.3f s (%d rows of DEP); order %s\n",
                kCells, t1 - t0, rowCount, same ? "equals a stable sort" : "DIFFERS");
}

struct SilentMessenger : common::Messenger
{
    common::DialogResult show(const common::MessageRequest &m) override
    {
        std::fprintf(stderr, "message: %s\n", m.text.toUtf8().constData());
        return common::DialogResult::Ok;
    }
};

void appendRows(xbase::Environment &env, const fs::path &table, int count,
                const std::function<void(xbase::Table &, int)> &fill)
{
    xbase::OpenOptions o;
    o.path = table.string();
    o.exclusive = true;
    auto t = env.open(o);
    for (int i = 1; i <= count; ++i) {
        t->append();
        fill(*t, i);
        t->post();
    }
    t->close();
}

void monthCalculation()
{
    constexpr int kEmployees = 5000;
    const fs::path base = fs::temp_directory_path() / ("pay_bench_" + std::to_string(::getpid()));
    fs::remove_all(base);
    mkbase::writeBase(mkbase::loadBaseSource(MARDIAN_SOURCE_DIR "/base"), base);
    common::SetPayMonthProvider([] { return QStringLiteral("202403"); });

    xbase::Environment env;
    auto set = [](xbase::Table &t, const char *f, const std::string &v) {
        t.setText(t.fieldIndex(f), v);
    };
    appendRows(env, base / "DBF/SPRRAB", kEmployees, [&](xbase::Table &t, int i) {
        set(t, "TN", std::to_string(i));
        set(t, "FAM", "Сотрудник" + std::to_string(i));
        set(t, "YES_RAS", "T");
        set(t, "NO_RAS", "F");
    });
    // Two archived months per employee, three rows each.
    appendRows(env, base / "DBF/ZARARC", kEmployees * 6, [&](xbase::Table &t, int i) {
        const int tn = (i - 1) / 6 + 1, k = (i - 1) % 6;
        set(t, "TN", std::to_string(tn));
        set(t, "MES", k < 3 ? "202401" : "202402");
        set(t, "VOP", std::to_string(k % 3 == 2 ? 302 : 110 + (k % 3) * 10));
        set(t, "NP", "99999");
        set(t, "SM", std::to_string(1000 + k));
    });

    SilentMessenger messenger;
    {
        data::TDMform dm(env, messenger, QString::fromStdString(base.string()));
        dm.SetBaseFolder(QString::fromStdString(base.string()));
        dm.InitDbSet();
        lang::MainCalculation calc(dm);
        calc.CompileText(QStringLiteral("ФОРМИРОВАТЬ(30000, 110, 176, 22)\n"
                                        "ФОРМИРОВАТЬ(ROUND(SUMMA(\"ПОЯС\") * 0.25, 2), 120)\n"
                                        "ФОРМИРОВАТЬ(ROUND(SUMMA(\"ПОЯС\") * 0.15, 2), 130)\n"
                                        "УСТДАТ(CTOD(\"01.01.2024\"), Дата)\n"
                                        "Доход = СУММА(\"П13\")\n"
                                        "УСТДАТ(Дата)\n"
                                        "ФОРМИРОВАТЬ(ROUND(СУММАНАЧ() * 0.13, 0), 302)\n"
                                        "НаРуки = СУММАНАРУКИ()\n"));
        if (!calc.HasProgram()) {
            std::printf("compile failed: %s\n", calc.StartupError().toUtf8().constData());
            return;
        }
        data::OpenRequest r;
        r.folder = QStringLiteral("DBF\\");
        r.name = QStringLiteral("SPRRAB");
        r.tag = QStringLiteral("SR_1");
        dm.OpenApDBF(dm.TableSR, r);
        // Open every table once before timing: the first open builds the index files.
        dm.TableSR->goTop();
        calc.RunMainCalc();
        int failed = 0, done = 0;
        const double t0 = now();
        for (dm.TableSR->goTop(); !dm.TableSR->eof(); dm.TableSR->skip()) {
            failed += calc.RunMainCalc() == lang::MainCalculation::RunResult::Failed;
            ++done;
        }
        const double t1 = now();
        std::printf("main calculation: %d employees in %.2f s = %.0f employees/s (%d failed)\n",
                    done, t1 - t0, done / (t1 - t0), failed);
    }
    fs::remove_all(base);
}

} // namespace

int main()
{
    matrixSort();
    monthCalculation();
    return 0;
}
