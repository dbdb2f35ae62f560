#include "payroll/seniority/staj_periods.h"

#include "common/codepage_text.h"
#include "common/conversion_error.h"
#include "common/file_routines.h"
#include "common/messenger.h"
#include "data/base_files/durable_files.h"

#include <QFile>
#include <QRegularExpression>

namespace payroll {

namespace {

// A seniority file is a line per period; one far larger than any working life is refused.
constexpr qint64 kMaxStajFileBytes = qint64(16) << 20;

// The date of a field's text; an invalid QDate when the text is no real date.
QDate dateOfText(const QString &text)
{
    if (!common::IsDateText(text))
        return {};
    try {
        return common::TextToDate(text);
    } catch (const common::ConversionError &) {
        return {};
    }
}

// The date of a file's columns: exactly dd.mm.yyyy and a real date.
QDate dateOfColumns(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d\\d\\d\\d$"));
    return form.match(text).hasMatch() ? dateOfText(text) : QDate();
}

QString dateText(const QDate &date)
{
    return common::ShortDateText(date);
}

} // namespace

common::StajPeriod IntervalLength(const QDate &start, const QDate &end)
{
    if (!start.isValid() || !end.isValid() || start > end)
        return {};
    return common::CalcStaj(start, end.addDays(1));
}

QString IntervalText(const StajInterval &interval)
{
    return dateText(interval.start) + QStringLiteral(" - ") + dateText(interval.end) +
           QStringLiteral(" = ") + common::StajText(IntervalLength(interval.start, interval.end));
}

QDate SickLeaveDate(const common::StajPeriod &total, const QDate &calculationDate)
{
    return calculationDate.addMonths(-(12 * total.years + total.months)).addDays(-total.days);
}

QString StajFileMark()
{
    return QStringLiteral("Записи о стаже");
}

QString BadStajFileMessage()
{
    return QStringLiteral("Неверный формат файла");
}

QByteArray StajFileBytes(const QString &calculationDate, const QList<StajInterval> &periods)
{
    QString text = StajFileMark() + QLatin1Char(' ') + calculationDate + QStringLiteral("\r\n");
    for (const StajInterval &p : periods)
        text += dateText(p.start) + QStringLiteral(" - ") + dateText(p.end) + QLatin1Char(' ') +
                (p.ticked ? QStringLiteral("X") : QString()) + QStringLiteral("\r\n");
    return common::ToCp1251(text);
}

bool ParseStajFile(const QByteArray &bytes, StajFile &out)
{
    QList<QByteArray> lines = bytes.split('\n');
    for (QByteArray &line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    if (!lines.isEmpty() && lines.last().isEmpty()) // the end of the last line
        lines.removeLast();
    if (lines.isEmpty())
        return false;
    const QString first = common::FromCp1251(lines.first());
    if (!first.startsWith(StajFileMark()))
        return false;
    out = StajFile();
    const QDate calculation = dateOfColumns(first.mid(15, 10));
    if (calculation.isValid())
        out.calculationDate = dateText(calculation);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString line = common::FromCp1251(lines[i]);
        StajInterval p;
        p.start = dateOfColumns(line.mid(0, 10));
        p.end = dateOfColumns(line.mid(13, 10));
        if (!p.start.isValid() || !p.end.isValid()) {
            if (!line.trimmed().isEmpty())
                out.skippedLines.append(int(i + 1));
            continue;
        }
        p.ticked = line.mid(24, 1) == QStringLiteral("X");
        out.periods.append(p);
    }
    return true;
}

QString StajFileName(const QString &name)
{
    QString out = name;
    for (QChar &c : out)
        if (c == QLatin1Char('/') || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    return out;
}

IntervalCheck StajPeriods::CheckInterval(const QString &startText, const QString &endText) const
{
    IntervalCheck c;
    const QDate start = dateOfText(startText), end = dateOfText(endText);
    c.startValid = start.isValid();
    c.endValid = end.isValid();
    if (!c.startValid || !c.endValid) {
        c.verdict = IntervalCheck::BadDate;
        c.text = QStringLiteral("Ошибка в дате");
    } else if (start > end) {
        c.verdict = IntervalCheck::Reversed;
        c.text = QStringLiteral("Дата увольнения < даты поступления");
    } else if (std::any_of(periods_.begin(), periods_.end(), [&](const StajInterval &p) {
                   return !(start > p.end || end < p.start);
               })) {
        c.verdict = IntervalCheck::Overlap;
        c.text = QStringLiteral("Пересечение интервалов");
    } else {
        c.verdict = IntervalCheck::Ok;
        c.text = common::StajText(IntervalLength(start, end));
    }
    return c;
}

bool StajPeriods::Add(const QString &startText, const QString &endText)
{
    if (!CheckInterval(startText, endText).canAdd())
        return false;
    periods_.append({dateOfText(startText), dateOfText(endText), true});
    return true;
}

void StajPeriods::setTicked(int index, bool ticked)
{
    if (index >= 0 && index < count())
        periods_[index].ticked = ticked;
}

void StajPeriods::Remove(int index)
{
    if (index >= 0 && index < count())
        periods_.removeAt(index);
}

int StajPeriods::TickedCount() const
{
    return int(std::count_if(periods_.begin(), periods_.end(),
                             [](const StajInterval &p) { return p.ticked; }));
}

common::StajPeriod StajPeriods::Total() const
{
    common::StajPeriod total;
    for (const StajInterval &p : periods_)
        if (p.ticked)
            total = common::AddStaj(total, IntervalLength(p.start, p.end));
    return total;
}

bool StajPeriods::SaveStajFile(const QString &path, const QString &calculationDate,
                               common::Messenger &messenger, QObject *control) const
{
    const QString error = data::WriteFileWhole(path, StajFileBytes(calculationDate, periods_),
                                               QStringLiteral("save stj"));
    if (error.isEmpty())
        return true;
    messenger.ErrorBox(control, error);
    return false;
}

bool StajPeriods::LoadStajFile(const QString &path, QString &calculationDate,
                               common::Messenger &messenger, QObject *control)
{
    QByteArray bytes;
    QString why;
    if (!common::ReadRegularFile(path, kMaxStajFileBytes, bytes, why)) {
        messenger.ErrorBox(control, QStringLiteral("Не могу прочитать файл %1: %2").arg(path, why));
        return false;
    }
    StajFile read;
    if (!ParseStajFile(bytes, read)) {
        messenger.InfoBox(control, BadStajFileMessage());
        return false;
    }
    periods_ = read.periods;
    if (!read.calculationDate.isEmpty())
        calculationDate = read.calculationDate;
    if (!read.skippedLines.isEmpty()) {
        QStringList numbers;
        for (int n : read.skippedLines)
            numbers.append(QString::number(n));
        messenger.InfoBox(control, QStringLiteral("В файле нет верных дат в строках: ") +
                                       numbers.join(QStringLiteral(", ")) +
                                       QStringLiteral(". Эти строки пропущены."));
    }
    return true;
}

} // namespace payroll
