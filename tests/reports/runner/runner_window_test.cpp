// The runner window offscreen on a small base made by the test: opening (the standard statement
// missing, an unknown "SPI" table, month and day mode, an algorithm for one employee), the
// buttons while a run lasts and after it, the quick choices on the controls, and the note
// edited in the document window and stored, also when another workstation holds the row.
#include "../base_fixture.h"
#include "../engine/engine_fixture.h"
#include "fake_window_host.h"

#include "reports/definitions/definition_record.h"
#include "reports/document/print_form.h"
#include "reports/report_services.h"
#include "reports/runner/runner_window.h"

#include "common/paths.h"
#include "data/lookups.h"
#include "gui/date_edit.h"
#include "gui/editors/rich_text_editor.h"
#include "richtext/rvf_format.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace reports;

namespace {

namespace fs = std::filesystem;
using Fields = std::map<std::string, std::string>;

class RunnerWindowTest : public enginetest::EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        fs::create_directories(file("TXT"));
        host.dm = &dm;
        host.folder = QString::fromStdString(folder.path().string());
        host.serviceSet.provide(ReportServiceHandlers(host));
    }
    void TearDown() override
    {
        for (gui::ChildWindow *w : host.childWindows())
            delete w;
        EngineTest::TearDown();
    }

    // Appends a definition; its record number.
    int addDefinition(const Fields &fields)
    {
        dm.CloseAllFiles();
        appendRow("DBF/MASSOT", fields);
        EXPECT_TRUE(dm.OpenAll());
        return int(dm.TableOt->recCount());
    }
    // No row of MASSOT is the standard statement.
    void clearStandardStatement()
    {
        dm.CloseAllFiles();
        auto t = ownTable("DBF/MASSOT");
        for (t->goTop(); !t->eof(); t->skip(1)) {
            t->edit();
            t->setText(t->fieldIndex("TYPEOT"), "0");
            t->post();
        }
        t->close();
        ASSERT_TRUE(dm.OpenAll());
    }
    std::unique_ptr<xbase::Table> ownTable(const std::string &relative)
    {
        xbase::OpenOptions o;
        o.path = file(relative).string();
        o.exclusive = true;
        return env.open(o);
    }

    template <class W> W *find(TFormReport &w, const char *name)
    {
        W *found = w.findChild<W *>(QString::fromLatin1(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    QStringList items(QComboBox *box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }

    gui::FakeWindowHost host;
};

} // namespace

TEST_F(RunnerWindowTest, WithoutTheStandardStatementTheWindowSaysSoAndCloses)
{
    clearStandardStatement();
    QPointer<TFormReport> w = new TFormReport(host);
    EXPECT_FALSE(w->Execute(0));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
    EXPECT_TRUE(host.childWindows().isEmpty());
    EXPECT_EQ(messenger.texts(common::MessageKind::Error),
              std::vector<QString>{QStringLiteral("Не нахожу \"Расчетную ведомость\"")});
    // Through the menus' entry nothing opens either.
    EXPECT_EQ(host.services().RunReport(0), gui::ServiceAnswer::Refused);
}

TEST_F(RunnerWindowTest, OpeningInMonthAndDayModeAndASecondOpenBringsTheWindowForward)
{
    common::SetPayMonthProvider([] { return QStringLiteral("202403"); });
    const int monthly = addDefinition({{"ID", "OT"},
                                       {"ID_OT", "SR"},
                                       {"NO_OT", "41"},
                                       {"NAMEOT", "Ведомость"},
                                       {"KEY_1", "1"},
                                       {"KEY_2", "1"},
                                       {"DAT1", "01.01.2024"},
                                       {"DAT2", "29.02.2024"}});
    const int daily = addDefinition(
        {{"ID", "OT"}, {"ID_OT", "SR"}, {"NO_OT", "42"}, {"NAMEOT", "По датам"}, {"TYPEDAT", "1"}});

    TFormReport *m = TFormReport::Open(host, monthly);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->windowTitle(), QStringLiteral("Ведомость"));
    EXPECT_EQ(m->helpTopic(), QStringLiteral("zarotgo.htm"));
    EXPECT_FALSE(m->dayMode());
    EXPECT_TRUE(find<QGroupBox>(*m, "GroupBox1")->isVisibleTo(m));
    EXPECT_FALSE(find<QGroupBox>(*m, "GroupBoxDay")->isVisibleTo(m));
    EXPECT_EQ(find<QSpinBox>(*m, "EditGod1")->value(), 2024);
    EXPECT_EQ(find<QComboBox>(*m, "ComboBoxMes1")->currentIndex(), 0);
    EXPECT_EQ(find<QComboBox>(*m, "ComboBoxMes2")->currentIndex(), 1);
    EXPECT_EQ(items(find<QComboBox>(*m, "cbKey")),
              (QStringList{QStringLiteral("Предприятие"), QStringLiteral("Подразделение")}));
    EXPECT_TRUE(find<QWidget>(*m, "Panel4")->isVisibleTo(m));
    EXPECT_FALSE(find<QPushButton>(*m, "SbLastOt")->isEnabled()) << "never run here";
    EXPECT_FALSE(find<QPushButton>(*m, "BitBtnCopy")->isEnabled());
    EXPECT_FALSE(find<QPushButton>(*m, "BitBtnDoc")->isEnabled()) << "not registered yet";

    // A quick choice on the controls: the year of the start, both ends.
    m->chooseQuick(2); // "III квартал"
    EXPECT_EQ(find<QComboBox>(*m, "ComboBoxMes1")->currentIndex(), 6);
    EXPECT_EQ(find<QComboBox>(*m, "ComboBoxMes2")->currentIndex(), 8);
    EXPECT_EQ(find<QSpinBox>(*m, "EditGod2")->value(), 2024);
    // Raising the start year past the end raises the end.
    find<QSpinBox>(*m, "EditGod1")->setValue(2026);
    EXPECT_EQ(find<QSpinBox>(*m, "EditGod2")->value(), 2026);

    TFormReport *d = TFormReport::Open(host, daily);
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->dayMode());
    EXPECT_TRUE(find<QGroupBox>(*d, "GroupBoxDay")->isVisibleTo(d));
    EXPECT_EQ(find<gui::DateEdit>(*d, "DateEdit1")->date(), QDate::currentDate())
        << "never run, no NOWDATE: today";
    EXPECT_EQ(find<gui::DateEdit>(*d, "DateEdit2")->date(), QDate::currentDate());
    find<gui::DateEdit>(*d, "DateEdit1")->setDate(QDate(2005, 5, 5));
    d->chooseQuick(2);
    EXPECT_EQ(find<gui::DateEdit>(*d, "DateEdit1")->date(), QDate(2005, 7, 1));
    EXPECT_EQ(find<gui::DateEdit>(*d, "DateEdit2")->date(), QDate(2005, 9, 30));
    // A start after the end takes the end along.
    find<gui::DateEdit>(*d, "DateEdit1")->setDate(QDate(2005, 12, 1));
    EXPECT_EQ(find<gui::DateEdit>(*d, "DateEdit2")->date(), QDate(2005, 12, 1));

    EXPECT_EQ(host.childWindows().size(), 2);
    EXPECT_EQ(TFormReport::Open(host, monthly), m);
    EXPECT_EQ(host.broughtForward, m);
    EXPECT_EQ(host.childWindows().size(), 2);
    EXPECT_TRUE(host.messages.messages.empty());
    EXPECT_TRUE(messenger.messages.empty());
}

