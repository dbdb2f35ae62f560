// Saved parameter values in table PS.
#include "reports/definitions/saved_parms.h"

#include "reports/definitions/definition_record.h"
#include "reports/definitions/report_kinds.h"

#include "data/data_module.h"
#include "data/table_fields.h"

#include <QRegularExpression>

#include <optional>

namespace reports {

namespace {

using namespace data::detail;

// A key taken apart as the row stores it.
struct PsKey
{
    QString id1;
    int id2 = 0;
    int tn = 0;

    // The full key of tag PS1; a six-character key is the row with TN 0.
    QString indexKey() const { return id1 + str(id2, 5) + str(tn, 6); }
};

// A number right-aligned in its place: blanks, then an optional '-' and digits.
std::optional<int> alignedNumber(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^ *-?[0-9]+$"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    return text.trimmed().toInt();
}

std::optional<PsKey> parseKey(const QString &key)
{
    if (key.size() != 6 && key.size() != 12)
        return std::nullopt;
    const auto id2 = alignedNumber(key.mid(1, 5));
    const auto tn = key.size() == 12 ? alignedNumber(key.mid(6, 6)) : std::optional<int>(0);
    if (!id2 || !tn)
        return std::nullopt;
    return PsKey{key.left(1), *id2, *tn};
}

bool openPs(data::TDMform &dm)
{
    return openBase(dm, dm.TablePS, "PS", "PS1");
}

// Changes the PARMS of the current row unless it already holds the text.
void storeText(xbase::Table &t, int parms, const QString &text)
{
    if (QString::fromStdString(t.memoText(parms)) == text)
        return;
    t.edit();
    t.setText(parms, text.toStdString());
    t.post();
}

QString refusalOfKey(const QString &key)
{
    if (key.size() > 6 && key.size() != 12)
        return QStringLiteral("Значения параметров не сохранены: номер отчета в ключе «%1» "
                              "больше 99999.")
            .arg(key.trimmed());
    return QStringLiteral("Значения параметров не сохранены: неверный ключ «%1».").arg(key);
}

QString failureText(const std::exception &e)
{
    const auto *x = dynamic_cast<const xbase::Error *>(&e);
    if (x && x->code == xbase::ErrorCode::LockConflict)
        return QStringLiteral("Значения параметров не сохранены: их запись сейчас занята другим "
                              "пользователем.");
    return QStringLiteral("Значения параметров не сохранены: %1").arg(errorText(e));
}

} // namespace

QString ReportKey(const ReportDefinition &def)
{
    return ReportKey(IsAlgorithm(def), def.NO_OT);
}

bool SavePS(data::TDMform &dm, const QString &key, const QString &text)
{
    const std::optional<PsKey> k = parseKey(key);
    if (!k) {
        dm.messenger().ErrorBox(nullptr, refusalOfKey(key));
        return false;
    }
    if (!openPs(dm))
        return false;
    xbase::Table &t = *dm.TablePS.get();
    try {
        const int parms = fieldOf(t, "PARMS");
        if (seekKey(t, k->indexKey(), seekExact(true))) {
            storeText(t, parms, text);
            return true;
        }
        // Looked for again under the lock: another workstation may have added the row since.
        t.withHeaderLock([&] {
            if (seekKey(t, k->indexKey(), seekExact(true))) {
                storeText(t, parms, text);
                return;
            }
            t.append();
            t.setText(fieldOf(t, "ID1"), k->id1.toStdString());
            t.setNumber(fieldOf(t, "ID2"), k->id2);
            t.setNumber(fieldOf(t, "TN"), k->tn);
            t.setText(parms, text.toStdString());
            t.post();
        });
        return true;
    } catch (const std::exception &e) {
        if (t.state() != xbase::Table::State::Browse)
            t.cancel();
        dm.messenger().ErrorBox(nullptr, failureText(e));
        return false;
    }
}

QString LoadPS(data::TDMform &dm, const QString &key)
{
    std::optional<PsKey> k = parseKey(key);
    if (!k || !openPs(dm))
        return {};
    xbase::Table &t = *dm.TablePS.get();
    try {
        bool found = seekKey(t, k->indexKey(), seekExact(true));
        if (!found && key.size() == 12) {
            k->tn = 0;
            found = seekKey(t, k->indexKey(), seekExact(true));
        }
        return found ? QString::fromStdString(t.memoText(fieldOf(t, "PARMS"))) : QString();
    } catch (const std::exception &e) {
        dm.messenger().ErrorBox(
            nullptr, QStringLiteral("Не удалось прочитать сохраненные значения параметров: %1")
                         .arg(errorText(e)));
        return {};
    }
}

QString InitPS(data::TDMform &dm, const QString &key, const QString &name)
{
    return SavedParmValue(LoadPS(dm, key), name);
}

} // namespace reports
