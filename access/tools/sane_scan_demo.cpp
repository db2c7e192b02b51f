// qarn-scan: scans with the first (or the named) scanner through the access layer's SANE
// exports and writes every page as a PNM file.
//
//   qarn-scan [--device NAME] [--resolution DPI] [--mode TEXT] [--duplex 0|1]
//             [--output FOLDER] [--list] [--help]
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "QarnSaneXY.h"
#include "qarnbase_core/file_mode.h"
#include "qarnbase_core/file_rewrite.h"

namespace {

// The exit status says what went wrong: a scanner that said no (or none found), a command
// line the program or the device does not take, a page that could not be written.
enum exit_status { exit_done = 0, exit_device = 1, exit_arguments = 2, exit_write = 3 };

const char usage_text[] =
    "usage: qarn-scan [--device NAME] [--resolution DPI] [--mode TEXT] [--duplex 0|1]\n"
    "                 [--output FOLDER] [--list] [--help]\n"
    "Scans every sheet of the first (or the named) scanner's feeder and writes each page as\n"
    "FOLDER/page-NNN.pnm (default: the current folder), printing each file once it is whole.\n"
    "Exit status: 0 every page written; 1 the scanner refused or stopped (the reason is\n"
    "printed); 2 a bad command line or a value the scanner does not offer; 3 a page could not\n"
    "be written (the scan stops there, the pages before it are kept, and the sheet to feed\n"
    "again from is printed).\n";

struct options {
    std::string device, mode, output = ".";
    int resolution = 0;
    bool has_resolution = false;
    int duplex = -1;
    bool list = false;
    bool help = false;
};

bool whole_number(const std::string& text, int& out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < INT_MIN || v > INT_MAX) return false;
    out = int(v);
    return true;
}

// The reason on standard error when the command line is not one to run.
bool parse(int argc, char** argv, options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--help") {
            o.help = true;
        } else if (a == "--list") {
            o.list = true;
        } else if (a == "--device" && value(o.device)) {
        } else if (a == "--mode" && value(o.mode)) {
        } else if (a == "--output" && value(o.output)) {
        } else if (a == "--resolution" && value(v)) {
            o.has_resolution = true;
            if (!whole_number(v, o.resolution)) {
                std::fprintf(stderr, "qarn-scan: --resolution takes a number of dpi, not '%s'\n",
                             v.c_str());
                return false;
            }
        } else if (a == "--duplex" && value(v)) {
            if (v != "0" && v != "1") {
                std::fprintf(stderr, "qarn-scan: --duplex takes 0 or 1, not '%s'\n", v.c_str());
                return false;
            }
            o.duplex = v == "1" ? 1 : 0;
        } else {
            std::fprintf(stderr, "qarn-scan: bad argument '%s'\n", a.c_str());
            return false;
        }
    }
    if (o.output.empty()) o.output = ".";
    return true;
}

// Whether new files can be made in the folder, before any sheet moves; else why not.
bool folder_takes_files(const std::string& folder, std::string& why) {
    struct stat st {};
    if (stat(folder.c_str(), &st) != 0) {
        why = std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        why = std::strerror(ENOTDIR);
        return false;
    }
    std::string name = qarn::base::temporary_template(folder + "/page-001.pnm");
    const int fd = mkstemp(&name[0]);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    close(fd);
    unlink(name.c_str());
    return true;
}

