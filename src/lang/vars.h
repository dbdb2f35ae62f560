// The variable store of the algorithm language.
//
// A store is an ordered list of variables; a compiled program refers to a variable by its
// position, so records are never removed or reordered while the store lives. Names are kept
// upper-cased (CP1251 case mapping, Cyrillic included) and need not be unique: a look-up finds
// the first record with the name.
//
// `CurrentVars` is the one current store of the process, used by the compiler. It does not own
// the store. A store that is destroyed while current clears the slot, so it never dangles; use
// `CurrentVarsScope` to make a store current for a while and put the previous one back, so that
// a formula evaluated during a report run cannot clobber the run's store.
#pragma once

#include "lang/value.h"

#include <QString>

#include <cstdint>
#include <deque>
#include <string>

namespace lang {

struct TVariables
{
    std::string name; // upper-cased, CP1251
    Value value;
};

class TVars
{
public:
    TVars();
    virtual ~TVars();
    TVars(const TVars &) = delete;
    TVars &operator=(const TVars &) = delete;

    // Appends a variable (name upper-cased, no check for duplicates); returns its index.
    int Add(const QString &name, const Value &value);
    int AddBytes(std::string_view cp1251Name, const Value &value);
    // Index of the first record whose stored name equals `name` exactly; -1 when none.
    int IndexOf(const QString &name) const;
    int IndexOfBytes(std::string_view cp1251Name) const;
    // Upper-cases the name; sets the first such variable or adds it; returns its index.
    int SetVar(const QString &name, const Value &value);
    int SetVarBytes(std::string_view cp1251Name, const Value &value);
    // Index outside 0..Count()-1 throws ERunError; the store is unchanged.
    void SetValue(int index, const Value &value);
    Value GetValue(int index) const;
    QString GetName(int index) const;
    const std::string &GetNameBytes(int index) const;
    int Count() const { return int(items_.size()); }

    // Unchecked access for the interpreter, which validates indexes once per run. A record
    // never moves while the store lives (adding does not move the others).
    Value &slot(int index) { return items_[size_t(index)].value; }
    // Distinguishes stores over the life of the process, also one made where a freed one was.
    uint64_t serial() const { return serial_; }

private:
    void check(int index) const;
    std::deque<TVariables> items_;
    uint64_t serial_;
};

// A copy of every variable, in order, into an empty store (the compiled main calculation runs
// against such a copy).
void CopyVars(const TVars &from, TVars &to);

extern TVars *CurrentVars;

class CurrentVarsScope
{
public:
    explicit CurrentVarsScope(TVars *vars) : saved_(CurrentVars) { CurrentVars = vars; }
    ~CurrentVarsScope() { CurrentVars = saved_; }
    CurrentVarsScope(const CurrentVarsScope &) = delete;
    CurrentVarsScope &operator=(const CurrentVarsScope &) = delete;

private:
    TVars *saved_;
};

} // namespace lang
