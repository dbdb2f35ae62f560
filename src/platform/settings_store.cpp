/*
 * Keeps a few text settings of the program in a QSettings store, either the user's native one or
 * an INI file at a given path. Writing goes through to the file at once and tells whether it got
 * there. Reading first checks the file itself, so a missing store answers differently from a
 * missing value.
 */
#include "platform/settings_store.h"

#include <QFileInfo>
#include <QSettings>

namespace platform {

SettingsStore::SettingsStore()
    : settings_(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                            QStringLiteral("Talvec")))
{
    filePath_ = settings_->fileName();
}

SettingsStore::SettingsStore(const QString &filePath)
    : filePath_(filePath), settings_(std::make_unique<QSettings>(filePath, QSettings::IniFormat))
{
}

SettingsStore::~SettingsStore() = default;

bool SettingsStore::WriteRegValue(const QString &name, const QString &text)
{
    settings_->setValue(name, text);
    settings_->sync();
    if (settings_->status() != QSettings::NoError) {
        // Leave nothing half-written behind in memory either: a later read must not see a
        // value that never reached the file.
        settings_->remove(name);
        return false;
    }
    return true;
}

QString SettingsStore::ReadRegValue(const QString &name) const
{
    if (!storeReadable())
        return QString::fromLatin1(kNone);
    // Takes in what another process may have written since the last read.
    settings_->sync();
    return settings_->value(name).toString();
}

bool SettingsStore::storeReadable() const
{
    const QFileInfo file(filePath_);
    return file.exists() && file.isFile() && file.isReadable() &&
           settings_->status() != QSettings::FormatError;
}

QString SettingsStore::placementText(int top, int left, int height, int width, bool maximised)
{
    // A maximised window at top 120, left 80 gives "120,80,0,0".
    if (maximised)
        height = width = 0;
    return QStringLiteral("%1,%2,%3,%4").arg(top).arg(left).arg(height).arg(width);
}

} // namespace platform
