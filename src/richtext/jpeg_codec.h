// JPEG pictures through libjpeg. Damaged data gives an error, never an exit or a crash: libjpeg's
// fatal errors are turned into a long jump back to the caller.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace richtext {

// Pictures larger than this (in pixels) are refused rather than decoded.
constexpr qint64 kMaxPicturePixels = 100'000'000;

QImage decodeJpeg(const QByteArray &data, QString *error = nullptr);
QByteArray encodeJpeg(const QImage &image, int quality = 90);

} // namespace richtext
