// KLADR(x, region, district, city, settlement [, street, ...]): checks an address against the
// address classifier level by level and returns the first failure as text for the program to
// show, or an empty text when every given part was found. Each level is sought under the code
// the level above gave, so a city of another region is not found.
#include "lang/function_bodies.h"
#include "lang/payroll/hr_tables.h"
#include "lang/text_format.h"

namespace lang {

namespace {

QString upperArg(const CallContext &c, int i)
{
    if (i >= c.argc)
        return {};
    return fromCp1251(c.arg(i).toText()).trimmed().toUpper();
}

xbase::Table &openKladr(data::TDMform &dm, data::TableObject &object, const QString &name,
                        const char *tag)
{
    return hr::openTable(dm, object, QStringLiteral("KLADR\\"), name, tag);
}

QString quoted(const QString &s)
{
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// Seeks code + name without soft seek (a name matches the start of the classifier's name, as
// the engine compares keys); the found row's CODE, or an empty text when not found.
QString seekCode(xbase::Table &t, const QString &code, const QString &name,
                 const char *codeField = "CODE")
{
    xbase::SeekOptions options;
    options.soft = false;
    options.exact = false;
    if (!t.seek((code + name).toStdString(), options))
        return {};
    return QString::fromStdString(t.text(hr::fieldOf(t, codeField))).trimmed();
}

QString checkAddress(data::TDMform &dm, const CallContext &c)
{
    const QString region = upperArg(c, 1);
    const QString district = upperArg(c, 2);
    const QString city = upperArg(c, 3);
    const QString settlement = upperArg(c, 4);
    const QString street = upperArg(c, 5);

    xbase::Table &regions = openKladr(dm, dm.TableReg, QStringLiteral("REGIONS"), "NAME");
    if (region.isEmpty())
        return QStringLiteral("Не задан регион");
    QString code = seekCode(regions, {}, region, "KOD");
    if (code.isEmpty())
        return QStringLiteral("Не найден регион ") + quoted(region);
    code = code.left(2);

    if (district.isEmpty()) {
        code += QStringLiteral("000");
    } else {
        xbase::Table &t = openKladr(dm, dm.TableRay, QStringLiteral("DISTRICT"), "CODE");
        const QString found = seekCode(t, code, district);
        if (found.isEmpty())
            return QStringLiteral("Не найден район ") + quoted(district);
        code = found.left(5);
    }

    if (city.isEmpty()) {
        code += QStringLiteral("000");
    } else {
        xbase::Table &t = openKladr(dm, dm.TableCity, QStringLiteral("CITY"), "CODE");
        const QString found = seekCode(t, code, city);
        if (found.isEmpty())
            return QStringLiteral("Не найден город ") + quoted(city);
        code = found.left(8);
    }

    bool inSettlement = false;
    if (!settlement.isEmpty()) {
        xbase::Table &t = openKladr(dm, dm.TableVillage, QStringLiteral("VILLAGE"), "CODE");
        const QString found = seekCode(t, code, settlement);
        if (found.isEmpty())
            return QStringLiteral("Не найден населенный пункт ") + quoted(settlement);
        code = found.left(11);
        inSettlement = true;
    }

    if (!street.isEmpty()) {
        xbase::Table &t = openKladr(dm, dm.TableStreet, QStringLiteral("STREET"),
                                    inSettlement ? "CODE1" : "CODE");
        if (seekCode(t, code, street).isEmpty())
            return QStringLiteral("Не найдена улица ") + quoted(street);
    }
    return {};
}

Value kladrBody(CallContext &c)
{
    return Value::fromQString(checkAddress(hr::dataModule(), c));
}

} // namespace

void registerKladrFunctions(BodyTable &t)
{
    t.payroll("KLADR", kladrBody);
}

} // namespace lang
