#include "gui/callout_dialog.h"
#include "gui/callout_messenger.h"
#include "gui/flat_button.h"

#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace gui;
using common::DialogResult;

namespace {

std::vector<CalloutButton> allKinds()
{
    std::vector<CalloutButton> kinds;
    for (int i = 0; i < kCalloutButtonKinds; ++i)
        kinds.push_back(CalloutButton(i));
    return kinds;
}

// A messenger whose callouts are inspected instead of shown, answering with a given button,
// and whose sounds are written down.
struct InspectingMessenger
{
    QStringList sounds;
    QString lastText;
    CalloutType lastType = CalloutType::Custom;
    std::vector<CalloutButton> lastButtons;
    CalloutButton answer = CalloutButton::OK;
    CalloutMessenger messenger{{[this](const QString &f) {
                                    sounds << f;
                                    return true;
                                },
                                [this] { sounds << "beep"; }},
                               [this](CalloutDialog &d) {
                                   lastText = d.text();
                                   lastType = d.type();
                                   lastButtons = d.buttonKinds();
                                   FlatButton *b = d.button(answer);
                                   return b ? ButtonInfo(answer).result : DialogResult::None;
                               }};
};

} // namespace

TEST(CalloutDialog, ElevenButtonKindsInTheirOrder)
{
    const struct
    {
        CalloutButton kind;
        const char *caption;
        const char *name;
        int result;
    } expected[] = {
        {CalloutButton::Yes, "Да", "Yes", 6},
        {CalloutButton::No, "Нет", "No", 7},
        {CalloutButton::OK, "OK", "OK", 1},
        {CalloutButton::Cancel, "Отмена", "Cancel", 2},
        {CalloutButton::Abort, "Прервать", "Abort", 3},
        {CalloutButton::Retry, "Повторить", "Retry", 4},
        {CalloutButton::Ignore, "Пропустить", "Ignore", 5},
        {CalloutButton::All, "Все", "All", 8},
        {CalloutButton::NoToAll, "Нет для всех", "NoToAll", 9},
        {CalloutButton::YesToAll, "Да для всех", "YesToAll", 10},
        {CalloutButton::Help, "Справка", "Help", 0},
    };
    std::vector<CalloutButton> reversed = allKinds();
    std::reverse(reversed.begin(), reversed.end());
    CalloutDialog d("Текст", CalloutType::Custom, reversed, nullptr, 0, 0);
    int lastLeft = -1;
    for (const auto &e : expected) {
        const CalloutButtonInfo info = ButtonInfo(e.kind);
        EXPECT_EQ(info.caption, QString::fromUtf8(e.caption));
        EXPECT_EQ(info.name, QString::fromUtf8(e.name));
        EXPECT_EQ(int(info.result), e.result);
        FlatButton *b = d.button(e.kind);
        ASSERT_NE(b, nullptr) << e.name;
        EXPECT_EQ(b->objectName(), QString::fromUtf8(e.name));
        EXPECT_EQ(b->text(), QString::fromUtf8(e.caption));
        EXPECT_GT(b->x(), lastLeft) << e.name << " stands after the kind before it";
        EXPECT_EQ(b->width(), d.button(CalloutButton::Yes)->width()) << "one common width";
        EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text()) + 8);
        EXPECT_EQ(b->shape(), FlatButton::Shape::RoundRect);
        lastLeft = b->x();
    }
}

TEST(CalloutDialog, CarriageReturnBreaksTheLine)
{
    const auto messageHeight = [](const char *text) {
        CalloutDialog d(QString::fromUtf8(text), CalloutType::Confirmation,
                        {CalloutButton::Yes, CalloutButton::No}, nullptr, 0, 0);
        QWidget *message = d.findChild<QWidget *>(QStringLiteral("Message"));
        return message ? message->height() : 0;
    };
    const int one = messageHeight("Подтвердите удаление!");
    ASSERT_GT(one, 0);
    for (const char *text : {"База будет удалена !!!\rПодтвердите удаление!",
                             "База будет удалена !!!\r\nПодтвердите удаление!",
                             "База будет удалена !!!\nПодтвердите удаление!"})
        EXPECT_EQ(messageHeight(text), 2 * one) << text;
}

