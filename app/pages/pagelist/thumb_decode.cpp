#include "pagelist/thumb_decode.h"

#include <QFile>

#include "QarnImgFmt.h"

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
    const int width = image.width();
    const int height = image.height();
    if (width > w || height > h) {
        int newWidth, newHeight;
        if (width < height) {
            newWidth = static_cast<int>(static_cast<long long>(h) * width / height);
            newHeight = h;
        } else {
            newWidth = w;
            newHeight = static_cast<int>(static_cast<long long>(w) * height / width);
        }
        if (newWidth < 1) newWidth = 1;
        if (newHeight < 1) newHeight = 1;
        return image.scaled(newWidth, newHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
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
