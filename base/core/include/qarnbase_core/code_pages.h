// Windows code page numbers as the character sets of iconv, for every library that converts.
#ifndef QARNBASE_CORE_CODE_PAGES_H
#define QARNBASE_CORE_CODE_PAGES_H

#include <string>

namespace qarn::base {

// "UTF-8" for 65001, "ASCII" for 20127, "GBK" for 936, "BIG5" for 950, "GB18030" for 54936,
// else "CP" and the number (1252, 1258, ...). Whether iconv knows it is the caller's test.
std::string iconv_charset(unsigned code_page);

}  // namespace qarn::base

#endif
