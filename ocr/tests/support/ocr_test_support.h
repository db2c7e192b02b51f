// Test pages drawn at 300 dpi with known words, their forms as base-library images, and the
// fixture every OCR test runs in: stdout and stderr captured, the temp folder checked empty.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <string>
#include <vector>

#include "QarnBase.h"

namespace qarn::ocr::test {

constexpr int page_dpi = 300;

// A white page of the given size in pixels with the lines drawn in the font family at the point
// size (300 dpi), black, left-aligned from the top.
QImage draw_page(const std::vector<std::string>& lines, const char* family, int point_size,
                 int width, int height);

// The page turned clockwise by 0, 90, 180 or 270 degrees.
QImage turned(const QImage& page, int degrees);

// A base-library image of the page in the type and origin, at 300 dpi; null on failure.
LumoImage to_image(const QImage& page, LumoUInt type, LumoUInt origin);

// The image's pixels in top-left RGB: for comparing two images of one type.
std::vector<unsigned char> rgb_pixels(LumoImage image);

// Every raw byte of the image's rows (as many as its rows hold pixels).
std::vector<unsigned char> raw_rows(LumoImage image);

// The words of a text, in order, lower-cased letters and digits only.
std::vector<std::string> words_of(const std::string& text);

// How many of the wanted words the text holds.
size_t found_words(const std::string& text, const std::vector<std::string>& wanted);

std::string read_file(const std::string& path);
std::string temp_folder();
// The entries of a folder ("." and ".." left out).
std::vector<std::string> entries(const std::string& folder);

// Runs a program by absolute path with its arguments; its exit status and what it printed.
int run_program(const std::vector<std::string>& argv, std::string* output);

// The text layer of page i of an OFD package, as unzip and xmllint read it: the words of its
// text objects, one a line; the part must parse (a failure of the test otherwise).
std::string ofd_page_text(const std::string& path, unsigned page);

// Captures file descriptors 1 and 2 for the test body and fails the test when anything reached
// them; fails it too when the per-user temp folder is not empty afterwards.
class quiet_test : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

private:
    int saved_out_ = -1;
    int saved_err_ = -1;
    std::string capture_;
};

// A folder of its own for the files one test writes.
std::string fresh_folder(const std::string& name);

// Points $QARN_REGISTRY at a registry stand-in holding these "key=value" lines of the OCR
// library's section, for the rest of the test program (until clear_registry).
void use_registry(const std::vector<std::string>& values);
void clear_registry();

// A program or library built beside the test programs.
std::string test_binary(const std::string& name);

// True when the process has no child left, ended or not.
bool no_children();

}  // namespace qarn::ocr::test
