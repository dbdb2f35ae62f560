#include "base_writer.h"

#include "xbase/environment.h"
#include "xbase/error.h"
#include "xbase/table.h"

#include <fcntl.h>
#include <fstream>
#include <random>
#include <sys/file.h>
#include <unistd.h>

namespace mkbase {
namespace fs = std::filesystem;

namespace {

std::vector<xbase::FieldInfo> engineFields(const TableSpec &tableSpec)
{
    std::vector<xbase::FieldInfo> fields;
    for (const FieldSpec &f : tableSpec.fields) {
        xbase::FieldInfo info;
        info.name = f.name;
        info.type = f.type;
        info.length = f.width;
        info.decimals = f.decimals;
        fields.push_back(info);
    }
    return fields;
}

void appendRow(xbase::Table &table, const RowSpec &row)
{
    table.append();
    try {
        for (const auto &[name, value] : row.values)
            table.setText(table.fieldIndex(name), value);
        table.post();
    } catch (...) {
        if (table.state() != xbase::Table::State::Browse)
            table.cancel();
        throw;
    }
}

fs::path writeTable(xbase::Environment &env, const TableSpec &tableSpec, const fs::path &root,
                    const WriteOptions &options)
{
    fs::create_directories(root / tableSpec.folder);
    std::string path = (root / tableSpec.folder / tableSpec.name).string();
    env.createTable(path, engineFields(tableSpec), tableSpec.codePage);
    xbase::OpenOptions open;
    open.path = path;
    open.exclusive = true;
    open.codePage = tableSpec.codePage;
    open.openIndex = false;
    auto table = env.open(open);
    for (const RowSpec &row : tableSpec.rows) {
        try {
            appendRow(*table, row);
        } catch (const xbase::Error &e) {
            throw WriteError(row.origin + ": " + e.what());
        }
    }
    if (options.buildIndex)
        options.buildIndex(*table, tableSpec);
    fs::path written = table->path();
    table->close();
    return written;
}

// The temporary folder a run writes the base into, beside the target: "<target>.tmp-<n>",
// with "<target>.tmp-<n>.lock" held locked (flock) by the run from before the folder exists
// until it is renamed or removed. A folder whose lock file is not locked (or missing) was left
// by a run that was killed: it is removed.
class TemporaryFolder
{
public:
    explicit TemporaryFolder(const fs::path &target)
    {
        removeStale(target);
        std::random_device rd;
        for (int attempt = 0; attempt < 100; ++attempt) {
            fs::path p = target;
            p += ".tmp-" + std::to_string(rd() % 1000000);
            fs::path lock = p;
            lock += ".lock";
            int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd < 0)
                continue;
            std::error_code ec;
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && fs::create_directory(p, ec)) {
                path_ = p;
                lock_ = lock;
                fd_ = fd;
                return;
            }
            ::close(fd);
            fs::remove(lock, ec);
        }
        throw WriteError("не могу создать временную папку рядом с " + target.string());
    }
    ~TemporaryFolder()
    {
        std::error_code ec;
        fs::remove_all(path_, ec); // gone already once renamed to the target
        fs::remove(lock_, ec);
        ::close(fd_);
    }
    TemporaryFolder(const TemporaryFolder &) = delete;
    TemporaryFolder &operator=(const TemporaryFolder &) = delete;

    const fs::path &path() const { return path_; }

private:
    static void removeStale(const fs::path &target)
    {
        const std::string prefix = target.filename().string() + ".tmp-";
        std::error_code ec;
        for (const fs::directory_entry &e : fs::directory_iterator(target.parent_path(), ec)) {
            const std::string name = e.path().filename().string();
            if (name.rfind(prefix, 0) != 0 || !e.is_directory(ec))
                continue;
            const std::string number = name.substr(prefix.size());
            if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
                continue;
            fs::path lock = e.path();
            lock += ".lock";
            int fd = ::open(lock.c_str(), O_RDWR | O_CLOEXEC);
            if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
                ::close(fd); // a run writing now
                continue;
            }
            fs::remove_all(e.path(), ec);
            fs::remove(lock, ec);
            if (fd >= 0)
                ::close(fd);
        }
    }

    fs::path path_, lock_;
    int fd_ = -1;
};

void checkTarget(const fs::path &outDir)
{
    std::error_code ec;
    if (fs::exists(outDir, ec) && !(fs::is_directory(outDir) && fs::is_empty(outDir)))
        throw WriteError("папка " + outDir.string() +
                         " не пуста: базу пишу только в новую или пустую папку");
}

// The file's bytes as they are; only the bytes count, not the times or the rights.
void copyShippedFile(const ShippedFile &file, const fs::path &root)
{
    const fs::path target = root / fs::path(file.path);
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    std::string bytes;
    try {
        bytes = readSourceFile(file.source);
    } catch (const SourceError &) {
        ec = std::make_error_code(std::errc::io_error);
    }
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    if (ec || !out || !out.write(bytes.data(), std::streamsize(bytes.size())) || !out.flush())
        throw WriteError("не могу скопировать " + file.source.string() + " в базу как " +
                         file.path);
}

} // namespace

void stampHeaderDate(const fs::path &dbf, const Date &date)
{
    std::fstream f(dbf, std::ios::in | std::ios::out | std::ios::binary);
    char bytes[3] = {char(date.year - 1900), char(date.month), char(date.day)};
    if (!f || !f.seekp(1) || !f.write(bytes, 3) || !f.flush())
        throw WriteError("не могу записать дату в заголовок " + dbf.string());
}

void writeBase(const BaseSource &base, const fs::path &outDir, const WriteOptions &options)
{
    checkTarget(outDir);
    fs::path absolute = fs::absolute(outDir);
    fs::create_directories(absolute.parent_path());
    const TemporaryFolder folder(absolute);
    const fs::path &temp = folder.path();
    {
        xbase::Environment env;
        for (const TableSpec &tableSpec : base.tables) {
            fs::path written;
            try {
                written = writeTable(env, tableSpec, temp, options);
            } catch (const xbase::Error &e) {
                throw WriteError(tableSpec.folder + "/" + tableSpec.name + ": " + e.what());
            }
            stampHeaderDate(written, base.headerDate);
        }
        for (const ShippedFile &file : base.files)
            copyShippedFile(file, temp);
        if (fs::exists(absolute))
            fs::remove(absolute); // empty, checked above
        fs::rename(temp, absolute);
    }
}

} // namespace mkbase
