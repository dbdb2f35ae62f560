#include "xbase/memo_file.h"

#include "xbase/error.h"

#include <cstring>

namespace xbase {
namespace {

constexpr uint64_t kLockFirst = 0;
constexpr uint64_t kLockSecond = 0x40000000;

uint32_t be32(const unsigned char *p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
void putBe32(unsigned char *p, uint32_t v)
{
    p[0] = (unsigned char)(v >> 24);
    p[1] = (unsigned char)(v >> 16);
    p[2] = (unsigned char)(v >> 8);
    p[3] = (unsigned char)v;
}

Error corrupt(const File &file, const std::string &why)
{
    return Error(ErrorCode::CorruptMemo, "Файл примечаний " + file.path() + " повреждён: " + why,
                 file.path());
}

uint32_t firstFreeBlock(uint32_t blockSize)
{
    return (kMemoHeaderSize + blockSize - 1) / blockSize;
}

} // namespace

void MemoFile::create(const std::string &path, uint32_t blockSize)
{
    File f(path, File::Mode::Create);
    f.truncate(0);
    unsigned char header[kMemoHeaderSize] = {};
    putBe32(header, firstFreeBlock(blockSize));
    header[6] = (unsigned char)(blockSize >> 8);
    header[7] = (unsigned char)blockSize;
    f.writeAt(0, header, sizeof header);
    uint64_t end = uint64_t(firstFreeBlock(blockSize)) * blockSize;
    if (end > kMemoHeaderSize)
        f.truncate(end);
}

MemoFile::MemoFile(const std::string &path, bool readOnly)
    : file_(path, readOnly ? File::Mode::ReadOnly : File::Mode::ReadWrite)
{
    unsigned char header[8];
    if (file_.size() < kMemoHeaderSize)
        throw corrupt(file_, "файл короче заголовка");
    file_.readExact(0, header, sizeof header, int(ErrorCode::CorruptMemo));
    // Writers keep the block size in bytes 6-7 (bytes 4-5 zero) or as a 32-bit number at 4:
    // read as the latter, both give the size. Anything outside what a writer may choose makes
    // every memo reference meaningless.
    uint32_t size = be32(header + 4);
    if (size == 0 || size > kMaxMemoBlockSize)
        throw corrupt(file_, "неверный размер блока " + std::to_string(size));
    blockSize_ = size;
}

std::string MemoFile::read(uint32_t block) const
{
    uint64_t offset = uint64_t(block) * blockSize_;
    uint64_t size = file_.size();
    if (offset < kMemoHeaderSize || offset + 8 > size)
        throw corrupt(file_, "ссылка на блок " + std::to_string(block) + " вне файла");
    unsigned char head[8];
    file_.readExact(offset, head, sizeof head, int(ErrorCode::CorruptMemo));
    uint32_t length = be32(head + 4);
    if (length > size - offset - 8)
        throw corrupt(file_, "длина примечания в блоке " + std::to_string(block) + " вне файла");
    std::string bytes(length, '\0');
    file_.readExact(offset + 8, bytes.data(), length, int(ErrorCode::CorruptMemo));
    return bytes;
}

uint32_t MemoFile::append(std::string_view bytes, uint32_t type)
{
    unsigned char head[4];
    // Memos are only ever appended, so the next free block is where the file ends. The header's
    // pointer is written for other programs but not trusted: one into the header or behind the
    // end would overwrite memos, one beyond the end would grow the file by whatever it says.
    uint64_t size = file_.size();
    uint64_t endBlock = (size + blockSize_ - 1) / blockSize_;
    uint64_t first = std::max<uint64_t>(endBlock, firstFreeBlock(blockSize_));
    if (first > 0xFFFFFFFFULL)
        throw Error(ErrorCode::Io, "Файл примечаний " + file_.path() + " переполнен", file_.path());
    uint32_t block = uint32_t(first);
    uint64_t total = 8 + uint64_t(bytes.size());
    uint64_t blocks = (total + blockSize_ - 1) / blockSize_;
    if (uint64_t(block) + blocks > 0xFFFFFFFFULL)
        throw Error(ErrorCode::Io, "Файл примечаний " + file_.path() + " переполнен", file_.path());
    std::string data(size_t(blocks * blockSize_), '\0');
    unsigned char *p = reinterpret_cast<unsigned char *>(data.data());
    putBe32(p, type);
    putBe32(p + 4, uint32_t(bytes.size()));
    std::memcpy(p + 8, bytes.data(), bytes.size());
    file_.writeAt(uint64_t(block) * blockSize_, data.data(), data.size());
    putBe32(head, uint32_t(block + blocks));
    file_.writeAt(0, head, sizeof head);
    return block;
}

void MemoFile::clear()
{
    unsigned char head[4];
    putBe32(head, firstFreeBlock(blockSize_));
    file_.writeAt(0, head, sizeof head);
    file_.truncate(
        std::max<uint64_t>(kMemoHeaderSize, uint64_t(firstFreeBlock(blockSize_)) * blockSize_));
}

bool MemoFile::lock(int waitMs)
{
    if (!file_.lock(kLockFirst, 1, true, waitMs))
        return false;
    if (!file_.lock(kLockSecond, 1, true, waitMs)) {
        file_.unlock(kLockFirst, 1);
        return false;
    }
    return true;
}

void MemoFile::unlock()
{
    file_.unlock(kLockSecond, 1);
    file_.unlock(kLockFirst, 1);
}

} // namespace xbase