TEST_F(RunnerWindowTest, AnAlgorithmForOneEmployeeHidesTheOptionsAndChecksTheEmployee)
{
    const int recNo = addDefinition(
        {{"ID", "RAS"}, {"ID_OT", "SR"}, {"NO_OT", "43"}, {"NAMEOT", "Пересчет"}, {"KEY_3", "1"}});
    ASSERT_TRUE(data::FindSR(dm, 5));
    TFormReport *w = TFormReport::Open(host, recNo);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->oneEmployeeMode());
    EXPECT_EQ(w->helpTopic(), QStringLiteral("zarrasgo.htm"));
    EXPECT_FALSE(find<QWidget>(*w, "Panel4")->isVisibleTo(w));
    EXPECT_FALSE(find<QWidget>(*w, "Panel9")->isVisibleTo(w));
    EXPECT_EQ(find<QPushButton>(*w, "SbLastOt")->text(), QStringLiteral("Последний протокол"));
    EXPECT_EQ(find<QPushButton>(*w, "SbCharOt")->text(), QStringLiteral("Свойства алгоритма"));
    auto *list = find<QListWidget>(*w, "RxCheckListBoxKey");
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Жуков Антон "));
    EXPECT_EQ(list->item(0)->checkState(), Qt::Checked);
    // Unchecking the employee leaves nobody to run for.
    list->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(w->keyList().items.front().checked);
}

