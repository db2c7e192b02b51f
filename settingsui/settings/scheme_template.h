// Scheme templates: a device's scheme file (the Base64 text of one JSON object) as the user
// exports it and imports it again, rewritten in a fixed member order so that any template that
// decodes to a JSON object becomes a file of the usual form.
#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QString>

namespace qarn::twainui {

// The bytes read as Base64 (characters outside the alphabet skipped, "=" ends the data) and
// parsed as JSON; a null document when nothing decodes, the text is not JSON, or an object in
// it names a member twice (no template the writer makes does).
QJsonDocument decode_template(const QByteArray& content);
// The file's content decoded so; a null document when it cannot be read.
QJsonDocument read_template_file(const QString& path);

// The document as text: "global" first, then every other member in ascending name order, one
// member a line, values printed compactly (numbers as "%g"); an array printed indented; empty
// for a null document or an object without members.
QString ordered_template_text(const QJsonDocument& doc);

// Writes the Base64 of the text's UTF-8 bytes to the path, its folder made first, under the
// folder's rewrite lock that the scheme stores' saves take: false for an empty text, when the
// lock cannot be had or when the file cannot be written.
bool write_template_file(const QString& text, const QString& path);

// Replaces the file with the content through a temporary file renamed over it: the old file
// stays whole until the new one is complete. False when the new file cannot be written.
bool replace_file(const QString& path, const QByteArray& content);
// Export: the source's bytes replace the target the same way; false when the source cannot be
// read or the target written, the target then as it was.
bool copy_template_file(const QString& source, const QString& target);

}  // namespace qarn::twainui
