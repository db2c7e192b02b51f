// How the settings dialog shows an option's 4-byte word and reads it back from a control:
// integers in decimal, fixed-point words (value × 65536) as real numbers, the slider of a
// fixed-point range counting hundredths.
#pragma once

#include <sane/sane.h>

#include <QString>
#include <QStringList>
#include <string>

namespace qarn::twainui {

// trunc(word / 65536 × 100), toward zero: the slider position of a fixed-point word.
int fixed_hundredths(SANE_Word word);
// trunc(real × 65536), toward zero.
SANE_Word fixed_from_real(double real);

// The list text of a word: "%d" for integers, the shortest real for fixed-point.
QString value_to_text(const SANE_Option_Descriptor* d, SANE_Word word);
// The word of a list or edit text: atol for integers, trunc(atof × 65536) for fixed-point.
SANE_Word text_to_value(const SANE_Option_Descriptor* d, const QString& text);

// One text per word of the descriptor's word list, in list order; empty without a list.
QStringList word_list_texts(const SANE_Option_Descriptor* d);

}  // namespace qarn::twainui

namespace qarn::twainui {

// A text of the current language in the built-in one, copied out of the language service
// (whose buffer the next conversion may reuse); the text itself when it has no translation.
std::string in_default_language(const QString& text);
// A text of the built-in language in the current one, copied likewise.
QString in_current_language(const char* text);

}  // namespace qarn::twainui
