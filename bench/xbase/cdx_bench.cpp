// Compound index figures on a ZARVX-shaped table held in memory (so the figures are the
// index's own): bulk build per tag, appends with 2 and 6 tags, random seeks (full keys,
// personnel-number prefixes, misses), a whole-tag ordered walk and the per-employee
// scope-and-sum pattern. Rows: 10^5 and 10^6.
#include "cdx_testkit.h"

#include "xbase/cdx_opener.h"

#include <benchmark/benchmark.h>

using namespace cdxtest;

namespace {

struct Fixture
{
    TempDir dir;
    std::unique_ptr<MemTable> table;
    CdxOptions opt;
    explicit Fixture(uint32_t rows)
    {
        std::mt19937 rng(1);
        table = std::make_unique<MemTable>(zarvxFields());
        for (uint32_t i = 0; i < rows; ++i)
            table->append(zarvxRow(*table, rng, i));
        opt.layout = table.get();
        opt.compiler = exprKeyCompiler();
    }
};

Fixture &fixture(uint32_t rows)
{
    static std::map<uint32_t, std::unique_ptr<Fixture>> all;
    auto &f = all[rows];
    if (!f)
        f = std::make_unique<Fixture>(rows);
    return *f;
}

std::unique_ptr<CdxIndex> built(Fixture &f, size_t tags)
{
    auto index = CdxIndex::create(f.dir.file("b.cdx"), f.opt);
    index->setRecordCountHint(uint32_t(f.table->rows.size()));
    for (size_t t = 0; t < tags; ++t)
        index->addTag(zarvxTags()[t].first, zarvxTags()[t].second, false, f.table->visitor(), {});
    return index;
}

void BulkBuildPerTag(benchmark::State &state)
{
    Fixture &f = fixture(uint32_t(state.range(0)));
    int tag = int(state.range(1));
    for (auto _ : state) {
        auto index = CdxIndex::create(f.dir.file("t.cdx"), f.opt);
        index->setRecordCountHint(uint32_t(f.table->rows.size()));
        index->addTag(zarvxTags()[tag].first, zarvxTags()[tag].second, false, f.table->visitor(),
                      {});
    }
    state.SetLabel(zarvxTags()[tag].first);
}
BENCHMARK(BulkBuildPerTag)
    ->ArgsProduct({{100000, 1000000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

void Append(benchmark::State &state)
{
    Fixture &f = fixture(uint32_t(state.range(0)));
    size_t tags = size_t(state.range(1));
    bool shared = state.range(2);
    uint32_t n = uint32_t(f.table->rows.size());
    for (auto _ : state) {
        MemTable empty(f.table->fields());
        CdxOptions opt = f.opt;
        opt.lock = shared ? xbase::cdx::LockPolicy::Shared : xbase::cdx::LockPolicy::Exclusive;
        auto index = CdxIndex::create(f.dir.file("a.cdx"), opt);
        for (size_t t = 0; t < tags; ++t)
            index->addTag(zarvxTags()[t].first, zarvxTags()[t].second, false, empty.visitor(), {});
        for (uint32_t r = 1; r <= n; ++r)
            index->recordChanged(r, nullptr, f.table->at(r));
    }
    state.counters["rows/s"] =
        benchmark::Counter(double(n) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(Append)
    ->ArgsProduct({{100000, 1000000}, {2, 6}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void Seek(benchmark::State &state)
{
    Fixture &f = fixture(uint32_t(state.range(0)));
    static std::map<uint32_t, std::unique_ptr<CdxIndex>> indexes;
    auto &index = indexes[uint32_t(state.range(0))];
    if (!index)
        index = built(f, 1);
    auto c = index->cursor(0);
    std::mt19937 rng(2);
    std::vector<std::string> keys;
    for (int i = 0; i < 4096; ++i) {
        std::string k = index->keyOf(0, f.table->at(1 + rng() % f.table->rows.size()));
        switch (state.range(1)) {
        case 1:
            k.resize(6);
            break; // str(TN,6): a personnel number
        case 2:
            k.replace(0, 6, "999999");
            break; // no such employee
        }
        keys.push_back(k);
    }
    size_t i = 0;
    bool found;
    for (auto _ : state) {
        c->seek(keys[i++ & 4095], false, &found);
        benchmark::DoNotOptimize(found);
    }
    state.SetLabel(state.range(1) == 0 ? "full" : state.range(1) == 1 ? "partial" : "miss");
}
BENCHMARK(Seek)->ArgsProduct({{100000, 1000000}, {0, 1, 2}});

void OrderedWalk(benchmark::State &state)
{
    Fixture &f = fixture(uint32_t(state.range(0)));
    auto index = built(f, 2);
    size_t keys = 0;
    for (auto _ : state) {
        auto c = index->cursor(1);
        for (bool ok = c->first(); ok; ok = c->next())
            ++keys;
    }
    state.counters["keys/s"] = benchmark::Counter(double(keys), benchmark::Counter::kIsRate);
}
BENCHMARK(OrderedWalk)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// For each employee: seek str(TN,6) on ZAR_1 and sum SM over the keys with that prefix.
void ScopeAndSum(benchmark::State &state)
{
    Fixture &f = fixture(uint32_t(state.range(0)));
    auto index = built(f, 1);
    const FieldInfo &sm = f.table->fields()[f.table->field("SM")];
    uint32_t employees = uint32_t(f.table->rows.size() / 20);
    for (auto _ : state) {
        double total = 0;
        auto c = index->cursor(0);
        for (uint32_t tn = 1; tn <= employees; ++tn) {
            std::string key = std::to_string(tn);
            key.insert(0, 6 - key.size(), ' ');
            bool found;
            for (c->seek(key, false, &found); found && !c->eof(); found = c->next()) {
                if (c->key().compare(0, 6, key) != 0)
                    break;
                total += std::atof(
                    std::string(f.table->rows[c->recno() - 1].substr(sm.offset, sm.length))
                        .c_str());
            }
        }
        benchmark::DoNotOptimize(total);
    }
    state.counters["employees/s"] =
        benchmark::Counter(double(employees) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(ScopeAndSum)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace
