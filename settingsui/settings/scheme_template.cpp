#include "settings/scheme_template.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QSaveFile>
#include <QStringList>
#include <algorithm>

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
    if (bytes.isEmpty()) return QJsonDocument();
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
    return replace_file(outputPath, orderedJson.toUtf8().toBase64());
}

bool replace_file(const QString& path, const QByteArray& content) {
    // The new content goes to a temporary file beside the target, which is renamed over it
    // only once complete: a killed program or a full disk leaves the old file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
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
