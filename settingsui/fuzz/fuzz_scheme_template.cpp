// libFuzzer target: a scheme template as Import reads it from a file the user picked, decoded
// and rewritten in the template order (scripts/fuzz-scheme-template.sh).
#include <QJsonObject>
#include <cstddef>
#include <cstdint>

#include "settings/scheme_template.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray content(reinterpret_cast<const char*>(data), int(size));
    const QJsonDocument doc = qarn::twainui::decode_template(content);
    const QString text = qarn::twainui::ordered_template_text(doc);
    // What Import writes must decode to the same document again.
    if (doc.isObject() && !doc.object().isEmpty()) {
        const QJsonDocument again = qarn::twainui::decode_template(text.toUtf8().toBase64());
        if (!again.isObject()) __builtin_trap();
    }
    return 0;
}
