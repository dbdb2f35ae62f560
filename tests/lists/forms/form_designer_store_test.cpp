// The form designer's loading and saving through FORMS on the demonstration base: the shipped
// descriptions come back as they were, the row found by the operator's fallback is read but
// never written, and a failed write reports no success, keeps the modified flag and the memo.
#include "lists/forms/design_model.h"
#include "lists/forms/form_designer_store.h"
#include "lists/forms/form_writer.h"

#include "../../xbase/child_process.h"
#include "../record/record_fixture.h"

#include "xbase/error.h"
#include "xbase/file_io.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>

namespace liststest {
namespace {

using lists::DesignModel;
using lists::FormReader;
using lists::TObjInfo;

// Every value of a read element, for comparing whole elements with a readable difference.
QString describeElement(const TObjInfo &e, bool designForm)
{
    QStringList v = {e.Type,        e.Name,  e.Caption,   e.Parent, e.Fields,       e.Sprav,
                     e.ButtonSprav, e.Init,  e.EditMask,  e.Hint,   e.ActionReport, e.Kladr,
                     e.Font,        e.Items, e.SizeItems, e.Script};
    // The design form's line writes its place on the designer's grey area.
    const int place[] = {designForm ? 0 : e.Top, designForm ? 0 : e.Left};
    for (int n : place)
        v << QString::number(n);
    for (int n : {e.Height, e.Width, e.Size, e.TabOrder, e.Color, e.ColorText, e.Number, e.Align,
                  e.DropDownCount, e.DropDownWidth, e.Need})
        v << QString::number(n);
    for (bool b : {e.ReadOnly, e.Bold, e.Italic, e.Underline, e.UseSprav, e.VisibleCod, e.AsItems,
                   e.AddItem, e.EditItem, e.DeleteItem})
        v << (b ? QStringLiteral("T") : QStringLiteral("F"));
    for (const auto &[key, value] : e.OtherPairs)
        v << key + QLatin1Char('=') + value;
    return v.join(QLatin1Char('|'));
}

QStringList described(const QString &memo, FormReader reader)
{
    const lists::FormDescription d = lists::ReadFormDescription(memo, reader);
    QStringList out = {d.leadingScript};
    for (const TObjInfo &e : d.elements)
        out << describeElement(e, e.Type.compare(QLatin1String("FORM"), Qt::CaseInsensitive) == 0);
    return out;
}

void expectSameDescription(const QString &before, const QString &after)
{
    for (FormReader reader : {FormReader::RecordWindow, FormReader::Designer})
        EXPECT_EQ(described(after, reader), described(before, reader));
}

// A second workstation (list_station.cpp).
class Station : public testproc::LineSession
{
public:
    Station() : LineSession(MARDIAN_BINARY_DIR "/bin/lists_station") {}
};

class FormDesignerStore : public RecordTest
{
protected:
    data::FormsStore store() { return data::FormsStore(dm, host.user); }

    DesignModel load(const QString &kind, const QString &subKind, int oper,
                     QStringList *problems = nullptr)
    {
        DesignModel m;
        m.kind = kind;
        m.subKind = subKind;
        m.oper = oper;
        data::FormsStore s = store();
        QStringList found;
        EXPECT_TRUE(lists::LoadFormDesc(m, s, found));
        if (problems)
            *problems = found;
        return m;
    }

    bool save(DesignModel &m)
    {
        data::FormsStore s = store();
        return lists::SaveFormDesc(m, s, messages(), nullptr, QStringLiteral("Объект"));
    }

    // The FORM memo of exactly (kind, sub-kind, operator); empty when there is no such row.
    QString storedForm(const QString &kind, const QString &subKind, int oper)
    {
        const data::FormsRow row = store().find({kind, subKind, oper});
        return row.found() && row.oper == oper ? row.form : QString();
    }

    uint32_t recNoOf(const QString &kind, int oper) { return store().find({kind, {}, oper}).recNo; }

