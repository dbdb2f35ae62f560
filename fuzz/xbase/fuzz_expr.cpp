// Any text given as an xBase expression compiles or gives a typed error; what compiles is
// evaluated on blank, filled and odd records; what compiles as an index key is made into a tag
// of a small table, which is then walked. Never a crash, a hang or a huge allocation.
#include "fuzz_files.h"

#include "xbase/error.h"
#include "xbase/expr.h"
#include "xbase/table.h"

#include <filesystem>
#include <functional>

namespace {

using namespace xbase;

const std::vector<FieldInfo> &layoutFields()
{
    static const std::vector<FieldInfo> fields = [] {
        std::vector<FieldInfo> f = {{"NAME", 'C', 0, 20, 0}, {"NUM", 'N', 0, 10, 2},
                                    {"CNT", 'N', 0, 5, 0},   {"DAT", 'D', 0, 8, 0},
                                    {"FLAG", 'L', 0, 1, 0},  {"NOTE", 'M', 0, 10, 0}};
        int offset = 1;
        for (FieldInfo &x : f) {
            x.offset = offset;
            offset += x.length;
        }
        return f;
    }();
    return fields;
}

// One record in memory, in the table's code page.
class Row : public RecordSource
{
public:
    explicit Row(std::string bytes, std::string memo = {})
        : bytes_(std::move(bytes)), memo_(std::move(memo))
    {
    }
    const std::vector<FieldInfo> &fields() const override { return layoutFields(); }
    std::string_view record() const override { return bytes_; }
    std::string memo(int) const override { return memo_; }
    uint32_t recno() const override { return 1; }
    CodePage codePage() const override { return CodePage::Cp866; }

private:
    std::string bytes_, memo_;
};

const std::vector<Row> &rows()
{
    static const std::vector<Row> all = {
        Row(std::string(45, ' ')),
        Row(" " + fromUtf8("Иванов Ёж", CodePage::Cp866).bytes + std::string(11, ' ') +
                "   -123.45" + "   42" + "20250131" + "T" + "         1",
            "примечание\r\nвторая строка"),
        Row("*" + std::string(20, '\xff') + "9999999.99" + "-9999" + "00000000" + "?" +
                "abcdefghij",
            std::string(300, '\0')),
    };
    return all;
}

void stage(const std::function<void()> &fn)
{
    try {
        fn();
    } catch (const Error &) {
    }
}

// A table with the layout and the rows above, made once; each key gets a fresh index.
const std::string &table()
{
    static const std::string path = [] {
        const std::string p = fuzzfiles::workFolder() + "/E";
        Environment env;
        env.createTable(p + ".dbf", layoutFields());
        OpenOptions o;
        o.path = p;
        o.exclusive = true;
        auto t = env.open(o);
        for (const Row &r : rows()) {
            t->append();
            t->setRaw(0, r.record().substr(1, 20));
            t->setRaw(1, r.record().substr(21, 10));
            t->setMemoBytes(5, r.memo(5));
            t->post();
        }
        return p;
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    const Row &layout = rows().front();
    stage([&] {
        Expr e = compileExpr(text, layout);
        for (const Row &r : rows())
            stage([&] {
                (void)e.eval(r);
                EvalOptions exact;
                exact.exact = true;
                (void)e.eval(r, exact);
            });
    });
    (void)typeOfExpr(text, layout);
    CompileOptions key;
    key.indexKey = true;
    bool keyable = false;
    stage([&] {
        Expr e = compileExpr(text, layout, nullptr, key);
        std::string out;
        for (const Row &r : rows())
            stage([&] { e.type() == ExprType::Char ? e.evalKey(r, out) : (void)e.eval(r); });
        keyable = true;
    });
    if (!keyable)
        return 0;
    const std::string &path = table();
    std::filesystem::remove(path + ".cdx");
    stage([&] {
        Environment env;
        OpenOptions o;
        o.path = path;
        o.exclusive = true;
        auto t = env.open(o);
        t->createTag("F", text);
        t->setOrder("F");
        for (t->goTop(); !t->eof(); t->skip()) {
        }
        t->seek("И");
    });
    return 0;
}
