// A second workstation for the index tests: works on a ZARVX-shaped table with its six tags
// through the table cursor. Reads one command per line on stdin and answers one line on stdout
// ("ok ...", or "error <code> <message>").
//   open PATH shared|exclusive     close
//   append K SEED TN LABEL         appends K rows, 20 per TN from TN on, LABEL "<LABEL>-<i>"
//   settn N TN                     sets TN of record N (the keys of four tags change)
//   order TAG   top   bottom   skip   seek KEY      answer "ok RECNO"
//   churn SEED                     appends, changes keys, deletes and recalls until killed
//   writebehind                    keeps appends back (exclusive opens) from now on
//   batches                        churn works in write batches of eight changes
//   exit
#include "station_helper.h"

#include <memory>
#include <random>

using namespace xbase;
using station::reply;
using station::table;

namespace {

void fillRow(std::mt19937 &rng, uint32_t tn)
{
    static const char *names[] = {"Иванов Иван", "петров пётр", "СИДОРОВА АННА", "Ёлкин Фёдор",
                                  "ёжикова ева", "Бондаренко",  "Smith John",    ""};
    Table &t = *table;
    t.setNumber(t.fieldIndex("TN"), tn);
    t.setNumber(t.fieldIndex("VOP"), 1 + rng() % 400);
    t.setNumber(t.fieldIndex("NP"), rng() % 100);
    t.setNumber(t.fieldIndex("NC"), rng() % 50);
    t.setText(t.fieldIndex("FIO"), names[(tn + rng() % 3) % 8]);
    t.setText(t.fieldIndex("NUMDOC"), std::to_string(rng() % 100000));
    t.setNumber(t.fieldIndex("SM"), double(rng() % 10000000) / 100);
}

void appendRows(int k, unsigned seed, uint32_t firstTn, const std::string &label)
{
    std::mt19937 rng(seed);
    int labelField = table->fieldIndex("LABEL");
    for (int i = 0; i < k; ++i) {
        table->append();
        fillRow(rng, firstTn + uint32_t(i / 20));
        table->setText(labelField, label + "-" + std::to_string(i));
        table->post();
    }
}

bool inBatches = false;

[[noreturn]] void churn(unsigned seed)
{
    std::mt19937 rng(seed);
    Table &t = *table;
    int tn = t.fieldIndex("TN"), fio = t.fieldIndex("FIO");
    std::unique_ptr<Table::WriteBatch> batch;
    for (uint64_t i = 0;; ++i) {
        if (inBatches && i % 8 == 0) {
            if (batch)
                batch->finish();
            batch = std::make_unique<Table::WriteBatch>(t);
        }
        uint32_t n = t.recCount();
        int kind = int(rng() % 8);
        if (kind < 3 || n == 0) {
            t.append();
            fillRow(rng, uint32_t(rng() % 500));
            t.post();
        } else {
            t.goTo(1 + rng() % n);
            if (kind < 6) {
                t.edit();
                t.setNumber(tn, rng() % 500);
                if (kind == 5)
                    t.setText(fio, "Переименован " + std::to_string(i));
                t.post();
            } else if (t.isDeleted()) {
                t.recall();
            } else {
                t.remove();
            }
        }
        if (i == 0)
            reply("ok churning");
    }
}

std::string at()
{
    return "ok " + std::to_string(table->eof() ? 0 : table->recno());
}

// The index helper's own commands; open, close and exit are the shared ones.
bool handle(const std::string &cmd, std::istream &in)
{
    if (cmd == "append") {
        int k;
        unsigned seed;
        uint32_t firstTn;
        std::string label;
        in >> k >> seed >> firstTn >> label;
        appendRows(k, seed, firstTn, label);
        reply("ok");
    } else if (cmd == "settn") {
        uint32_t n;
        double tn;
        in >> n >> tn;
        table->goTo(n);
        table->edit();
        table->setNumber(table->fieldIndex("TN"), tn);
        table->post();
        reply("ok");
    } else if (cmd == "delete" || cmd == "recall") {
        uint32_t n;
        in >> n;
        table->goTo(n);
        cmd == "delete" ? table->remove() : table->recall();
        reply("ok");
    } else if (cmd == "order") {
        std::string tag;
        in >> tag;
        table->setOrder(tag);
        reply("ok");
    } else if (cmd == "top") {
        table->goTop();
        reply(at());
    } else if (cmd == "bottom") {
        table->goBottom();
        reply(at());
    } else if (cmd == "skip") {
        table->skip(1);
        reply(at());
    } else if (cmd == "seek") {
        std::string key;
        std::getline(in >> std::ws, key);
        table->seek(key);
        reply(at());
    } else if (cmd == "batches") {
        inBatches = true;
        reply("ok");
    } else if (cmd == "writebehind") {
        table->setWriteBehind(true);
        reply("ok");
    } else if (cmd == "churn") {
        unsigned seed;
        in >> seed;
        churn(seed);
    } else {
        return false;
    }
    return true;
}

} // namespace

int main()
{
    return station::serve(5000, handle);
}
