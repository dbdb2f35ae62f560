// The program's own settings outside any base: the executable's path, written at every start,
// and the main window's placement, written when it closes. They live in a settings file of the
// organisation "Talvec" (~/.config/Talvec.conf), the counterpart of the registry key
// \Software\Talvec of the original platform.
#pragma once

#include <QString>

#include <memory>

class QSettings;

namespace platform {

class SettingsStore
{
public:
    // Value names.
    static constexpr const char *kExecutablePath = "TalvecZar1";
    static constexpr const char *kMainWindowPlacement = "TalvecZar4";
    // What ReadRegValue answers when the store cannot be read.
    static constexpr const char *kNone = "none";

    // The user's store of the organisation "Talvec".
    SettingsStore();
    // A store in the given file (tests, or a store beside a portable installation).
    explicit SettingsStore(const QString &filePath);
    ~SettingsStore();

    // Writes one text value. When the store cannot be written nothing is written and nothing is
    // reported to the user: the values are a convenience, never needed to run. Answers whether
    // the value reached the file.
    bool WriteRegValue(const QString &name, const QString &text);
    // The value, an empty text when the store has no such value, or "none" when the store does
    // not exist or cannot be read.
    QString ReadRegValue(const QString &name) const;

    // "top,left,height,width"; height and width are 0 for a maximised window.
    static QString placementText(int top, int left, int height, int width, bool maximised);

private:
    bool storeReadable() const;

    QString filePath_;
    std::unique_ptr<QSettings> settings_;
};

} // namespace platform
