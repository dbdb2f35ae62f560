// Fixture of the look-up and record-service tests: the data module on a fresh copy of the empty
// base (data_fixture.h) with a fixed pay month, and rows added through the tables' indexes.
#pragma once

#include "data_fixture.h"

#include "../common/qstring_printer.h"

#include "common/dates.h"

namespace datatest {

class ServicesTest : public DataTest
{
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        common::SetPayMonthProvider([] { return QStringLiteral("200503"); });
    }
    void TearDown() override { common::SetPayMonthProvider({}); }

    // Adds a row to DBF/<table> through a cursor of its own that keeps the index current;
    // values are texts in the field's form (numbers as digits, dates dd.mm.yyyy, logicals T/F).
    // Returns the record number.
    uint32_t add(const std::string &table, const std::map<std::string, std::string> &values)
    {
        auto t = openShared(table);
        const uint32_t recno = t->append();
        for (const auto &[name, value] : values) {
            const int i = t->fieldIndex(name);
            EXPECT_GE(i, 0) << name;
            t->setText(i, value);
        }
        t->post();
        t->close();
        return recno;
    }

    std::unique_ptr<xbase::Table> openShared(const std::string &table)
    {
        xbase::OpenOptions o;
        o.path = file("DBF/" + table).string();
        return env.open(o);
    }

    // Opens a base table on one of the module's objects with a tag.
    void open(data::TableObject &t, const char *name, const char *tag = "")
    {
        ASSERT_TRUE(dm.OpenApDBF(t, request(QStringLiteral("DBF\\"), QString::fromLatin1(name),
                                            QString::fromLatin1(tag)))
                        .ok());
    }

    // A field of the object's current row as text (trimmed).
    static QString field(const data::TableObject &t, const char *name)
    {
        return QString::fromStdString(t->text(t->fieldIndex(name))).trimmed();
    }

    // Puts TableSR on the employee with that TN.
    void standOnEmployee(int tn)
    {
        open(dm.TableSR, "SPRRAB", "SR_1");
        dm.SetOrder(dm.TableSR, QStringLiteral("SR_1"));
        ASSERT_TRUE(dm.TableSR->seek(QString::number(tn).rightJustified(6).toStdString()));
    }

    std::vector<QString> errors() const { return messenger.texts(common::MessageKind::Error); }
};

} // namespace datatest