TEST(CalloutDialog, DefaultAndCancelButtons)
{
    using B = CalloutButton;
    const struct
    {
        std::vector<B> buttons;
        B defaultButton;
        std::optional<B> cancelButton;
    } cases[] = {
        {{B::OK}, B::OK, B::OK},
        {{B::Yes, B::No}, B::Yes, B::No},
        {{B::Yes, B::No, B::Cancel}, B::Yes, B::Cancel},
        {{B::OK, B::Cancel}, B::OK, B::Cancel},
        {{B::Abort, B::Retry, B::Ignore}, B::Retry, std::nullopt},
    };
    for (const auto &c : cases) {
        CalloutDialog d("?", CalloutType::Confirmation, c.buttons, nullptr, 0, 0);
        EXPECT_EQ(d.defaultButton(), d.button(c.defaultButton));
        EXPECT_EQ(d.cancelButton(), c.cancelButton ? d.button(*c.cancelButton) : nullptr);
    }
}

TEST(CalloutDialog, EscAndEnterAnswerQuestions)
{
    CalloutMessenger messenger({}, [](CalloutDialog &d) { return DialogResult(d.exec()); });
    auto pressLater = [](Qt::Key key) {
        QTimer::singleShot(0, [key] {
            QWidget *dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            QTest::keyClick(dialog, key);
        });
    };
    pressLater(Qt::Key_Escape);
    EXPECT_FALSE(messenger.ConfirmBox(nullptr, "Удалить?"));
    pressLater(Qt::Key_Return);
    EXPECT_TRUE(messenger.ConfirmBox(nullptr, "Удалить?"));
    pressLater(Qt::Key_Escape);
    EXPECT_EQ(messenger.ConfirmCancelBox(nullptr, "Сохранить?"), DialogResult::Cancel);
    pressLater(Qt::Key_Return);
    EXPECT_EQ(messenger.ConfirmCancelBox(nullptr, "Сохранить?"), DialogResult::Yes);
    pressLater(Qt::Key_Escape);
    EXPECT_TRUE(messenger.ErrorBox(nullptr, "Ошибка"));
}

TEST(CalloutDialog, WithoutCancelButtonEscDoesNotCloseIt)
{
    CalloutDialog d("?", CalloutType::Warning,
                    {CalloutButton::Abort, CalloutButton::Retry, CalloutButton::Ignore}, nullptr, 0,
                    0);
    QTimer::singleShot(0, [&d] {
        QTest::keyClick(&d, Qt::Key_Escape);
        EXPECT_TRUE(d.isVisible());
        d.button(CalloutButton::Ignore)->click();
    });
    EXPECT_EQ(d.exec(), int(DialogResult::Ignore));
}

TEST(CalloutDialog, HelpButtonShowsHelpAndStaysOpen)
{
    CalloutDialog d("?", CalloutType::Information, {CalloutButton::OK, CalloutButton::Help},
                    nullptr, 0, 0);
    int shownContext = -1;
    d.setHelpContext(17);
    d.setHelpHandler([&](int context) { shownContext = context; });
    QTimer::singleShot(0, [&d] {
        d.button(CalloutButton::Help)->click();
        EXPECT_TRUE(d.isVisible());
        d.button(CalloutButton::OK)->click();
    });
    EXPECT_EQ(d.exec(), int(DialogResult::Ok));
    EXPECT_EQ(shownContext, 17);
}

TEST(CalloutDialog, TailTipTouchesTheControl)
{
    QWidget control;
    control.setGeometry(300, 400, 120, 24);
    control.show();
    const QPoint corner = control.mapToGlobal(QPoint(0, 0));
    const struct
    {
        int dx, dy;
    } cases[] = {{0, 0}, {50, -10}};
    for (const auto &c : cases) {
        CalloutDialog d("Не найден табельный номер 77", CalloutType::Error, {CalloutButton::OK},
                        &control, c.dx, c.dy);
        const CalloutPlacement &p = d.placement();
        ASSERT_EQ(p.tail, TailSide::Bottom);
        EXPECT_EQ(p.window.left() + p.tailX, corner.x() + c.dx);
        EXPECT_EQ(p.window.bottom(), corner.y() - c.dy);
        EXPECT_EQ(d.size(), p.window.size());
    }
    CalloutDialog first("x", CalloutType::Error, {CalloutButton::OK}, &control, 0, 0);
    EXPECT_EQ(first.placement().window.left(), corner.x() - 40);

    // At the top of the screen there is no room above: the callout stands below the control
    // with its tail pointing up at the control's lower edge, and never leaves the screen.
    QWidget high;
    high.setGeometry(300, 2, 120, 24);
    high.show();
    const QPoint highCorner = high.mapToGlobal(QPoint(0, 0));
    CalloutDialog below("x", CalloutType::Error, {CalloutButton::OK}, &high, 0, 0);
    EXPECT_EQ(below.placement().tail, TailSide::Top);
    EXPECT_EQ(below.placement().window.top(), highCorner.y() + 24);
    EXPECT_EQ(below.placement().window.left() + below.placement().tailX, highCorner.x());
    EXPECT_TRUE(
        QGuiApplication::primaryScreen()->availableGeometry().contains(below.placement().window));
}

