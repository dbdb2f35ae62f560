// Reference books on a fresh copy of the empty base (SYSFILE declares "NC" numeric with LEN_KEY
// 3 at row 5, "DOLJ" numeric with LEN_KEY 5 at row 6, "ZT" character at row 7, and "SR", a
// directory without a key type, at row 1): rows the tests write into SPRONE, a data module on
// the copy, and a second workstation process.
#pragma once

#include "payroll/books/book_rows.h"
#include "payroll/books/reference_book.h"

#include "../../data/base_copies.h"
#include "../../xbase/child_process.h"
#include "common/messenger.h"
#include "data/data_module.h"
#include "xbase/environment.h"
#include "xbase/table.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace bookstest {

namespace fs = std::filesystem;

constexpr int kNc = 5, kDolj = 6, kZt = 7, kSr = 1;

inline const fs::path &emptyBase()
{
    static const testbase::GeneratedBase base("books_test_base_", testbase::writeEmptyBase);
    return base.path();
}

// A second workstation (tests/lists/list_station.cpp): one command line in, one answer line out.
class Station : public testproc::LineSession
{
public:
    Station() : LineSession(MARDIAN_BINARY_DIR "/bin/lists_station") {}
};

struct Entry
{
    std::string book;
    std::string code; // NPP of a numeric book, CODC of a character one
    std::string name;
};

class BookTest : public ::testing::Test
{
protected:
    BookTest() : folder(testbase::freshCopy(emptyBase(), "books_test_"))
    {
        dm.SetBaseFolder(QString::fromStdString(folder.string()));
        env.settings().lockWaitMs = 200;
    }
    ~BookTest() override
    {
        dm.CloseAllFiles();
        fs::remove_all(folder);
    }

    std::string sprone() const { return (folder / "DBF" / "SPRONE").string(); }

    // Appends the entries through an exclusive cursor; their record numbers.
    std::vector<uint32_t> add(const std::vector<Entry> &entries)
    {
        xbase::OpenOptions o;
        o.path = sprone();
        o.exclusive = true;
        auto t = env.open(o);
        std::vector<uint32_t> recNos;
        for (const Entry &e : entries) {
            t->append();
            t->setText(t->fieldIndex("ID"), e.book);
            const bool numeric = e.book != "ZT";
            t->setText(t->fieldIndex(numeric ? "NPP" : "CODC"), e.code);
            t->setText(t->fieldIndex("NAME"), e.name);
            t->post();
            recNos.push_back(t->recno());
        }
        t->close();
        return recNos;
    }

    payroll::BookHeader header(int sysfileRecNo)
    {
        payroll::BookHeader h;
        EXPECT_TRUE(payroll::ReadBookHeader(dm, sysfileRecNo, h));
        return h;
    }

    std::unique_ptr<payroll::ReferenceBook> book(int sysfileRecNo)
    {
        auto b = std::make_unique<payroll::ReferenceBook>(dm);
        EXPECT_TRUE(b->open(header(sysfileRecNo)));
        return b;
    }

    // The codes of the rows in their order.
    static std::vector<QString> codes(payroll::BookRows &rows)
    {
        std::vector<QString> out;
        for (int r = 0; r < rows.count(); ++r)
            out.push_back(rows.book().entry(rows.recNoAt(r)).code);
        return out;
    }

    std::vector<QString> errors() const { return messenger.texts(common::MessageKind::Error); }

    fs::path folder;
    xbase::Environment env;
    common::RecordingMessenger messenger;
    data::TDMform dm{env, messenger, QString()};
};

} // namespace bookstest
