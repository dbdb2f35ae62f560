// How long "Изменить структуру файла" takes for the employees of a base of 10,000 employees
// after one field was added to their dictionary: the comparison, every row copied into the new
// table, its tags built, the journaled swap and the data module's tables opened again.
// Target: under 3 s.
//
//   restructure_bench [--base DIR] [benchmark options]
//     --base DIR   keep the generated base in DIR and use it again when it is there; a
//                  temporary folder otherwise
#include "stderr_messenger.h"
#include "synthetic_base.h"

#include "lists/objects/field_structure.h"
#include "lists/objects/table_restructure.h"

#include "data/data_module.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int kEmployees = 10000;

fs::path pristine;

// The questions are answered "Да"; every other message is counted.
struct AnsweringMessenger : payrollbench::StderrMessenger
{
    common::DialogResult show(const common::MessageRequest &m) override
    {
        if (m.kind == common::MessageKind::Confirm)
            return common::DialogResult::Yes;
        return StderrMessenger::show(m);
    }
};

void BM_RestructureEmployees(benchmark::State &state)
{
    const fs::path work = pristine.string() + "-work";
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(work);
        fs::copy(pristine, work, fs::copy_options::recursive);
        xbase::Environment env;
        AnsweringMessenger messenger;
        data::TDMform dm(env, messenger, QString());
        dm.SetBaseFolder(QString::fromStdString(work.string()));
        if (!dm.OpenAll())
            throw std::runtime_error("the base's tables do not open");
        lists::FieldStructure fields(dm, QStringLiteral("SR"));
        fields.open();
        fields.setCurrentRow(fields.count() - 1);
        if (fields.addField(nullptr) < 0)
            throw std::runtime_error("no field was added");
        fields.writeSize(3, 0, nullptr);
        lists::RestructureRequest request;
        request.object = {"SPRRAB", "SR_1", "Справочник \"Сотрудники\"", "sprrab"};
        for (int i = 0; i < fields.count(); ++i)
            request.rows.push_back(fields.row(i));
        request.caption = request.object.caption;
        data::TableObject table(QStringLiteral("object"));
        state.ResumeTiming();

        const lists::RestructureResult result = lists::RestructureTable(dm, table, request);

        state.PauseTiming();
        if (result != lists::RestructureResult::Rebuilt)
            state.SkipWithError("the table was not rebuilt");
        rows = int(table->recCount());
        dm.CloseAllFiles();
        state.ResumeTiming();
        if (messenger.shown > 0)
            state.SkipWithError("the restructuring showed a message");
    }
    state.counters["rows"] = rows;
    fs::remove_all(work);
}
BENCHMARK(BM_RestructureEmployees)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    std::unique_ptr<payrollbench::GeneratedBase> base;
    try {
        base = std::make_unique<payrollbench::GeneratedBase>(
            argc, argv, "restructure_bench", MARDIAN_SOURCE_DIR "/base", kEmployees);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    pristine = base->path();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
