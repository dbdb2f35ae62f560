// Synthetic pay bases of any size for the benchmarks (month calculation, reports, base files):
// the demonstration base
// (its employees, their closed months of the year and the advance of the December pay month)
// with its employees repeated under new personnel numbers and names until there are as many as
// asked for. Every copy carries the archive rows its model has, so year-to-date tax, child
// deductions and the advance come out of the archive exactly as for the demo employee.
#pragma once

#include "base_source.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace data {
class TDMform;
}

namespace payrollbench {

// The personnel number of the first synthetic employee; the rest follow one by one.
constexpr int kFirstTn = 10001;

struct SyntheticSource
{
    mkbase::BaseSource source;
    // How many demo employees serve as models: employee kFirstTn + i copies model i % models.
    int models = 0;
    // The personnel numbers of the models in the demo base, in model order.
    std::vector<int> modelTns;
};

// The source of a base with `employees` employees modelled on the demo's, cycling through them.
// Each closed month gets about `rowsPerMonth` archive pay rows: its payout is split into bank
// payments, which changes no sum the calculation reads. Throws mkbase::SourceError when the demo
// source cannot be read or a value does not fit.
SyntheticSource syntheticSource(const std::filesystem::path &baseRoot, int employees,
                                int rowsPerMonth = 10);

// The demonstration base's own source, as the end-to-end test of the demo calculates it.
mkbase::BaseSource demoSource(const std::filesystem::path &baseRoot);

// Writes the source with every table's index tags and the marker that the index files are the
// program's own, so opening the base rebuilds nothing. False when the marker cannot be written.
bool writeSyntheticBase(const mkbase::BaseSource &source, const std::filesystem::path &outDir);

// The base of `employees` a benchmark named `name` runs over, generated once from the source
// under `baseRoot`. "--base DIR" among the arguments (taken out of them) keeps it in DIR and
// takes it again from there when it is there; without it the base goes into a temporary folder
// that is removed with this object. Throws when the base cannot be written.
class GeneratedBase
{
public:
    GeneratedBase(int &argc, char **argv, const std::string &name,
                  const std::filesystem::path &baseRoot, int employees);
    ~GeneratedBase();
    GeneratedBase(const GeneratedBase &) = delete;
    GeneratedBase &operator=(const GeneratedBase &) = delete;
    const std::filesystem::path &path() const { return path_; }

private:
    std::filesystem::path path_;
    bool temporary_ = true;
};

// The main of a benchmark over base sizes: runs `benchmark` for each size given on the command
// line (1,000 and 10,000 employees when none is), an exception being that size's failure.
// 0 when every size succeeded, else 1.
int runForSizes(int argc, char **argv, const std::function<bool(int employees)> &benchmark);

// The record number of the base's report "Расчетная ведомость" in MASSOT; 0 when missing.
int payRegisterRecNo(data::TDMform &dm);

} // namespace payrollbench
