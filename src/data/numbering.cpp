// Next numbers under the header lock, group counts and the workstation register.
#include "data/numbering.h"

#include "data/table_fields.h"

#include <QRandomGenerator>
#include <QSysInfo>

#include <algorithm>

namespace data {

using namespace detail;

namespace {

constexpr qint64 kLastTn = 999999;

// Shows deleted rows while it lives: a number held by a deleted row is still taken (the row may
// be recalled), so it must count when the highest number is read.
class DeletedRowsShown
{
public:
    explicit DeletedRowsShown(xbase::Environment &env)
        : settings_(env.settings()), saved_(settings_.hideDeleted)
    {
        settings_.hideDeleted = false;
    }
    ~DeletedRowsShown() { settings_.hideDeleted = saved_; }

private:
    xbase::Settings &settings_;
    bool saved_;
};

// The highest value of a numeric field, read on the tag's last row or over every row.
qint64 highestOn(xbase::Environment &env, xbase::Table &t, const QString &field, const QString &tag)
{
    DeletedRowsShown shown(env);
    const int f = fieldOf(t, field.toLatin1().constData());
    if (!tag.isEmpty() && t.setOrder(tag.toStdString())) {
        t.goBottom();
        return t.eof() ? 0 : qint64(t.number(f));
    }
    qint64 highest = 0;
    for (t.goTop(); !t.eof(); t.skip())
        highest = std::max(highest, qint64(t.number(f)));
    return highest;
}

// A cursor of its own on the file an open table object stands on, so that the object's order,
// scope and filter (a list's) do not hide any row from the reading.
std::unique_ptr<xbase::Table> ownCursor(xbase::Environment &env, const xbase::Table &t)
{
    QString path = QString::fromStdString(t.path());
    if (path.endsWith(QLatin1String(".dbf"), Qt::CaseInsensitive))
        path.chop(4); // without the extension the structural index opens too
    xbase::OpenOptions o;
    o.path = path.toStdString();
    o.codePage = t.codePage();
    o.exclusive = false;
    return env.open(o);
}

qint64 highestInFile(TDMform &dm, xbase::Table &t, const QString &field, const QString &tag)
{
    if (t.exclusive()) {
        // An exclusive table admits no second cursor: read on the caller's own, then put its
        // order and row back.
        const std::string order = t.order();
        const uint32_t recno = t.recno();
        const qint64 highest = highestOn(dm.environment(), t, field, tag);
        t.setOrder(order);
        if (recno > 0)
            t.goTo(recno);
        return highest;
    }
    auto cursor = ownCursor(dm.environment(), t);
    const qint64 highest = highestOn(dm.environment(), *cursor, field, tag);
    cursor->close();
    return highest;
}

// The code tag of a grouped directory open on the table: SR_3 or SVOP_3.
QString codeTagOf(const xbase::Table &t)
{
    for (const std::string &name : t.tagNames())
        if (name == "SR_3" || name == "SVOP_3")
            return QString::fromStdString(name);
    return {};
}

} // namespace

qint64 AppendNumbered(TDMform &dm, TableObject &target, const QString &field, const QString &tag,
                      qint64 maximum, const QString &exhausted,
                      const std::function<void(xbase::Table &)> &fill)
{
    if (!target.isOpen())
        return 0;
    xbase::Table &t = *target.get();
    qint64 number = 0;
    try {
        t.post();
        t.withHeaderLock([&] {
            const qint64 next = highestInFile(dm, t, field, tag) + 1;
            if (next > maximum)
                return;
            t.append();
            t.setNumber(fieldOf(t, field.toLatin1().constData()), double(next));
            if (fill)
                fill(t);
            t.post();
            number = next;
        });
    } catch (const std::exception &e) {
        if (t.state() != xbase::Table::State::Browse)
            t.cancel();
        reportError(dm, e);
        return 0;
    }
    if (number == 0)
        dm.messenger().ErrorBox(nullptr, exhausted);
    return number;
}

namespace {

QString noTnLeft()
{
    return QStringLiteral("Нет свободного табельного номера: заняты все номера до 999999.");
}

} // namespace

QString RetTn(TDMform &dm)
{
    ScratchTable sr(dm, "SPRRAB", "SR_1");
    if (!sr.isOpen())
        return {};
    try {
        const qint64 next =
            highestOn(dm.environment(), *sr, QStringLiteral("TN"), QStringLiteral("SR_1")) + 1;
        if (next > kLastTn) {
            dm.messenger().ErrorBox(nullptr, noTnLeft());
            return {};
        }
        return QString::number(next);
    } catch (const std::exception &e) {
        reportError(dm, e);
        return {};
    }
}

qint64 AppendWithNextTn(TDMform &dm, TableObject &target)
{
    return AppendNumbered(dm, target, QStringLiteral("TN"), QStringLiteral("SR_1"), kLastTn,
                          noTnLeft());
}

qint64 RetCod(TDMform &dm, const QString &kind)
{
    TableObject scratch(QStringLiteral("RetCod"));
    if (!dm.OpenFile(scratch, kind, 0).ok())
        return 0;
    qint64 next = 0;
    try {
        next = highestOn(dm.environment(), *scratch.get(), QStringLiteral("COD"),
                         codeTagOf(*scratch.get())) +
               1;
    } catch (const std::exception &e) {
        reportError(dm, e);
    }
    dm.CloseTable(scratch);
    return next;
}

qint64 AppendWithNextCod(TDMform &dm, TableObject &target,
                         const std::function<void(xbase::Table &)> &fill)
{
    if (!target.isOpen())
        return 0;
    return AppendNumbered(dm, target, QStringLiteral("COD"), codeTagOf(*target.get()),
                          qint64(9999999999LL), QStringLiteral("Нет свободного кода группы."),
                          fill);
}

int CountFolder(TDMform &dm, const QString &kind, qint64 code)
{
    TableObject scratch(QStringLiteral("CountFolder"));
    if (!dm.OpenFile(scratch, kind, 1).ok())
        return 0;
    int count = 0;
    try {
        const std::string key = str(code, 10).toStdString();
        scratch->setScope(key, key);
        count = int(scratch->countRows());
    } catch (const std::exception &e) {
        reportError(dm, e);
    }
    dm.CloseTable(scratch);
    return count;
}

QString RetCodeString(int n)
{
    static const QString classes[] = {QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ"),
                                      QStringLiteral("abcdefghijkmnpqrstuvwxyz"),
                                      QStringLiteral("23456789")};
    QRandomGenerator *random = QRandomGenerator::global();
    QString out;
    for (int i = 0; i < n; ++i) {
        const QString &chars = classes[random->bounded(3)];
        out += chars.at(random->bounded(int(chars.size())));
    }
    return out;
}

QString HostComputerName(int width)
{
    return QSysInfo::machineHostName().left(width);
}

int IdComp(TDMform &dm, const QString &computerName)
{
    if (!openBase(dm, dm.TableIdComp, "IDCOMP", "COMP2"))
        return 0;
    xbase::Table &t = *dm.TableIdComp.get();
    int id = 0;
    try {
        const int computer = fieldOf(t, "COMPUTER");
        const int width = t.fields()[size_t(computer)].length;
        const QString name = computerName.left(width);
        // The look-up and the append are one step under the header lock: two new workstations
        // starting at once never read the same count.
        t.withHeaderLock([&] {
            requireTag(dm, dm.TableIdComp, "COMP2");
            if (!seekKey(t, padR(name, width), seekExact(true))) {
                requireTag(dm, dm.TableIdComp, "COMP1");
                // The count of rows, deleted ones included; past the highest ID should rows
                // ever have been packed away.
                const qint64 next =
                    std::max<qint64>(t.recCount(), highestInFile(dm, t, QStringLiteral("ID"),
                                                                 QStringLiteral("COMP1"))) +
                    1;
                t.append();
                t.setNumber(fieldOf(t, "ID"), double(next));
                t.setText(computer, name.toStdString());
                t.post();
            }
            t.edit();
            t.setDate(fieldOf(t, "DATE"), int32_t(QDate::currentDate().toJulianDay()));
            t.post();
        });
        id = int(intOf(t, "ID"));
        dm.ComputerName = trimmedTextOf(t, "COMPUTER");
    } catch (const std::exception &e) {
        if (t.state() != xbase::Table::State::Browse)
            t.cancel();
        reportError(dm, e);
        return 0;
    }
    return id;
}

} // namespace data
