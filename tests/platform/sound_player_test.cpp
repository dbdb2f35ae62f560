#include "platform/sound_player.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::SoundPlayer;

namespace {

// A valid WAV file of a few milliseconds of silence: 8 kHz, 8 bits, mono.
void writeSilentWav(const QString &path)
{
    const quint32 samples = 80;
    QByteArray wav;
    auto u32 = [&wav](quint32 v) {
        for (int i = 0; i < 4; ++i)
            wav.append(char((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [&wav](quint16 v) {
        wav.append(char(v & 0xFF));
        wav.append(char(v >> 8));
    };
    wav.append("RIFF");
    u32(36 + samples);
    wav.append("WAVEfmt ");
    u32(16);
    u16(1);    // PCM
    u16(1);    // mono
    u32(8000); // sample rate
    u32(8000); // byte rate
    u16(1);    // block align
    u16(8);    // bits per sample
    wav.append("data");
    u32(samples);
    wav.append(QByteArray(samples, char(0x80)));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(wav);
}

QApplication &app()
{
    static int argc = 1;
    static char name[] = "platform_tests";
    static char *argv[] = {name, nullptr};
    static QApplication a(argc, argv);
    return a;
}

} // namespace

TEST(SoundPlayer, WithoutAudioDeviceIsSilentAndSaysSo)
{
    app();
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("err.wav"));
    writeSilentWav(wav);
    SoundPlayer player([] { return false; });
    EXPECT_FALSE(player.PlaySoundFile(wav));
    player.MessageBeep(); // must not fail either
}

TEST(SoundPlayer, MissingOrEmptyFileIsNotPlayed)
{
    app();
    QTemporaryDir dir;
    SoundPlayer player([] { return true; });
    EXPECT_FALSE(player.PlaySoundFile(dir.filePath(QStringLiteral("missing.wav"))));
    EXPECT_FALSE(player.PlaySoundFile(QString()));
    EXPECT_FALSE(player.PlaySoundFile(dir.path())); // a folder is not a sound
}

TEST(SoundPlayer, MachineProbeDoesNotFailHeadless)
{
    app();
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("msg.wav"));
    writeSilentWav(wav);
    // Whatever this machine has, playing twice in a row (the second replacing the first) and
    // beeping return without failing; with no device the answer is false.
    SoundPlayer player;
    const bool played = player.PlaySoundFile(wav);
    EXPECT_EQ(played, platform::audioOutputAvailable());
    player.PlaySoundFile(wav);
    player.MessageBeep();
    QCoreApplication::processEvents();
}
