#include "richtext/picture.h"

#include "richtext/document_io.h"
#include "richtext/jpeg_codec.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

namespace richtext {

QString Picture::resourceName() const
{
    return QStringLiteral("rtpic-") +
           QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex()) +
           QLatin1Char('.') + format;
}

QString sniffPictureFormat(const QByteArray &d)
{
    if (d.startsWith("\xFF\xD8\xFF"))
        return QStringLiteral("jpeg");
    if (d.startsWith("\x89PNG\r\n\x1A\n"))
        return QStringLiteral("png");
    if (d.startsWith("BM"))
        return QStringLiteral("bmp");
    if (d.startsWith(QByteArray("\xD7\xCD\xC6\x9A", 4)) ||
        d.startsWith(QByteArray("\x01\x00\x09\x00", 4)))
        return QStringLiteral("wmf");
    if (d.size() > 44 && d.startsWith(QByteArray("\x01\x00\x00\x00", 4)) && d.mid(40, 4) == " EMF")
        return QStringLiteral("emf");
    return {};
}

static QImage placeholder(QSize size)
{
    QImage img(size.isEmpty() ? QSize(96, 96) : size.boundedTo(QSize(4000, 4000)),
               QImage::Format_RGB32);
    img.fill(QColor(0xE0, 0xE0, 0xE0));
    QPainter p(&img);
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawRect(img.rect().adjusted(0, 0, -1, -1));
    return img;
}

QImage decodePicture(const Picture &picture, QString *error, QSize fallbackSize)
{
    if (picture.isMetafile())
        return placeholder(fallbackSize);
    if (picture.format == QLatin1String("jpeg"))
        return decodeJpeg(picture.data, error);
    QByteArray data = picture.data;
    QBuffer buffer(&data);
    QImageReader reader(&buffer, picture.format.toLatin1());
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > kMaxPicturePixels) {
        if (error)
            *error = QStringLiteral("Рисунок слишком велик");
        return {};
    }
    QImage img = reader.read();
    if (img.isNull() && error)
        *error = QStringLiteral("Повреждённый рисунок: %1").arg(reader.errorString());
    return img;
}

bool loadPictureFile(const QString &path, Picture &picture, QString *error)
{
    if (!readFileWhole(path, picture.data, error))
        return false;
    picture.format = sniffPictureFormat(picture.data);
    if (picture.format.isEmpty()) {
        if (error)
            *error = QStringLiteral("Неизвестный формат рисунка \"%1\"").arg(path);
        return false;
    }
    return true;
}

} // namespace richtext
