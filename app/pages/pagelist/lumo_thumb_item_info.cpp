#include "pagelist/lumo_thumb_item_info.h"

#include <iconv.h>

#include <QByteArray>
#include <cerrno>

#include "QarnBase.h"
#include "qarnbase_core/code_pages.h"

QString standardiseFileName(const QString& path) {
    const QByteArray utf8 = path.toUtf8();
    char buffer[512];
    if (LumoBase_StandardiseFileName(utf8.constData(), buffer, sizeof buffer) != LUMO_OK)
        return path;
    return QString::fromUtf8(buffer);
}

std::string toLocal8BitString(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    LumoUInt codePage = 65001;
    LumoBase_GetAnsiCodePage(&codePage);
    if (codePage == 65001) return std::string(utf8.constData(), utf8.size());
    iconv_t cd = iconv_open(qarn::base::iconv_charset(codePage).c_str(), "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(utf8.constData(), utf8.size());
    // Four output bytes per input byte hold every code page iconv knows; a character the code
    // page lacks becomes "?" rather than ending the text.
    std::string out;
    QByteArray input = utf8;
    char* in = input.data();
    size_t inLeft = static_cast<size_t>(input.size());
    std::string buffer(inLeft * 4 + 4, '\0');
    char* dst = &buffer[0];
    size_t outLeft = buffer.size();
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &dst, &outLeft) != static_cast<size_t>(-1)) break;
        if (errno != EILSEQ && errno != EINVAL) break;
        // Skip the one UTF-8 character that the code page cannot hold.
        size_t skip = 1;
        while (skip < inLeft && (static_cast<unsigned char>(in[skip]) & 0xC0) == 0x80) ++skip;
        in += skip;
        inLeft -= skip;
        if (outLeft == 0) break;
        *dst++ = '?';
        --outLeft;
    }
    iconv_close(cd);
    out.assign(buffer.data(), buffer.size() - outLeft);
    return out;
}
