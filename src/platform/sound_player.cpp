#include "platform/sound_player.h"

#include <QApplication>
#include <QAudioDevice>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace platform {

bool audioOutputAvailable()
{
    // Without an application object Qt Multimedia cannot look for devices at all.
    if (!QCoreApplication::instance())
        return false;
    return !QMediaDevices::audioOutputs().isEmpty();
}

SoundPlayer::SoundPlayer() : SoundPlayer(audioOutputAvailable) {}

SoundPlayer::SoundPlayer(DeviceProbe hasAudioOutput) : hasAudioOutput_(std::move(hasAudioOutput)) {}

SoundPlayer::~SoundPlayer() = default;

bool SoundPlayer::PlaySoundFile(const QString &fileName)
{
    const QFileInfo file(fileName);
    if (fileName.isEmpty() || !file.isFile())
        return false;
    if (!hasAudioOutput_ || !hasAudioOutput_())
        return false;
    if (!effect_)
        effect_ = std::make_unique<QSoundEffect>();
    // One effect object: setting a new source stops the sound still playing.
    effect_->stop();
    effect_->setSource(QUrl::fromLocalFile(file.absoluteFilePath()));
    effect_->play();
    return true;
}

void SoundPlayer::MessageBeep()
{
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::beep();
}

SoundPlayer &SoundPlayer::instance()
{
    static SoundPlayer player;
    return player;
}

} // namespace platform
