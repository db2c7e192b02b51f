/*
 * Draws pages with Qt, turns them into base-library images and reads their bytes back, so that
 * tests can compare pixels and recognised words. A page usually goes from draw_page, through
 * turned where needed, to to_image; rgb_pixels brings an image to one layout before raw_rows
 * copies it. Other helpers run programs with their output caught in a file, and make folders and a
 * registry file for the settings. The state they share belongs to the whole process: the Qt
 * application, descriptors 1 and 2, the environment and the list of folders to remove at exit.
 */
#include "ocr_test_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QTransform>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

// Handing this on to posix_spawn lets child programs see variables set during a test, such as
// QARN_REGISTRY.
extern char** environ;

namespace qarn::ocr::test {

namespace {

// Built at the first call and kept until the process ends. Qt holds on to argc and argv for the
// application's life, hence the statics.
QGuiApplication& application() {
    static int argc = 1;
    static char name[] = "ocr_tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        // This must come before the constructor, which picks the platform plugin; "offscreen"
        // needs no display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    return *app;
}

// A name for mkstemp in the test's own temp folder.
std::string temp_name(const char* stem) {
    // An empty TMPDIR counts as unset. mkstemp later replaces the six X's in place, so callers
    // pass it the string's own buffer.
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/" + stem + "-XXXXXX";
}

}  // namespace

QImage draw_page(const std::vector<std::string>& lines, const char* family, int point_size,
                 int width, int height) {
    // Qt needs a QGuiApplication before text can be drawn on an image.
    application();
    QImage page(width, height, QImage::Format_RGB888);
    // 300 / 0.0254 is 11811.02, which gives 11811 dots per metre. It is set before the painter
    // opens because point sizes are scaled by the image's resolution: 12 points become 50 pixels.
    const int dots_per_metre = int(page_dpi / 0.0254 + 0.5);
    page.setDotsPerMeterX(dots_per_metre);
    page.setDotsPerMeterY(dots_per_metre);
    page.fill(Qt::white);
    QPainter painter(&page);
    QFont font(family);
    font.setPointSize(point_size);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const int line_height = painter.fontMetrics().height() * 3 / 2;
    // drawText takes the baseline, so one line height is added to the half-inch margin. With a
    // font height of 59 the step is 88, and the baselines lie at 238, 326 and so on; lines beyond
    // the page height are cut off.
    int y = page_dpi / 2 + line_height;
    for (const std::string& line : lines) {
        painter.drawText(page_dpi / 2, y, QString::fromStdString(line));
        y += line_height;
    }
    return page;
}

QImage turned(const QImage& page, int degrees) {
    if (degrees == 0) return page;
    // The y axis points down, so a positive angle turns clockwise; 90 and 270 degrees swap width
    // and height.
    QImage out = page.transformed(QTransform().rotate(degrees));
    out.setDotsPerMeterX(page.dotsPerMeterX());
    out.setDotsPerMeterY(page.dotsPerMeterY());
    return out;
}

LumoImage to_image(const QImage& page, LumoUInt type, LumoUInt origin) {
    // QImage pads its rows to four bytes, so the real step goes into the info: 301 pixels take 903
    // bytes in a row of 904. The info describes this source, while type and origin describe the
    // image to be made.
    const QImage rgb = page.convertToFormat(QImage::Format_RGB888);
    const LumoImageInfo info{LumoUInt(rgb.width()), LumoUInt(rgb.height()), LUMO_IMAGE_RGB,
                             LumoUInt(rgb.bytesPerLine()), LUMO_ORIGIN_TOP_LEFT};
    LumoImage image = nullptr;
    if (LumoBase_CreateImageFromData(rgb.constBits(), &info, nullptr, type, origin, &image) !=
        LUMO_OK)
        return nullptr;
    LumoBase_SetImageDpi(image, page_dpi, page_dpi);
    return image;
}

// Cloning to one type and origin makes images with different row orders comparable. A failed clone
// gives an empty vector.
std::vector<unsigned char> rgb_pixels(LumoImage image) {
    LumoImage clone = nullptr;
    if (LumoBase_CloneImage(image, LUMO_IMAGE_RGB, LUMO_ORIGIN_TOP_LEFT, &clone) != LUMO_OK)
        return {};
    std::vector<unsigned char> out = raw_rows(clone);
    LumoBase_DestroyImage(clone);
    return out;
}

std::vector<unsigned char> raw_rows(LumoImage image) {
    LumoImageInfo info{};
    unsigned char* data = nullptr;
    if (LumoBase_GetImageInfo(image, &info) != LUMO_OK ||
        LumoBase_GetImageData(image, &data) != LUMO_OK)
        return {};
    // The "<=" leans on the order of the type constants: binary and gray are already handled when
    // it is reached.
    const size_t bits = info.type == LUMO_IMAGE_BINARY ? 1
                        : info.type == LUMO_IMAGE_GRAY ? 8
                        : info.type <= LUMO_IMAGE_RGB  ? 24
                                                       : 32;
    // Rounded up to whole bytes, so a binary row of 300 pixels takes 38. The padding up to
    // widthStep is left out, as its content says nothing about the picture.
    const size_t row = (info.width * bits + 7) / 8;
    std::vector<unsigned char> out;
    // Rows come in memory order whatever the origin, so byte-wise comparison needs images of the
    // same origin.
    for (LumoUInt y = 0; y < info.height; ++y)
        out.insert(out.end(), data + size_t(y) * info.widthStep,
                   data + size_t(y) * info.widthStep + row);
    return out;
}

std::vector<std::string> words_of(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        // The cast is needed because isalnum is undefined for negative char values. Any other
        // character ends a word: "Don't 12" gives "don", "t" and "12".
        if (std::isalnum(static_cast<unsigned char>(c))) {
            word += char(std::tolower(static_cast<unsigned char>(c)));
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    // A text that ends in a letter or digit has no separator to push its last word.
    if (!word.empty()) words.push_back(word);
    return words;
}

// The wanted words must be lower case, since just the text is lowered. A wanted word counts once
// however often it occurs: "The fox, the dog" with "the" and "cat" gives 1.
size_t found_words(const std::string& text, const std::vector<std::string>& wanted) {
    const std::vector<std::string> got = words_of(text);
    size_t found = 0;
    for (const std::string& w : wanted)
        for (const std::string& g : got)
            if (g == w) {
                ++found;
                break;
            }
    return found;
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string temp_folder() {
    char path[4096];
    if (LumoBase_GetTmpPath(path, sizeof path) != LUMO_OK) return {};
    return path;
}

// A folder that cannot be opened gives an empty list too, and the order of the names is whatever
// readdir returns.
std::vector<std::string> entries(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return names;
    while (dirent* entry = readdir(dir))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.push_back(entry->d_name);
    closedir(dir);
    return names;
}

// Output goes to a file and not a pipe, so a talkative child cannot block on a full pipe while
// this process waits. argv needs at least the program's path, as PATH is not searched.
int run_program(const std::vector<std::string>& argv, std::string* output) {
    std::string made = temp_name("ocr-run");
    char* capture = made.data();
    const int fd = mkstemp(capture);
    if (fd < 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fd, 1);
    posix_spawn_file_actions_adddup2(&actions, fd, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    // -1 does not read as a normal exit, so a program that could not be spawned gives -1, as does
    // one killed by a signal.
    int status = -1;
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) == 0)
        waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    close(fd);
    if (output) *output = read_file(capture);
    unlink(capture);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ofd_page_text(const std::string& path, unsigned page) {
    const std::string part = "Doc_0/Pages/Page_" + std::to_string(page) + "/Content.xml";
    std::string xml;
    EXPECT_EQ(run_program({"/usr/bin/unzip", "-p", path, part}, &xml), 0) << part;
    // fresh_folder empties the folder, so the part from an earlier call is gone.
    const std::string file = fresh_folder("ofd-part") + "/Content.xml";
    std::ofstream(file) << xml;
    std::string report;
    EXPECT_EQ(run_program({"/usr/bin/xmllint", "--noout", file}, &report), 0) << report << xml;
    std::string text;
    // local-name() finds the elements whatever namespace the part declares; a plain //TextCode
    // would miss them in a default namespace.
    run_program({"/usr/bin/xmllint", "--xpath", "//*[local-name()='TextCode']/text()", file},
                &text);
    return text;
}

void quiet_test::SetUp() {
    // Qt's own start-up notes are the test's business, not the library's: made before capture.
    application();
    // Text buffered before the test would otherwise be flushed into the capture file and counted
    // against it.
    fflush(stdout);
    fflush(stderr);
    std::string made = temp_name("ocr-quiet");
    char* path = made.data();
    const int fd = mkstemp(path);
    // Leaving here keeps both saved descriptors at -1, which TearDown checks before it restores
    // them.
    ASSERT_GE(fd, 0);
    capture_ = path;
    saved_out_ = dup(1);
    saved_err_ = dup(2);
    dup2(fd, 1);
    dup2(fd, 2);
    close(fd);
}

void quiet_test::TearDown() {
    // Flushed while still redirected, so that text the test left in the buffers is caught as well.
    fflush(stdout);
    fflush(stderr);
    if (saved_out_ >= 0) dup2(saved_out_, 1);
    if (saved_err_ >= 0) dup2(saved_err_, 2);
    if (saved_out_ >= 0) close(saved_out_);
    if (saved_err_ >= 0) close(saved_err_);
    // By now the real output is back, so the failure messages below reach the user and not the
    // capture file.
    const std::string printed = read_file(capture_);
    unlink(capture_.c_str());
    EXPECT_EQ(printed, "") << "printed during the test";
    EXPECT_EQ(entries(temp_folder()), std::vector<std::string>{}) << "left in the temp folder";
}

// The process id keeps test programs running side by side apart. The same name in one process
// gives the same folder again, emptied of files and links; subfolders stay.
std::string fresh_folder(const std::string& name) {
    const std::string folder = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                               "/" + name + "-" + std::to_string(getpid());
    // The folders go with the program, whatever its tests gave (not with a forked child).
    static std::vector<std::string>* made = [] {
        static std::vector<std::string> list;
        static const pid_t maker = getpid();
        // Registered after the list is built, so at exit the handler runs before the list is
        // destroyed.
        std::atexit([] {
            std::error_code ec;
            if (getpid() == maker)
                for (const std::string& f : list) std::filesystem::remove_all(f, ec);
        });
        return &list;
    }();
    // A folder that was already there is not listed, so it is not removed at exit, and a repeated
    // name is listed once.
    if (mkdir(folder.c_str(), 0755) == 0) made->push_back(folder);
    for (const std::string& entry : entries(folder)) unlink((folder + "/" + entry).c_str());
    return folder;
}

void use_registry(const std::vector<std::string>& values) {
    const std::string registry = fresh_folder("ocr-registry") + "/registry.ini";
    std::ofstream file(registry);
    file << "[Software\\TERVANAScan]\n";
    for (const std::string& line : values) file << line << "\n";
    // Closed before the variable points to it, so a reader finds the complete file.
    file.close();
    setenv("QARN_REGISTRY", registry.c_str(), 1);
}

void clear_registry() { unsetenv("QARN_REGISTRY"); }

std::string test_binary(const std::string& name) {
    const char* build = std::getenv("QARN_BINARY_DIR");
    return std::string(build ? build : ".") + "/bin/tests/" + name;
}

bool no_children() {
    int status = 0;
    // waitpid returns 0 for a running child and the id of an ended one, which it also reaps;
    // ECHILD alone means there is none. An ended child therefore makes one call false and is gone
    // at the next.
    return waitpid(-1, &status, WNOHANG) < 0 && errno == ECHILD;
}

}  // namespace qarn::ocr::test

// Fontconfig keeps its font cache for the life of the process that drew the test pages.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    // LeakSanitizer calls this function by its fixed name. The pattern covers leaks with that
    // library in their allocation stack; others are still reported.
    return "leak:libfontconfig.so\n";
}
