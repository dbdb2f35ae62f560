#include "payroll/shared/staged_tables.h"

#include "data/index_tags.h"
#include "xbase/dbf_format.h"
#include "xbase/environment.h"
#include "xbase/error.h"
#include "xbase/expr.h"
#include "xbase/file_io.h"
#include "xbase/table.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace payroll {

namespace {

// Why the table cannot be put into the base, or an empty text.
QString tableFault(const QString &path)
{
    try {
        xbase::File file(path.toStdString(), xbase::File::Mode::ReadOnly);
        const xbase::DbfHeader h = xbase::readDbfHeader(file);
        const uint64_t holds =
            uint64_t(h.headerLength) + uint64_t(h.recordCount) * uint64_t(h.recordLength);
        if (holds > file.size())
            return QStringLiteral("в заголовке %1 записей, а файл короче их (%2 байт)")
                .arg(h.recordCount)
                .arg(file.size());
        file = xbase::File();

        const data::TableTags *tags = data::FindTableTags(QFileInfo(path).fileName());
        if (!tags)
            return {};
        xbase::Environment env;
        xbase::OpenOptions o;
        o.path = path.toStdString();
        o.readOnly = true;
        o.openIndex = false;
        const std::unique_ptr<xbase::Table> t = env.open(o);
        for (const data::TagDef &tag : tags->tags)
            if (xbase::typeOfExpr(tag.expression, *t) == xbase::ExprType::Error)
                return QStringLiteral("нет полей, по которым программа строит индекс %1 (%2)")
                    .arg(QString::fromLatin1(tag.name), QString::fromUtf8(tag.expression));
        return {};
    } catch (const xbase::Error &e) {
        return QString::fromStdString(e.what());
    }
}

} // namespace

QString CheckStagedTables(const QString &staging)
{
    QDirIterator it(staging, {QStringLiteral("*.dbf")}, QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    QStringList tables;
    while (it.hasNext())
        tables << it.next();
    tables.sort();
    for (const QString &table : tables)
        if (const QString fault = tableFault(table); !fault.isEmpty())
            return QStringLiteral("Таблица %1 в архиве не открывается: %2. Восстановление "
                                  "остановлено, база не изменена.")
                .arg(QDir::toNativeSeparators(QDir(staging).relativeFilePath(table)), fault);
    return {};
}

} // namespace payroll
