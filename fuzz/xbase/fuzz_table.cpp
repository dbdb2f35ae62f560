// Any bytes given as a table's .dbf, .fpt and .cdx end in what the engine makes of them or in
// one of its typed errors, never in a crash, a hang or a huge allocation: the table is opened
// (shared or exclusively, by the first byte's low bit), dumped with its memos, every tag walked
// both ways, counted, sought and collected by the bounded key walk, a row appended with a memo,
// the change stamp taken, and the index checked against the records; then the index is rebuilt
// from the tag definitions its file holds.
#include "fuzz_files.h"

#include "xbase/cdx_index.h"
#include "xbase/cdx_opener.h"
#include "xbase/change_stamp.h"
#include "xbase/error.h"
#include "xbase/key_walk.h"
#include "xbase/table.h"

#include <functional>

namespace {

using namespace xbase;

// Runs one stage; an engine error ends the stage, not the run.
void stage(const std::function<void()> &fn)
{
    try {
        fn();
    } catch (const Error &) {
    }
}

void dump(Table &t)
{
    for (t.goTop(); !t.eof(); t.skip())
        for (size_t i = 0; i < t.fields().size(); ++i)
            stage([&] { (void)t.text(int(i)); });
}

void walkTags(Table &t)
{
    for (const std::string &tag : t.tagNames()) {
        stage([&] {
            t.setOrder(tag);
            std::string first;
            for (t.goTop(); !t.eof(); t.skip())
                if (first.empty())
                    first = t.text(0);
            for (t.goBottom(); !t.bof() && !t.eof(); t.skip(-1)) {
            }
            (void)t.countRows();
            t.seek(first);
            t.seek(first, {.last = true});
            t.seek("1");
        });
        stage([&] {
            (void)t.walkKeys({.tag = tag});
            (void)t.walkKeys({.tag = tag, .low = "1", .high = "9", .backward = true});
            (void)t.walkKeys({.tag = tag, .skipDeleted = false, .keep = [](const RecordSource &r) {
                                  for (size_t i = 0; i < r.fields().size(); ++i)
                                      (void)r.memo(int(i));
                                  return r.recno() % 2 == 0;
                              }});
        });
    }
    stage([&] { t.setOrder(""); });
}

void appendRow(Table &t)
{
    t.append();
    for (size_t i = 0; i < t.fields().size(); ++i) {
        const FieldInfo &f = t.fields()[i];
        stage([&] {
            if (f.type == 'N' || f.type == 'F')
                t.setNumber(int(i), 7);
            else if (f.type == 'D')
                t.setDate(int(i), 2460000);
            else if (f.type == 'L')
                t.setLogical(int(i), true);
            else
                t.setText(int(i), "Пример");
        });
    }
    t.post();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const fuzzfiles::TableFiles files =
        fuzzfiles::split(std::string_view(reinterpret_cast<const char *>(data), size));
    const std::string path = fuzzfiles::workFolder() + "/T";
    fuzzfiles::writeFile(path + ".dbf", files.dbf);
    fuzzfiles::writeFile(path + ".fpt", files.fpt);
    fuzzfiles::writeFile(path + ".cdx", files.cdx);
    const bool exclusive = size > 0 && (data[0] & 1);
    stage([&] {
        Environment env;
        env.settings().hideDeleted = false;
        env.settings().lockWaitMs = 0;
        OpenOptions o;
        o.path = path;
        o.exclusive = exclusive;
        auto t = env.open(o);
        dump(*t);
        walkTags(*t);
        stage([&] { (void)t->walkKeys({}); });
        stage([&] { appendRow(*t); });
        stage([&] { (void)t->changeStamp(); });
        stage([&] { t->close(); });
    });
    stage([&] { (void)checkStructuralIndex(path); });
    // An index that does not open is rebuilt from the tags its file names, as the program does.
    stage([&] {
        std::vector<TagInfo> tags = CdxIndex::readTagDefinitions(path + ".cdx");
        Environment env;
        OpenOptions o;
        o.path = path;
        o.exclusive = true;
        o.openIndex = false;
        env.open(o)->reindex(tags);
    });
    // Opened by its file name the table offers no orders, and a write still keeps the index.
    stage([&] {
        Environment env;
        OpenOptions o;
        o.path = path + ".dbf";
        auto t = env.open(o);
        stage([&] { appendRow(*t); });
    });
    return 0;
}
