// A record held in memory as a RecordSource: the index layer and expressions read it like the
// current record of a cursor (record images before and after a change, rows of a bulk scan).
#pragma once

#include "xbase/dbf_format.h"
#include "xbase/memo_file.h"
#include "xbase/record_source.h"

namespace xbase {

class RecordBuffer : public RecordSource
{
public:
    RecordBuffer(const std::vector<FieldInfo> &fields, CodePage cp, const MemoFile *memo)
        : fields_(fields), cp_(cp), memo_(memo)
    {
    }
    void set(std::string_view bytes, uint32_t recno)
    {
        bytes_ = bytes;
        recno_ = recno;
    }
    const std::vector<FieldInfo> &fields() const override { return fields_; }
    std::string_view record() const override { return bytes_; }
    std::string memo(int fieldIndex) const override;
    uint32_t recno() const override { return recno_; }
    CodePage codePage() const override { return cp_; }

private:
    const std::vector<FieldInfo> &fields_;
    CodePage cp_;
    const MemoFile *memo_;
    std::string_view bytes_;
    uint32_t recno_ = 0;
};

// The memo of field `field` in `record`, read from `memo` ("" when it has none).
std::string readMemoOf(const FieldInfo &field, std::string_view record, const MemoFile *memo);

} // namespace xbase
