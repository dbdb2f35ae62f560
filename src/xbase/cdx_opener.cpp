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