// The SANE number of an option by name, 0 when the device has none.
SANE_Int find_option(SANE_Handle h, const char* name) {
    SANE_Int count = 0;
    if (sane_qarnsane_control_option(h, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != 0) return 0;
    for (SANE_Int n = 1; n < count + 8; ++n) {
        const SANE_Option_Descriptor* d = sane_qarnsane_get_option_descriptor(h, n);
        if (d && d->name && std::strcmp(d->name, name) == 0) return n;
    }
    return 0;
}

// Whether the option offers the value; `allowed` says what it offers.
bool offers(const SANE_Option_Descriptor* d, const void* value, std::string& allowed) {
    const char* unit = d->unit == SANE_UNIT_DPI ? " dpi" : "";
    switch (d->constraint_type) {
        case SANE_CONSTRAINT_RANGE: {
            const SANE_Range* r = d->constraint.range;
            const SANE_Word v = *static_cast<const SANE_Word*>(value);
            allowed = std::to_string(r->min) + ".." + std::to_string(r->max) + unit;
            return v >= r->min && v <= r->max;
        }
        case SANE_CONSTRAINT_WORD_LIST: {
            const SANE_Word v = *static_cast<const SANE_Word*>(value);
            bool found = false;
            for (SANE_Int i = 1; i <= d->constraint.word_list[0]; ++i) {
                allowed += (i > 1 ? "|" : "") + std::to_string(d->constraint.word_list[i]);
                found = found || d->constraint.word_list[i] == v;
            }
            allowed += unit;
            return found;
        }
        case SANE_CONSTRAINT_STRING_LIST: {
            bool found = false;
            for (const SANE_String_Const* s = d->constraint.string_list; *s; ++s) {
                allowed += (allowed.empty() ? "" : "|") + std::string(*s);
                found = found || std::strcmp(*s, static_cast<const char*>(value)) == 0;
            }
            return found;
        }
        default:
            return true;
    }
}

// Sets an option of the device; the exit status when it cannot be done, else exit_done.
int set_option(SANE_Handle h, const char* name, const std::string& shown, const void* value) {
    SANE_Int n = find_option(h, name);
    const SANE_Option_Descriptor* d = n ? sane_qarnsane_get_option_descriptor(h, n) : nullptr;
    if (!d) {
        std::fprintf(stderr, "qarn-scan: the device has no option '%s'\n", name);
        return exit_arguments;
    }
    std::string allowed;
    if (!offers(d, value, allowed)) {
        std::fprintf(stderr, "qarn-scan: the device does not offer %s %s; it offers %s\n", name,
                     shown.c_str(), allowed.c_str());
        return exit_arguments;
    }
    std::vector<char> buf(size_t(d->size > 4 ? d->size : 4) + 1, 0);
    if (d->type == SANE_TYPE_STRING)
        std::strncpy(buf.data(), static_cast<const char*>(value), buf.size() - 1);
    else
        std::memcpy(buf.data(), value, 4);
    SANE_Int info = 0;
    int s = sane_qarnsane_control_option(h, n, SANE_ACTION_SET_VALUE, buf.data(), &info);
    if (s != SANE_STATUS_GOOD) {
        std::fprintf(stderr, "qarn-scan: setting %s %s failed: %s\n", name, shown.c_str(),
                     sane_qarnsane_strstatus(SANE_Status(s)));
        return s == SANE_STATUS_INVAL ? exit_arguments : exit_device;
    }
    return exit_done;
}

// Writes a page under a temporary name beside `path` and renames it once whole: a failed write
// leaves nothing behind. False with the reason in `why`.
bool write_page(const std::string& path, const SANE_Parameters& p,
                const std::vector<unsigned char>& data, std::string& why) {
    const size_t row = p.depth == 1
                           ? size_t(p.pixels_per_line + 7) / 8
                           : size_t(p.pixels_per_line) * (p.format == SANE_FRAME_RGB ? 3 : 1);
    const size_t stride = size_t(p.bytes_per_line);
    if (row == 0 || stride < row) {
        why = "the page has no rows";
        return false;
    }
    // The rows that arrived (a page of unknown length has as many as its data).
    size_t lines = data.size() < row ? 0 : (data.size() - row) / stride + 1;
    if (p.lines >= 0 && size_t(p.lines) < lines) lines = size_t(p.lines);
    std::string temporary = qarn::base::temporary_template(path);
    const int fd = mkstemp(&temporary[0]);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    // The permissions of a file made the usual way, not mkstemp's owner-only ones.
    fchmod(fd, 0666 & ~qarn::base::current_umask());
    FILE* f = fdopen(fd, "wb");
    if (!f) {
        why = std::strerror(errno);
        close(fd);
        unlink(temporary.c_str());
        return false;
    }
    const char* magic = p.depth == 1 ? "P4" : (p.format == SANE_FRAME_RGB ? "P6" : "P5");
    bool ok = std::fprintf(f, "%s\n%d %zu\n", magic, p.pixels_per_line, lines) > 0;
    if (ok && p.depth != 1) ok = std::fprintf(f, "255\n") > 0;
    // SANE's 1-bit lines are 1 = black, as PBM has them.
    for (size_t y = 0; y < lines && ok; ++y) ok = std::fwrite(&data[y * stride], 1, row, f) == row;
    int err = ok ? 0 : errno;
    if (std::fclose(f) != 0 && ok) ok = false, err = errno;
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) ok = false, err = errno;
    if (!ok) {
        unlink(temporary.c_str());
        why = std::strerror(err ? err : EIO);
    }
    return ok;
}