TEST_F(RunnerWindowTest, OpeningWarningsOfTheDefinition)
{
    struct Case
    {
        const char *name;
        Fields fields;
        const char *error, *warning;
        bool runEnabled;
    } cases[] = {
        {"SPI without a known table",
         {{"ID", "OT"}, {"ID_OT", "SPI"}, {"NO_OT", "44"}, {"FILE", "ZARVX"}},
         "Ошибка!!!",
         nullptr,
         false},
        {"SPI over the staff schedule",
         {{"ID", "OT"}, {"ID_OT", "SPI"}, {"NO_OT", "45"}, {"FILE", "MANTABLE"}},
         nullptr,
         nullptr,
         true},
        {"algorithm of the kind SUM",
         {{"ID", "RAS"}, {"ID_OT", "SUM"}, {"NO_OT", "46"}},
         nullptr,
         "Для алгоритма не указан тип отчета",
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        host.messages.messages.clear();
        TFormReport *w = TFormReport::Open(host, addDefinition(c.fields));
        ASSERT_TRUE(w) << "the window opens all the same";
        const auto errors = host.messages.texts(common::MessageKind::Error);
        const auto warnings = host.messages.texts(common::MessageKind::Warning);
        EXPECT_EQ(errors.size(), c.error ? 1u : 0u);
        if (c.error && !errors.empty()) {
            EXPECT_EQ(errors.front(), QString::fromUtf8(c.error));
        }
        EXPECT_EQ(warnings.size(), c.warning ? 1u : 0u);
        if (c.warning && !warnings.empty()) {
            EXPECT_EQ(warnings.front(), QString::fromUtf8(c.warning));
        }
        EXPECT_EQ(find<QPushButton>(*w, "BitBtn1")->isEnabled(), c.runEnabled);
        EXPECT_EQ(items(find<QComboBox>(*w, "cbKey")), QStringList{QStringLiteral("Предприятие")});
    }
}

TEST_F(RunnerWindowTest, TheFourButtonsWaitWhileARunLastsAndComeBack)
{
    const int recNo = addDefinition({{"ID", "OT"}, {"ID_OT", "SR"}, {"NO_OT", "47"}});
    TFormReport *w = TFormReport::Open(host, recNo);
    ASSERT_TRUE(w);
    const char *four[] = {"BitBtn1", "BitBtnDoc", "SbCharOt", "SbLastOt"};
    // A result of an earlier run makes "Последний отчет" available.
    QFile result(QString::fromStdString(file("TXT").string()) + "/ot" +
                 w->resultFile().section(QStringLiteral("\\ot"), 1));
    ASSERT_TRUE(result.open(QIODevice::WriteOnly));
    result.close();
    w->RunEnded();
    EXPECT_TRUE(find<QPushButton>(*w, "SbLastOt")->isEnabled());
    w->RunStarted();
    for (const char *b : four)
        EXPECT_FALSE(find<QPushButton>(*w, b)->isEnabled()) << b;
    EXPECT_TRUE(find<QWidget>(*w, "Panel2")->isVisibleTo(w));
    EXPECT_TRUE(find<QPushButton>(*w, "BitBtn2")->isEnabled()) << "the stop stays at hand";
    w->ShowStatus(QStringLiteral("Выполняется отчет...ТабНом=3"));
    w->ShowTimeEstimate(QStringLiteral("00:00:02"), QStringLiteral("00:00:05"));
    EXPECT_EQ(find<QLabel>(*w, "LabO")->text(), QStringLiteral("осталось 00:00:05"));
    w->RunEnded();
    EXPECT_TRUE(find<QPushButton>(*w, "BitBtn1")->isEnabled());
    EXPECT_TRUE(find<QPushButton>(*w, "SbLastOt")->isEnabled());
    EXPECT_FALSE(find<QWidget>(*w, "Panel2")->isVisibleTo(w));
}

TEST_F(RunnerWindowTest, TheNoteEditedInTheDocumentWindowIsStored)
{
    const int recNo = addDefinition(
        {{"ID", "OT"}, {"ID_OT", "SR"}, {"NO_OT", "48"}, {"NAMEOT", "С примечанием"}});
    QPointer<TFormReport> w = TFormReport::Open(host, recNo);
    ASSERT_TRUE(w);
    // A double click on the note opens it, as the hint under the mouse says.
    auto *note = w->findChild<gui::RichTextEditor *>(QStringLiteral("rve"));
    ASSERT_TRUE(note);
    QWidget *surface = nullptr;
    for (QWidget *child : note->findChildren<QWidget *>())
        if (child->objectName() == QLatin1String("qt_scrollarea_viewport"))
            surface = child;
    ASSERT_TRUE(surface);
    QTest::mouseDClick(surface, Qt::LeftButton, {}, QPoint(20, 10));
    QCoreApplication::processEvents();
    ASSERT_EQ(host.childWindows().size(), 2);
    auto *doc = qobject_cast<TPrintForm *>(host.childWindows().last());
    ASSERT_TRUE(doc);
    const QString noteFile = common::PathUnder(host.folder, w->noteFile());
    EXPECT_TRUE(QFile::exists(noteFile));
    doc->editor().insertText(QStringLiteral("Печатать в двух экземплярах"));
    host.messages.scriptAnswer(common::DialogResult::Yes); // "Сохранить изменения?"
    doc->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(w);

    const std::optional<ReportDefinition> stored = LoadDefinition(dm, recNo);
    ASSERT_TRUE(stored);
    richtext::Document back;
    QString error;
    ASSERT_TRUE(richtext::readRvf(stored->PRIM, back, &error)) << error.toStdString();
    EXPECT_TRUE(
        back.textDocument()->toPlainText().contains(QStringLiteral("Печатать в двух экземплярах")));

    // Closed unchanged: nothing written again, and the note file goes.
    const QByteArray before = stored->PRIM;
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
    EXPECT_FALSE(QFile::exists(noteFile));
    EXPECT_EQ(LoadDefinition(dm, recNo)->PRIM, before);
}

TEST_F(RunnerWindowTest, ANoteTheRowCannotTakeNowIsToldAndKeptUntilItCan)
{
    const int recNo = addDefinition({{"ID", "OT"}, {"ID_OT", "SR"}, {"NO_OT", "49"}});
    QPointer<TFormReport> w = TFormReport::Open(host, recNo);
    ASSERT_TRUE(w);
    auto holder = std::make_unique<reportstest::Station>(
        std::vector<std::string>{"lock", file("DBF/MASSOT.dbf").string(), std::to_string(recNo)});
    ASSERT_EQ(holder->answer(), "ok");
    env.settings().lockWaitMs = 100;

    w->openNote();
    auto *doc = qobject_cast<TPrintForm *>(host.childWindows().last());
    ASSERT_TRUE(doc);
    doc->editor().insertText(QStringLiteral("Новое примечание"));
    host.messages.scriptAnswer(common::DialogResult::Yes);
    doc->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(w);
    EXPECT_FALSE(messenger.texts(common::MessageKind::Error).empty() &&
                 host.messages.texts(common::MessageKind::Error).empty())
        << "the held row is told";
    EXPECT_TRUE(LoadDefinition(dm, recNo)->PRIM.isEmpty());

    // Closing now asks; "Нет" keeps the window with the note.
    host.messages.scriptAnswer(common::DialogResult::No);
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(w) << "the note is not lost";
    EXPECT_TRUE(w->findChild<gui::RichTextEditor *>(QStringLiteral("rve"))
                    ->document()
                    .textDocument()
                    ->toPlainText()
                    .contains(QStringLiteral("Новое примечание")));

    // Once the other workstation lets the row go, closing stores it.
    holder.reset();
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
    richtext::Document back;
    QString error;
    ASSERT_TRUE(richtext::readRvf(LoadDefinition(dm, recNo)->PRIM, back, &error));
    EXPECT_TRUE(back.textDocument()->toPlainText().contains(QStringLiteral("Новое примечание")));
}

TEST_F(RunnerWindowTest, TheLastResultOfAWorkbookReportIsTheCopyOfThePeriodSetNow)
{
    common::SetPayMonthProvider([] { return QStringLiteral("202403"); });
    const int recNo = addDefinition({{"ID", "OT"},
                                     {"ID_OT", "SR"},
                                     {"NO_OT", "49"},
                                     {"NAMEOT", "Свод в Excel"},
                                     {"ZAG", "MaskSumSheet=\"Sablon\\Svod.xlsx\";"},
                                     {"DAT1", "01.01.2024"},
                                     {"DAT2", "01.03.2024"}});
    fs::create_directories(file("Sablon"));
    fs::create_directories(file("doc"));
    QFile(QString::fromStdString(file("Sablon/Svod.xlsx").string())).open(QIODevice::WriteOnly);
    TFormReport *w = TFormReport::Open(host, recNo);
    ASSERT_TRUE(w);
    EXPECT_TRUE(find<QPushButton>(*w, "SbLastOt")->isEnabled())
        << "no .rvf: the workbook of the period is looked for when pressed";
    // Another period than any run's: the copy of that period is looked for, and told missing.
    w->chooseQuick(1); // "II квартал"
    host.messages.messages.clear();
    w->openLastResult();
    EXPECT_EQ(
        host.messages.texts(common::MessageKind::Warning),
        std::vector<QString>{QStringLiteral("Не нахожу документ doc\\Svod_202404_202406.xlsx")});
    EXPECT_EQ(host.childWindows().size(), 1) << "no document window for a workbook report";
}

// A long line of the note stays one line: the pane scrolls sideways instead.
TEST_F(RunnerWindowTest, TheNotePaneScrollsALongLineSideways)
{
    const int recNo = addDefinition(
        {{"ID", "OT"}, {"ID_OT", "SR"}, {"NO_OT", "49"}, {"NAMEOT", "Длинное примечание"}});
    QPointer<TFormReport> w = TFormReport::Open(host, recNo);
    ASSERT_TRUE(w);
    w->resize(500, 400);
    w->show();
    auto *note = w->findChild<gui::RichTextEditor *>(QStringLiteral("rve"));
    ASSERT_TRUE(note);
    note->insertText(QStringLiteral("Печатать в двух экземплярах, ").repeated(40));
    QCoreApplication::processEvents();
    auto *view = note->findChild<QTextEdit *>();
    ASSERT_TRUE(view);
    const QTextBlock block = view->document()->firstBlock();
    ASSERT_TRUE(block.layout());
    EXPECT_EQ(block.layout()->lineCount(), 1);
    EXPECT_GT(view->horizontalScrollBar()->maximum(), 0);
}
