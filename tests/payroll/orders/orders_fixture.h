// HR orders and staff units on a fresh copy of the empty base: rows the tests write into KADRS
// and MANTABLE, a data module on the copy with a pay month of its own, and a recording fake of
// the services the order windows call.
#pragma once

#include "../../data/base_copies.h"
#include "common/dates.h"
#include "common/messenger.h"
#include "data/data_module.h"
#include "gui/services.h"
#include "xbase/environment.h"
#include "xbase/table.h"

#include <gtest/gtest.h>

#include <QDate>

#include <memory>
#include <string>
#include <vector>

namespace orderstest {

namespace fs = std::filesystem;

inline const fs::path &emptyBase()
{
    static const testbase::GeneratedBase base("orders_test_base_", testbase::writeEmptyBase);
    return base.path();
}

struct Order
{
    std::string id;
    std::string number;
    QDate date;
    std::string parent = {};
    int tn = 0;
    std::string fio = {};
};

struct Unit
{
    int nc = 0;
    int dolj = 0;
    double kols = 0;
    double frees = 0;
};

// What the order windows asked of the other subsystems.
struct ServiceCalls
{
    std::vector<int> printed;           // PrintEmployeeDocument: the MASSOT row
    std::vector<uint32_t> kadrsAtPrint; // where TableKadrs stood then
    std::vector<int> reports;           // RunReport
    std::vector<gui::RecordRequest> records;
    std::vector<QString> editKinds; // EditKind + "/" + EditId1 at OpenRecordWindow
};

class OrdersTest : public ::testing::Test
{
protected:
    OrdersTest() : folder(testbase::freshCopy(emptyBase(), "orders_test_"))
    {
        dm.SetBaseFolder(QString::fromStdString(folder.string()));
        env.settings().lockWaitMs = 200;
        common::SetPayMonthProvider([this] { return payMonth; });
    }
    ~OrdersTest() override
    {
        common::SetPayMonthProvider({});
        dm.CloseAllFiles();
        fs::remove_all(folder);
    }

    std::string path(const char *table) const { return (folder / "DBF" / table).string(); }

    std::unique_ptr<xbase::Table> openShared(const char *table)
    {
        xbase::OpenOptions o;
        // Shared: the windows and orders under test may have the table open.
        o.path = path(table);
        return env.open(o);
    }

    std::vector<uint32_t> addOrders(const std::vector<Order> &orders)
    {
        auto t = openShared("KADRS");
        std::vector<uint32_t> recNos;
        for (const Order &o : orders) {
            t->append();
            t->setText(t->fieldIndex("ID"), o.id);
            t->setText(t->fieldIndex("NUMP"), o.number);
            t->setDate(t->fieldIndex("DATP"), int32_t(o.date.toJulianDay()));
            t->setText(t->fieldIndex("PARENT"), o.parent);
            t->setNumber(t->fieldIndex("TN"), o.tn);
            t->setText(t->fieldIndex("FIO"), o.fio);
            t->post();
            recNos.push_back(t->recno());
        }
        t->close();
        return recNos;
    }

    std::vector<uint32_t> addUnits(const std::vector<Unit> &units)
    {
        auto t = openShared("MANTABLE");
        std::vector<uint32_t> recNos;
        for (const Unit &u : units) {
            t->append();
            t->setNumber(t->fieldIndex("NC"), u.nc);
            t->setNumber(t->fieldIndex("DOLJ"), u.dolj);
            t->setNumber(t->fieldIndex("KOLS"), u.kols);
            t->setNumber(t->fieldIndex("FREES"), u.frees);
            t->post();
            recNos.push_back(t->recno());
        }
        t->close();
        return recNos;
    }

    // A MASSOT row with the system identifier; its record number.
    uint32_t addReport(const std::string &idSystem)
    {
        auto t = openShared("MASSOT");
        t->append();
        t->setText(t->fieldIndex("ID"), "OT");
        t->setText(t->fieldIndex("ID_SYSTEM"), idSystem);
        t->setText(t->fieldIndex("NAMEOT"), idSystem);
        t->post();
        const uint32_t recNo = t->recno();
        t->close();
        return recNo;
    }

    // The base ships the HR order documents; a base without the one of this identifier (made
    // before them, or with the row renamed) is made by clearing the shipped row's identifier.
    void forgetReport(const std::string &idSystem)
    {
        auto t = openShared("MASSOT");
        const int id = t->fieldIndex("ID_SYSTEM");
        for (t->goTop(); !t->eof(); t->skip()) {
            std::string text = t->text(id);
            text.erase(text.find_last_not_of(' ') + 1);
            if (text == idSystem) {
                t->edit();
                t->setText(id, "");
                t->post();
            }
        }
        t->close();
    }

    // A field of a row as text (trimmed), read on a cursor of the test's own.
    std::string field(const char *table, uint32_t recNo, const char *name)
    {
        xbase::OpenOptions o;
        o.path = path(table);
        auto t = env.open(o);
        t->goTo(recNo);
        std::string text = t->text(t->fieldIndex(name));
        t->close();
        const auto end = text.find_last_not_of(' ');
        return end == std::string::npos ? std::string() : text.substr(0, end + 1);
    }
    double number(const char *table, uint32_t recNo, const char *name)
    {
        return std::stod("0" + field(table, recNo, name));
    }
    uint32_t rowCount(const char *table)
    {
        xbase::OpenOptions o;
        o.path = path(table);
        auto t = env.open(o);
        const uint32_t n = t->recCount();
        t->close();
        return n;
    }

    // Services that record what was asked and answer Done.
    void recordServices(gui::Services &services)
    {
        gui::Services::Handlers h;
        h.PrintEmployeeDocument = [this](int massot) {
            calls.printed.push_back(massot);
            calls.kadrsAtPrint.push_back(dm.TableKadrs.isOpen() ? dm.TableKadrs->recno() : 0);
            return true;
        };
        h.RunReport = [this](int massot) {
            calls.reports.push_back(massot);
            return true;
        };
        h.OpenRecordWindow = [this](const gui::RecordRequest &r) {
            calls.records.push_back(r);
            calls.editKinds.push_back(dm.EditKind + QLatin1Char('/') + dm.EditId1);
            return true;
        };
        services.provide(h);
    }

    std::vector<QString> errors() const { return messenger.texts(common::MessageKind::Error); }

    fs::path folder;
    xbase::Environment env;
    common::RecordingMessenger messenger;
    data::TDMform dm{env, messenger, QString()};
    QString payMonth = QStringLiteral("202512");
    ServiceCalls calls;
};

} // namespace orderstest