// The pages each sheet gives: two while the device scans both sides.
int pages_per_sheet(SANE_Handle h) {
    const SANE_Int n = find_option(h, "duplex");
    SANE_Word duplex = SANE_FALSE;
    if (!n || sane_qarnsane_control_option(h, n, SANE_ACTION_GET_VALUE, &duplex, nullptr) != 0)
        return 1;
    return duplex ? 2 : 1;
}

// A page could not be written: the feeder stops at once, and the user learns what is kept and
// from which sheet on to feed the rest again (the sheets after it may have gone through).
int stop_at_failed_write(SANE_Handle h, const std::string& path, const std::string& why,
                         int written) {
    sane_qarnsane_cancel(h);
    std::fprintf(stderr, "qarn-scan: writing %s failed: %s\n", path.c_str(), why.c_str());
    const int sheet = written / pages_per_sheet(h) + 1;
    if (written == 0)
        std::fprintf(stderr,
                     "qarn-scan: the scan stopped with no page written; feed the sheets "
                     "again from sheet 1 on\n");
    else
        std::fprintf(stderr,
                     "qarn-scan: the scan stopped; pages 1 to %d are written (page-001.pnm to "
                     "page-%03d.pnm); feed the sheets again from sheet %d on (the sheet of "
                     "page %d)\n",
                     written, written, sheet, written + 1);
    return exit_write;
}

// Scans every page of the feeder into the folder; the exit status.
int scan_pages(SANE_Handle h, const std::string& folder) {
    int s = sane_qarnsane_start(h);
    if (s != SANE_STATUS_GOOD) {
        std::fprintf(stderr, "qarn-scan: starting the scan failed: %s\n",
                     sane_qarnsane_strstatus(SANE_Status(s)));
        return exit_device;
    }
    int pages = 0;
    std::vector<unsigned char> chunk(512 * 1024);
    for (;;) {
        SANE_Parameters p;
        s = sane_qarnsane_get_parameters(h, &p);
        // An empty feeder after the pages is the scan's end; anything else stopped it.
        if (s == SANE_STATUS_NO_DOCS && pages > 0) return exit_done;
        if (s != SANE_STATUS_GOOD) {
            std::fprintf(stderr, "qarn-scan: the scan stopped after %d page(s): %s\n", pages,
                         sane_qarnsane_strstatus(SANE_Status(s)));
            return exit_device;
        }
        std::vector<unsigned char> data;
        SANE_Int got = 0;
        while ((s = sane_qarnsane_read(h, chunk.data(), SANE_Int(chunk.size()), &got)) ==
               SANE_STATUS_GOOD)
            data.insert(data.end(), chunk.begin(), chunk.begin() + got);
        if (s == SANE_STATUS_EOF) data.insert(data.end(), chunk.begin(), chunk.begin() + got);
        if (s != SANE_STATUS_EOF) {
            std::fprintf(stderr, "qarn-scan: reading page %d failed: %s\n", pages + 1,
                         sane_qarnsane_strstatus(SANE_Status(s)));
            return exit_device;
        }
        if (data.empty()) return pages > 0 ? exit_done : exit_device;  // no page after all
        char name[64];
        std::snprintf(name, sizeof(name), "/page-%03d.pnm", pages + 1);
        const std::string path = folder + name;
        std::string why;
        if (!write_page(path, p, data, why)) return stop_at_failed_write(h, path, why, pages);
        ++pages;
        std::printf("%s\n", path.c_str());
        std::fflush(stdout);
    }
}

