/*
 * Builds test pictures, reads their properties and pixels back through the base library, and
 * handles the files and outside programs the tests need. Pictures are drawn in one RGBA layout and
 * converted, so one drawing routine serves every type. Failures of the base library in building a
 * picture or reading its info are recorded with EXPECT, so the helper still returns and the test
 * goes on. TempDir owns its folder from construction to destruction, and paths from it are valid
 * only that long.
 */
#include "imgfmt_test_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

// POSIX leaves this declaration to the program; run_program hands it on so that the child gets the
// same environment.
extern char** environ;

namespace qarn::imgfmt::test {

ImagePtr make_pattern(LumoUInt width, LumoUInt height, LumoUInt type, LumoUInt origin,
                      LumoUInt dpi) {
    // Built top-left as RGBA, then converted by the base library into the wanted type.
    LumoImage rgba = nullptr;
    EXPECT_EQ(LumoBase_CreateImage(width, height, LUMO_IMAGE_RGBA, LUMO_ORIGIN_TOP_LEFT, &rgba),
              LUMO_OK);
    LumoImageInfo ii = info_of(rgba);
    unsigned char* data = nullptr;
    LumoBase_GetImageData(rgba, &data);
    for (LumoUInt y = 0; y < height; ++y) {
        for (LumoUInt x = 0; x < width; ++x) {
            // Rows are found through widthStep, not width * 4, and the size_t casts widen the
            // products before they can overflow.
            unsigned char* p = data + size_t(y) * ii.widthStep + 4 * size_t(x);
            if (type == LUMO_IMAGE_BINARY) {
                // At x = 4, y = 1 the sum is 1 + 0, odd, so the pixel is white; at x = 4, y = 4 it
                // is 2 and black.
                unsigned char v = ((x / 3 + y / 3) % 2) ? 255 : 0;
                p[0] = p[1] = p[2] = v;
            } else if (type == LUMO_IMAGE_GRAY) {
                // The ramp wraps: x = 37 in row 0 gives 259 % 256 = 3.
                p[0] = p[1] = p[2] = (unsigned char)((x * 7 + y * 3) % 256);
            } else {
                // Smooth bands, so that lossy coding stays close.
                p[0] = (unsigned char)(x * 255 / (width > 1 ? width - 1 : 1));
                // The last row reaches exactly 255. The test on height keeps a picture one pixel
                // high from dividing by zero, as the one on width does for red.
                p[1] = (unsigned char)(y * 255 / (height > 1 ? height - 1 : 1));
                // Blue falls from 255 to 128 as red rises from 0 to 255.
                p[2] = (unsigned char)(255 - p[0] / 2);
            }
            // Alpha runs from 128 to 255 along the diagonals, so no pixel is fully transparent.
            p[3] = (type == LUMO_IMAGE_BGRA || type == LUMO_IMAGE_RGBA)
                       ? (unsigned char)(128 + (x + y) % 128)
                       : 255;
        }
    }
    LumoImage out = nullptr;
    EXPECT_EQ(LumoBase_CloneImage(rgba, type, origin, &out), LUMO_OK);
    LumoBase_DestroyImage(rgba);
    LumoBase_SetImageDpi(out, dpi, dpi);
    return ImagePtr(out);
}

LumoImageInfo info_of(LumoImage image) {
    LumoImageInfo info{};
    EXPECT_EQ(LumoBase_GetImageInfo(image, &info), LUMO_OK);
    return info;
}

LumoUInt dpi_of(LumoImage image, LumoUInt* y) {
    LumoUInt x = 0, yy = 0;
    EXPECT_EQ(LumoBase_GetImageDpi(image, &x, &yy), LUMO_OK);
    if (y) *y = yy;
    return x;
}

// Both pictures are read pixel by pixel through the base library, so their types and row layouts
// need not match.
int max_difference(LumoImage a, LumoImage b, bool withAlpha) {
    LumoImageInfo ia = info_of(a), ib = info_of(b);
    if (ia.width != ib.width || ia.height != ib.height) return -1;
    int worst = 0;
    for (LumoUInt y = 0; y < ia.height; ++y) {
        for (LumoUInt x = 0; x < ia.width; ++x) {
            unsigned char pa[4], pb[4];
            LumoBase_GetImagePixel(a, x, y, pa);
            LumoBase_GetImagePixel(b, x, y, pb);
            for (int c = 0; c < (withAlpha ? 4 : 3); ++c) {
                int d = std::abs(int(pa[c]) - int(pb[c]));
                if (d > worst) worst = d;
            }
        }
    }
    return worst;
}

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/imgfmt-test-XXXXXX";
    // mkdtemp writes the chosen name over the X characters, so it needs a writable buffer ending
    // in zero. If it fails, path_ stays empty and the destructor removes nothing.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data())) path_ = buffer.data();
    EXPECT_FALSE(path_.empty());
}

// Contents go first, because rmdir removes only an empty folder.
static void remove_tree(const std::string& path) {
    DIR* dir = ::opendir(path.c_str());
    if (dir) {
        while (dirent* e = ::readdir(dir)) {
            std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            std::string child = path + "/" + name;
            struct stat st;
            // lstat does not follow links, so a link to a folder is itself unlinked and the folder
            // it points to is left alone.
            if (::lstat(child.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                remove_tree(child);
            else
                ::unlink(child.c_str());
        }
        ::closedir(dir);
    }
    ::rmdir(path.c_str());
}

TempDir::~TempDir() {
    if (!path_.empty()) remove_tree(path_);
}

// Names come in the order readdir gives, unsorted, and include subfolders.
std::vector<std::string> TempDir::entries() const {
    std::vector<std::string> names;
    DIR* dir = ::opendir(path_.c_str());
    if (!dir) return names;
    while (dirent* e = ::readdir(dir)) {
        std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

// A file that cannot be opened yields an empty vector.
std::vector<unsigned char> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

void write_bytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

bool program_exists(const std::string& program) { return ::access(program.c_str(), X_OK) == 0; }

// The status stays -1 when the pipe or the start fails, and is also -1 when a signal ends the
// program.
RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      bool withErrors) {
    RunResult result;
    int fds[2];
    if (::pipe(fds) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // These actions run in the child, in the order added, before the program starts.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    if (withErrors)
        posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    else
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The pointers borrow from program and args, which outlive the call; the closing null ends the
    // list.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    // The parent closes its own write end before reading, since the read loop sees the end only
    // when no write end is left open.
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc == 0) {
        char buffer[4096];
        // Output is drained before waiting: a child that fills the pipe would block, and waiting
        // first would then never return.
        ssize_t n;
        while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) result.output.append(buffer, n);
        int status = 0;
        ::waitpid(pid, &status, 0);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    ::close(fds[0]);
    return result;
}

}  // namespace qarn::imgfmt::test
