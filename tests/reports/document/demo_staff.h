// The employees of the demonstration base, for the document window's tests and pictures: the
// base written by the shared test helper, its employees read from SPRRAB in personnel-number
// order (groups left out).
#pragma once

#include "base_copies.h"

#include "data/data_module.h"
#include "xbase/table.h"

#include <QString>

#include <vector>

namespace doctest {

struct DemoEmployee
{
    QString number; // personnel number
    QString surname, name, patronymic;
    double salary = 0;
    QString fullName() const
    {
        return surname + QLatin1Char(' ') + name + QLatin1Char(' ') + patronymic;
    }
};

// Opens SPRRAB through the data module (false when it cannot) and reads the employees.
inline bool ReadDemoEmployees(data::TDMform &dm, std::vector<DemoEmployee> &out)
{
    data::OpenRequest sprrab{QStringLiteral("DBF\\"), QStringLiteral("SPRRAB"),
                             QStringLiteral("SR_1")};
    if (!dm.OpenApDBF(dm.TableSR, sprrab).ok())
        return false;
    xbase::Table &t = *dm.TableSR.get();
    const auto text = [&t](const char *field) {
        return QString::fromStdString(t.text(t.fieldIndex(field))).trimmed();
    };
    for (t.goTop(); !t.eof(); t.skip())
        if (t.number(t.fieldIndex("IS_FOLDER")) == 0)
            out.push_back({text("TN"), text("FAM"), text("IMIA"), text("OTCH"),
                           t.number(t.fieldIndex("OKLAD"))});
    return true;
}

} // namespace doctest
