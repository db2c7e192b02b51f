/*
 * Converts option words to and from the text and slider positions of the controls, and texts
 * between the current and built-in languages. The descriptor's type picks the fixed-point or the
 * integer path; a null descriptor counts as an integer.
 */
#include "settings/option_codec.h"

#include <cmath>
#include <cstdlib>

#include "QarnYuYanBao.h"

namespace qarn::twainui {

int fixed_hundredths(SANE_Word word) { return int(std::trunc(word / 65536.0 * 100)); }

SANE_Word fixed_from_real(double real) { return SANE_Word(std::trunc(real * 65536)); }

QString value_to_text(const SANE_Option_Descriptor* d, SANE_Word word) {
    // Six significant digits can drop part of the word, so this text need not convert back to the
    // same word.
    if (d && d->type == SANE_TYPE_FIXED) return QString::number(word / 65536.0, 'g', 6);
    return QString::number(word);
}

SANE_Word text_to_value(const SANE_Option_Descriptor* d, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    if (d && d->type == SANE_TYPE_FIXED) return fixed_from_real(std::atof(bytes.constData()));
    return SANE_Word(std::atol(bytes.constData()));
}

QStringList word_list_texts(const SANE_Option_Descriptor* d) {
    QStringList texts;
    if (!d || d->constraint_type != SANE_CONSTRAINT_WORD_LIST || !d->constraint.word_list)
        return texts;
    const SANE_Word* list = d->constraint.word_list;
    // SANE keeps the list's length in element 0, so the words run from 1 to list[0] inclusive.
    for (SANE_Word i = 1; i <= list[0]; ++i) texts << value_to_text(d, list[i]);
    return texts;
}

}  // namespace qarn::twainui

namespace qarn::twainui {

std::string in_default_language(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    const char* converted = to_default_language(utf8.constData(), nullptr);
    return converted ? std::string(converted) : std::string(utf8.constData());
}

QString in_current_language(const char* text) {
    if (!text) return QString();
    const char* converted = from_default_language(text, nullptr);
    return QString::fromUtf8(converted ? converted : text);
}

}  // namespace qarn::twainui
