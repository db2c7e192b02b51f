// What tests of the layer's scanner parts share: a private local application data folder (the
// layer's config folder and log lie below it) and the layer's log lines written during a test.
#pragma once

#include <cstddef>
#include <string>

#include "temp_folders.h"

namespace qarn::sane::test {

// A fresh temporary folder made $LOCALAPPDATA for the rest of the test program (removed at its
// end), ending with "/". Call it before the layer logs its first line, so that the log lands
// there too; later calls answer the same folder.
const std::string& use_temp_local_app_data();

using qarn::test::make_program_temp_folder;
void write_text_file(const std::string& path, const std::string& text);

// The layer's log text written after the mark was made.
class log_mark {
public:
    log_mark();
    std::string text() const;

private:
    std::string path_;
    std::size_t offset_ = 0;
};

}  // namespace qarn::sane::test
