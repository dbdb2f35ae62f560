/*
 * Answers the host name, the login name and the memory figures of a Linux machine. Memory is read
 * in two halves: one function fetches the kernel's text, the other turns such a text into byte
 * counts and a load percentage without touching the machine. Swap figures absent from the text
 * count as zero, but without a total there is no result.
 */
#include "platform/system_info.h"

#include <QFile>
#include <QHash>
#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

namespace platform {

QString ComputerName()
{
    return QSysInfo::machineHostName();
}

QString UserName()
{
    // The account of the process first: USER may be missing or stale (sudo, services).
    if (const passwd *pw = getpwuid(geteuid()); pw && pw->pw_name && *pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

std::optional<MemoryStatus> ParseMemInfo(const QString &text)
{
    // Lines look like "MemTotal:       16318412 kB".
    QHash<QString, std::uint64_t> kib;
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon <= 0)
            continue;
        const QStringList parts = line.mid(colon + 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        bool ok = false;
        // The unit after the number is not looked at; a line without a number leaves ok false and
        // is skipped.
        const std::uint64_t value = parts.isEmpty() ? 0 : parts.first().toULongLong(&ok);
        if (ok)
            kib.insert(line.left(colon).trimmed(), value);
    }
    const std::uint64_t total = kib.value(QStringLiteral("MemTotal"));
    if (total == 0)
        return std::nullopt;
    // Older kernels have no MemAvailable; free memory is then the best figure there is.
    const std::uint64_t available = kib.contains(QStringLiteral("MemAvailable"))
                                        ? kib.value(QStringLiteral("MemAvailable"))
                                        : kib.value(QStringLiteral("MemFree"));
    MemoryStatus status;
    status.totalPhysical = total * 1024;
    // Held to the total, here and below, because the unsigned subtraction for the load would
    // otherwise wrap around.
    status.availablePhysical = std::min(available, total) * 1024;
    status.totalSwap = kib.value(QStringLiteral("SwapTotal")) * 1024;
    status.freeSwap = kib.value(QStringLiteral("SwapFree")) * 1024;
    // With 16000 in total and 4000 available this is 12000 * 100 / 16000 = 75.
    status.loadPercent = static_cast<int>((total - std::min(available, total)) * 100 / total);
    return status;
}

std::optional<MemoryStatus> ReadMemoryStatus()
{
    QFile file(QStringLiteral("/proc/meminfo"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return ParseMemInfo(QString::fromLatin1(file.readAll()));
}

} // namespace platform
