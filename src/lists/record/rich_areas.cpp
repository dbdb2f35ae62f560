/*
 * Works out the INFO key of each rich-text area from the record's own row and moves the area's
 * document between INFO's memo and the caller. The constructor notes which elements are areas;
 * load and store then walk that list, and both get their keys through keyOf, which moves the
 * form's table to the record and passes the row to RichAreaKey. They share one INFO cursor, opened
 * on first need and kept until destruction. They also share the list of unreadable keys: load
 * fills it and store skips those rows, so a record has to be loaded before it is stored.
 */
#include "lists/record/rich_areas.h"

#include "common/codepage_text.h"
#include "data/data_module.h"
#include "data/lookups.h"
#include "data/table_fields.h"
#include "richtext/document.h"
#include "richtext/rvf_format.h"
#include "xbase/table.h"

#include <QDate>

#include <algorithm>
#include <stdexcept>

namespace lists {
namespace {

using data::detail::str;

// A numeric or character field of the row as text without blanks; none without the field.
std::optional<QString> fieldText(const xbase::Table &t, const char *name)
{
    const int f = t.fieldIndex(name);
    if (f < 0)
        return std::nullopt;
    // Goes through an integer, so a numeric TN gives plain digits without padding or decimals:
    // 12.00 becomes "12".
    if (t.fields()[size_t(f)].type == 'N' || t.fields()[size_t(f)].type == 'F')
        return QString::number(qint64(t.number(f)));
    return QString::fromStdString(t.text(f)).trimmed();
}

} // namespace

// Looks only at the table's fields, never at a row, so it also answers for an empty table. VOP is
// decided before the TN test because its key needs no TN.
bool KindKeysTexts(const QString &kind, const xbase::Table &table)
{
    const QString upper = common::LatinUpperCase(kind.trimmed());
    if (upper == QLatin1String("VOP"))
        return table.fieldIndex("VOP") >= 0;
    if (table.fieldIndex("TN") < 0)
        return false;
    if (upper == QLatin1String("ARC"))
        return table.fieldIndex("MES") >= 0;
    // A bare "JUR" is refused: the key needs the journal's number after the three letters.
    return upper == QLatin1String("SR") || upper == QLatin1String("PSR") ||
           upper == QLatin1String("KADRS") ||
           (upper.startsWith(QLatin1String("JUR")) && upper.size() > 3);
}

std::optional<AreaKey> RichAreaKey(const QString &kind, const xbase::Table &table, uint32_t recNo,
                                   int number)
{
    if (!KindKeysTexts(kind, table))
        return std::nullopt;
    const QString upper = common::LatinUpperCase(kind.trimmed());
    if (upper == QLatin1String("VOP")) {
        const std::optional<QString> vop = fieldText(table, "VOP");
        if (!vop)
            return std::nullopt;
        return AreaKey{data::InfoKey(QStringLiteral("VOP"), *vop, number), {}};
    }
    const std::optional<QString> tn = fieldText(table, "TN");
    if (!tn)
        return std::nullopt;
    // Built before the kinds part ways, because SR uses it as its own key while the kinds below
    // hand it on as the old key to read from.
    const QString employee = data::InfoKey(QStringLiteral("SR"), *tn, number);
    if (upper == QLatin1String("SR"))
        return AreaKey{employee, {}};
    QString id, record;
    if (upper == QLatin1String("PSR")) {
        id = QStringLiteral("PSR");
        record = *tn;
    } else if (upper == QLatin1String("ARC")) {
        const std::optional<QString> month = fieldText(table, "MES");
        if (!month)
            return std::nullopt;
        id = QStringLiteral("ARC");
        // TN takes a fixed six places, so TN 1 with a month text starting with 2 cannot run
        // together into the key of TN 12.
        record = str(tn->toLongLong(), 6) + *month;
    } else if (upper == QLatin1String("KADRS")) {
        id = QStringLiteral("KDR");
        record = QString::number(recNo);
    } else if (upper.startsWith(QLatin1String("JUR")) && upper.size() > 3) {
        // The journal's number and the row's number each in a fixed width, so no two journals'
        // rows meet on one key.
        id = QStringLiteral("JUR");
        // For "JUR12" and record 345 this puts 12 in four places and 345 in sixteen, together the
        // 20 characters of NUMBER.
        record = str(upper.mid(3).toLongLong(), 4) + str(recNo, 16);
    } else {
        return std::nullopt;
    }
    return AreaKey{data::InfoKey(id, record, number), employee};
}

RichAreas::RichAreas(data::TDMform &dm, RecordForm &form) : dm_(dm), form_(form)
{
    // The position in plans() is kept as the element number, since plans() and elements() are
    // indexed alike throughout this class.
    for (size_t i = 0; i < form.plans().size(); ++i)
        if (form.plans()[i].control == RecordControl::RichText)
            elements_.push_back(int(i));
}

RichAreas::~RichAreas()
{
    dm_.CloseTable(info_);
}

QString RichAreas::unreadableText()
{
    return QStringLiteral("Текст не читается");
}

// Opens INFO on the first area that needs it, so a window without rich-text areas never touches
// the table. The tag is the order in which memoOf and storeOne seek their keys.
bool RichAreas::openInfo()
{
    if (info_.isOpen())
        return true;
    data::OpenRequest r;
    r.folder = QStringLiteral("DBF\\");
    r.name = QStringLiteral("INFO");
    r.tag = QStringLiteral("Inf1");
    return dm_.OpenApDBF(info_, r).ok();
}

// Leaves the form's table standing on recNo. Record 0 means there is no row yet and gives no key,
// as does a number that lands past the end. The element's Number is what separates several areas
// of one record.
std::optional<AreaKey> RichAreas::keyOf(uint32_t recNo, int element) const
{
    data::TableObject &t = form_.table();
    if (!t.isOpen() || recNo == 0)
        return std::nullopt;
    t->goTo(recNo);
    if (t->eof())
        return std::nullopt;
    return RichAreaKey(form_.kind(), *t.get(), recNo, form_.elements()[size_t(element)].Number);
}

// INFO must be open already. No value means the row is missing, while an empty string means the
// row exists with an empty memo; load relies on that difference when it chooses whether to read
// the old key.
std::optional<std::string> RichAreas::memoOf(const QString &key)
{
    xbase::Table &t = *info_.get();
    if (!data::detail::seekKey(t, key, data::detail::seekExact(true)))
        return std::nullopt;
    return t.memo(t.fieldIndex("INFO"));
}

std::vector<AreaText> RichAreas::load()
{
    std::vector<AreaText> texts(elements_.size());
    // The list belongs to the record being loaded; keys left from the previous one would keep
    // their rows from being saved.
    unreadable_.clear();
    const bool edited = !form_.isNew();
    // Whether the kind keys its texts at all: asked of the table's fields on any row.
    const bool keyed = form_.table().isOpen() && KindKeysTexts(form_.kind(), *form_.table().get());
    for (size_t a = 0; a < elements_.size(); ++a) {
        AreaText &text = texts[a];
        if (!keyed) {
            text.state = AreaText::State::NoKey;
            continue;
        }
        if (!edited)
            continue;
        // A negative record number is raised to 0, which keyOf refuses; cast directly it would
        // turn into a huge valid-looking number.
        const std::optional<AreaKey> key =
            keyOf(uint32_t(std::max(form_.args().recNo, 0)), elements_[a]);
        if (!key)
            continue;
        std::optional<std::string> memo;
        bool read = true;
        try {
            if (openInfo()) {
                memo = memoOf(key->key);
                // Only a missing row falls back to the employee's text. A text the user has
                // emptied keeps its own row and so stays empty.
                if (!memo && !key->oldKey.isEmpty())
                    memo = memoOf(key->oldKey);
            }
        } catch (const std::exception &) {
            read = false; // a damaged memo file: the row is shown unreadable and kept
        }
        if (read && (!memo || memo->empty()))
            continue;
        auto doc = std::make_unique<richtext::Document>();
        // The test of read comes first because after a failed read memo may hold nothing and must
        // not be dereferenced.
        if (!read ||
            !richtext::readRvf(QByteArray(memo->data(), qsizetype(memo->size())), *doc, nullptr)) {
            text.state = AreaText::State::Unreadable;
            // It is the area's own key that is remembered, even when the memo came from the
            // employee's row, because store compares own keys.
            unreadable_.push_back(key->key);
            continue;
        }
        text.state = AreaText::State::Text;
        text.document = std::move(doc);
    }
    return texts;
}

// The nearest page with a caption wins, and pages without one are passed over. A container of -1
// ends the climb.
QString RichAreas::areaName(int element) const
{
    // Up the containers to the page the area stands on.
    for (int c = form_.plans()[size_t(element)].container; c >= 0;
         c = form_.plans()[size_t(c)].container)
        if (form_.plans()[size_t(c)].control == RecordControl::Page &&
            !form_.elements()[size_t(c)].Caption.isEmpty())
            return form_.elements()[size_t(c)].Caption;
    return form_.elements()[size_t(element)].Name;
}

// Works in two steps: find or append the row under the header lock, then write the memo as a
// separate edit of that row. INFO must be open, and any failure is thrown to store, which cancels
// the pending edit.
void RichAreas::storeOne(const QString &key, int number, const QByteArray &bytes)
{
    xbase::Table &t = *info_.get();
    uint32_t row = 0;
    t.withHeaderLock([&] {
        // Sought again under the lock: another workstation may have added the row meanwhile.
        if (data::detail::seekKey(t, key, data::detail::seekExact(true))) {
            row = t.recno();
            return;
        }
        t.append();
        // Takes the key apart again by its layout: "SR " gives ID "SR", and the next 20 characters
        // go into NUMBER with their padding, so the next seek for the same key finds this row.
        t.setText(t.fieldIndex("ID"), key.left(3).trimmed().toStdString());
        t.setText(t.fieldIndex("NUMBER"), key.mid(3, 20).toStdString());
        // Follows the key's numbering: areas 0 and 999 are written as 1, area 2 as 2.
        t.setNumber(t.fieldIndex("NPP"), number == 0 || number == 999 ? 1 : number);
        t.setDate(t.fieldIndex("DAT"), int32_t(QDate::currentDate().toJulianDay()));
        t.setText(t.fieldIndex("MSG"), ("записал " + dm_.AuthorName).toStdString());
        // Posted before the header lock is released, so another workstation waiting for the lock
        // finds the row and does not add a second one.
        t.post();
        row = t.recno();
    });
    t.goTo(row);
    t.edit(); // the row's lock: another workstation writing it refuses this one
    t.setMemoBytes(t.fieldIndex("INFO"), std::string_view(bytes.constData(), size_t(bytes.size())));
    t.post();
}

void RichAreas::store(int recNo,
                      const std::function<std::optional<QByteArray>(int element)> &document)
{
    for (const int element : elements_) {
        const std::optional<AreaKey> key = keyOf(uint32_t(std::max(recNo, 0)), element);
        if (!key ||
            std::find(unreadable_.begin(), unreadable_.end(), key->key) != unreadable_.end())
            continue;
        try {
            // Thrown inside the try so that this failure, too, reaches the user with the area's
            // name.
            if (!openInfo())
                throw std::runtime_error("таблица INFO не открыта");
            const std::optional<QByteArray> bytes = document(element);
            if (bytes)
                storeOne(key->key, form_.elements()[size_t(element)].Number, *bytes);
        } catch (const std::exception &e) {
            // A failure between append or edit and post leaves the cursor in the middle of a
            // change. Cancelling brings it back to browsing, so the same cursor can serve the next
            // save.
            if (info_.isOpen() && info_->state() != xbase::Table::State::Browse) {
                try {
                    info_->cancel();
                } catch (const std::exception &) {
                    // The cancel's own failure adds nothing the user can act on.
                }
            }
            throw std::runtime_error(
                (QStringLiteral("текст «") + areaName(element) + QStringLiteral("»: "))
                    .toStdString() +
                e.what());
        }
    }
}

} // namespace lists
