// The KLADR loader's window, offscreen: the region list and its count, the folder check with the
// detected code page, a load with its controls disabled while it runs and the abort question, the
// folder dialog's message, one window at a time and the viewer.
#include "kladr_sources.h"

#include "fake_window_host.h"
#include "gui/button_edit.h"
#include "payroll/address/address_window.h"
#include "payroll/kladr/kladr_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

namespace {

namespace fs = std::filesystem;
using payroll::KladrWindow;

using kladrtest::emptyBase;

// Drives the window through its own controls, with a fake host in place of the main window that
// records messages and windows brought forward. SetUp opens a copy of the empty base, hands it to
// the host and writes Windows-coded sources with a matching header byte into a subfolder. A test
// opens the window with Execute, sets the folder and clicks; Load runs inside the click. The
// windows work on the host's base, so TearDown deletes them before closing it.
class KladrWindowTest : public ::testing::Test, protected langbase::BaseCopy
{
protected:
    KladrWindowTest() : BaseCopy(emptyBase(), "kladr_window_") {}
    void SetUp() override
    {
        open();
        if (HasFatalFailure())
            return;
        host.dm = dm.get();
        host.folder = qpath();
        source = folder() / "source";
        fs::create_directories(source);
        kladrtest::writeSource(source / "KLADR.DBF", kladrtest::objectRows(), 13,
                               xbase::CodePage::Cp1251);
        kladrtest::writeSource(source / "STREET.DBF", kladrtest::streetRows(), 17,
                               xbase::CodePage::Cp1251);
        kladrtest::setHeaderCodePage(source / "KLADR.DBF", 0xC9);
    }
    void TearDown() override
    {
        for (gui::ChildWindow *w : host.childWindows())
            delete w;
        // If the loop above has already deleted this window, the QPointer is null and the delete
        // does nothing.
        delete window.data();
        close();
    }

    fs::path source;
    gui::FakeWindowHost host;
    QPointer<KladrWindow> window;
};

TEST_F(KladrWindowTest, MarksRegionsAndChecksTheFolder)
{
    window = KladrWindow::Execute(host);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Общероссийский классификатор адресов КЛАДР"));
    const int regions = window->regionList()->count();
    EXPECT_GE(regions, 85);
    EXPECT_EQ(window->regionList()->item(0)->text().left(3), QStringLiteral("01 "));
    // One arg fills both places, since QString replaces every occurrence of the same marker: all
    // regions start marked.
    EXPECT_EQ(window->markedLabel()->text(), QStringLiteral("Отмечено %1 из %1").arg(regions));
    EXPECT_FALSE(window->loadButton()->isEnabled());
    EXPECT_FALSE(window->abortButton()->isEnabled());

    // Setting the text is enough to check the folder, enable loading and select the code page
    // found.
    window->folderEdit()->setText(QString::fromStdString(source.string()));
    EXPECT_TRUE(window->loadButton()->isEnabled());
    EXPECT_EQ(window->codePageBox()->currentText(), QStringLiteral("WIN-кодировка ANSI"));

    // All regions are marked, so this click clears them. Loading needs a good folder and at least
    // one mark, hence the button goes off here and comes back with a single region.
    window->allRegions()->click();
    EXPECT_EQ(window->markedLabel()->text(), QStringLiteral("Отмечено 0 из %1").arg(regions));
    EXPECT_FALSE(window->loadButton()->isEnabled());
    window->regionList()->item(3)->setCheckState(Qt::Checked);
    EXPECT_EQ(window->markedLabel()->text(), QStringLiteral("Отмечено 1 из %1").arg(regions));
    EXPECT_TRUE(window->loadButton()->isEnabled());

    // The folder dialog's choice without the classifier.
    window->chooseFolder = [this](const QString &) { return qpath(); };
    window->folderEdit()->buttonClicked();
    EXPECT_EQ(host.messages.texts(common::MessageKind::Error),
              std::vector<QString>{QStringLiteral("Не нахожу КЛАДР")});
    // A region is still marked; the folder alone turns the button off.
    EXPECT_FALSE(window->loadButton()->isEnabled());

    // A second command brings the open window forward.
    EXPECT_EQ(KladrWindow::Execute(host), nullptr);
    EXPECT_EQ(host.broughtForward, window);
}

TEST_F(KladrWindowTest, LoadsWithItsControlsDisabledAndAsksBeforeStopping)
{
    window = KladrWindow::Execute(host);
    ASSERT_TRUE(window);
    window->folderEdit()->setText(QString::fromStdString(source.string()));
    bool sawRunning = false;
    // Queued before the click below, which does not return until the load ends. The timer can fire
    // in time only if the load lets events through, and sawRunning stays false otherwise.
    QTimer::singleShot(0, window, [&] {
        sawRunning = window->loading() && !window->regionList()->isEnabled() &&
                     !window->folderEdit()->isEnabled() && !window->codePageBox()->isEnabled() &&
                     !window->allRegions()->isEnabled() && !window->lookButton()->isEnabled() &&
                     window->abortButton()->isEnabled();
        EXPECT_FALSE(window->close()); // not while it loads
        // The answer has to be ready before the click, because the question may come up as soon as
        // the load sees the request.
        host.messages.scriptAnswer(common::DialogResult::Yes);
        window->abortButton()->click();
    });
    window->loadButton()->click();
    EXPECT_TRUE(sawRunning);
    EXPECT_EQ(host.messages.texts(common::MessageKind::Confirm),
              std::vector<QString>{QStringLiteral("Хотите прервать обновление КЛАДР")});
    EXPECT_TRUE(host.messages.texts(common::MessageKind::Info).empty());
    // An abort gives the controls back just as a finished load does, so the same window can load
    // again below.
    EXPECT_TRUE(window->regionList()->isEnabled());
    EXPECT_FALSE(window->abortButton()->isEnabled());

    // Loaded to the end.
    host.messages.messages.clear();
    // No timer is pending now, so this click runs the load to its end before the messages are
    // read.
    window->loadButton()->click();
    const auto infos = host.messages.texts(common::MessageKind::Info);
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_TRUE(infos[0].startsWith(QStringLiteral("Обновили КЛАДР. Время ")));
    EXPECT_EQ(window->statusText()->text(), QStringLiteral("Обновили КЛАДР"));
    EXPECT_EQ(host.gaugeGivenBack > 0, true);

    // The viewer shows what was loaded.
    window->lookButton()->click();
    // The viewer opens as a child window of the host and is found there by its type.
    payroll::AddressWindow *viewer = nullptr;
    for (gui::ChildWindow *w : host.childWindows())
        if (auto *a = qobject_cast<payroll::AddressWindow *>(w))
            viewer = a;
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("Адрес Просмотр КЛАДР"));
    EXPECT_FALSE(viewer->partEdit(data::InfoAddres::House)->isEnabled());
}

} // namespace
