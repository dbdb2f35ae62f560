#include "xbase/record_buffer.h"

#include "xbase/error.h"

namespace xbase {

std::string readMemoOf(const FieldInfo &field, std::string_view record, const MemoFile *memo)
{
    if (size_t(field.offset + field.length) > record.size())
        return {};
    std::string_view ref = record.substr(size_t(field.offset), size_t(field.length));
    int64_t block = parseMemoBlock(ref);
    if (block < 0)
        throw Error(ErrorCode::CorruptMemo, "Неверная ссылка на примечание в поле " + field.name +
                                                ": '" + std::string(ref) + "'");
    if (block == 0)
        return {};
    if (!memo || !memo->isOpen())
        throw Error(ErrorCode::CorruptMemo, "Нет файла примечаний для поля " + field.name);
    return memo->read(uint32_t(block));
}

std::string RecordBuffer::memo(int fieldIndex) const
{
    if (fieldIndex < 0 || size_t(fieldIndex) >= fields_.size())
        return {};
    const FieldInfo &f = fields_[size_t(fieldIndex)];
    if (f.type != 'M' && f.type != 'G')
        return {};
    return readMemoOf(f, bytes_, memo_);
}

} // namespace xbase
