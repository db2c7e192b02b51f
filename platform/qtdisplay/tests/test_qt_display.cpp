// The platform Qt would start, asked as Qt picks it: usable only where Qt would start it, the
// reason in words where not; a platform that cannot be asked first is refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "qarn_qtdisplay/qt_display.h"

namespace {

struct variable {
    const char* name;
    const char* value;  // null: unset
};

// Sets the variables for the life of the object, then puts the old values back.
class environment {
public:
    explicit environment(const std::vector<variable>& set) {
        for (const variable& v : set) {
            const char* old = std::getenv(v.name);
            saved_.push_back({v.name, old ? std::string(old) : std::string(), old != nullptr});
            if (v.value)
                setenv(v.name, v.value, 1);
            else
                unsetenv(v.name);
        }
    }
    ~environment() {
        for (const saved& s : saved_) {
            if (s.had)
                setenv(s.name.c_str(), s.value.c_str(), 1);
            else
                unsetenv(s.name.c_str());
        }
    }

private:
    struct saved {
        std::string name, value;
        bool had;
    };
    std::vector<saved> saved_;
};

TEST(QtDisplay, OnlyAPlatformQtWouldStartIsUsable) {
    const struct {
        std::vector<variable> env;
        const char* platform;  // "" when not usable
        const char* problem;   // a part of the reason
    } rows[] = {
        {{{"QT_QPA_PLATFORM", "offscreen"}}, "offscreen", ""},
        {{{"QT_QPA_PLATFORM", "OffScreen:fontengine=freetype"}}, "OffScreen", ""},
        {{{"QT_QPA_PLATFORM", "minimal"}}, "minimal", ""},
        {{{"QT_QPA_PLATFORM", "nonexistent;offscreen"}}, "offscreen", ""},
        {{{"QT_QPA_PLATFORM", "nonexistent"}}, "", "no platform plug-in \"nonexistent\""},
        {{{"QT_QPA_PLATFORM", "wayland"}, {"WAYLAND_DISPLAY", "wayland-0"}}, "", "wayland"},
        {{{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", nullptr}}, "", "DISPLAY is not set"},
        {{{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":9999"}}, "", "DISPLAY=:9999 does not answer"},
        {{{"QT_QPA_PLATFORM", "eglfs"}}, "", "cannot ask Qt's platform \"eglfs\""},
        // Without a choice, Qt takes the session's type and then xcb.
        {{{"QT_QPA_PLATFORM", nullptr}, {"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", nullptr}},
         "",
         "DISPLAY is not set"},
        {{{"QT_QPA_PLATFORM", nullptr}, {"XDG_SESSION_TYPE", nullptr}, {"DISPLAY", nullptr}},
         "",
         "DISPLAY is not set"},
    };
    for (const auto& row : rows) {
        const environment env(row.env);
        const qarn::qtdisplay::display_hold hold;
        const std::string label = std::string(row.env[0].value ? row.env[0].value : "(unset)");
        EXPECT_EQ(hold.platform(), row.platform) << label;
        EXPECT_EQ(hold.usable(), *row.platform != 0) << label;
        EXPECT_NE(hold.problem().find(row.problem), std::string::npos)
            << label << ": " << hold.problem();
    }
}

}  // namespace
