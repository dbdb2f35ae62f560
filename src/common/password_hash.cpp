#include "common/password_hash.h"

#include "common/codepage_text.h"
#include "common/text_routines.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace common {
namespace {

constexpr int kIterations = 60000;
constexpr int kSaltBytes = 12;
constexpr int kHashBytes = 24;
const QString kTag = QStringLiteral("p1");
constexpr auto kBase64 = QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals;

QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt,
                                              iterations, kHashBytes);
}

struct Parsed
{
    int iterations = 0;
    QByteArray salt, exact, upper;
};

bool parse(const QString &stored, Parsed &p)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 5 || parts[0] != kTag)
        return false;
    bool ok = false;
    p.iterations = parts[1].toInt(&ok);
    if (!ok || p.iterations < 1 || p.iterations > 10'000'000)
        return false;
    auto decode = [](const QString &s, QByteArray &out, int size) {
        auto r = QByteArray::fromBase64Encoding(s.toLatin1(),
                                                kBase64 | QByteArray::AbortOnBase64DecodingErrors);
        out = r.decoded;
        return bool(r) && out.size() == size;
    };
    return decode(parts[2], p.salt, kSaltBytes) && decode(parts[3], p.exact, kHashBytes) &&
           decode(parts[4], p.upper, kHashBytes);
}

// Compares without stopping at the first difference, so timing tells nothing.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

QString HashPassword(const QString &password)
{
    const QString typed = TrimText(password);
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), kSaltBytes / 4);
    const QByteArray exact = derive(typed, salt, kIterations);
    const QByteArray upper = derive(LatinUpperCase(typed), salt, kIterations);
    return QStringList{
        kTag, QString::number(kIterations), QString::fromLatin1(salt.toBase64(kBase64)),
        QString::fromLatin1(exact.toBase64(kBase64)), QString::fromLatin1(upper.toBase64(kBase64))}
        .join(QLatin1Char('$'));
}

bool VerifyPassword(const QString &stored, const QString &password, bool ignoreCase)
{
    Parsed p;
    if (!parse(stored, p))
        return false;
    const QString typed = TrimText(password);
    if (ignoreCase)
        return sameBytes(derive(LatinUpperCase(typed), p.salt, p.iterations), p.upper);
    return sameBytes(derive(typed, p.salt, p.iterations), p.exact);
}

bool IsPasswordHash(const QString &stored)
{
    Parsed p;
    return parse(stored, p);
}

} // namespace common
