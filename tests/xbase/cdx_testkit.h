// Small fixtures for the index tests: an in-memory table that serves record images, a key
// compiler for the handful of key shapes the tests use (fields, str(N,w) of a field of that
// width, upper(C), joined with +), temporary directories and tag walks.
#pragma once

#include "xbase/cdx_index.h"
#include "xbase/codepage.h"
#include "xbase/error.h"

#include "table_testkit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace cdxtest {

using namespace xbase;
using tabletest::errorOf;
using tabletest::readAll;
using tabletest::writeAll;

class MemTable : public RecordSource
{
public:
    explicit MemTable(std::vector<FieldInfo> fields) : fields_(std::move(fields))
    {
        int off = 1;
        for (FieldInfo &f : fields_) {
            f.offset = off;
            off += f.length;
        }
        recordLength_ = off;
        current_ = blank();
    }
    std::string blank() const { return std::string(recordLength_, ' '); }
    int field(const std::string &name) const
    {
        for (size_t i = 0; i < fields_.size(); ++i)
            if (fields_[i].name == name)
                return int(i);
        return -1;
    }
    // Sets a field of `rec` from text (numbers right-aligned, text padded).
    void set(std::string &rec, const std::string &name, const std::string &value) const
    {
        const FieldInfo &f = fields_[field(name)];
        std::string v = value.substr(0, f.length);
        if (f.type == 'N')
            v.insert(0, f.length - v.size(), ' ');
        else
            v.resize(f.length, ' ');
        rec.replace(f.offset, f.length, v);
    }
    uint32_t append(std::string rec)
    {
        rows.push_back(std::move(rec));
        return uint32_t(rows.size());
    }
    // Positions the record source on a record (1-based); 0 is the blank record.
    const RecordSource &at(uint32_t recno)
    {
        recno_ = recno;
        current_ = recno ? rows[recno - 1] : blank();
        return *this;
    }
    const RecordSource &image(std::string rec, uint32_t recno)
    {
        recno_ = recno;
        current_ = std::move(rec);
        return *this;
    }
    TableIndex::RecordVisitor visitor()
    {
        return [this](const std::function<void(const RecordSource &)> &fn) {
            for (uint32_t r = 1; r <= rows.size(); ++r)
                fn(at(r));
        };
    }

    const std::vector<FieldInfo> &fields() const override { return fields_; }
    std::string_view record() const override { return current_; }
    std::string memo(int) const override { return {}; }
    uint32_t recno() const override { return recno_; }
    CodePage codePage() const override { return CodePage::Cp866; }

    std::vector<std::string> rows;

private:
    std::vector<FieldInfo> fields_;
    int recordLength_ = 1;
    std::string current_;
    uint32_t recno_ = 0;
};

// Compiles "A+str(B,6)+upper(C)" style keys over the record bytes. `keepSmallYo` upper-cases
// like the program that wrote the fixture files, which leaves ё as it is.
inline CdxKeyExpr testKeyCompiler(const std::string &expression, const RecordSource &layout,
                                  bool keepSmallYo = false)
{
    struct Term
    {
        int offset, length;
        bool upper;
    };
    std::vector<Term> terms;
    std::stringstream in(expression);
    std::string part;
    int total = 0;
    while (std::getline(in, part, '+')) {
        bool up = false;
        std::string name = part;
        if (name.rfind("upper(", 0) == 0) {
            up = true;
            name = name.substr(6, name.size() - 7);
        } else if (name.rfind("str(", 0) == 0) {
            name = name.substr(4, name.find(',') - 4);
        }
        const FieldInfo *f = nullptr;
        for (const FieldInfo &fi : layout.fields())
            if (fi.name == name)
                f = &fi;
        if (!f)
            throw Error(ErrorCode::BadExpression, "Invalid index expression [" + expression + "]");
        terms.push_back({f->offset, f->length, up});
        total += f->length;
    }
    CdxKeyExpr k;
    k.type = 'C';
    k.length = total;
    k.eval = [terms, keepSmallYo](const RecordSource &rec, std::string &out) {
        out.clear();
        std::string_view r = rec.record();
        for (const Term &t : terms) {
            std::string_view v = r.substr(t.offset, t.length);
            if (!t.upper) {
                out += v;
                continue;
            }
            for (char ch : v)
                out += keepSmallYo && uint8_t(ch) == 0xF1
                           ? ch
                           : char(upperByte(uint8_t(ch), CodePage::Cp866));
        }
    };
    return k;
}

