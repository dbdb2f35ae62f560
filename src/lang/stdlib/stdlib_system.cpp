// The system functions: SHOWMESSAGE, BEEP, the lock keys, MEMORY, DISKSPACE, OS, the code-page
// conversions and the amounts in words. The machine is reached only through SystemServices and
// the messenger, so tests and headless runs replace them.
#include "lang/stdlib/stdlib_system.h"

#include "lang/stdlib/stdlib_files.h"
#include "lang/stdlib/stdlib_groups.h"

#include "common/amount_words.h"
#include "common/codepage_text.h"
#include "common/messenger.h"
#include "common/numbers.h"
#include "platform/sound_player.h"
#include "platform/system_info.h"
#include "xbase/codepage.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <sys/statvfs.h>

namespace lang {

bool SystemServices::playSound(const QString &path)
{
    // The platform's player needs the event loop of a GUI application.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    return platform::SoundPlayer::instance().PlaySoundFile(path);
}

bool SystemServices::lockKeyOn(LockKey)
{
    return false;
}

void SystemServices::setLockKey(LockKey, bool) {}

uint64_t SystemServices::totalMemory()
{
    const auto status = platform::ReadMemoryStatus();
    return status ? status->totalPhysical : 0;
}

uint64_t SystemServices::availableMemory()
{
    const auto status = platform::ReadMemoryStatus();
    return status ? status->availablePhysical : 0;
}

int64_t SystemServices::freeDiskSpace(const QString &folder)
{
    struct statvfs fs;
    if (::statvfs(QFile::encodeName(folder).constData(), &fs) != 0)
        return -1;
    return int64_t(fs.f_bavail) * int64_t(fs.f_frsize);
}

namespace {

SystemServices *gServices = nullptr;
common::Messenger *gMessenger = nullptr;

} // namespace

void setSystemServices(SystemServices *services)
{
    gServices = services;
}

SystemServices &systemServices()
{
    static SystemServices defaults;
    return gServices ? *gServices : defaults;
}

void setProgramMessenger(common::Messenger *messenger)
{
    gMessenger = messenger;
}

common::Messenger *programMessenger()
{
    return gMessenger;
}

std::string ansiToOem(std::string_view cp1251)
{
    std::string out(cp1251);
    for (char &ch : out)
        ch = common::AnsiByteToOem((unsigned char)ch);
    return out;
}

namespace {

// Lines of a table drawn in DOS box characters stay readable: horizontal lines as '-',
// vertical ones as '|', corners and crossings as '+'. 0 for any other character.
char boxDrawingPlainForm(char32_t ch)
{
    if (ch < 0x2500 || ch > 0x257F)
        return 0;
    switch (ch) {
    case 0x2500:
    case 0x2501:
    case 0x2504:
    case 0x2505:
    case 0x2508:
    case 0x2509:
    case 0x254C:
    case 0x254D:
    case 0x2550:
        return '-';
    case 0x2502:
    case 0x2503:
    case 0x2506:
    case 0x2507:
    case 0x250A:
    case 0x250B:
    case 0x254E:
    case 0x254F:
    case 0x2551:
        return '|';
    default:
        return '+';
    }
}

// One byte of the DOS page as the Windows page writes it: the same character, else its plain
// form, else '?'.
char oemByteToAnsi(unsigned char byte)
{
    const char32_t ch = xbase::toUnicode(byte, xbase::CodePage::Cp866);
    const int ansi = xbase::fromUnicode(ch, xbase::CodePage::Cp1251);
    if (ansi >= 0)
        return char(ansi);
    if (const char box = boxDrawingPlainForm(ch))
        return box;
    std::string utf8;
    xbase::appendUtf8(utf8, ch);
    const xbase::Encoded plain = xbase::fromUtf8(utf8, xbase::CodePage::Cp1251);
    if (plain.ok && plain.bytes.size() == 1)
        return plain.bytes[0];
    return '?';
}

} // namespace

std::string oemToAnsi(std::string_view cp866)
{
    std::string out(cp866);
    for (char &ch : out)
        ch = oemByteToAnsi((unsigned char)ch);
    return out;
}

namespace {

using stdlib::systemText;

// What SHOWMESSAGE shows: the value and the name of its kind.
QString describeValue(const Value &v)
{
    switch (v.kindLetter()) {
    case 'N':
        return common::FormatNumber(15, 2, QLatin1Char('.'), v.toNumber(), false) +
               QStringLiteral(" (Цифровой)");
    case 'L':
        return (v.rawLogical() ? QStringLiteral("Да") : QStringLiteral("Нет")) +
               QStringLiteral(" (Логический)");
    case 'C':
        return fromCp1251(v.rawText()) + QStringLiteral(" (Строка)");
    case 'D':
        return fromCp1251(formatDate(v.rawNumber())) + QStringLiteral(" (Дата)");
    default:
        break;
    }
    return QStringLiteral("Не определен");
}

Value showmessageBody(CallContext &c)
{
    const QString text = describeValue(c.arg(0));
    if (common::Messenger *m = programMessenger())
        m->InfoBox(nullptr, text);
    return systemText(text);
}

// True when the file exists, whether or not the machine can play it.
Value beepBody(CallContext &c)
{
    const QString path = programFilePath(fromCp1251(stdlib::textArg(c, 0)), false);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return Value::logical(false);
    systemServices().playSound(path);
    return Value::logical(true);
}

Value lockKey(CallContext &c, LockKey key)
{
    if (c.argc == 0)
        return Value::logical(systemServices().lockKeyOn(key));
    const bool wanted = c.arg(0).toLogical();
    if (systemServices().lockKeyOn(key) != wanted)
        systemServices().setLockKey(key, wanted);
    return Value::logical(wanted);
}

Value capslockBody(CallContext &c)
{
    return lockKey(c, LockKey::CapsLock);
}
Value numlockBody(CallContext &c)
{
    return lockKey(c, LockKey::NumLock);
}
Value insmodeBody(CallContext &c)
{
    return lockKey(c, LockKey::Insert);
}

// Megabytes with a fraction: the free memory for MEMORY(1), else the total.
Value memoryBody(CallContext &c)
{
    const bool free = c.argc == 1 && c.arg(0).toNumber() == 1;
    const uint64_t bytes =
        free ? systemServices().availableMemory() : systemServices().totalMemory();
    return Value::number(double(bytes) / (1024.0 * 1024.0));
}

// Drive letters do not exist here: the current drive (0 or left out) is the file system of the
// current folder; every lettered drive is one that does not exist.
Value diskspaceBody(CallContext &c)
{
    const int32_t drive = c.arg(0).toInteger();
    if (drive != 0)
        return Value::number(-1);
    return Value::number(double(systemServices().freeDiskSpace(QDir::currentPath())));
}

Value osBody(CallContext &)
{
    return Value::text("Linux");
}

Value ansitooemBody(CallContext &c)
{
    return Value::text(ansiToOem(stdlib::textArg(c, 0)));
}
Value oemtoansiBody(CallContext &c)
{
    return Value::text(oemToAnsi(stdlib::textArg(c, 0)));
}

// The kopecks are written, zero ones too, unless the second argument is false.
Value sumpropBody(CallContext &c)
{
    const bool kopecks = c.argc < 2 || c.arg(1).toLogical();
    return systemText(common::AmountInWords(kopecks, c.arg(0).toNumber()));
}

Value numpropBody(CallContext &c)
{
    return systemText(common::AmountToText(15, 0, 4, c.arg(0).toNumber(), true));
}

} // namespace

void registerStdSystemFunctions(BodyTable &t)
{
    t.standard("SHOWMESSAGE", showmessageBody);
    t.standard("BEEP", beepBody);
    t.standard("CAPSLOCK", capslockBody);
    t.standard("NUMLOCK", numlockBody);
    t.standard("INSMODE", insmodeBody);
    t.standard("MEMORY", memoryBody);
    t.standard("DISKSPACE", diskspaceBody);
    t.standard("OS", osBody);
    t.standard("ANSITOOEM", ansitooemBody);
    t.standard("OEMTOANSI", oemtoansiBody);
    t.standard("SUMPROP", sumpropBody);
    t.standard("ЦИФПРОП", numpropBody);
}

} // namespace lang
