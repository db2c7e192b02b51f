// The fake source's script: what the test wants it to play. Read from $QARN_FAKE_DS_SCRIPT, which
// holds either the script itself (entries separated by ";" or line breaks) or the path of a file
// holding it. Entries are key=value:
//   images=N            sheets in the feeder (default 5, at most 10000)
//   sizes=WxH[,WxH...]  image sizes, used in turn (default 64x48; each side 1 to 10000)
//   pixeltype=rgb|gray  pixel type at open (default rgb)
//   caps=NAME[,NAME...] capabilities answered: xfercount, xfermech, pixeltype, xresolution,
//                       yresolution, supportedcaps (default all); others are unsupported
//   xferready=thread|same  MSG_XFERREADY from a thread of the source (default) or from the
//                       application's thread inside MSG_ENABLEDS
//   delay-ms=N          wait of that thread before it notifies (default 20, at most 10000)
//   protocol=MAJOR.MINOR the protocol version of the identity (default 2.4)
//   groups=HEX          SupportedGroups of the identity (default 0x40000003)
#ifndef QARN_TWAIN_FAKE_SCRIPT_H
#define QARN_TWAIN_FAKE_SCRIPT_H

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qarn::twain::fake {

struct Script {
    int images = 5;
    std::vector<std::pair<int, int>> sizes{{64, 48}};
    bool gray = false;
    std::vector<std::string> caps{"xfercount",   "xfermech",    "pixeltype",
                                  "xresolution", "yresolution", "supportedcaps"};
    bool xferready_same_thread = false;
    int delay_ms = 20;
    int protocol_major = 2;
    int protocol_minor = 4;
    uint32_t groups = 0x40000003u;
};

// Parses script text; nullopt with `error` set on a bad entry.
std::optional<Script> parse_script(const std::string& text, std::string* error);

// The script the environment names; the defaults without one.
std::optional<Script> script_from_environment(std::string* error);

}  // namespace qarn::twain::fake

#endif
