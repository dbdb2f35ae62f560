// xdbtool create, load, dump, check and lockprobe.
#include "commands.h"

#include "xbase/dbf_format.h"
#include "xbase/error.h"
#include "xbase/file_io.h"
#include "xbase/memo_file.h"
#include "xbase/table.h"

#include <fstream>
#include <iostream>
#include <sstream>

namespace xdbtool {
namespace {

using namespace xbase;

CodePage codePageOption(Args &args)
{
    std::string cp = takeOption(args, "--cp", "866");
    if (cp == "866")
        return CodePage::Cp866;
    if (cp == "1251")
        return CodePage::Cp1251;
    throw std::runtime_error("неизвестная кодовая страница " + cp + " (866 или 1251)");
}

std::string trim(const std::string &s)
{
    size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// "FAM C(30), SUM N(12,2), D D" -> field list.
std::vector<FieldInfo> parseFieldList(const std::string &text)
{
    std::vector<FieldInfo> fields;
    std::string item;
    int depth = 0;
    auto flush = [&] {
        std::string t = trim(item);
        item.clear();
        if (t.empty())
            return;
        std::istringstream in(t);
        FieldInfo f;
        std::string type;
        in >> f.name >> type;
        if (type.empty())
            throw std::runtime_error("нет типа у поля " + f.name);
        f.type = type[0];
        size_t open = type.find('(');
        if (open != std::string::npos) {
            std::string inside = type.substr(open + 1, type.find(')') - open - 1);
            size_t comma = inside.find(',');
            f.length = std::stoi(inside.substr(0, comma));
            if (comma != std::string::npos)
                f.decimals = std::stoi(inside.substr(comma + 1));
        }
        fields.push_back(f);
    };
    for (char c : text) {
        depth += c == '(' ? 1 : c == ')' ? -1 : 0;
        if (c == ',' && depth == 0)
            flush();
        else
            item += c;
    }
    flush();
    return fields;
}

// One CSV record (RFC 4180 quoting; fields may span lines inside quotes).
bool readCsvRecord(std::istream &in, std::vector<std::string> &out)
{
    out.clear();
    std::string field;
    bool quoted = false, any = false;
    char c;
    while (in.get(c)) {
        any = true;
        if (quoted) {
            if (c == '"') {
                if (in.peek() == '"') {
                    field += '"';
                    in.get(c);
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            out.push_back(field);
            field.clear();
        } else if (c == '\n') {
            break;
        } else if (c != '\r') {
            field += c;
        }
    }
    if (!any)
        return false;
    out.push_back(field);
    return true;
}

std::unique_ptr<Table> openTable(Environment &env, const std::string &path, bool readOnly,
                                 CodePage cp = CodePage::Cp866)
{
    OpenOptions o;
    o.path = path;
    o.readOnly = readOnly;
    o.codePage = cp;
    return env.open(o);
}

CodePage codePageOfFile(const std::string &path)
{
    File f(Environment::tablePath(path), File::Mode::ReadOnly);
    DbfHeader h = readDbfHeader(f);
    return h.codePageMark == kCodePageMark1251 || h.codePageMark == 0x57 ? CodePage::Cp1251
                                                                         : CodePage::Cp866;
}

std::string dumpValue(Table &t, int i)
{
    const FieldInfo &f = t.fields()[size_t(i)];
    std::string_view raw = t.rawField(i);
    switch (f.type) {
    case 'N':
    case 'F': {
        std::string s(raw);
        return trim(s);
    }
    case 'D': {
        int32_t d = parseDbfDate(raw);
        return d ? formatDbfDate(d) : std::string();
    }
    case 'L':
        return parseLogical(raw[0]) ? "T" : "F";
    case 'M':
    case 'G':
        return escapeText(t.memoText(i));
    default: {
        std::string s = t.text(i);
        return escapeText(s.substr(0, s.find_last_not_of(' ') + 1));
    }
    }
}

} // namespace

std::string escapeText(std::string_view text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (uint8_t(c) < 0x20 || c == 0x7F) {
                out += "\\x";
                out += hex[uint8_t(c) >> 4];
                out += hex[uint8_t(c) & 15];
            } else {
                out += c;
            }
        }
    }
    return out;
}

int createCommand(const Args &argsIn)
{
    Args args = argsIn;
    CodePage cp = codePageOption(args);
    if (args.size() != 2)
        throw std::runtime_error("нужны имя таблицы и список полей");
    Environment env;
    env.createTable(args[0], parseFieldList(args[1]), cp);
    return 0;
}

int loadCommand(const Args &args)
{
    if (args.size() != 2)
        throw std::runtime_error("нужны имя таблицы и файл CSV");
    std::ifstream in(args[1], std::ios::binary);
    if (!in)
        throw std::runtime_error("не могу открыть " + args[1]);
    Environment env;
    auto table = openTable(env, args[0], false, codePageOfFile(args[0]));
    std::vector<std::string> names, row;
    if (!readCsvRecord(in, names))
        return 0;
    std::vector<int> map;
    for (const std::string &n : names) {
        int idx = table->fieldIndex(trim(n));
        if (idx < 0)
            throw Error(ErrorCode::UnknownField, "В таблице нет поля " + n);
        map.push_back(idx);
    }
    size_t line = 1;
    while (readCsvRecord(in, row)) {
        ++line;
        if (row.size() == 1 && row[0].empty())
            continue;
        table->append();
        try {
            for (size_t i = 0; i < row.size() && i < map.size(); ++i)
                table->setText(map[i], row[i]);
            table->post();
        } catch (const Error &e) {
            table->cancel();
            throw Error(e.code, "строка " + std::to_string(line) + ": " + e.what());
        }
    }
    table->close();
    return 0;
}

int dumpCommand(const Args &args)
{
    if (args.size() != 1)
        throw std::runtime_error("нужно имя таблицы");
    Environment env;
    env.settings().hideDeleted = false;
    auto table = openTable(env, args[0], true, codePageOfFile(args[0]));
    table->setReadAhead(true);
    const auto &fields = table->fields();
    std::string out;
    for (size_t i = 0; i < fields.size(); ++i)
        out += (i ? "\t" : "") + fields[i].name;
    std::cout << out << "\n";
    for (table->goTop(); !table->eof(); table->skip()) {
        out = std::to_string(table->recno()) + "\t" + (table->isDeleted() ? "*" : "-");
        for (size_t i = 0; i < fields.size(); ++i)
            out += "\t" + dumpValue(*table, int(i));
        std::cout << out << "\n";
    }
    return 0;
}

int checkCommand(const Args &args)
{
    if (args.size() != 1)
        throw std::runtime_error("нужно имя таблицы");
    std::string path = Environment::tablePath(args[0]);
    std::vector<std::string> problems;
    File file(path, File::Mode::ReadOnly);
    DbfHeader h = readDbfHeader(file);
    uint64_t size = file.size();
    uint64_t body = size > h.headerLength ? size - h.headerLength : 0;
    uint64_t count = body / h.recordLength;
    uint64_t rest = body % h.recordLength;
    if (h.recordCount != count)
        problems.push_back("в заголовке " + std::to_string(h.recordCount) + " записей, в файле " +
                           std::to_string(count));
    if (rest > 1)
        problems.push_back("неполная последняя запись (" + std::to_string(rest) + " байт)");
    Environment env;
    env.settings().hideDeleted = false;
    auto table = openTable(env, path, true);
    for (table->goTop(); !table->eof(); table->skip()) {
        std::string where = "запись " + std::to_string(table->recno()) + ": ";
        char flag = table->record()[0];
        if (flag != ' ' && flag != '*')
            problems.push_back(where + "неверный признак удаления");
        // A deleted row is no row of the table: its values may be what a writer killed in the
        // middle of its post over a reserved record left (a date half written, a memo
        // reference cut at a page boundary).
        if (flag == '*')
            continue;
        for (size_t i = 0; i < table->fields().size(); ++i) {
            const FieldInfo &f = table->fields()[i];
            std::string_view raw = table->rawField(int(i));
            if (f.type == 'D' && raw.find_first_not_of(' ') != std::string_view::npos &&
                parseDbfDate(raw) == 0)
                problems.push_back(where + "неверная дата в поле " + f.name);
            if (f.type == 'M' || f.type == 'G') {
                try {
                    table->memo(int(i));
                } catch (const Error &e) {
                    problems.push_back(where + e.what());
                }
            }
        }
    }
    checkIndex(path, problems);
    for (const std::string &p : problems)
        std::cout << p << "\n";
    return problems.empty() ? 0 : 1;
}

int lockprobeCommand(const Args &args)
{
    if (args.size() != 1)
        throw std::runtime_error("нужно имя таблицы");
    std::string path = Environment::tablePath(args[0]);
    Environment env;
    std::cout << "exclusive: " << (env.canOpenExclusive(path) ? "free" : "busy") << "\n";
    File f(path, File::Mode::ReadWrite);
    DbfHeader h = readDbfHeader(f);
    uint64_t count = (f.size() - h.headerLength) / h.recordLength;
    auto held = [&](uint64_t offset, uint64_t length) {
        if (!f.tryLock(offset, length, true))
            return true;
        f.unlock(offset, length);
        return false;
    };
    std::cout << "header: " << (held(0x7FFFFFFE, 1) ? "locked" : "free") << "\n";
    std::string locked;
    for (uint64_t r = 1; r <= count; ++r)
        if (held(0x7FFFFFFE - r, 1))
            locked += " " + std::to_string(r);
    std::cout << "records:" << (locked.empty() ? " none" : locked) << "\n";
    return 0;
}

} // namespace xdbtool
