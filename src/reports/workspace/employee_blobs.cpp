// The rich-text fields of the employee a report stands on, for the work buffers.
#include "reports/workspace/report_workspace.h"

#include "data/data_module.h"
#include "data/lookups.h"

namespace reports {

BlobReader EmployeeBlobs(data::TDMform &dm)
{
    return [&dm](int number) {
        StoredBlob blob;
        const QString tn = data::RetKey(dm, 0).trimmed();
        const std::optional<QByteArray> bytes =
            data::InfoBlob(dm, data::InfoKey(QStringLiteral("SR"), tn, number));
        if (bytes) {
            blob.found = true;
            blob.bytes = *bytes;
            blob.name = QStringLiteral("сотрудника %1 (номер %2)").arg(tn).arg(number);
        }
        return blob;
    };
}

} // namespace reports