// Loads the records of a .dbf file (fields and raw record bytes, no memos).
inline std::unique_ptr<MemTable> loadDbf(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto u16 = [&](size_t at) { return uint8_t(b[at]) | uint8_t(b[at + 1]) << 8; };
    uint32_t count = uint32_t(u16(4)) | uint32_t(u16(6)) << 16;
    size_t headerLength = u16(8), recordLength = u16(10);
    std::vector<FieldInfo> fields;
    for (size_t at = 32; at + 32 <= headerLength && b[at] != 0x0D; at += 32) {
        FieldInfo f;
        f.name = std::string(b.data() + at, strnlen(b.data() + at, 11));
        f.type = b[at + 11];
        f.length = uint8_t(b[at + 16]);
        f.decimals = uint8_t(b[at + 17]);
        fields.push_back(f);
    }
    auto t = std::make_unique<MemTable>(fields);
    for (uint32_t r = 0; r < count; ++r)
        t->append(b.substr(headerLength + r * recordLength, recordLength));
    return t;
}

inline std::vector<std::pair<std::string, uint32_t>> walk(TableIndex &index, int tag)
{
    std::vector<std::pair<std::string, uint32_t>> out;
    auto c = index.cursor(tag);
    for (bool ok = c->first(); ok; ok = c->next())
        out.emplace_back(c->key(), c->recno());
    return out;
}

class TempDir
{
public:
    TempDir()
    {
        char tmpl[] = "/tmp/cdxtestXXXXXX";
        path_ = mkdtemp(tmpl);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    std::string file(const std::string &name) const { return path_ + "/" + name; }
    const std::string &path() const { return path_; }

private:
    std::string path_;
};

inline std::string cp866(const std::string &utf8)
{
    return fromUtf8(utf8, CodePage::Cp866).bytes;
}

// The ZARVX-shaped table used by the bigger tests.
inline std::vector<FieldInfo> zarvxFields()
{
    return {{"NP", 'N', 0, 5, 0},       {"NC", 'N', 0, 3, 0},      {"VOP", 'N', 0, 3, 0},
            {"TN", 'N', 0, 6, 0},       {"FIO", 'C', 0, 50, 0},    {"ZT", 'C', 0, 8, 0},
            {"DEN", 'N', 0, 3, 0},      {"CHAS", 'N', 0, 6, 2},    {"SM", 'N', 0, 15, 2},
            {"IDDOC", 'C', 0, 20, 0},   {"NUMDOC", 'C', 0, 10, 0}, {"DATDOC", 'D', 0, 8, 0},
            {"DATTIME", 'C', 0, 19, 0}, {"LABEL", 'C', 0, 20, 0},  {"AUTHOR", 'C', 0, 20, 0}};
}

inline const std::vector<std::pair<std::string, std::string>> &zarvxTags()
{
    static const std::vector<std::pair<std::string, std::string>> tags = {
        {"ZAR_1", "str(TN,6)+str(VOP,3)+str(NP,5)+NUMDOC"},
        {"ZAR_2", "upper(FIO)"},
        {"ZAR_3", "str(NC,3)+str(TN,6)+str(VOP,3)"},
        {"ZAR_4", "str(VOP,3)+str(TN,6)"},
        {"ZAR_5", "str(NP,5)+str(TN,6)"},
        {"ZAR_6", "str(NP,5)+upper(FIO)"}};
    return tags;
}

// A generated ZARVX row: 20 rows per employee, Cyrillic names in mixed case.
inline std::string zarvxRow(const MemTable &t, std::mt19937 &rng, uint32_t n)
{
    static const char *names[] = {"Иванов Иван",     "петров пётр",  "СИДОРОВА АННА", "Ёлкин Фёдор",
                                  "Smith John",      " Щукин Ю.",    "Жуков-Орлов А", "",
                                  "Яковлева  Ольга", "Эйдельман Ш.", "ёжикова ева",   "Бондаренко"};
    std::string rec = t.blank();
    uint32_t tn = n / 20 + (rng() % 7 == 0 ? 0 : 1);
    t.set(rec, "TN", std::to_string(tn % 1000000));
    t.set(rec, "VOP", std::to_string(1 + rng() % 400));
    t.set(rec, "NP", std::to_string(rng() % 100));
    t.set(rec, "NC", std::to_string(rng() % 50));
    std::string fio = cp866(names[(tn * 7 + rng() % 3) % 12]);
    if (!fio.empty())
        fio += char(0x80 + rng() % 32);
    t.set(rec, "FIO", fio);
    t.set(rec, "NUMDOC", std::to_string(rng() % 100000));
    t.set(rec, "SM", std::to_string(rng() % 100000) + ".50");
    if (rng() % 50 == 0)
        rec[0] = '*';
    return rec;
}

} // namespace cdxtest
