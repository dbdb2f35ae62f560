// The record-window descriptions the base ships: every one names only fields of its kind's
// table and books the catalogue lists, its containers come before their content, no name is
// taken twice, the designer's reader knows every key, and each opens offscreen without a
// warning.
#include "record_fixture.h"

#include "gui/button_edit.h"

#include <QTabWidget>

#include <set>

namespace liststest {
namespace {

struct ShippedForm
{
    QString kind, subKind;
    QString text;
};

class ShippedForms : public RecordTest
{
protected:
    std::vector<ShippedForm> forms()
    {
        std::vector<ShippedForm> out;
        xbase::OpenOptions o;
        o.path = file("DBF/FORMS.dbf").string();
        o.readOnly = true;
        auto t = env.open(o);
        const int id = t->fieldIndex("ID"), id1 = t->fieldIndex("ID1"),
                  form = t->fieldIndex("FORM");
        for (t->goTop(); !t->eof(); t->skip()) {
            const QString text = QString::fromStdString(t->memoText(form));
            if (!text.isEmpty())
                out.push_back({QString::fromStdString(t->text(id)).trimmed(),
                               QString::fromStdString(t->text(id1)).trimmed(), text});
        }
        return out;
    }

    std::set<QString> books()
    {
        std::set<QString> out = {QStringLiteral("NC"), QStringLiteral("DOLJ"),
                                 QStringLiteral("ZT")};
        xbase::OpenOptions o;
        o.path = file("DBF/SYSFILE.dbf").string();
        o.readOnly = true;
        auto t = env.open(o);
        for (t->goTop(); !t->eof(); t->skip())
            if (QString::fromStdString(t->text(t->fieldIndex("TYPE"))).trimmed() ==
                QLatin1String("ENU"))
                out.insert(QString::fromStdString(t->text(t->fieldIndex("IMREC"))).trimmed());
        return out;
    }
};

TEST_F(ShippedForms, EveryDescriptionIsSound)
{
    const std::vector<ShippedForm> shipped = forms();
    std::set<QString> kinds;
    for (const ShippedForm &f : shipped)
        kinds.insert(f.kind + QLatin1Char('/') + f.subKind);
    const std::set<QString> expected = {"SR/",
                                        "PSR/",
                                        "VOP/",
                                        "PRM/",
                                        "ARC/",
                                        "JUR1/",
                                        "KADRS/ПРИЕМ",
                                        "KADRS/УВОЛЬНЕНИЕ",
                                        "KADRS/ПЕРЕВОД",
                                        "KADRS/ОТПУСК",
                                        "KADRS/КОМАНДИРОВКА"};
    EXPECT_EQ(kinds, expected);

    const std::set<QString> knownBooks = books();
    for (const ShippedForm &f : shipped) {
        SCOPED_TRACE((f.kind + QLatin1Char(' ') + f.subKind).toStdString());
        // The designer's reader knows every key the text has.
        for (const lists::TObjInfo &e :
             lists::ReadFormDescription(f.text, lists::FormReader::Designer).elements)
            EXPECT_TRUE(e.OtherPairs.empty()) << e.Name.toStdString();

        dm.EditKind = f.kind;
        dm.EditId1 = f.subKind;
        lists::RecordForm form(dm, host.user);
        ASSERT_TRUE(form.described());
        EXPECT_TRUE(form.badElements().isEmpty()) << form.badElements().join(u',').toStdString();
        for (size_t i = 0; i < form.elements().size(); ++i) {
            const lists::TObjInfo &e = form.elements()[i];
            SCOPED_TRACE(e.Name.toStdString());
            EXPECT_NE(form.plans()[i].control, lists::RecordControl::None);
            if (form.plans()[i].control == lists::RecordControl::LookupBox) {
                EXPECT_TRUE(knownBooks.count(e.Sprav)) << e.Sprav.toStdString();
            }
            if (!e.Kladr.isEmpty()) {
                const QStringList parts = e.Kladr.split(QLatin1Char(','));
                EXPECT_EQ(parts.size(), 9);
                for (const QString &part : parts)
                    EXPECT_TRUE(form.table()->fieldIndex(part.toStdString()) >= 0)
                        << part.toStdString();
            }
        }
        // Laid out for pages of at most 640 x 420.
        const lists::TObjInfo &window = form.elements().front();
        EXPECT_EQ(window.Type, "FORM");
        EXPECT_LE(window.Width, 664);
        for (const lists::TObjInfo &e : form.elements())
            if (e.Type != QLatin1String("FORM") && e.Type != QLatin1String("BITBTN")) {
                EXPECT_LE(e.Left + e.Width, 640) << e.Name.toStdString();
                EXPECT_LE(e.Top + e.Height, 420) << e.Name.toStdString();
            }
    }
    EXPECT_TRUE(messages().messages.empty());
}

TEST_F(ShippedForms, EachOpensWithoutAWarning)
{
    standOnEmployee(1003);
    for (const ShippedForm &f : forms()) {
        SCOPED_TRACE((f.kind + QLatin1Char(' ') + f.subKind).toStdString());
        for (char mode : {'n', 'k'}) {
            lists::RecordWindow *w = open(f.kind, f.subKind, mode, 1);
            ASSERT_NE(w, nullptr);
            EXPECT_GT(w->pages()->count(), 0);
            // TN is the first field, after the number and date of an order.
            if (auto *tn = qobject_cast<gui::ButtonEdit *>(w->control(QStringLiteral("TN")))) {
                EXPECT_EQ(tn->geometry().top(), f.kind == QLatin1String("KADRS") ? 48 : 16);
            }
            w->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    EXPECT_TRUE(messages().messages.empty()) << messages().messages.front().text.toStdString();
}

// The business-trip order keeps its days in the field of the leave order's days: its labels
// speak of the trip, never of a leave.
TEST_F(ShippedForms, TheBusinessTripOrderSpeaksOfTheTrip)
{
    for (const ShippedForm &f : forms()) {
        if (f.subKind != QStringLiteral("КОМАНДИРОВКА"))
            continue;
        for (const lists::TObjInfo &e :
             lists::ReadFormDescription(f.text, lists::FormReader::RecordWindow).elements) {
            SCOPED_TRACE(e.Name.toStdString());
            EXPECT_FALSE(e.Caption.contains(QStringLiteral("отпуск"), Qt::CaseInsensitive))
                << e.Caption.toStdString();
            if (e.Name.trimmed() == QLatin1String("L_DAYOTP")) {
                EXPECT_EQ(e.Caption, QStringLiteral("Дней командировки"));
            }
        }
        return;
    }
    FAIL() << "no business-trip order form";
}

// What a new record of the shipped descriptions starts with.
TEST_F(ShippedForms, ANewEmployeeStartsOnTheDefaultCalendar)
{
    lists::RecordWindow *w = open(QStringLiteral("SR"), {}, 'n', 1);
    ASSERT_NE(w, nullptr);
    auto *calendar = control<QLineEdit>(w, "NKAL");
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->text().trimmed(), "1");
}

} // namespace
} // namespace liststest
