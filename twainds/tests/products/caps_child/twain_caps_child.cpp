// A TWAIN application that asks one source every capability it lists, in the language its
// environment gives (the locale, or the language chosen in config.ini): for each listed id the
// support mask, MSG_GET, MSG_GETCURRENT and MSG_GETDEFAULT, and a MSG_SET of the current value.
// One line an answer on standard output; a text item is written as its count only, since the
// texts themselves are in the user's language, and the maker's words (company, copyright,
// address) once more as they stand on a "words" line of their own.
//
//   twain_caps_child PRODUCT
//
// Exit status 0 when every line was written, 2 when the source did not open.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/twain_app.h"

using namespace qarn::twain::products;

namespace {

const product* find_product(const char* folder) {
    for (const product& p : all_products())
        if (std::strcmp(p.folder, folder) == 0) return &p;
    return nullptr;
}

// Commands rather than settings: a set reaches the device and has no current value.
bool command(TW_UINT16 id) { return id == 0x8851 || (id >= 0x9900 && id <= 0x9904); }
// The logs are written into the file a GETCURRENT names.
bool log(TW_UINT16 id) { return id == 0x9903 || id == 0x9904; }

// The maker's company, copyright and address.
bool maker_words(TW_UINT16 id) { return id == 0x884B || id == 0x884C || id == 0x884F; }

bool text_type(TW_UINT16 type) { return type >= TWTY_STR32 && type <= TWTY_STR255; }

std::string hex(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", value);
    return text;
}

std::string line_of(TW_UINT16 id, const char* what, const answer& a) {
    std::string line =
        hex(id) + " " + what + " rc=" + std::to_string(a.rc) + " cc=" + std::to_string(a.cc);
    if (a.rc != TWRC_SUCCESS && a.rc != TWRC_CHECKSTATUS) return line;
    const container& c = a.reply;
    line += " con=" + std::to_string(c.con) + " type=" + std::to_string(c.type);
    if (!c.error.empty()) return line + " error=" + c.error;
    if (text_type(c.type)) return line + " texts=" + std::to_string(c.texts.size());
    line += " items=";
    for (TW_UINT32 item : c.items) line += hex(item) + ",";
    if (c.con == TWON_ENUMERATION)
        line += " at=" + std::to_string(c.current_index) + "/" + std::to_string(c.default_index);
    if (c.con == TWON_RANGE)
        line += " range=" + hex(c.min) + ".." + hex(c.max) + "/" + hex(c.step) +
                " def=" + hex(c.def) + " cur=" + hex(c.current);
    return line;
}

std::string log_path(const product& p, TW_UINT16 id) {
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/caps-log-" + p.folder + "-" + hex(id) +
           ".txt";
}

int run(const product& p) {
    twain_app app(p);
    if (!app.open() || !app.failure().empty()) {
        std::fprintf(stderr, "%s\n", app.failure().c_str());
        return 2;
    }
    const std::vector<TW_UINT16> ids = app.supported_caps();
    std::string listed = "supported";
    for (TW_UINT16 id : ids) listed += " " + hex(id);
    std::printf("%s\n", listed.c_str());
    for (TW_UINT16 id : ids) {
        const answer mask = app.ask(id, MSG_QUERYSUPPORT);
        std::printf("%s\n", line_of(id, "mask", mask).c_str());
        const struct {
            TW_UINT16 msg;
            const char* name;
        } gets[] = {{MSG_GET, "get"}, {MSG_GETCURRENT, "current"}, {MSG_GETDEFAULT, "default"}};
        answer got, current;
        for (const auto& g : gets) {
            const answer a = g.msg == MSG_GETCURRENT && log(id)
                                 ? app.ask(id, g.msg, app.one_text(log_path(p, id)), TWON_ONEVALUE)
                                 : app.ask(id, g.msg);
            std::printf("%s\n", line_of(id, g.name, a).c_str());
            if (g.msg == MSG_GET) got = a;
            if (g.msg == MSG_GETCURRENT) current = a;
        }
        if (maker_words(id) && got.rc == TWRC_SUCCESS && got.reply.texts.size() == 1)
            std::printf("words %s %s\n", hex(id).c_str(), got.reply.texts[0].c_str());
        if (command(id)) continue;
        // The value to set back: the current one, or what MSG_GET answers without it.
        if (current.rc != TWRC_SUCCESS) current = got;
        TW_UINT16 con = 0;
        TW_HANDLE request = current.rc == TWRC_SUCCESS ? app.echo(current.reply, &con) : nullptr;
        if (!request) request = app.one_value(TWTY_INT32, 0), con = TWON_ONEVALUE;
        const answer set = app.ask(id, MSG_SET, request, con);
        std::printf("%s rc=%u cc=%u\n", (hex(id) + " set").c_str(), unsigned(set.rc),
                    unsigned(set.cc));
    }
    return std::fflush(stdout) == 0 ? 0 : 3;
}

}  // namespace

int main(int argc, char** argv) {
    const product* p = argc == 2 ? find_product(argv[1]) : nullptr;
    if (!p) {
        std::fprintf(stderr, "usage: %s PRODUCT\n", argv[0]);
        return 9;
    }
    return run(*p);
}
