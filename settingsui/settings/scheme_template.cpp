#include "settings/scheme_template.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QSaveFile>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <cctype>
#include <cstring>

#include "qarnbase_core/file_rewrite.h"

namespace qarn::twainui {

namespace {

// JSON values as the template writer prints them.
QString value_text(const QJsonValue& v);

QString compact_object(const QJsonObject& o) {
    QStringList keys = o.keys();
    std::sort(keys.begin(), keys.end());
    QStringList parts;
    for (const QString& k : keys)
        parts << QString::fromUtf8(QJsonDocument(QJsonArray{k}).toJson(QJsonDocument::Compact))
                         .mid(1)
                         .chopped(1) +
                     QStringLiteral(":") + value_text(o.value(k));
    return QStringLiteral("{") + parts.join(QLatin1Char(',')) + QStringLiteral("}");
}

QString value_text(const QJsonValue& v) {
    switch (v.type()) {
        case QJsonValue::Object:
            return compact_object(v.toObject());
        case QJsonValue::Array: {
            QStringList parts;
            for (const QJsonValue& e : v.toArray()) parts << value_text(e);
            return QStringLiteral("[") + parts.join(QLatin1Char(',')) + QStringLiteral("]");
        }
        case QJsonValue::String:
            return QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact))
                .mid(1)
                .chopped(1);
        case QJsonValue::Bool:
            return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        case QJsonValue::Double:
            return QString::asprintf("%g", v.toDouble());
        default:
            return QStringLiteral("null");
    }
}

QString json_string(const QString& s) { return value_text(QJsonValue(s)); }

// Whether the JSON text's objects name each member once. Qt 5's reader keeps one of a name's
// members and leaks the values of the others, so such a text is refused before it is parsed.
// Only the structure is followed (numbers and literals are left to the reader); what does not
// read as JSON here is refused too, so no text reaches the reader with a repeat unseen.
class unique_members {
public:
    explicit unique_members(const QByteArray& text)
        : p_(text.constData()), end_(text.constData() + text.size()) {}
    bool check() { return value(0); }

private:
    static constexpr int kMaxDepth = 1024;  // the reader's own nesting limit

    void blanks() {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r')) ++p_;
    }
    bool take(char c) {
        blanks();
        if (p_ == end_ || *p_ != c) return false;
        ++p_;
        return true;
    }
    static int hex_digit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }
    // A string after its opening quote, decoded as the reader decodes it.
    bool string(QString* out) {
        QByteArray raw;
        for (;;) {
            if (p_ == end_ || static_cast<unsigned char>(*p_) < 0x20) return false;
            const char c = *p_++;
            if (c == '"') break;
            if (c != '\\') {
                raw.append(c);
                continue;
            }
            if (p_ == end_) return false;
            const char e = *p_++;
            const char* simple = "\"\\/bfnrt";
            const char* decoded = "\"\\/\b\f\n\r\t";
            if (const char* at = e ? std::strchr(simple, e) : nullptr) {
                raw.append(decoded[at - simple]);
                continue;
            }
            if (e != 'u' || end_ - p_ < 4) return false;
            int unit = 0;
            for (int i = 0; i < 4; ++i) {
                const int d = hex_digit(*p_++);
                if (d < 0) return false;
                unit = unit * 16 + d;
            }
            out->append(QString::fromUtf8(raw));
            raw.clear();
            out->append(QChar(ushort(unit)));
        }
        out->append(QString::fromUtf8(raw));
        return true;
    }
    bool value(int depth) {
        blanks();
        if (p_ == end_) return false;
        const char c = *p_++;
        if (c == '"') {
            QString ignored;
            return string(&ignored);
        }
        if (c == '[') {
            if (depth >= kMaxDepth) return false;
            if (take(']')) return true;
            do {
                if (!value(depth + 1)) return false;
            } while (take(','));
            return take(']');
        }
        if (c == '{') {
            if (depth >= kMaxDepth) return false;
            if (take('}')) return true;
            QSet<QString> names;
            do {
                QString name;
                if (!take('"') || !string(&name) || names.contains(name)) return false;
                names.insert(name);
                if (!take(':') || !value(depth + 1)) return false;
            } while (take(','));
            return take('}');
        }
        // A number or a literal: its characters, judged by the reader.
        if (!std::strchr("-0123456789tfn", c) || c == 0) return false;
        while (p_ < end_ && (std::isalnum(static_cast<unsigned char>(*p_)) || *p_ == '.' ||
                             *p_ == '+' || *p_ == '-'))
            ++p_;
        return true;
    }

    const char* p_;
    const char* end_;
};

}  // namespace

QJsonDocument read_template_file(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QJsonDocument();
    return decode_template(file.readAll());
}

QJsonDocument decode_template(const QByteArray& raw) {
    QByteArray clean;
    for (char c : raw) {
        if (c == '=') break;
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '+' || c == '/')
            clean.append(c);
    }
    const QByteArray bytes = QByteArray::fromBase64(clean);
    if (bytes.isEmpty() || !unique_members(bytes).check()) return QJsonDocument();
    QJsonParseError error{};
    QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    return error.error == QJsonParseError::NoError ? doc : QJsonDocument();
}

QString ordered_template_text(const QJsonDocument& doc1) {
    if (doc1.isNull()) return QString();
    if (doc1.isArray()) {
        const QByteArray printed = doc1.toJson(QJsonDocument::Indented);
        return QString::fromUtf8(printed.constData());
    }
    const QJsonObject root = doc1.object();
    if (root.isEmpty()) return QString();
    QString text = QStringLiteral("{\n");
    const bool has_global = root.contains(QStringLiteral("global"));
    if (has_global) {
        text += QStringLiteral("  \"global\": ") + value_text(root.value(QStringLiteral("global")));
        if (root.size() >= 2) text += QLatin1Char(',');
        text += QLatin1Char('\n');
    }
    QStringList keys = root.keys();
    keys.removeAll(QStringLiteral("global"));
    std::sort(keys.begin(), keys.end());
    for (int i = 0; i < keys.size(); ++i) {
        text += QStringLiteral("  ") + json_string(keys[i]) + QStringLiteral(": ") +
                value_text(root.value(keys[i]));
        if (i + 1 < keys.size()) text += QLatin1Char(',');
        text += QLatin1Char('\n');
    }
    return text + QStringLiteral("}");
}

bool write_template_file(const QString& orderedJson, const QString& outputPath) {
    if (orderedJson.isEmpty()) return false;
    QDir().mkpath(QFileInfo(outputPath).absolutePath());
    // The device's scheme file: its folder's rewrite lock is held as the scheme stores hold it
    // for their saves, so that neither write lands inside the other's read-change-write cycle.
    const qarn::base::folder_lock lock(QFile::encodeName(outputPath).toStdString());
    if (lock.error()) return false;
    return replace_file(outputPath, orderedJson.toUtf8().toBase64());
}

bool replace_file(const QString& path, const QByteArray& content) {
    // The new content goes to a temporary file beside the target, which is renamed over it
    // only once complete: a killed program or a full disk leaves the old file as it was.
    // A new file is the user's alone, as the scheme stores make theirs; a replaced one keeps
    // its permissions.
    const bool fresh = !QFileInfo::exists(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (fresh && ::fchmod(file.handle(), 0600) != 0) return false;
    // Left uncommitted, the temporary file is removed.
    if (file.write(content) != content.size()) return false;
    return file.commit();
}

bool copy_template_file(const QString& source, const QString& target) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) return false;
    const QByteArray content = in.readAll();
    if (in.error() != QFileDevice::NoError) return false;
    return replace_file(target, content);
}

}  // namespace qarn::twainui
