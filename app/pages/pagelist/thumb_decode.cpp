#include "pagelist/thumb_decode.h"

#include <fcntl.h>
#include <jpeglib.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "QarnImgFmt.h"

namespace {

// The size a picture of width x height is shrunk to for a w x h box; its own when it fits.
QSize fittedSize(int width, int height, int w, int h) {
    if (width <= w && height <= h) return QSize(width, height);
    int newWidth, newHeight;
    if (width < height) {
        newWidth = static_cast<int>(static_cast<long long>(h) * width / height);
        newHeight = h;
    } else {
        newWidth = w;
        newHeight = static_cast<int>(static_cast<long long>(w) * height / width);
    }
    return QSize(std::max(newWidth, 1), std::max(newHeight, 1));
}

// libjpeg's faults end the decode by a jump back; its messages are not printed.
struct JpegFailure {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void jumpOnFault(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegFailure*>(info->err)->jump, 1);
}
void keepQuiet(j_common_ptr) {}
void keepQuietAt(j_common_ptr, int) {}

// libjpeg reads the file through its descriptor: the C library's streams share one lock among
// all threads, and a decode worker in the idle class may be put off its core while holding it.
struct FileSource {
    jpeg_source_mgr manager;
    int fd = -1;
    JOCTET buffer[64 * 1024];
};

void startSource(j_decompress_ptr) {}
void endSource(j_decompress_ptr) {}

boolean fillSource(j_decompress_ptr info) {
    auto* source = reinterpret_cast<FileSource*>(info->src);
    ssize_t got;
    do {
        got = read(source->fd, source->buffer, sizeof source->buffer);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) {
        // A file cut short ends as the C library's source ends it: with an end marker.
        source->buffer[0] = 0xFF;
        source->buffer[1] = JPEG_EOI;
        got = 2;
    }
    source->manager.next_input_byte = source->buffer;
    source->manager.bytes_in_buffer = size_t(got);
    return TRUE;
}

void skipSource(j_decompress_ptr info, long count) {
    jpeg_source_mgr* source = info->src;
    if (count <= 0) return;
    while (count > long(source->bytes_in_buffer)) {
        count -= long(source->bytes_in_buffer);
        fillSource(info);
    }
    source->next_input_byte += count;
    source->bytes_in_buffer -= size_t(count);
}

struct ScaledJpeg {
    unsigned char* pixels = nullptr;  // malloc'd rows, `stride` bytes each
    int width = 0;
    int height = 0;
    int channels = 0;
    size_t stride = 0;
    int pageWidth = 0;  // the page's full size
    int pageHeight = 0;
};

// Decodes a grey or colour JPEG at the smallest of libjpeg's DCT scales (1/8 to 1) whose
// picture still covers the w x h the page is fitted to: the full page is never decoded for a
// thumbnail. False (nothing kept) for anything else or a fault.
bool decodeJpegCovering(int fd, int w, int h, ScaledJpeg* out) {
    // Made before the jump point: a fault jumps back past no destructor.
    const auto source = std::make_unique<FileSource>();
    source->fd = fd;
    source->manager.init_source = startSource;
    source->manager.fill_input_buffer = fillSource;
    source->manager.skip_input_data = skipSource;
    source->manager.resync_to_restart = jpeg_resync_to_restart;
    source->manager.term_source = endSource;
    jpeg_decompress_struct info;
    JpegFailure failure;
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = jumpOnFault;
    failure.manager.output_message = keepQuiet;
    failure.manager.emit_message = keepQuietAt;
    if (setjmp(failure.jump)) {
        jpeg_destroy_decompress(&info);
        std::free(out->pixels);
        out->pixels = nullptr;
        return false;
    }
    jpeg_create_decompress(&info);
    info.src = &source->manager;
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || info.image_width == 0 ||
        info.image_height == 0) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    if (info.jpeg_color_space == JCS_GRAYSCALE) {
        info.out_color_space = JCS_GRAYSCALE;
    } else if (info.num_components == 3) {
        info.out_color_space = JCS_RGB;
    } else {
        jpeg_destroy_decompress(&info);
        return false;
    }
    out->pageWidth = int(info.image_width);
    out->pageHeight = int(info.image_height);
    const QSize fitted = fittedSize(out->pageWidth, out->pageHeight, w, h);
    unsigned denominator = 8;
    while (denominator > 1 && (info.image_width / denominator < unsigned(fitted.width()) ||
                               info.image_height / denominator < unsigned(fitted.height())))
        denominator /= 2;
    info.scale_num = 1;
    info.scale_denom = denominator;
    jpeg_start_decompress(&info);
    out->width = int(info.output_width);
    out->height = int(info.output_height);
    out->channels = info.output_components;
    out->stride = (size_t(out->width) * size_t(out->channels) + 3) / 4 * 4;
    out->pixels = static_cast<unsigned char*>(std::malloc(out->stride * size_t(out->height)));
    if (!out->pixels) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out->pixels + out->stride * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

// The page as a thumbnail-sized JPEG decode; null when it is no JPEG this decode reads.
QImage decodeJpegPage(const QByteArray& path, int w, int h) {
    const int fd = open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return QImage();
    unsigned char magic[3] = {};
    const bool jpeg =
        ::read(fd, magic, 3) == 3 && magic[0] == 0xFF && magic[1] == 0xD8 && magic[2] == 0xFF;
    ScaledJpeg decoded;
    const bool read = jpeg && lseek(fd, 0, SEEK_SET) == 0 && decodeJpegCovering(fd, w, h, &decoded);
    close(fd);
    if (!read) return QImage();
    QImage picture(
        decoded.pixels, decoded.width, decoded.height, int(decoded.stride),
        decoded.channels == 1 ? QImage::Format_Grayscale8 : QImage::Format_RGB888,
        [](void* pixels) { std::free(pixels); }, decoded.pixels);
    // The size the full page would be fitted to, whatever the scale's rounding.
    const QSize size = fittedSize(decoded.pageWidth, decoded.pageHeight, w, h);
    if (size == picture.size()) return picture.copy();
    return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

QImage lumoImageToQImage(LumoImage image) {
    LumoImageInfo info{};
    unsigned char* data = nullptr;
    if (LumoBase_GetImageInfo(image, &info) != LUMO_OK) return QImage();
    if (LumoBase_GetImageData(image, &data) != LUMO_OK || !data) return QImage();
    QImage::Format format = QImage::Format_Invalid;
    switch (info.type) {
        case LUMO_IMAGE_BINARY:
            format = QImage::Format_Mono;
            break;
        case LUMO_IMAGE_GRAY:
            format = QImage::Format_Grayscale8;
            break;
        case LUMO_IMAGE_RGB:
            format = QImage::Format_RGB888;
            break;
        case LUMO_IMAGE_RGBA:
            format = QImage::Format_RGBA8888;
            break;
        default:
            return QImage();
    }
    QImage wrapped(data, static_cast<int>(info.width), static_cast<int>(info.height),
                   static_cast<int>(info.widthStep), format);
    if (format != QImage::Format_Mono) return wrapped;
    // Bit value 1 is white in the base library's 1-bit images.
    wrapped.setColorCount(2);
    wrapped.setColor(0, qRgb(0, 0, 0));
    wrapped.setColor(1, qRgb(255, 255, 255));
    return wrapped.convertToFormat(QImage::Format_Grayscale8);
}

QImage scaledImageToFit(const QImage& image, int w, int h) {
    if (w <= 0 || h <= 0 || image.isNull()) return QImage();
    const QSize size = fittedSize(image.width(), image.height(), w, h);
    if (size != image.size())
        return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image.copy();
}

QRect fitRectInto(int w, int h, const QRect& into) {
    if (w <= 0 || h <= 0) return QRect();
    const int X = into.x(), Y = into.y(), Wr = into.width(), Hr = into.height();
    if (w <= Wr && h <= Hr) return QRect(X + (Wr - w) / 2, Y + (Hr - h) / 2, w, h);
    if (static_cast<long long>(Hr) * w < static_cast<long long>(Wr) * h) {
        const int fw = static_cast<int>(static_cast<long long>(Hr) * w / h);
        return QRect(X + (Wr - fw) / 2, Y, fw, Hr);
    }
    const int fh = static_cast<int>(static_cast<long long>(Wr) * h / w);
    return QRect(X, Y + (Hr - fh) / 2, Wr, fh);
}

QImage decodePagePicture(const DecodeTaskData& data) {
    if (data.width <= 0 || data.height <= 0 || data.pageIndex < 0) return QImage();
    // The image-format library opens the path's bytes as the file system names them.
    const QByteArray path = QFile::encodeName(data.fileName);
    if (data.pageIndex == 0) {
        QImage picture = decodeJpegPage(path, data.width, data.height);
        if (!picture.isNull()) return picture;
    }
    LumoImageReader reader = nullptr;
    if (LumoImgFmt_OpenImageReader(path.constData(), 0, &reader) != LUMO_OK || !reader)
        return QImage();
    QImage result;
    LumoImage image = nullptr;
    if (LumoImgFmt_LoadImageFromReader(reader, static_cast<LumoUInt>(data.pageIndex), nullptr, 0,
                                       LUMO_ORIGIN_TOP_LEFT, &image) == LUMO_OK &&
        image) {
        result = scaledImageToFit(lumoImageToQImage(image), data.width, data.height);
        LumoBase_DestroyImage(image);
    }
    LumoImgFmt_CloseImageReader(reader);
    return result;
}
