// Checking a table's source against its fields, building the field dictionary, and loading
// the whole tree.
#include "base_source.h"

#include "xbase/dbf_format.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

namespace mkbase {
namespace fs = std::filesystem;

namespace {

// The folder of base/ whose files the base ships as they are.
const char *const kFilesFolder = "files";

std::string upperAscii(std::string s)
{
    for (char &c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

[[noreturn]] void fail(const std::string &origin, const std::string &what)
{
    throw SourceError(origin + ": " + what);
}

bool isDigits(std::string_view s)
{
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool validFieldName(const std::string &name)
{
    if (name.empty() || name.size() > 10 || name[0] < 'A' || name[0] > 'Z')
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

// Widths the format fixes for D, L and M; a structure file may leave them out.
int fixedWidth(char type)
{
    switch (type) {
    case 'D':
        return 8;
    case 'L':
        return 1;
    case 'M':
        return 10;
    default:
        return 0;
    }
}

void checkField(FieldSpec &f)
{
    if (!validFieldName(f.name))
        fail(f.origin,
             "имя поля \"" + f.name + "\": латинская буква, затем буквы, цифры и _, не длиннее 10");
    if (std::string("CNDLM").find(f.type) == std::string::npos)
        fail(f.origin, std::string("тип поля ") + f.name + " должен быть C, N, D, L или M");
    if (int fixed = fixedWidth(f.type)) {
        if (f.width != 0 && f.width != fixed)
            fail(f.origin,
                 "ширина поля " + f.name + " типа " + f.type + " всегда " + std::to_string(fixed));
        f.width = fixed;
        if (f.decimals != 0)
            fail(f.origin, "у поля " + f.name + " не бывает дробной части");
        return;
    }
    int maxWidth = f.type == 'C' ? 254 : 20;
    if (f.width < 1 || f.width > maxWidth)
        fail(f.origin, "ширина поля " + f.name + " от 1 до " + std::to_string(maxWidth));
    if (f.type == 'C' && f.decimals != 0)
        fail(f.origin, "у символьного поля " + f.name + " нет дробной части");
    if (f.type == 'N' && f.decimals > 0 && f.decimals > f.width - 2)
        fail(f.origin, "у поля " + f.name + " дробная часть не помещается в ширину");
}

std::string checkText(const std::string &value, const FieldSpec &f, xbase::CodePage cp,
                      const std::string &origin)
{
    xbase::Encoded e = xbase::fromUtf8(value, cp);
    if (!e.ok) {
        std::string ch;
        xbase::appendUtf8(ch, e.bad);
        fail(origin, "в поле " + f.name + " знак \"" + ch + "\", которого нет в кодовой странице");
    }
    if (f.type == 'C' && static_cast<int>(e.bytes.size()) > f.width)
        fail(origin, "текст поля " + f.name + " длиннее " + std::to_string(f.width) + " знаков");
    return value;
}

std::string checkNumber(const std::string &value, const FieldSpec &f, const std::string &origin)
{
    std::string_view v = value;
    bool negative = !v.empty() && v[0] == '-';
    if (negative)
        v.remove_prefix(1);
    size_t dot = v.find('.');
    std::string_view whole = v.substr(0, dot);
    std::string_view frac = dot == std::string_view::npos ? "" : v.substr(dot + 1);
    if (!isDigits(whole) || (dot != std::string_view::npos && !isDigits(frac)))
        fail(origin, "в поле " + f.name + " не число: \"" + value + "\"");
    if (static_cast<int>(frac.size()) > f.decimals)
        fail(origin,
             "в поле " + f.name + " больше " + std::to_string(f.decimals) + " знаков после точки");
    int needed = int(negative) + int(whole.size()) + (f.decimals > 0 ? f.decimals + 1 : 0);
    if (needed > f.width)
        fail(origin, "число " + value + " не помещается в поле " + f.name + " N(" +
                         std::to_string(f.width) + "," + std::to_string(f.decimals) + ")");
    return value;
}

// "2025-01-31" or "31.01.2025" -> "20250131".
std::string checkDate(const std::string &value, const FieldSpec &f, const std::string &origin)
{
    std::string y, m, d;
    if (value.size() == 10 && value[4] == '-' && value[7] == '-') {
        y = value.substr(0, 4), m = value.substr(5, 2), d = value.substr(8, 2);
    } else if (value.size() == 10 && value[2] == '.' && value[5] == '.') {
        d = value.substr(0, 2), m = value.substr(3, 2), y = value.substr(6, 4);
    }
    if (!isDigits(y) || !isDigits(m) || !isDigits(d) ||
        xbase::validJulianDay(std::stoi(y), std::stoi(m), std::stoi(d)) == 0)
        fail(origin,
             "в поле " + f.name + " не дата (ГГГГ-ММ-ДД или ДД.ММ.ГГГГ): \"" + value + "\"");
    return y + m + d;
}

std::string checkLogical(const std::string &value, const FieldSpec &f, const std::string &origin)
{
    if (value == "T" || value == "t" || value == "Y" || value == "y")
        return "T";
    if (value == "F" || value == "f" || value == "N" || value == "n")
        return "F";
    fail(origin, "в логическом поле " + f.name + " T или F, а не \"" + value + "\"");
}

std::string canonicalValue(const std::string &value, const FieldSpec &f, xbase::CodePage cp,
                           const std::string &origin)
{
    switch (f.type) {
    case 'N':
        return checkNumber(value, f, origin);
    case 'D':
        return checkDate(value, f, origin);
    case 'L':
        return checkLogical(value, f, origin);
    default:
        return checkText(value, f, cp, origin);
    }
}

void checkRow(RowSpec &row, const TableSpec &table)
{
    for (auto &[name, value] : row.values) {
        int i = table.fieldIndex(name);
        if (i < 0)
            fail(row.origin, "в таблице " + table.name + " нет поля " + name);
        value = canonicalValue(value, table.fields[i], table.codePage, row.origin);
    }
}

Date parseConfDate(const std::string &value, const std::string &origin)
{
    FieldSpec probe;
    probe.name = "date";
    std::string ymd = checkDate(value, probe, origin);
    return {std::stoi(ymd.substr(0, 4)), std::stoi(ymd.substr(4, 2)), std::stoi(ymd.substr(6, 2))};
}

Date readBaseConf(const fs::path &file)
{
    std::istringstream in(readSourceFile(file));
    std::string line;
    int number = 0;
    std::optional<Date> date;
    while (std::getline(in, line)) {
        ++number;
        std::string origin = file.string() + ":" + std::to_string(number);
        size_t b = line.find_first_not_of(" \t\r");
        if (b == std::string::npos || line[b] == '#')
            continue;
        size_t eq = line.find('=');
        std::string key = eq == std::string::npos ? "" : line.substr(b, eq - b);
        key.erase(key.find_last_not_of(" \t") + 1);
        std::string value = eq == std::string::npos ? "" : line.substr(eq + 1);
        value.erase(0, value.find_first_not_of(" \t"));
        value.erase(value.find_last_not_of(" \t\r") + 1);
        if (key != "date")
            fail(origin, "ожидаю date = ГГГГ-ММ-ДД");
        date = parseConfDate(value, origin);
    }
    if (!date)
        throw SourceError(file.string() + ": не задана дата заголовков (date = ГГГГ-ММ-ДД)");
    return *date;
}

TableSpec loadTable(const fs::path &fieldsFile, const fs::path &root)
{
    TableSpec t = parseFieldsText(readSourceFile(fieldsFile), fieldsFile.string());
    t.folder = fieldsFile.parent_path().filename().string();
    t.name = fieldsFile.stem().string();
    fs::path rowsFile = fs::path(fieldsFile).replace_extension(".rows");
    if (fs::exists(rowsFile))
        t.rows = parseRowsText(readSourceFile(rowsFile), rowsFile.string(), rowsFile.parent_path(),
                               root);
    checkTable(t);
    return t;
}

void checkNoStrayRows(const fs::path &dir)
{
    for (const auto &e : fs::directory_iterator(dir))
        if (e.path().extension() == ".rows" &&
            !fs::exists(fs::path(e.path()).replace_extension(".fields")))
            throw SourceError(e.path().string() + ": строки без файла структуры");
}

} // namespace

int TableSpec::fieldIndex(const std::string &name) const
{
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name == name)
            return static_cast<int>(i);
    return -1;
}

const TableSpec *BaseSource::find(const std::string &folder, const std::string &name) const
{
    for (const TableSpec &t : tables)
        if (t.folder == folder && t.name == name)
            return &t;
    return nullptr;
}

void checkTable(TableSpec &table)
{
    if (!validFieldName(table.name))
        throw SourceError("имя таблицы \"" + table.name + "\" не годится для файла DBF");
    std::set<std::string> names;
    for (FieldSpec &f : table.fields) {
        checkField(f);
        if (!names.insert(f.name).second)
            fail(f.origin, "поле " + f.name + " повторяется");
    }
    for (RowSpec &row : table.rows)
        checkRow(row, table);
}

void checkRows(TableSpec &table, size_t first)
{
    for (size_t i = first; i < table.rows.size(); ++i)
        checkRow(table.rows[i], table);
}

void addDictionaryRows(BaseSource &base)
{
    TableSpec *struc = nullptr;
    for (TableSpec &t : base.tables)
        if (t.folder == "DBF" && t.name == "STRUC")
            struc = &t;
    std::map<std::string, std::string> kinds; // kind -> table that declared it
    for (const TableSpec &t : base.tables) {
        if (t.strucKind.empty())
            continue;
        if (!struc)
            throw SourceError("таблица " + t.name + " описывает словарь, а таблицы STRUC нет");
        auto [it, fresh] = kinds.emplace(t.strucKind, t.name);
        if (!fresh)
            throw SourceError("вид словаря " + t.strucKind + " объявлен у " + it->second + " и у " +
                              t.name);
        for (size_t i = 0; i < t.fields.size(); ++i) {
            const FieldSpec &f = t.fields[i];
            RowSpec row{{{"FILE_COD", t.strucKind},
                         {"FIELD_NUMB", std::to_string(i + 1)},
                         {"FIELD_NAME", f.name},
                         {"FIELD_TYPE", std::string(1, f.type)},
                         {"FIELD_LEN", std::to_string(f.width)},
                         {"FIELD_DEC", std::to_string(f.decimals)}},
                        f.origin};
            if (!f.caption.empty())
                row.values.emplace_back("FIELD_MSG", f.caption);
            for (const auto &column : f.strucColumns)
                row.values.push_back(column);
            checkRow(row, *struc);
            struc->rows.push_back(std::move(row));
        }
    }
}

BaseSource loadBaseSource(const fs::path &root)
{
    if (!fs::is_directory(root))
        throw SourceError("нет папки исходников базы " + root.string());
    BaseSource base;
    base.headerDate = readBaseConf(root / "base.conf");
    std::vector<fs::path> files;
    for (const auto &dir : fs::directory_iterator(root)) {
        if (!dir.is_directory() || dir.path().filename() == kFilesFolder)
            continue;
        checkNoStrayRows(dir.path());
        for (const auto &e : fs::directory_iterator(dir.path()))
            if (e.path().extension() == ".fields")
                files.push_back(e.path());
    }
    // Directory order is the file system's; sort so that every run reads the same way.
    std::sort(files.begin(), files.end());
    for (const fs::path &f : files)
        base.tables.push_back(loadTable(f, root));
    addDictionaryRows(base);
    if (fs::is_directory(root / kFilesFolder))
        base.files = loadShippedFiles(root / kFilesFolder);
    return base;
}

std::vector<ShippedFile> loadShippedFiles(const fs::path &folder)
{
    std::vector<ShippedFile> files;
    std::map<std::string, std::string> byUpperPath;
    for (const auto &e : fs::recursive_directory_iterator(folder)) {
        if (e.is_directory())
            continue;
        const std::string path = fs::relative(e.path(), folder).generic_string();
        if (!e.is_regular_file())
            throw SourceError(e.path().string() + ": не обычный файл");
        const std::string upper = upperAscii(path);
        const std::string top = upper.substr(0, upper.find('/'));
        if (upper.find('/') != std::string::npos &&
            (top == "DBF" || top == "KLADR" || top == "COMMONDB"))
            throw SourceError(e.path().string() +
                              ": в папке таблиц файлы делает генератор из файлов структур");
        if (auto [it, fresh] = byUpperPath.emplace(upper, path); !fresh)
            throw SourceError(e.path().string() + ": то же имя, что у " + it->second +
                              ", если не различать регистр");
        files.push_back({path, e.path()});
    }
    std::sort(files.begin(), files.end(),
              [](const ShippedFile &a, const ShippedFile &b) { return a.path < b.path; });
    return files;
}

std::string readSourceFile(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    if (!in)
        throw SourceError("не могу прочитать " + p.string());
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace mkbase