TEST(CalloutDialog, LongTextWrapsAtHalfTheScreen)
{
    const QString longText = QString("Остались не пересчитанные табельные номера. ").repeated(40);
    CalloutDialog shortOne("Коротко", CalloutType::Error, {CalloutButton::OK}, nullptr, 0, 0);
    CalloutDialog longOne(longText, CalloutType::Error, {CalloutButton::OK}, nullptr, 0, 0);
    const int half = QGuiApplication::primaryScreen()->availableGeometry().width() / 2;
    EXPECT_LE(longOne.width(), half + 32 + 200);
    EXPECT_GT(longOne.height(), 3 * shortOne.height());
}

TEST(CalloutMessenger, BoxesShowTheirCalloutsAndSounds)
{
    InspectingMessenger m;
    MessageSoundSettings settings;
    settings.FS_ERR = true;
    settings.SOUNDERR = "err.wav";
    settings.FS_MSG = false;
    settings.SOUNDMSG = "msg.wav";
    settings.FS_DLG = true;
    settings.SOUNDDLG = "dlg.wav";
    m.messenger.setSoundSettings(settings);

    EXPECT_TRUE(m.messenger.ErrorBox(nullptr, QString()));
    EXPECT_EQ(m.lastText, "Ошибка !!!");
    EXPECT_EQ(m.lastType, CalloutType::Error);
    EXPECT_EQ(m.lastButtons, std::vector<CalloutButton>{CalloutButton::OK});

    EXPECT_TRUE(m.messenger.WarningBox(nullptr, QString()));
    EXPECT_EQ(m.lastText, "Предупреждение !!!");
    EXPECT_EQ(m.lastType, CalloutType::Warning);

    EXPECT_TRUE(m.messenger.InfoBox(nullptr, QString()));
    EXPECT_EQ(m.lastText, "Информация !!!");
    EXPECT_EQ(m.lastType, CalloutType::Information);

    m.answer = CalloutButton::Yes;
    EXPECT_TRUE(m.messenger.ConfirmBox(nullptr, "Удалить?"));
    EXPECT_EQ(m.lastType, CalloutType::Confirmation);
    EXPECT_EQ(m.lastButtons, (std::vector<CalloutButton>{CalloutButton::Yes, CalloutButton::No}));
    m.answer = CalloutButton::No;
    EXPECT_FALSE(m.messenger.ConfirmBox(nullptr, "Удалить?"));

    m.answer = CalloutButton::Cancel;
    EXPECT_EQ(m.messenger.ConfirmCancelBox(nullptr, "Сохранить?"), DialogResult::Cancel);
    EXPECT_EQ(m.lastButtons, (std::vector<CalloutButton>{CalloutButton::Yes, CalloutButton::No,
                                                         CalloutButton::Cancel}));

    m.answer = CalloutButton::OK;
    EXPECT_TRUE(m.messenger.ErrorBox(nullptr, "тихо", false));
    // Error sound, no warning sound (switched off), beep, question sound twice, nothing for the
    // question with "Отмена" and for the silent error.
    EXPECT_EQ(m.sounds, (QStringList{"err.wav", "beep", "dlg.wav", "dlg.wav"}));
}

TEST(CalloutMessenger, AttentionIsTheSystemsBoxAfterTheStopSound)
{
    InspectingMessenger m;
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    m.messenger.setBoxRunner([&](QMessageBox &box) {
        title = box.windowTitle();
        text = box.text();
        icon = box.icon();
        buttons = box.standardButtons();
        return DialogResult::Ok;
    });
    EXPECT_TRUE(m.messenger.AttentionBox(nullptr, "Не могу записать в SETUP"));
    EXPECT_EQ(title, "Внимание!");
    EXPECT_EQ(text, "Не могу записать в SETUP");
    EXPECT_EQ(icon, QMessageBox::Question);
    EXPECT_EQ(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_EQ(m.sounds, QStringList{"beep"});
    EXPECT_TRUE(m.lastText.isEmpty()) << "no callout";
}
