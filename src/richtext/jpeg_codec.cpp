#include "richtext/jpeg_codec.h"

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

namespace richtext {

namespace {

struct ErrorManager
{
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void onError(j_common_ptr info)
{
    auto *err = reinterpret_cast<ErrorManager *>(info->err);
    (*info->err->format_message)(info, err->message);
    std::longjmp(err->jump, 1);
}

void onMessage(j_common_ptr) {} // warnings stay quiet

} // namespace

// The setjmp frame holds only plain data: no C++ object with a destructor lives across it.
static bool decodeInto(const QByteArray &data, QImage *out, ErrorManager *err)
{
    jpeg_decompress_struct info;
    info.err = jpeg_std_error(&err->pub);
    err->pub.error_exit = onError;
    err->pub.output_message = onMessage;
    if (setjmp(err->jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(data.constData()),
                 static_cast<unsigned long>(data.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    if (qint64(info.output_width) * info.output_height > kMaxPicturePixels ||
        info.output_components != 3) {
        std::snprintf(err->message, sizeof err->message, "picture too large");
        jpeg_destroy_decompress(&info);
        return false;
    }
    *out = QImage(int(info.output_width), int(info.output_height), QImage::Format_RGB888);
    if (out->isNull()) {
        std::snprintf(err->message, sizeof err->message, "out of memory");
        jpeg_destroy_decompress(&info);
        return false;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out->scanLine(int(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

QImage decodeJpeg(const QByteArray &data, QString *error)
{
    ErrorManager err{};
    QImage image;
    if (data.isEmpty() || !decodeInto(data, &image, &err)) {
        if (error)
            *error = QStringLiteral("Повреждённый рисунок JPEG: %1")
                         .arg(QString::fromLocal8Bit(data.isEmpty() ? "нет данных" : err.message));
        return {};
    }
    return image;
}

static bool encodeInto(const QImage &rgb, unsigned char **buffer, unsigned long *size, int quality,
                       ErrorManager *err)
{
    jpeg_compress_struct info;
    info.err = jpeg_std_error(&err->pub);
    err->pub.error_exit = onError;
    err->pub.output_message = onMessage;
    if (setjmp(err->jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, buffer, size);
    info.image_width = JDIMENSION(rgb.width());
    info.image_height = JDIMENSION(rgb.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<uchar *>(rgb.constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

QByteArray encodeJpeg(const QImage &image, int quality)
{
    if (image.isNull())
        return {};
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    ErrorManager err{};
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    const bool ok = encodeInto(rgb, &buffer, &size, quality, &err);
    QByteArray out;
    if (ok && buffer)
        out = QByteArray(reinterpret_cast<const char *>(buffer), qsizetype(size));
    std::free(buffer);
    return out;
}

} // namespace richtext
