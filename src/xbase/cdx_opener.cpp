#include "xbase/cdx_opener.h"

#include "xbase/error.h"
#include "xbase/expr.h"
#include "xbase/table.h"
#include "xbase/table_share.h"

namespace xbase {

namespace {

class BlankLayout : public RecordSource
{
public:
    BlankLayout(std::vector<FieldInfo> fields, CodePage cp) : fields_(std::move(fields)), cp_(cp)
    {
        int length = 1;
        for (const FieldInfo &f : fields_)
            length = std::max(length, f.offset + f.length);
        record_.assign(size_t(length), ' ');
    }
    const std::vector<FieldInfo> &fields() const override { return fields_; }
    std::string_view record() const override { return record_; }
    std::string memo(int) const override { return {}; }
    uint32_t recno() const override { return 0; }
    CodePage codePage() const override { return cp_; }

private:
    std::vector<FieldInfo> fields_;
    CodePage cp_;
    std::string record_;
};

// Upper-cased letters, digits and '_' of an identifier of an expression.
bool identifierChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// The record bytes a key expression can depend on, from the names it mentions: the fields it
// names (anywhere, literals included: the guess errs on the side of more) and the delete flag
// when it names DELETED. False when it names what could reach other fields by a name it does
// not write out (a field by number, an evaluated text, a macro, another table).
bool keyReads(const std::string &expression, const std::vector<FieldInfo> &fields,
              std::vector<std::pair<uint32_t, uint32_t>> &reads)
{
    if (expression.find('&') != std::string::npos || expression.find("->") != std::string::npos)
        return false;
    std::vector<bool> named(fields.size(), false);
    bool deleted = false;
    for (size_t i = 0; i < expression.size();) {
        if (!identifierChar(expression[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < expression.size() && identifierChar(expression[end]))
            ++end;
        std::string word = expression.substr(i, end - i);
        for (char &c : word)
            if (c >= 'a' && c <= 'z')
                c = char(c - 'a' + 'A');
        i = end;
        if (word == "FIELD" || word == "EVALUATE" || word == "EVAL" || word == "TYPE")
            return false;
        deleted = deleted || word == "DELETED";
        for (size_t f = 0; f < fields.size(); ++f)
            named[f] = named[f] || fields[f].name == word;
    }
    reads.clear();
    if (deleted)
        reads.emplace_back(0, 1);
    for (size_t f = 0; f < fields.size(); ++f)
        if (named[f])
            reads.emplace_back(uint32_t(fields[f].offset), uint32_t(fields[f].length));
    return true;
}

} // namespace

std::shared_ptr<const RecordSource> blankLayout(const std::vector<FieldInfo> &fields,
                                                CodePage codePage)
{
    return std::make_shared<BlankLayout>(fields, codePage);
}

CdxKeyCompiler exprKeyCompiler()
{
    return [](const std::string &expression, const RecordSource &layout) {
        CompileOptions opt;
        opt.indexKey = true;
        auto expr = std::make_shared<Expr>(compileExpr(expression, layout, nullptr, opt));
        CdxKeyExpr k;
        switch (expr->type()) {
        case ExprType::Char:
            k.type = 'C';
            k.length = expr->resultLength();
            k.eval = [expr](const RecordSource &rec, std::string &out) { expr->evalKey(rec, out); };
            k.fromBytes = [expr](std::string_view record, char *out) {
                return expr->keyFromBytes(record, out);
            };
            {
                // Only a key of field pieces alone is made from the bytes of a blank record.
                std::string probe(size_t(std::max(k.length, 0)) + 8, ' ');
                k.fieldsOnly = k.length > 0 && expr->keyFromBytes(layout.record(), probe.data());
            }
            break;
        case ExprType::Numeric:
            k.type = 'N';
            k.length = 8;
            k.eval = [expr](const RecordSource &rec, std::string &out) {
                out = cdx::encodeNumberKey(expr->eval(rec).num);
            };
            break;
        case ExprType::Date:
            k.type = 'D';
            k.length = 8;
            k.eval = [expr](const RecordSource &rec, std::string &out) {
                out = cdx::encodeDateKey(expr->eval(rec).date);
            };
            break;
        case ExprType::Logical:
            k.type = 'L';
            k.length = 1;
            k.eval = [expr](const RecordSource &rec, std::string &out) {
                out = cdx::encodeLogicalKey(expr->eval(rec).log);
            };
            break;
        default:
            throw Error(ErrorCode::BadExpression, "Invalid index expression [" + expression + "]");
        }
        k.readsKnown = keyReads(expression, layout.fields(), k.reads);
        return k;
    };
}

std::vector<std::string> checkStructuralIndex(const std::string &path, CodePage codePage)
{
    Environment env;
    env.settings().hideDeleted = false;
    OpenOptions o;
    o.path = path;
    o.readOnly = true;
    o.openIndex = false;
    o.codePage = codePage;
    std::unique_ptr<Table> t = env.open(o);
    CdxOptions opt;
    opt.lock = cdx::LockPolicy::Shared;
    opt.readOnly = true;
    opt.ownedLayout = blankLayout(t->fields(), codePage);
    opt.layout = opt.ownedLayout.get();
    opt.compiler = exprKeyCompiler();
    std::unique_ptr<CdxIndex> index = CdxIndex::open(structuralIndexPath(t->path()), opt);
    TableIndex::RecordVisitor all = [&](const std::function<void(const RecordSource &)> &fn) {
        for (t->goTop(); !t->eof(); t->skip())
            fn(*t);
    };
    return index->check(&all);
}

IndexOpener cdxIndexOpener()
{
    return [](const IndexOpenInfo &info) -> std::unique_ptr<TableIndex> {
        CdxOptions opt;
        opt.lock = info.exclusive ? cdx::LockPolicy::Exclusive : cdx::LockPolicy::Shared;
        opt.readOnly = info.readOnly;
        opt.cacheBytes = info.cacheBytes;
        opt.ownedLayout =
            blankLayout(info.fields ? *info.fields : std::vector<FieldInfo>{}, info.codePage);
        opt.layout = opt.ownedLayout.get();
        opt.compiler = exprKeyCompiler();
        return info.create ? CdxIndex::create(info.path, opt) : CdxIndex::open(info.path, opt);
    };
}

} // namespace xbase
