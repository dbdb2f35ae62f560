/*
 * Adds one ARCHIV row for an employee by hand, nearly empty or copied from another of his rows.
 * open() must succeed before save(): it opens the cursor and keeps the employee, the source record
 * and the mode that save() and append() work from. save() checks the input, marks the employee
 * when the month falls in the pay year, and leaves the duplicate check and the write to append().
 */
#include "payroll/history/archive_month_add.h"

#include "common/dates.h"
#include "common/messenger.h"
#include "data/data_module.h"
#include "data/lookups.h"
#include "data/record_services.h"
#include "payroll/closing/closing_tables.h"
#include "payroll/history/archive_keys.h"
#include "payroll/orders/row_edit.h"

#include <QRegularExpression>

namespace payroll {

ArchiveMonthAdd::ArchiveMonthAdd(data::TDMform &dm, common::Messenger &messenger)
    : dm_(dm), messenger_(messenger), archiv_(QStringLiteral("FormArchivTnInsArchiv"))
{
}

ArchiveMonthAdd::~ArchiveMonthAdd()
{
    dm_.CloseTable(archiv_);
}

QString ArchiveMonthAdd::BadYearMessage()
{
    return QStringLiteral("Год задан неверно!!!");
}

bool ArchiveMonthAdd::open(qint64 tn, uint32_t sourceRecNo, QChar mode)
{
    dm_.NewArchivRecNo = 0;
    try {
        OpenBaseTable(dm_, archiv_, QStringLiteral("ARCHIV"), QStringLiteral("ARC_1"));
    } catch (const std::exception &e) {
        messenger_.ErrorBox(nullptr, QString::fromStdString(e.what()));
        return false;
    }
    tn_ = tn;
    source_ = sourceRecNo;
    mode_ = mode;
    // An employee missing from SR does not stop open(); the caption then has no name, and save()
    // is where he is refused.
    caption_ = QStringLiteral("Новый месяц архива ") +
               (data::FindSR(dm_, tn) ? data::pFio(dm_, 0) : QString());
    if (mode_ == QLatin1Char('c'))
        caption_ += QStringLiteral(" : копия");
    return true;
}

int ArchiveMonthAdd::startYear() const
{
    return common::PayMonthYear();
}

int ArchiveMonthAdd::startMonth() const
{
    return common::PayMonthNumber();
}

uint32_t ArchiveMonthAdd::save(const QString &yearText, int month, QObject *yearControl,
                               QObject *button)
{
    static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
    const QString year = yearText.trimmed();
    // The pattern is tested first, so toInt() sees exactly four digits. The window passes the list
    // index plus one as the month, so a list with nothing selected (-1) arrives as 0 and is
    // refused here too.
    if (!fourDigits.match(year).hasMatch() || year.toInt() < 1900 ||
        year.toInt() > common::PayMonthYear() || month < 1 || month > 12) {
        messenger_.ErrorBox(yearControl, BadYearMessage());
        return 0;
    }
    // The zero-padded month makes text order the same as date order: 2025 and 3 give "202503",
    // accepted while the pay month is 202504, whereas "202504" itself is refused.
    const QString mes = year + QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0'));
    if (mes >= common::CurrentPayMonth()) {
        messenger_.ErrorBox(button, QStringLiteral("Архив можно вносить только за дату,\n"
                                                   "предшествующую текущей расчетной дате!!!"));
        return 0;
    }
    if (tn_ == 0 || !data::FindSR(dm_, tn_)) {
        messenger_.ErrorBox(button,
                            QStringLiteral("Не найден табельный номер ") + QString::number(tn_));
        return 0;
    }
    // A month of the pay year, a copy's counts of children above all, is read by his tax.
    if (InPayYear(mes) && !data::MarkForRecalculation(dm_, {tn_}))
        return 0;
    uint32_t added = 0;
    try {
        added = append(mes.toStdString());
    } catch (const std::exception &e) {
        messenger_.ErrorBox(button, QString::fromStdString(e.what()));
        return 0;
    }
    // Failures arrive as exceptions, so 0 from append() means the month was already there.
    if (added == 0) {
        messenger_.ErrorBox(
            button, QStringLiteral("Архив за ") +
                        common::DateToText(7, common::KeyToDate(mes, QStringLiteral("min"))) +
                        QStringLiteral("\nуже существует!!!"));
        return 0;
    }
    dm_.NewArchivRecNo = int(added);
    return added;
}

// The new row in one append: the copy's fields first, then the number and month; 0 when the
// employee has the month already.
uint32_t ArchiveMonthAdd::append(const std::string &mes)
{
    xbase::Table &t = *archiv_.get();
    xbase::RecordImage source;
    const bool copy = mode_ == QLatin1Char('c');
    if (copy) {
        // The source is read into memory before the lock is taken. If it was deleted after the
        // window opened, the exception ends in save()'s message and nothing is appended.
        t.goTo(source_);
        if (t.eof() || t.isDeleted())
            throw xbase::Error(xbase::ErrorCode::NotPositioned, "Нет записи архива для копии");
        source = t.recordImage();
    }
    xbase::Table &sr = *dm_.TableSR.get();
    uint32_t added = 0;
    t.withHeaderLock([&] {
        if (!RowsUnderKey(t, "ARC_1", TnKey(tn_) + mes).empty())
            return;
        try {
            t.append();
            if (copy)
                t.putRecordImage(source);
            else
                for (const char *f : {"FAM", "IMIA", "OTCH"})
                    t.setText(RequiredField(t, f), sr.text(RequiredField(sr, f)));
            // Written after the image, which carries the source's own MES: copying 202501 to
            // 202503 would otherwise leave a second 202501.
            t.setNumber(RequiredField(t, "TN"), double(tn_));
            t.setText(RequiredField(t, "MES"), mes);
            t.post();
            added = t.recno();
        } catch (...) {
            // A failure after append() leaves a half-filled row in edit; it is dropped here before
            // the error goes on to save().
            DropEdit(&t);
            throw;
        }
    });
    return added;
}

} // namespace payroll
