// xdbtool bench: appends and a filtered natural-order scan on a ZARVX-shaped table.
#include "commands.h"

#include "xbase/table.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <random>

namespace xdbtool {
namespace {

using namespace xbase;
using Clock = std::chrono::steady_clock;

std::vector<FieldInfo> zarvxFields()
{
    return {{"NP", 'N', 0, 5, 0},       {"NC", 'N', 0, 3, 0},      {"VOP", 'N', 0, 3, 0},
            {"TN", 'N', 0, 6, 0},       {"FIO", 'C', 0, 50, 0},    {"ZT", 'C', 0, 8, 0},
            {"DEN", 'N', 0, 3, 0},      {"CHAS", 'N', 0, 6, 2},    {"SM", 'N', 0, 15, 2},
            {"IDDOC", 'C', 0, 20, 0},   {"NUMDOC", 'C', 0, 10, 0}, {"DATDOC", 'D', 0, 8, 0},
            {"DATTIME", 'C', 0, 19, 0}, {"LABEL", 'C', 0, 20, 0},  {"AUTHOR", 'C', 0, 20, 0}};
}

double seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Appends `rows` rows shaped like a month of pay entries: 20 per employee, VOP 1..400.
double fill(Environment &env, const std::string &path, uint32_t rows, bool exclusive)
{
    env.createTable(path, zarvxFields());
    OpenOptions o;
    o.path = path;
    o.exclusive = exclusive;
    auto t = env.open(o);
    std::mt19937 rng(12345);
    const char *names[] = {"Иванов Иван Иванович", "Петрова Анна Сергеевна", "Сидоров Пётр Ильич",
                           "Ёлкина Мария Львовна"};
    std::string fio[4];
    for (int i = 0; i < 4; ++i)
        fio[i] = names[i];
    auto start = Clock::now();
    for (uint32_t r = 0; r < rows; ++r) {
        t->append();
        t->setNumber(0, 99999);
        t->setNumber(1, double(r / 20 % 50));
        t->setNumber(2, double(rng() % 400 + 1));
        t->setNumber(3, double(r / 20 + 1));
        t->setText(4, fio[r / 20 % 4]);
        t->setNumber(8, double(rng() % 500000) / 100.0);
        t->setDate(11, 2460000 + int32_t(r % 30));
        t->post();
    }
    t->close();
    return seconds(start);
}

} // namespace

int benchCommand(const Args &argsIn)
{
    Args args = argsIn;
    uint32_t rows = uint32_t(std::stoul(takeOption(args, "--rows", "100000")));
    std::string dir = takeOption(args, "--dir", std::filesystem::temp_directory_path().string());
    std::string path = dir + "/BENCHZAR.DBF";
    Environment env;

    double exclusive = fill(env, path, rows, true);
    std::printf("rows %u, record length 197\n", rows);
    std::printf("append exclusive: %.3f s, %.0f rows/s\n", exclusive, rows / exclusive);
    double shared = fill(env, path, rows, false);
    std::printf("append shared:    %.3f s, %.0f rows/s\n", shared, rows / shared);

    for (bool exclusiveScan : {true, false}) {
        OpenOptions o;
        o.path = path;
        o.exclusive = exclusiveScan;
        auto t = env.open(o);
        t->setReadAhead(true);
        int sm = t->fieldIndex("SM");
        auto start = Clock::now();
        t->setFilter("VOP>300 .and. SM>1000");
        uint32_t count = 0;
        double sum = 0;
        for (t->goTop(); !t->eof(); t->skip()) {
            ++count;
            sum += t->number(sm);
        }
        double s = seconds(start);
        std::printf("filtered scan (%s, VOP>300 .and. SM>1000): %.3f s, %.0f rows/s, "
                    "count %u, sum %.2f\n",
                    exclusiveScan ? "exclusive" : "shared", s, rows / s, count, sum);
    }
    std::filesystem::remove(path);
    return 0;
}

} // namespace xdbtool
