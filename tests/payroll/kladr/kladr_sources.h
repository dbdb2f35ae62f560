// Source files of the published classifier's shape for the loader's tests: KLADR.DBF with codes
// of 13 characters and STREET.DBF with codes of 17, the last two the actuality sign.
#pragma once

#include "../../lang/generated_base.h"

#include "xbase/environment.h"
#include "xbase/table.h"

#include <QFile>

#include <filesystem>
#include <string>
#include <vector>

namespace kladrtest {

namespace fs = std::filesystem;

// The repository's empty base with the program's indexes: the classifier's tables are empty.
inline const fs::path &emptyBase()
{
    static const testbase::GeneratedBase base("kladr_base_", [](const fs::path &out) {
        langbase::writeIndexedBase(mkbase::loadBaseSource(MARDIAN_SOURCE_DIR "/base"), out);
    });
    return base.path();
}

struct SourceRow
{
    std::string name, socr, code, index;
};

// A small classifier: a republic (region 01, left unmarked by the tests) with its capital, a
// province (66) with a district of type "р-н", one of type "у", a city, a "пгт", two villages of
// which one's name begins the other's, an obsolete village and a row with a broken code; a
// second province (72) with a city; a federal city (77) with a city under it.
inline std::vector<SourceRow> objectRows()
{
    return {
        {"Адыгея", "Респ", "0100000000000", "385000"},
        {"Майкоп", "г", "0100000100000", "385000"},
        {"Свердловская", "обл", "6600000000000", ""},
        {"Екатеринбург", "г", "6600000100000", "620000"},
        {"Белоярский", "р-н", "6600500000000", "624030"},
        {"Белоярский", "пгт", "6600500100000", "624030"},
        {"Петровка 2-я", "д", "6600500000100", ""},
        {"Петровка", "д", "6600500000200", "624051"},
        {"Старое", "д", "6600500000351", ""},
        {"Таборинский", "у", "6601000000000", "624120"},
        {"Сломанный", "д", "66АБВ", ""},
        {"Тюменская", "обл", "7200000000000", ""},
        {"Тобольск", "г", "7200000100000", "626150"},
        {"Москва", "г", "7700000000000", "101000"},
        {"Зеленоград", "г", "7700000200000", "124460"},
    };
}

inline std::vector<SourceRow> streetRows()
{
    return {
        {"Ленина", "ул", "01000001000000100", "385000"},
        {"Ленина", "пр-кт", "66000001000000100", "620014"},
        {"Малышева", "ул", "66000001000000200", ""},
        {"Малышева", "ул", "66000001000000200", ""},
        {"Старая", "ул", "66000001000000351", ""},
        {"Тверская", "ул", "77000000000000100", "125009"},
    };
}

// Writes a source table; socrWidth below 10 makes the file fail the loader's field check.
inline void writeSource(const fs::path &file, const std::vector<SourceRow> &rows, int codeWidth,
                        xbase::CodePage cp, int socrWidth = 10)
{
    xbase::Environment env;
    std::vector<xbase::FieldInfo> fields = {
        {"NAME", 'C', 0, 40, 0}, {"SOCR", 'C', 0, socrWidth, 0}, {"CODE", 'C', 0, codeWidth, 0},
        {"INDEX", 'C', 0, 6, 0}, {"GNINMB", 'C', 0, 4, 0},       {"UNO", 'C', 0, 4, 0},
        {"OCATD", 'C', 0, 11, 0}};
    env.createTable(file.string(), fields, cp);
    xbase::OpenOptions o;
    o.path = file.string();
    o.codePage = cp;
    o.exclusive = true;
    std::unique_ptr<xbase::Table> t = env.open(o);
    for (const SourceRow &r : rows) {
        t->append();
        t->setText(0, r.name);
        t->setText(1, r.socr);
        t->setText(2, r.code);
        t->setText(3, r.index);
        t->post();
    }
    t->close();
}

// Sets the language-driver byte of a table's header.
inline void setHeaderCodePage(const fs::path &file, unsigned char value)
{
    QFile f(QString::fromStdString(file.string()));
    if (!f.open(QIODevice::ReadWrite))
        return;
    f.seek(29);
    f.write(reinterpret_cast<const char *>(&value), 1);
}

} // namespace kladrtest
