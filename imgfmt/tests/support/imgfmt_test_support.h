// Helpers of the image-format tests: a temporary folder per test, test pictures with a pattern
// in every type, pixel comparison through the base library's pixel reader, file bytes, and other
// programs run without a shell to check the files written.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "QarnImgFmt.h"

namespace qarn::imgfmt::test {

struct ImageDeleter {
    void operator()(LumoImageRecord* image) const { LumoBase_DestroyImage(image); }
};
using ImagePtr = std::unique_ptr<LumoImageRecord, ImageDeleter>;

// A picture whose pixels depend on x and y: colour bands for the colour types, a gray ramp for
// gray, a checkerboard of 3-pixel squares for binary; alpha varies for the alpha types.
ImagePtr make_pattern(LumoUInt width, LumoUInt height, LumoUInt type,
                      LumoUInt origin = LUMO_ORIGIN_TOP_LEFT, LumoUInt dpi = 200);
LumoImageInfo info_of(LumoImage image);
LumoUInt dpi_of(LumoImage image, LumoUInt* y = nullptr);
// Largest difference of any red, green, blue (and, with alpha, alpha) byte, -1 on a size
// mismatch.
int max_difference(LumoImage a, LumoImage b, bool withAlpha = false);

// A fresh folder under the temporary folder, removed with everything in it at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    std::vector<std::string> entries() const;

private:
    std::string path_;
};

std::vector<unsigned char> read_bytes(const std::string& path);
void write_bytes(const std::string& path, const std::vector<unsigned char>& bytes);

// Runs the program (absolute path) with the arguments; its standard output (and, when asked,
// its standard error too) and the exit status.
struct RunResult {
    int status = -1;
    std::string output;
};
RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      bool withErrors = false);
bool program_exists(const std::string& program);

}  // namespace qarn::imgfmt::test