int scan(const options& o) {
    SANE_Int version = 0;
    if (sane_qarnsane_init(&version, nullptr) != SANE_STATUS_GOOD) {
        std::fprintf(stderr, "qarn-scan: the access layer did not start\n");
        return exit_device;
    }
    // The layer ends on every way out, after the device is closed.
    struct layer_exit {
        ~layer_exit() { sane_qarnsane_exit(); }
    } layer;
    const SANE_Device** devices = nullptr;
    // Devices arrive through the driver's hot-plug thread shortly after initialisation.
    int s = SANE_STATUS_GOOD;  // driver codes beyond the SANE values come back too
    for (int tries = 0; tries < 50; ++tries) {
        s = sane_qarnsane_get_devices(&devices, SANE_FALSE);
        if (s != SANE_STATUS_GOOD || (devices && devices[0])) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (s != SANE_STATUS_GOOD || !devices) {
        std::fprintf(stderr, "qarn-scan: listing devices failed: %s\n",
                     sane_qarnsane_strstatus(SANE_Status(s)));
        return exit_device;
    }
    if (o.list) {
        for (int i = 0; devices[i]; ++i)
            std::printf("%s\t%s\t%s\t%s\n", devices[i]->name, devices[i]->vendor, devices[i]->model,
                        devices[i]->type);
        return exit_done;
    }
    const std::string name = o.device.empty() && devices[0] ? devices[0]->name : o.device;
    if (name.empty()) {
        std::fprintf(stderr, "qarn-scan: no scanner found\n");
        return exit_device;
    }
    SANE_Handle h = nullptr;
    s = sane_qarnsane_open(name.c_str(), &h);
    if (s != SANE_STATUS_GOOD) {
        std::fprintf(stderr, "qarn-scan: opening '%s' failed: %s\n", name.c_str(),
                     sane_qarnsane_strstatus(SANE_Status(s)));
        return exit_device;
    }
    int rc = exit_done;
    if (o.has_resolution)
        rc = set_option(h, "resolution", std::to_string(o.resolution), &o.resolution);
    if (rc == exit_done && !o.mode.empty())
        rc = set_option(h, "mode", "'" + o.mode + "'", o.mode.c_str());
    if (rc == exit_done && o.duplex >= 0)
        rc = set_option(h, "duplex", std::to_string(o.duplex), &o.duplex);
    if (rc == exit_done) rc = scan_pages(h, o.output);
    sane_qarnsane_cancel(h);
    sane_qarnsane_close(h);
    return rc;
}

}  // namespace

int main(int argc, char** argv) {
    options o;
    if (!parse(argc, argv, o)) {
        std::fputs("qarn-scan: --help shows the usage\n", stderr);
        return exit_arguments;
    }
    if (o.help) {
        std::fputs(usage_text, stdout);
        return exit_done;
    }
    std::string why;
    if (!o.list && !folder_takes_files(o.output, why)) {
        std::fprintf(stderr, "qarn-scan: cannot write into %s: %s\n", o.output.c_str(),
                     why.c_str());
        return exit_write;
    }
    return scan(o);
}
