// The services the system functions of the language reach the machine through: messages,
// sounds, the keyboard's lock keys, memory and disk figures. The program installs its own; the
// defaults work without a screen (no message window, sounds through the platform's player when
// a GUI application runs, lock keys reported off).
#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>

namespace common {
class Messenger;
}

namespace lang {

enum class LockKey
{
    CapsLock,
    NumLock,
    Insert
};

class SystemServices
{
public:
    virtual ~SystemServices() = default;
    // Plays a WAV file without waiting; false when nothing could be played.
    virtual bool playSound(const QString &path);
    // Whether the key is toggled on; false where the platform cannot tell.
    virtual bool lockKeyOn(LockKey key);
    // Turns the key's toggle state on or off where the platform allows; ignored elsewhere.
    virtual void setLockKey(LockKey key, bool on);
    // Physical memory in bytes, total and available; 0 when unknown.
    virtual uint64_t totalMemory();
    virtual uint64_t availableMemory();
    // Free bytes for an unprivileged user on the file system of the folder; -1 when unknown.
    virtual int64_t freeDiskSpace(const QString &folder);
};

// The services and the messenger SHOWMESSAGE shows its window through (nullptr: none shown).
// Neither is owned; the installer keeps them alive while programs run.
void setSystemServices(SystemServices *services);
SystemServices &systemServices();
void setProgramMessenger(common::Messenger *messenger);
common::Messenger *programMessenger();

// The Windows to DOS Cyrillic conversion of ANSITOOEM and back (OEMTOANSI), one byte for one
// byte: a character the other page lacks becomes its plain form or '?'.
std::string ansiToOem(std::string_view cp1251);
std::string oemToAnsi(std::string_view cp866);

} // namespace lang
