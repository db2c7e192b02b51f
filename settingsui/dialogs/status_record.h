// The status record "myData.txt" in the user's own temporary folder: one "key:value" line per
// key, the values of a key collected with commas when appended. Nothing in the system reads it
// back; a file that cannot be opened (or that is a symbolic link) is left alone.
#pragma once

#include <QByteArray>
#include <QString>

namespace qarn::twainui {

// The record's path (the per-user temporary folder, made when missing); empty when unknown.
QString status_record_path();

// The record's new text: the old one (whatever it holds) with the key's line replaced or
// extended, or added at the end when the key has none.
QByteArray merged_status_record(const QByteArray& old, const QString& key, const QString& value,
                                bool append);

// Replaces or extends the key's line (append: old value, ',' and the new one). False when the
// file could not be opened or written.
bool write_status_record(const QString& key, const QString& value, bool append);

}  // namespace qarn::twainui
