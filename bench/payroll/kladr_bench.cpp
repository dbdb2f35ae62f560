// kladr_bench: the KLADR loader over a synthetic classifier in the published shape, into an
// empty base, every region marked. Prints the rows per second of each phase.
//
//   kladr_bench [OBJECTS STREETS]     default 200000 objects and 1500000 streets
#include "base_source.h"
#include "base_writer.h"
#include "common/messenger.h"
#include "common/progress_sink.h"
#include "data/data_module.h"
#include "data/index_marker.h"
#include "data/index_tags.h"
#include "payroll/kladr/kladr_loader.h"
#include "xbase/environment.h"
#include "xbase/table.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string digits(long value, int width)
{
    std::string s = std::to_string(value);
    return std::string(size_t(std::max(0, width - int(s.size()))), '0') + s;
}

std::unique_ptr<xbase::Table> createSource(xbase::Environment &env, const fs::path &file,
                                           int codeWidth)
{
    env.createTable(file.string(), {{"NAME", 'C', 0, 40, 0},
                                    {"SOCR", 'C', 0, 10, 0},
                                    {"CODE", 'C', 0, codeWidth, 0},
                                    {"INDEX", 'C', 0, 6, 0},
                                    {"GNINMB", 'C', 0, 4, 0},
                                    {"OCATD", 'C', 0, 11, 0}});
    xbase::OpenOptions o;
    o.path = file.string();
    o.exclusive = true;
    auto t = env.open(o);
    t->setWriteBehind(true);
    return t;
}

void put(xbase::Table &t, const std::string &name, const char *socr, const std::string &code)
{
    t.append();
    t.setText(0, name);
    t.setText(1, socr);
    t.setText(2, code);
    t.setText(3, "620000");
    t.post();
}

// Regions 01-80 in code order; in each, settlements under districts, and streets under every
// settlement, all current ("00").
void writeSources(const fs::path &folder, long objects, long streets)
{
    xbase::Environment env;
    auto kladr = createSource(env, folder / "KLADR.DBF", 13);
    auto street = createSource(env, folder / "STREET.DBF", 17);
    const int regions = 80;
    const long perRegion = objects / regions;
    const long streetsPerObject = std::max(1L, streets / std::max(1L, objects));
    for (int r = 1; r <= regions; ++r) {
        const std::string region = digits(r, 2);
        put(*kladr, "Регион" + region, "обл", region + "00000000000");
        for (long i = 1; i < perRegion; ++i) {
            const long district = 1 + i / 900, village = 1 + i % 900;
            const bool isDistrict = i % 900 == 0;
            const std::string code = region + digits(district, 3) + "000" +
                                     (isDistrict ? std::string("000") : digits(village, 3));
            put(*kladr, (isDistrict ? "Район" : "Деревня") + std::to_string(i),
                isDistrict ? "р-н" : "д", code + "00");
            if (isDistrict)
                continue;
            for (long s = 0; s < streetsPerObject; ++s)
                put(*street, "Улица" + std::to_string(s), "ул", code + digits(s + 1, 4) + "00");
        }
    }
    kladr->close();
    street->close();
}

struct PhaseClock : common::ProgressSink
{
    std::vector<std::pair<int, double>> phases; // rows, seconds
    Clock::time_point started;
    int rows = 0;
    void begin(const common::ProgressTexts &) override
    {
        started = Clock::now();
        rows = 0;
    }
    void setMaximum(int) override {}
    void setPosition(int p) override { rows = p; }
    void end() override
    {
        phases.push_back({rows, std::chrono::duration<double>(Clock::now() - started).count()});
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const long objects = argc > 2 ? std::stol(argv[1]) : 200000;
    const long streets = argc > 2 ? std::stol(argv[2]) : 1500000;
    const fs::path root = fs::temp_directory_path() / ("kladr_bench_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "source");
    mkbase::WriteOptions options;
    options.buildIndex = [](xbase::Table &table, const mkbase::TableSpec &described) {
        if (const data::TableTags *tags =
                data::FindTableTags(QString::fromStdString(described.name)))
            data::BuildTags(table, *tags, nullptr);
    };
    mkbase::writeBase(mkbase::loadBaseSource(MARDIAN_SOURCE_DIR "/base"), root / "base", options);
    data::WriteOwnIndexMarker(QString::fromStdString((root / "base").string()));
    const auto made = Clock::now();
    writeSources(root / "source", objects, streets);
    std::printf("synthetic classifier written in %.1f s\n",
                std::chrono::duration<double>(Clock::now() - made).count());

    xbase::Environment env;
    common::RecordingMessenger messenger;
    const QString base = QString::fromStdString((root / "base").string());
    data::TDMform dm(env, messenger, base);
    dm.SetBaseFolder(base);
    dm.OpenApDBF(dm.TableSet, {QStringLiteral("DBF\\"), QStringLiteral("ZSETUP")});
    payroll::KladrLoader loader(dm, messenger);
    loader.LoadRegions();
    loader.setFolder(QString::fromStdString((root / "source").string()));
    PhaseClock clock;
    const auto start = Clock::now();
    const payroll::KladrLoader::Result r = loader.Load(&clock);
    const double total = std::chrono::duration<double>(Clock::now() - start).count();
    const char *names[] = {"objects (KLADR.DBF)", "streets (STREET.DBF)"};
    for (size_t i = 0; i < clock.phases.size() && i < 2; ++i)
        std::printf("%-22s %9d rows read  %7.1f s  %9.0f rows/s\n", names[i], clock.phases[i].first,
                    clock.phases[i].second,
                    clock.phases[i].first / std::max(1e-9, clock.phases[i].second));
    std::printf("written: %d objects, %d streets; whole load %.1f s (target under 60 s)\n",
                r.objects, r.streets, total);
    dm.CloseAllFiles();
    fs::remove_all(root);
    return r.outcome == payroll::KladrLoader::Result::Loaded ? 0 : 1;
}
