// Reading the text of structure and row files: Markdown-style tables, directives, record
// blocks. Values are taken as written here; checkTable() judges them against the fields.
#include "base_source.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace mkbase {
namespace {

struct Line
{
    int number;
    std::string text;
    bool afterBlank; // a blank line came before it: a table above has ended
};

std::string trim(std::string_view s)
{
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return std::string(s.substr(b, e - b));
}

std::string upperAscii(std::string s)
{
    for (char &c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

[[noreturn]] void fail(const std::string &origin, const std::string &what)
{
    throw SourceError(origin + ": " + what);
}

std::string at(const std::string &file, int line)
{
    return file + ":" + std::to_string(line);
}

// Lines without comments and blanks; a UTF-8 byte-order mark and CR line ends are tolerated.
std::vector<Line> meaningfulLines(const std::string &text)
{
    std::vector<Line> lines;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    bool blank = false;
    while (std::getline(in, raw)) {
        ++number;
        if (number == 1 && raw.rfind("\xEF\xBB\xBF", 0) == 0)
            raw.erase(0, 3);
        std::string t = trim(raw);
        if (t.empty())
            blank = true;
        if (t.empty() || t[0] == '#')
            continue;
        lines.push_back({number, t, blank});
        blank = false;
    }
    return lines;
}

// "| a | b\|c |" -> {"a", "b|c"}. "\|" is a literal bar and "\\" a backslash.
std::vector<std::string> splitCells(const std::string &line, const std::string &origin)
{
    if (line.size() < 2 || line.front() != '|' || line.back() != '|')
        fail(origin, "строка таблицы должна начинаться и кончаться знаком |");
    std::vector<std::string> cells;
    std::string cell;
    for (size_t i = 1; i < line.size(); ++i) {
        char c = line[i];
        if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '|' || line[i + 1] == '\\')) {
            cell += line[++i];
        } else if (c == '|') {
            cells.push_back(trim(cell));
            cell.clear();
        } else {
            cell += c;
        }
    }
    return cells;
}

bool isSeparatorRow(const std::vector<std::string> &cells)
{
    return std::all_of(cells.begin(), cells.end(), [](const std::string &c) {
        return !c.empty() && c.find_first_not_of("-: ") == std::string::npos;
    });
}

int parseCount(const std::string &text, const std::string &origin, const char *what)
{
    if (text.empty())
        return 0;
    if (text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos)
        fail(origin, std::string("не число в колонке ") + what + ": \"" + text + "\"");
    return std::stoi(text);
}

void applyDirective(TableSpec &table, const std::string &line, const std::string &origin)
{
    std::istringstream in(line);
    std::string word, value, extra;
    in >> word >> value >> extra;
    if (value.empty() || !extra.empty())
        fail(origin, "директива без значения или с лишним словом: " + line);
    if (word == "@struc") {
        table.strucKind = value;
    } else if (word == "@codepage") {
        if (value == "cp866")
            table.codePage = xbase::CodePage::Cp866;
        else if (value == "cp1251")
            table.codePage = xbase::CodePage::Cp1251;
        else
            fail(origin, "кодовая страница может быть cp866 или cp1251, а не " + value);
    } else {
        fail(origin, "неизвестная директива " + word);
    }
}

const std::vector<std::string> kFieldColumns = {"FIELD", "TYPE", "WIDTH", "DEC"};

void checkFieldsHeader(const std::vector<std::string> &header, const std::string &origin)
{
    for (size_t i = 0; i < kFieldColumns.size(); ++i)
        if (i >= header.size() || upperAscii(header[i]) != kFieldColumns[i])
            fail(origin, "таблица структуры начинается колонками Field | Type | Width | Dec");
}

FieldSpec fieldFromCells(const std::vector<std::string> &header,
                         const std::vector<std::string> &cells, const std::string &origin)
{
    if (cells.size() != header.size())
        fail(origin, "в строке " + std::to_string(cells.size()) + " колонок, в заголовке " +
                         std::to_string(header.size()));
    FieldSpec f;
    f.origin = origin;
    f.name = upperAscii(cells[0]);
    std::string type = upperAscii(cells[1]);
    if (type.size() != 1)
        fail(origin, "тип поля - одна буква, а не \"" + cells[1] + "\"");
    f.type = type[0];
    f.width = parseCount(cells[2], origin, "Width");
    f.decimals = parseCount(cells[3], origin, "Dec");
    for (size_t i = 4; i < header.size(); ++i) {
        std::string column = upperAscii(header[i]);
        if (column == "CAPTION")
            f.caption = cells[i];
        else if (!cells[i].empty())
            f.strucColumns.emplace_back(column, cells[i]);
    }
    return f;
}

// Memo texts keep CR LF line ends, as the program's own editors write them: the algorithm
// language ends a statement at CR, so a program stored with bare LF would not compile there.
std::string withCrLf(const std::string &text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 32);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            out += '\r';
        out += text[i];
    }
    return out;
}

