// Sounds of the program: WAV files named in a base's settings and the system beep.
//
// Sounds play asynchronously on the user-interface thread's event loop; a new sound replaces one
// still playing. A machine without an audio device (a server, a container, a test run) stays
// silent: nothing fails and nothing is reported, the callers only learn that nothing was played.
#pragma once

#include <QString>

#include <functional>
#include <memory>

class QSoundEffect;

namespace platform {

class SoundPlayer
{
public:
    // Answers whether the machine has an audio output; the default asks Qt Multimedia.
    using DeviceProbe = std::function<bool()>;

    SoundPlayer();
    explicit SoundPlayer(DeviceProbe hasAudioOutput);
    ~SoundPlayer();

    // Starts playing a WAV file and returns at once. True when the file exists and an audio
    // device takes it; false for a missing file or a machine without audio.
    bool PlaySoundFile(const QString &fileName);

    // The system beep (the sound of the stop icon). Silent without audio.
    void MessageBeep();

    // The process-wide player that the message boxes and the main window use.
    static SoundPlayer &instance();

private:
    DeviceProbe hasAudioOutput_;
    std::unique_ptr<QSoundEffect> effect_;
};

// True when Qt Multimedia lists at least one audio output.
bool audioOutputAvailable();

} // namespace platform
