// A small base for the formula reference: MASSOT and PS of the reports' fixture, and a field
// dictionary STRUC and an object list SYSFILE with a few rows (employees, parameters, payment
// types and two journals, one of them without fields).
#pragma once

#include "../base_fixture.h"

#include "data/structure_upgrade.h"

namespace reportstest {

struct StrucRow
{
    const char *fileCod;
    int number;
    const char *name, *type;
    int len, dec;
    const char *caption;
};

struct SysRow
{
    const char *imrec, *type;
    int num;
    const char *name;
};

class ReferenceBaseTest : public ReportsBaseTest
{
protected:
    void SetUp() override
    {
        ReportsBaseTest::SetUp();
        const StrucRow strucRows[] = {
            {"SR", 2, "FAM", "C", 30, 0, "Фамилия"},
            {"SR", 1, "TN", "N", 6, 0, "Табельный номер"},
            {"SR", 3, "OKLAD", "N", 12, 2, "Оклад"},
            {"SRX", 1, "NOTSR", "C", 5, 0, "Чужое поле"}, // a kind that begins like SR
            {"PRM", 1, "SHORT_NAME", "C", 60, 0, "Краткое наименование"},
            {"PRM", 2, "BANK", "C", 60, 0, "Банк"},
            {"VOP", 1, "NAMEO", "C", 40, 0, "Наименование"},
            {"JUR3", 1, "DAT_BEG", "D", 8, 0, "Начало"},
        };
        ASSERT_TRUE(dm.CreateDBF(qfile("DBF/STRUC.dbf"), dm.TableWork, data::StrucFields()));
        {
            auto t = openOwn("DBF/STRUC.dbf");
            for (const StrucRow &r : strucRows) {
                t->append();
                put(*t, "FILE_COD", r.fileCod);
                t->setNumber(t->fieldIndex("FIELD_NUMB"), r.number);
                put(*t, "FIELD_NAME", r.name);
                put(*t, "FIELD_TYPE", r.type);
                t->setNumber(t->fieldIndex("FIELD_LEN"), r.len);
                t->setNumber(t->fieldIndex("FIELD_DEC"), r.dec);
                put(*t, "FIELD_MSG", r.caption);
                t->post();
            }
        }
        const SysRow sysRows[] = {
            {"SR", "SPR", 0, "Сотрудники"},
            {"JUR3", "JUR", 3, "Командировки"},
            {"NC", "ENU", 0, "Подразделения"},
            {"JUR1", "JUR", 1, "Больничные листы"},
        };
        ASSERT_TRUE(dm.CreateDBF(qfile("DBF/SYSFILE.dbf"), dm.TableWork, data::SysFileFields()));
        auto t = openOwn("DBF/SYSFILE.dbf");
        for (const SysRow &r : sysRows) {
            t->append();
            put(*t, "IMREC", r.imrec);
            put(*t, "TYPE", r.type);
            t->setNumber(t->fieldIndex("NUM"), r.num);
            put(*t, "NAME", r.name);
            t->post();
        }
    }
    static void put(xbase::Table &t, const char *field, const char *text)
    {
        t.setText(t.fieldIndex(field), text);
    }
};

} // namespace reportstest
