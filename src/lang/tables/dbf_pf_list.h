// The PF list of a program: named output files, each with a row counter and two sums, kept in
// name order. A program that splits people over files of at most `limit` rows asks PFADD for
// the number of the file to write each person into.
#pragma once

#include "lang/value.h"

#include <vector>

namespace lang {

struct ListPf
{
    Value Name; // text as the program gave it
    int32_t Count = 0;
    int32_t Number = 0; // creation number, from 1
    double SumStr = 0;
    double SumNak = 0;
};

class PfList
{
public:
    // Adds a row to the first entry of the name with fewer than `limit` rows, or to a new entry
    // placed after the entries of lower and equal names; the entry's number.
    int32_t add(const Value &name, double sumStr, double sumNak, double limit);
    int32_t count() const { return int32_t(entries_.size()); }
    // Entry n (from 1) in name order, nullptr outside 1..count().
    const ListPf *at(int32_t n) const;
    void clear() { entries_.clear(); }

private:
    std::vector<ListPf> entries_;
};

// The list of the running program; a new program (analyzer) starts with an empty one.
PfList &programPfList(const void *analyzer);

} // namespace lang
