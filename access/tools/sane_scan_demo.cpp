// qarn-scan: scans with the first (or the named) scanner through the access layer's SANE
// exports and writes every page as a PNM file.
//
//   qarn-scan [--device NAME] [--resolution DPI] [--mode TEXT] [--duplex 0|1]
//             [--output FOLDER] [--list]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "QarnSaneXY.h"

namespace {

struct options {
    std::string device, mode, output = ".";
    int resolution = 0;
    int duplex = -1;
    bool list = false;
};

void usage() {
    std::fprintf(stderr,
                 "usage: qarn-scan [--device NAME] [--resolution DPI] [--mode TEXT] "
                 "[--duplex 0|1] [--output FOLDER] [--list]\n");
}

bool parse(int argc, char** argv, options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--device" && value(o.device)) continue;
        if (a == "--mode" && value(o.mode)) continue;
        if (a == "--output" && value(o.output)) continue;
        if (a == "--resolution" && value(v)) {
            o.resolution = std::atoi(v.c_str());
            continue;
        }
        if (a == "--duplex" && value(v)) {
            o.duplex = std::atoi(v.c_str()) ? 1 : 0;
            continue;
        }
        if (a == "--list") {
            o.list = true;
            continue;
        }
        return false;
    }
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

bool set_option(SANE_Handle h, const char* name, void* value) {
    SANE_Int n = find_option(h, name);
    const SANE_Option_Descriptor* d = n ? sane_qarnsane_get_option_descriptor(h, n) : nullptr;
    if (!d) {
        std::fprintf(stderr, "qarn-scan: the device has no option '%s'\n", name);
        return false;
    }
    std::vector<char> buf(size_t(d->size > 4 ? d->size : 4) + 1, 0);
    if (d->type == SANE_TYPE_STRING)
        std::strncpy(buf.data(), static_cast<const char*>(value), buf.size() - 1);
    else
        std::memcpy(buf.data(), value, 4);
    SANE_Int info = 0;
    int s = sane_qarnsane_control_option(h, n, SANE_ACTION_SET_VALUE, buf.data(), &info);
    if (s != SANE_STATUS_GOOD) {
        std::fprintf(stderr, "qarn-scan: setting '%s' failed: %s\n", name,
                     sane_qarnsane_strstatus(SANE_Status(s)));
        return false;
    }
    return true;
}

bool write_page(const std::string& path, const SANE_Parameters& p,
                const std::vector<unsigned char>& data) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const char* magic = p.depth == 1 ? "P4" : (p.format == SANE_FRAME_RGB ? "P6" : "P5");
    std::fprintf(f, "%s\n%d %d\n", magic, p.pixels_per_line, p.lines);
    if (p.depth != 1) std::fprintf(f, "255\n");
    size_t row = p.depth == 1 ? size_t(p.pixels_per_line + 7) / 8
                              : size_t(p.pixels_per_line) * (p.format == SANE_FRAME_RGB ? 3 : 1);
    bool ok = true;
    for (int y = 0; y < p.lines && ok; ++y) {
        size_t at = size_t(y) * size_t(p.bytes_per_line);
        if (at + row > data.size()) break;
        std::vector<unsigned char> line(data.begin() + long(at), data.begin() + long(at + row));
        // SANE's 1-bit lines are 1 = black, as PBM has them.
        ok = std::fwrite(line.data(), 1, row, f) == row;
    }
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    options o;
    if (!parse(argc, argv, o)) {
        usage();
        return 2;
    }
    SANE_Int version = 0;
    if (sane_qarnsane_init(&version, nullptr) != SANE_STATUS_GOOD) {
        std::fprintf(stderr, "qarn-scan: the access layer did not start\n");
        return 1;
    }
    int rc = 1;
    const SANE_Device** devices = nullptr;
    SANE_Handle h = nullptr;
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
        sane_qarnsane_exit();
        return 1;
    }
    for (int i = 0; o.list && devices[i]; ++i)
        std::printf("%s\t%s\t%s\t%s\n", devices[i]->name, devices[i]->vendor, devices[i]->model,
                    devices[i]->type);
    if (o.list) {
        sane_qarnsane_exit();
        return 0;
    }
    std::string name = o.device.empty() && devices[0] ? devices[0]->name : o.device;
    if (name.empty()) {
        std::fprintf(stderr, "qarn-scan: no scanner found\n");
        sane_qarnsane_exit();
        return 1;
    }
    s = sane_qarnsane_open(name.c_str(), &h);
    if (s != SANE_STATUS_GOOD) {
        std::fprintf(stderr, "qarn-scan: opening '%s' failed: %s\n", name.c_str(),
                     sane_qarnsane_strstatus(SANE_Status(s)));
        sane_qarnsane_exit();
        return 1;
    }
    bool ok = true;
    if (o.resolution > 0) ok = set_option(h, "resolution", &o.resolution) && ok;
    if (!o.mode.empty()) ok = set_option(h, "mode", const_cast<char*>(o.mode.c_str())) && ok;
    if (o.duplex >= 0) ok = set_option(h, "duplex", &o.duplex) && ok;
    int pages = 0;
    if (ok && (s = sane_qarnsane_start(h)) == SANE_STATUS_GOOD) {
        SANE_Parameters p;
        while (sane_qarnsane_get_parameters(h, &p) == SANE_STATUS_GOOD) {
            std::vector<unsigned char> data;
            std::vector<unsigned char> chunk(512 * 1024);
            SANE_Int got = 0;
            while ((s = sane_qarnsane_read(h, chunk.data(), SANE_Int(chunk.size()), &got)) ==
                   SANE_STATUS_GOOD)
                data.insert(data.end(), chunk.begin(), chunk.begin() + got);
            if (s == SANE_STATUS_EOF) data.insert(data.end(), chunk.begin(), chunk.begin() + got);
            if (s == SANE_STATUS_EOF && data.empty()) break;  // no page after all
            if (s != SANE_STATUS_EOF) {
                std::fprintf(stderr, "qarn-scan: reading page %d failed: %s\n", pages + 1,
                             sane_qarnsane_strstatus(SANE_Status(s)));
                break;
            }
            char file[64];
            std::snprintf(file, sizeof(file), "/page-%03d.pnm", ++pages);
            if (!write_page(o.output + file, p, data)) {
                std::fprintf(stderr, "qarn-scan: writing %s%s failed\n", o.output.c_str(), file);
                break;
            }
            std::printf("%s%s\n", o.output.c_str(), file);
        }
        rc = pages > 0 ? 0 : 1;
    } else if (ok) {
        std::fprintf(stderr, "qarn-scan: starting the scan failed: %s\n",
                     sane_qarnsane_strstatus(SANE_Status(s)));
    }
    sane_qarnsane_cancel(h);
    sane_qarnsane_close(h);
    sane_qarnsane_exit();
    return rc;
}