// "@file memo/x.prg": the text of that file, looked up beside the rows file and kept inside the
// source tree.
std::string memoFromFile(const std::string &ref, const std::filesystem::path &memoRoot,
                         const std::filesystem::path &baseRoot, const std::string &origin)
{
    namespace fs = std::filesystem;
    fs::path p = fs::weakly_canonical(memoRoot / trim(ref));
    fs::path root = fs::weakly_canonical(baseRoot);
    auto rel = p.lexically_relative(root);
    if (rel.empty() || *rel.begin() == "..")
        fail(origin, "файл памятки вне исходников базы: " + ref);
    std::ifstream in(p, std::ios::binary);
    if (!in)
        fail(origin, "не нахожу файл памятки " + p.string());
    std::ostringstream s;
    s << in.rdbuf();
    return withCrLf(s.str());
}

std::string resolveValue(const std::string &value, const std::filesystem::path &memoRoot,
                         const std::filesystem::path &baseRoot, const std::string &origin)
{
    if (value.rfind("@file ", 0) == 0)
        return memoFromFile(value.substr(6), memoRoot, baseRoot, origin);
    return value;
}

void addValue(RowSpec &row, const std::string &field, std::string value, const std::string &origin)
{
    std::string name = upperAscii(field);
    for (const auto &[f, v] : row.values)
        if (f == name)
            fail(origin, "поле " + name + " задано в строке дважды");
    row.values.emplace_back(name, std::move(value));
}

} // namespace

TableSpec parseFieldsText(const std::string &text, const std::string &fileName)
{
    TableSpec table;
    std::vector<std::string> header;
    for (const Line &line : meaningfulLines(text)) {
        std::string origin = at(fileName, line.number);
        if (line.text[0] == '@') {
            applyDirective(table, line.text, origin);
            continue;
        }
        std::vector<std::string> cells = splitCells(line.text, origin);
        if (isSeparatorRow(cells))
            continue;
        if (header.empty()) {
            checkFieldsHeader(cells, origin);
            header = cells;
            continue;
        }
        table.fields.push_back(fieldFromCells(header, cells, origin));
    }
    if (table.fields.empty())
        fail(fileName, "в файле структуры нет ни одного поля");
    return table;
}

std::vector<RowSpec> parseRowsText(const std::string &text, const std::string &fileName,
                                   const std::filesystem::path &memoRoot,
                                   const std::filesystem::path &baseRoot)
{
    std::vector<RowSpec> rows;
    std::vector<std::string> header;
    bool inRecord = false;
    for (const Line &line : meaningfulLines(text)) {
        std::string origin = at(fileName, line.number);
        if (line.text == "@record") {
            rows.push_back({{}, origin});
            inRecord = true;
            continue;
        }
        if (line.text[0] == '|') {
            std::vector<std::string> cells = splitCells(line.text, origin);
            // A table starts after a blank line or after record blocks, with its own header.
            if (inRecord || line.afterBlank)
                header.clear();
            inRecord = false;
            if (isSeparatorRow(cells))
                continue;
            if (header.empty()) {
                header = cells;
                continue;
            }
            if (cells.size() != header.size())
                fail(origin, "в строке " + std::to_string(cells.size()) + " колонок, в заголовке " +
                                 std::to_string(header.size()));
            RowSpec row{{}, origin};
            for (size_t i = 0; i < cells.size(); ++i)
                if (!cells[i].empty())
                    addValue(row, header[i], resolveValue(cells[i], memoRoot, baseRoot, origin),
                             origin);
            rows.push_back(std::move(row));
            continue;
        }
        size_t eq = line.text.find('=');
        if (!inRecord || eq == std::string::npos)
            fail(origin, "ожидаю строку таблицы, @record или ПОЛЕ = значение");
        std::string value = trim(line.text.substr(eq + 1));
        if (!value.empty())
            addValue(rows.back(), trim(line.text.substr(0, eq)),
                     resolveValue(value, memoRoot, baseRoot, origin), origin);
    }
    return rows;
}

} // namespace mkbase
