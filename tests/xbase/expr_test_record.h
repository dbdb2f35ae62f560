// An in-memory record for expression tests: a field list and one record buffer, filled from
// UTF-8 text the way a table stores it.
#pragma once

#include "xbase/codepage.h"
#include "xbase/expr.h"
#include "xbase/record_source.h"

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace xbase::test {

struct FieldSpec
{
    const char *name;
    char type;
    int length;
    int decimals = 0;
};

class TestRecord : public RecordSource
{
public:
    explicit TestRecord(std::vector<FieldSpec> fieldSpecs, CodePage cp = CodePage::Cp866) : cp_(cp)
    {
        int offset = 1;
        for (const FieldSpec &s : fieldSpecs) {
            fields_.push_back({s.name, s.type, offset, s.length, s.decimals});
            offset += s.length;
        }
        rec_.assign(size_t(offset), ' ');
    }

    const std::vector<FieldInfo> &fields() const override { return fields_; }
    std::string_view record() const override { return rec_; }
    std::string memo(int i) const override
    {
        auto it = memos_.find(i);
        return it == memos_.end() ? std::string() : it->second;
    }
    uint32_t recno() const override { return recno_; }
    CodePage codePage() const override { return cp_; }

    // Stores `text` as the table would: C left-aligned and blank-padded, N right-aligned as
    // written, D as YYYYMMDD, L as one letter, M as the memo's text; all in the code page.
    TestRecord &set(const std::string &name, const std::string &text)
    {
        int i = index(name);
        const FieldInfo &f = fields_[size_t(i)];
        std::string bytes = fromUtf8(text, cp_).bytes;
        if (f.type == 'M') {
            memos_[i] = bytes;
            return *this;
        }
        if (int(bytes.size()) > f.length)
            throw std::logic_error("value too long for " + name);
        std::string cell(size_t(f.length), ' ');
        if (f.type == 'N' || f.type == 'F')
            cell.replace(size_t(f.length) - bytes.size(), bytes.size(), bytes);
        else
            cell.replace(0, bytes.size(), bytes);
        rec_.replace(size_t(f.offset), size_t(f.length), cell);
        return *this;
    }
    // Stores raw bytes (binary fields).
    TestRecord &setRaw(const std::string &name, const std::string &bytes)
    {
        const FieldInfo &f = fields_[size_t(index(name))];
        rec_.replace(size_t(f.offset), size_t(f.length), bytes);
        return *this;
    }
    TestRecord &setDeleted(bool d)
    {
        rec_[0] = d ? '*' : ' ';
        return *this;
    }
    TestRecord &setRecno(uint32_t n)
    {
        recno_ = n;
        return *this;
    }

private:
    int index(const std::string &name) const
    {
        for (size_t i = 0; i < fields_.size(); ++i)
            if (fields_[i].name == name)
                return int(i);
        throw std::logic_error("no field " + name);
    }

    CodePage cp_;
    std::vector<FieldInfo> fields_;
    std::string rec_;
    std::map<int, std::string> memos_;
    uint32_t recno_ = 1;
};

// Other tables by alias, as a work-area list would resolve them (names without case).
class TestAliases : public AliasResolver
{
public:
    void add(const std::string &alias, const RecordSource &src) { map_[upper(alias)] = &src; }
    void remove(const std::string &alias) { map_.erase(upper(alias)); }
    const RecordSource *resolve(std::string_view alias) const override
    {
        auto it = map_.find(upper(std::string(alias)));
        return it == map_.end() ? nullptr : it->second;
    }

private:
    static std::string upper(std::string s)
    {
        for (char &c : s)
            if (c >= 'a' && c <= 'z')
                c = char(c - 'a' + 'A');
        return s;
    }
    std::map<std::string, const RecordSource *> map_;
};

// A value as text with its type, for compact expectations: "C:abc", "N:2.5", "D:20240315",
// "D:" (empty date), "L:T".
inline std::string show(const Value &v, CodePage cp = CodePage::Cp866)
{
    switch (v.type) {
    case ExprType::Char:
        return "C:" + toUtf8(v.str, cp);
    case ExprType::Numeric: {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.15g", v.num);
        return std::string("N:") + buf;
    }
    case ExprType::Date: {
        std::string s = "D:";
        if (v.date != 0)
            jdn::appendDtos(s, v.date);
        return s;
    }
    case ExprType::Logical:
        return v.log ? "L:T" : "L:F";
    default:
        return "?";
    }
}

} // namespace xbase::test
