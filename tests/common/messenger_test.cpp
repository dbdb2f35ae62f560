#include "common/messenger.h"

#include <gtest/gtest.h>

using common::DialogResult;
using common::MessageKind;
using common::RecordingMessenger;

TEST(Messenger, EmptyTextsGetTheKindsDefaultText)
{
    RecordingMessenger m;
    m.ErrorBox(nullptr, QString());
    m.WarningBox(nullptr, QString());
    m.InfoBox(nullptr, QString());
    m.ConfirmBox(nullptr, QString());
    m.ConfirmCancelBox(nullptr, QString());
    ASSERT_EQ(m.messages.size(), 5u);
    EXPECT_EQ(m.messages[0].text, QStringLiteral("Ошибка !!!"));
    EXPECT_EQ(m.messages[1].text, QStringLiteral("Предупреждение !!!"));
    EXPECT_EQ(m.messages[2].text, QStringLiteral("Информация !!!"));
    EXPECT_EQ(m.messages[3].text, QString());
    EXPECT_EQ(m.messages[4].text, QString());
}

TEST(Messenger, BoxesPassControlOffsetsAndSoundFlag)
{
    QObject control;
    RecordingMessenger m;
    EXPECT_TRUE(m.ErrorBox(&control, QStringLiteral("Не выбран вид оплаты"), 50, -10));
    EXPECT_TRUE(m.ErrorBox(&control, QStringLiteral("тихо"), false));
    EXPECT_TRUE(m.ErrorBox(nullptr, QStringLiteral("громко"), true, 3, 4));
    EXPECT_TRUE(m.WarningBox(nullptr, QStringLiteral("w"), 1, 2));
    EXPECT_TRUE(m.InfoBox(&control, QStringLiteral("Не выбран сотрудник")));

    ASSERT_EQ(m.messages.size(), 5u);
    const auto &first = m.messages[0];
    EXPECT_EQ(first.kind, MessageKind::Error);
    EXPECT_EQ(first.control, &control);
    EXPECT_EQ(first.dx, 50);
    EXPECT_EQ(first.dy, -10);
    EXPECT_TRUE(first.withSound);
    // A bool third argument is the sound flag, never an offset.
    EXPECT_FALSE(m.messages[1].withSound);
    EXPECT_EQ(m.messages[1].dx, 0);
    EXPECT_TRUE(m.messages[2].withSound);
    EXPECT_EQ(m.messages[2].dx, 3);
    EXPECT_EQ(m.messages[2].dy, 4);
    EXPECT_EQ(m.messages[3].kind, MessageKind::Warning);
    EXPECT_EQ(m.messages[4].kind, MessageKind::Info);
    EXPECT_EQ(m.texts(MessageKind::Error),
              (std::vector<QString>{QStringLiteral("Не выбран вид оплаты"), QStringLiteral("тихо"),
                                    QStringLiteral("громко")}));
}

TEST(Messenger, QuestionsAnswerFromTheScript)
{
    RecordingMessenger m;
    m.scriptAnswer(DialogResult::Yes);
    m.scriptAnswer(DialogResult::No);
    m.scriptAnswer(DialogResult::Yes);
    m.scriptAnswer(DialogResult::Cancel);
    EXPECT_TRUE(m.ConfirmBox(nullptr, QStringLiteral("Удалить?")));
    EXPECT_FALSE(m.ConfirmBox(nullptr, QStringLiteral("Удалить?")));
    EXPECT_EQ(m.ConfirmCancelBox(nullptr, QStringLiteral("Сохранить?")), DialogResult::Yes);
    EXPECT_EQ(m.ConfirmCancelBox(nullptr, QStringLiteral("Сохранить?")), DialogResult::Cancel);
    EXPECT_EQ(m.scriptedAnswersLeft(), 0);
    // Beyond the script an unexpected question is never answered yes.
    EXPECT_FALSE(m.ConfirmBox(nullptr, QStringLiteral("Ещё?")));
    EXPECT_EQ(m.ConfirmCancelBox(nullptr, QStringLiteral("Ещё?")), DialogResult::No);
    // Messages with only OK do not eat the script.
    m.scriptAnswer(DialogResult::Yes);
    m.ErrorBox(nullptr, QStringLiteral("e"));
    EXPECT_TRUE(m.ConfirmBox(nullptr, QStringLiteral("q")));
    // The question with "Отмена" never plays a sound.
    EXPECT_FALSE(m.messages[2].withSound);
}

TEST(Messenger, ConfirmCancelAnswersOnlyYesNoOrCancel)
{
    RecordingMessenger m;
    // A callout closed any other way than by its three buttons counts as cancel.
    m.scriptAnswer(DialogResult::None);
    m.scriptAnswer(DialogResult::Ok);
    m.scriptAnswer(DialogResult::No);
    EXPECT_EQ(m.ConfirmCancelBox(nullptr, QString()), DialogResult::Cancel);
    EXPECT_EQ(m.ConfirmCancelBox(nullptr, QString()), DialogResult::Cancel);
    EXPECT_EQ(m.ConfirmCancelBox(nullptr, QString()), DialogResult::No);
}