    std::vector<QString> infos() const { return host.messages.texts(common::MessageKind::Info); }
};

// Every description the base ships loads and saves unchanged: both readers read the saved text
// into the same elements, scripts and pairs (the SR form's address elements with their KLADR
// lists among them), and nothing is reported.
TEST_F(FormDesignerStore, ShippedDescriptionsComeBackUnchanged)
{
    const std::pair<const char *, const char *> shipped[] = {
        {"SR", ""},
        {"PSR", ""},
        {"VOP", ""},
        {"PRM", ""},
        {"ARC", ""},
        {"JUR1", ""},
        {"KADRS", "ПРИЕМ"},
        {"KADRS", "УВОЛЬНЕНИЕ"},
        {"KADRS", "ПЕРЕВОД"},
        {"KADRS", "ОТПУСК"},
        {"KADRS", "КОМАНДИРОВКА"},
    };
    for (const auto &[kind, subKind] : shipped) {
        SCOPED_TRACE(std::string(kind) + " " + subKind);
        const QString k = QString::fromUtf8(kind), s = QString::fromUtf8(subKind);
        const QString before = storedForm(k, s, 0);
        ASSERT_FALSE(before.isEmpty());
        DesignModel m = load(k, s, 0);
        m.modified = true;
        ASSERT_TRUE(save(m));
        EXPECT_FALSE(m.modified);
        expectSameDescription(before, storedForm(k, s, 0));
    }
    EXPECT_EQ(infos().size(), std::size(shipped));
    EXPECT_TRUE(host.messages.texts(common::MessageKind::Warning).empty());
    EXPECT_TRUE(host.messages.texts(common::MessageKind::Error).empty());
}

// A description found only for another operator, or only the common one, is read; saving writes
// the designer's own row and leaves the row found as it was.
TEST_F(FormDesignerStore, RowFoundByTheFallbackIsNeverWritten)
{
    // A journal whose only row is operator 3's.
    const QString kind = QStringLiteral("JUR7");
    const QString common = storedForm(QStringLiteral("JUR1"), {}, 0);
    {
        data::FormsStore s = store();
        ASSERT_TRUE(s.writeMemo({kind, {}, 3}, data::FormsMemo::Form, common).written);
    }
    DesignModel m = load(kind, {}, 5);
    EXPECT_EQ(m.loadedOper, 3);
    EXPECT_EQ(m.loadedRecNo, recNoOf(kind, 3));
    ASSERT_FALSE(m.controls.empty());
    ASSERT_TRUE(save(m));
    expectSameDescription(common, storedForm(kind, {}, 5));
    EXPECT_EQ(storedForm(kind, {}, 3), common);
    EXPECT_FALSE(store().find({kind, {}, 0}).found() && store().find({kind, {}, 0}).oper == 0);

    // Only the common row: operator 5 gets a row of his own.
    const QString sr = storedForm(QStringLiteral("SR"), {}, 0);
    DesignModel five = load(QStringLiteral("SR"), {}, 5);
    EXPECT_EQ(five.loadedOper, 0);
    ASSERT_TRUE(save(five));
    expectSameDescription(sr, storedForm(QStringLiteral("SR"), {}, 5));
    EXPECT_EQ(storedForm(QStringLiteral("SR"), {}, 0), sr);
}

// Names the designer cannot show are told once each, together, when the description loads.
TEST_F(FormDesignerStore, ProblemsOfTheDescriptionToldOnce)
{
    describe(QStringLiteral("JUR1"), {},
             QStringLiteral("Type=Form;\r\nType=List, Name=COM;\r\nType=Label, Name=L1;\r\n"
                            "Type=Label, Name=L1;\r\nType=Label, Name=l1;\r\n"
                            "Type=Bevel, Name=\"1B\";"));
    host.messages.messages.clear();
    QStringList problems;
    DesignModel m = load(QStringLiteral("JUR1"), {}, 0, &problems);
    EXPECT_EQ(problems,
              QStringList({QString::fromUtf8("В описании формы повторяется элемент L1"),
                           QString::fromUtf8("В описании формы неверное имя элемента 1B")}));
    EXPECT_TRUE(host.messages.messages.empty()) << "the window shows them, in one list";
    EXPECT_EQ(m.controls.size(), 1u);
    EXPECT_EQ(m.kept.size(), 3u);
}

// A write that fails (the row locked by another workstation, a disk error) shows the store's
// message and no success, keeps the modified flag and the stored memo.
TEST_F(FormDesignerStore, FailedWriteReportsNoSuccess)
{
    env.settings().lockWaitMs = 300;
    const QString before = storedForm(QStringLiteral("SR"), {}, 0);
    enum class Failure
    {
        LockedRow,
        DiskError,
    };
    for (Failure failure : {Failure::LockedRow, Failure::DiskError}) {
        SCOPED_TRACE(failure == Failure::LockedRow ? "locked row" : "disk error");
        host.messages.messages.clear();
        DesignModel m = load(QStringLiteral("SR"), {}, 0);
        m.control(QStringLiteral("FAM"))->width = 100;
        m.modified = true;

        Station holder;
        if (failure == Failure::LockedRow) {
            ASSERT_EQ(holder.ask("lock " + file("DBF/FORMS").string() + " " +
                                 std::to_string(recNoOf(QStringLiteral("SR"), 0))),
                      "ok");
        } else {
            xbase::setWriteHook([](int, uint64_t, std::string_view) {
                throw xbase::Error(xbase::ErrorCode::Io, "Нет места на диске", "FORMS.fpt", 28);
            });
        }
        const bool saved = save(m);
        xbase::setWriteHook({});

        EXPECT_FALSE(saved);
        EXPECT_TRUE(m.modified);
        EXPECT_TRUE(infos().empty());
        const std::vector<QString> errors = host.messages.texts(common::MessageKind::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Не могу записать в FORMS!!!\n")))
            << errors[0].toStdString();
        EXPECT_EQ(storedForm(QStringLiteral("SR"), {}, 0), before);
    }
}

// The employee form, opened in the designer for the supervisor and saved unchanged, gives his
// own row, and a record window built from it has the same controls, places and captions as
// one built from the common row.
TEST_F(FormDesignerStore, SupervisorsOwnEmployeeForm)
{
    struct Shown
    {
        QString name, className, text;
        QRect geometry;
        bool operator==(const Shown &) const = default;
    };
    const auto shown = [&](int vuf) {
        host.user.UserId = 1;
        host.user.VUF = vuf;
        standOnEmployee(1003);
        lists::RecordWindow *w = open(QStringLiteral("SR"), {}, 'k', int(dm.TableSR->recno()));
        std::vector<Shown> out;
        if (!w)
            return out;
        for (QWidget *c : w->findChildren<QWidget *>()) {
            if (c->objectName().isEmpty())
                continue;
            QString text;
            if (auto *l = qobject_cast<QLabel *>(c))
                text = l->text();
            else if (auto *b = qobject_cast<QAbstractButton *>(c))
                text = b->text();
            else if (auto *g = qobject_cast<QGroupBox *>(c))
                text = g->title();
            out.push_back({c->objectName(), QString::fromLatin1(c->metaObject()->className()), text,
                           c->geometry()});
        }
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return out;
    };
    const std::vector<Shown> common = shown(0);
    ASSERT_GT(common.size(), 40u);

    const QString commonForm = storedForm(QStringLiteral("SR"), {}, 0);
    DesignModel m = load(QStringLiteral("SR"), {}, 1);
    ASSERT_TRUE(save(m));
    const QString own = storedForm(QStringLiteral("SR"), {}, 1);
    ASSERT_FALSE(own.isEmpty());
    expectSameDescription(commonForm, own);
    EXPECT_EQ(storedForm(QStringLiteral("SR"), {}, 0), commonForm);

    const std::vector<Shown> mine = shown(1);
    ASSERT_EQ(mine.size(), common.size());
    for (size_t i = 0; i < mine.size(); ++i)
        EXPECT_TRUE(mine[i] == common[i]) << mine[i].name.toStdString();
}

} // namespace
} // namespace liststest
