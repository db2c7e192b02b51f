// The built-in pack: the complete .pak image of the default language (Simplified Chinese,
// code page 936), generated at build time from lang/data/builtin_strings.tsv.
#pragma once

#include <cstddef>

namespace qarn::lang {

const unsigned char* builtin_pack_data();
size_t builtin_pack_size();

}  // namespace qarn::lang
