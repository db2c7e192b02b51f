/*
 * Maps a code page number to an iconv charset name, five by special case and the rest as "CP" plus
 * the number, unchecked: 1252 gives "CP1252".
 */
#include "qarnbase_core/code_pages.h"

namespace qarn::base {

std::string iconv_charset(unsigned code_page) {
    switch (code_page) {
        case 65001:
            return "UTF-8";
        case 20127:
            return "ASCII";
        case 936:
            return "GBK";
        case 950:
            return "BIG5";
        case 54936:
            return "GB18030";
        default:
            return "CP" + std::to_string(code_page);
    }
}

}  // namespace qarn::base
