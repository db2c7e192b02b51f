// The ini profile store: its line format for the one ini text reader, and its writer over whole
// files.
//
// A file is read into an ordered list of sections, each with its header line as read and its
// ordered key/value pairs exactly as written; every change rewrites the whole file. The rewrite
// goes to a temporary file in the same folder that is flushed to disk and then renamed over the
// old file, so readers and crashes see either the old file or the new one, never a part. Writers
// of one folder are serialised across threads and processes by an advisory lock on the folder.
#include "qarnbase/profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "library_log.h"
#include "path_internal.h"
#include "qarnbase_core/file_rewrite.h"
#include "qarnbase_core/ini_text.h"

namespace {

using IniFile = qarn::base::ini::document;
using IniSection = qarn::base::ini::section;
using qarn::base::ini::read_result;

constexpr size_t kSectionBuffer = 256;   // "[" + name + "]" + terminator
constexpr size_t kIntValueBuffer = 256;  // integer values of up to 255 characters

// The store's file format: lines of up to 2047 bytes (a longer line is read in pieces, each a
// line of its own), ";" comments in the first column only, section lines kept whole, keys and
// values exactly as written.
constexpr qarn::base::ini::dialect kStoreFormat{
    2047, "", {";", ""}, qarn::base::ini::section_rule::whole_line, qarn::base::ini::pair_rule::raw,
    "="};

// "[name]", or false when the name is longer than the store's 253 characters.
bool bracketed(const char* section, std::string& out) {
    size_t len = strlen(section);
    if (len + 3 > kSectionBuffer) return false;
    out.reserve(len + 2);
    out = "[";
    out += section;
    out += "]";
    return true;
}

// IniParseFile: reads the whole file; a missing file is told apart from one that exists but
// cannot be read, so that no change ever replaces an unreadable file. A pair before the first
// section belongs to nothing and is dropped.
read_result read_ini(const char* path, IniFile& file) {
    read_result result = qarn::base::ini::read_file(path, kStoreFormat, file);
    if (!file.empty() && !file.front().name) file.erase(file.begin());
    return result;
}

std::string serialise(const IniFile& file) {
    std::string text;
    for (const IniSection& s : file) {
        text += *s.name;
        text += '\n';
        for (const auto& kv : s.pairs) {
            text += kv.key;
            text += '=';
            text += kv.value;
            text += '\n';
        }
    }
    return text;
}

bool write_all(int fd, const std::string& text) {
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= size_t(n);
    }
    return true;
}

// The file that a rewrite replaces: the target of a symbolic link, so that the link survives.
std::string rewrite_target(const char* path) {
    struct stat st;
    if (lstat(path, &st) == 0 && S_ISLNK(st.st_mode)) {
        char* real = realpath(path, nullptr);
        if (real != nullptr) {
            std::string target(real);
            free(real);
            return target;
        }
    }
    return path;
}

std::string folder_of(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Permissions of the new file: those of the file it replaces, else the user's alone (settings
// files hold such things as the login's password hash).
mode_t new_file_mode(const std::string& target) {
    struct stat st;
    if (stat(target.c_str(), &st) == 0) return st.st_mode & 07777;
    return 0600;
}

// IniWriteValue: replaces the file with the serialised list through a temporary file in the
// same folder. The old file stays whole on every failure.
LumoUInt write_ini(const char* path, const IniFile& file) {
    std::string target = rewrite_target(path);
    // The rename would replace a file that may not be written, as long as the folder may be:
    // the file's own right decides, as it would for a write in place.
    if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT) {
        qarn::base::log_error("IniWriteValue: fopen fail %s errno=%d", path, errno);
        return LUMO_ERR_FILE_ACCESS;
    }
    std::string folder = folder_of(target);
    std::string tmpl = qarn::base::temporary_template(target);
    std::vector<char> tmpPath(tmpl.begin(), tmpl.end());
    tmpPath.push_back('\0');

    int fd = mkstemp(tmpPath.data());
    if (fd < 0) {
        qarn::base::log_error("IniWriteValue: fopen fail %s errno=%d", path, errno);
        return LUMO_ERR_FILE_ACCESS;
    }
    bool ok =
        fchmod(fd, new_file_mode(target)) == 0 && write_all(fd, serialise(file)) && fsync(fd) == 0;
    int err = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && rename(tmpPath.data(), target.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        unlink(tmpPath.data());
        qarn::base::log_error("IniWriteValue: write fail %s errno=%d", path, err);
        return LUMO_ERR_FILE_ACCESS;
    }
    int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {  // makes the rename itself durable
        fsync(dirFd);
        close(dirFd);
    }
    return LUMO_OK;
}

IniSection* find_section(IniFile& file, const std::string& name) {
    return qarn::base::ini::find_section(file, name, qarn::base::ini::match::exact);
}

std::string* find_value(IniSection& section, const char* key) {
    return qarn::base::ini::find_value(section, key, qarn::base::ini::match::exact);
}

bool has_line_break(const char* text) { return strpbrk(text, "\r\n") != nullptr; }

// What the format can carry: no line breaks anywhere, a key that reads back as itself, and a
// pair line that the reader takes whole (a longer one would come back cut, its rest a key).
bool storable(const char* section, const char* key, const char* value) {
    if (has_line_break(section) || has_line_break(key) || has_line_break(value)) return false;
    if (strlen(key) + 1 + strlen(value) > kStoreFormat.line_bytes) return false;
    return strchr(key, '=') == nullptr && key[0] != '[' && key[0] != ';';
}

// Reads, changes and rewrites the file under the folder lock. A missing file reads as empty; a
// file that exists but cannot be read or written, and one whose folder cannot be locked, are
// left alone (4).
template <typename Change>
LumoUInt modify_ini(const char* path, Change change) {
    std::string target = rewrite_target(path);
    // Without the lock (a folder that cannot be opened, a lock another user's or held too long)
    // no change is made: it would race the others.
    qarn::base::folder_lock lock(target);
    if (lock.error() != 0) {
        // A missing folder is the failed open of the file that the store has always reported.
        const bool missing = lock.error() == ENOENT || lock.error() == ENOTDIR;
        qarn::base::log_error("IniWriteValue: %s fail %s errno=%d", missing ? "fopen" : "lock",
                              path, lock.error());
        return LUMO_ERR_FILE_ACCESS;
    }
    qarn::base::remove_stale_temporaries(target);
    IniFile file;
    if (read_ini(path, file) == read_result::unreadable) return LUMO_ERR_FILE_ACCESS;
    change(file);
    return write_ini(path, file);
}

// IniGetValue: the value found, or the default, into `out`.
LumoUInt get_value(const char* path, const char* section, const char* key, const char* def,
                   std::string& out) {
    out = def;
    std::string name;
    if (!bracketed(section, name)) return LUMO_ERR_INVALID_ARG;
    struct stat st;
    if (stat(path, &st) != 0 && errno == ENOENT) return LUMO_ERR_NOT_FOUND;
    IniFile file;
    if (read_ini(path, file) != read_result::ok) return LUMO_ERR_FILE_ACCESS;
    if (IniSection* s = find_section(file, name))
        if (const std::string* v = find_value(*s, key)) out = *v;
    return LUMO_OK;
}

// Decimal reading with leading blanks and one sign, stopping at the first non-digit, clamped to
// the 32-bit range.
LumoInt parse_int(const std::string& text) {
    long long v = strtoll(text.c_str(), nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return LumoInt(v);
}

}  // namespace

LUMOBASE_API LumoUInt LumoBase_GetProfileInt(const char* path, const char* section, const char* key,
                                             LumoInt defaultValue, LumoInt* value) {
    if (path == nullptr || section == nullptr || key == nullptr || value == nullptr)
        return LUMO_ERR_INVALID_ARG;
    char def[16];
    snprintf(def, sizeof def, "%d", defaultValue);
    std::string text;
    LumoUInt rc = get_value(qarn::base::system_path(path).c_str(), section, key, def, text);
    if (rc == LUMO_OK && text.size() >= kIntValueBuffer) rc = LUMO_ERR_FAIL;
    *value = rc == LUMO_OK ? parse_int(text) : defaultValue;
    return rc;
}

LUMOBASE_API LumoUInt LumoBase_GetProfileString(const char* path, const char* section,
                                                const char* key, const char* defaultValue,
                                                char* buffer, LumoUInt size) {
    if (path == nullptr || section == nullptr || key == nullptr || defaultValue == nullptr ||
        buffer == nullptr || size == 0)
        return LUMO_ERR_INVALID_ARG;
    std::string text;
    LumoUInt rc =
        get_value(qarn::base::system_path(path).c_str(), section, key, defaultValue, text);
    if (rc == LUMO_ERR_INVALID_ARG) return rc;
    if (text.size() >= size) {
        buffer[0] = '\0';
        return LUMO_ERR_FAIL;
    }
    memcpy(buffer, text.c_str(), text.size() + 1);
    return rc;
}

LUMOBASE_API LumoUInt LumoBase_SetProfileInt(const char* path, const char* section, const char* key,
                                             LumoInt value) {
    char text[16];
    snprintf(text, sizeof text, "%d", value);
    return LumoBase_SetProfileString(path, section, key, text);
}

LUMOBASE_API LumoUInt LumoBase_SetProfileString(const char* path, const char* section,
                                                const char* key, const char* value) {
    if (path == nullptr || section == nullptr || key == nullptr || value == nullptr)
        return LUMO_ERR_INVALID_ARG;
    std::string name;
    if (!bracketed(section, name) || !storable(section, key, value)) return LUMO_ERR_INVALID_ARG;
    return modify_ini(qarn::base::system_path(path).c_str(), [&](IniFile& file) {
        IniSection* s = find_section(file, name);
        if (s == nullptr) {
            file.push_back(IniSection{name, {}});
            s = &file.back();
        }
        if (std::string* v = find_value(*s, key))
            *v = value;
        else
            s->pairs.push_back({key, value});
    });
}

LUMOBASE_API LumoUInt LumoBase_RemoveProfileConfig(const char* path, const char* section,
                                                   const char* key) {
    if (path == nullptr || section == nullptr || key == nullptr) return LUMO_ERR_INVALID_ARG;
    std::string name;
    if (!bracketed(section, name)) return LUMO_ERR_INVALID_ARG;
    return modify_ini(qarn::base::system_path(path).c_str(), [&](IniFile& file) {
        IniSection* s = find_section(file, name);
        if (s == nullptr) return;
        for (auto it = s->pairs.begin(); it != s->pairs.end(); ++it)
            if (it->key == key) {
                s->pairs.erase(it);
                return;
            }
    });
}

LUMOBASE_API LumoUInt LumoBase_RemoveProfileSection(const char* path, const char* section) {
    if (path == nullptr || section == nullptr) return LUMO_ERR_INVALID_ARG;
    std::string name;
    if (!bracketed(section, name)) return LUMO_ERR_INVALID_ARG;
    return modify_ini(qarn::base::system_path(path).c_str(), [&](IniFile& file) {
        for (auto it = file.begin(); it != file.end(); ++it)
            if (it->name == name) {
                file.erase(it);
                return;
            }
    });
}

LUMOBASE_API LumoUInt LumoBase_RenameProfileSection(const char* path, const char* oldSection,
                                                    const char* newSection) {
    if (path == nullptr || oldSection == nullptr || newSection == nullptr)
        return LUMO_ERR_INVALID_ARG;
    std::string oldName, newName;
    if (!bracketed(oldSection, oldName) || !bracketed(newSection, newName) ||
        has_line_break(newSection))
        return LUMO_ERR_INVALID_ARG;
    return modify_ini(qarn::base::system_path(path).c_str(), [&](IniFile& file) {
        if (IniSection* s = find_section(file, oldName)) s->name = newName;
    });
}

LUMOBASE_API LumoUInt LumoBase_SearchProfileConfig(const char* path, const char* section,
                                                   const char* key) {
    if (path == nullptr || section == nullptr || key == nullptr) return LUMO_ERR_INVALID_ARG;
    std::string name;
    if (!bracketed(section, name)) return LUMO_ERR_INVALID_ARG;
    IniFile file;
    if (read_ini(qarn::base::system_path(path).c_str(), file) != read_result::ok)
        return LUMO_ERR_FAIL;
    IniSection* s = find_section(file, name);
    return s != nullptr && find_value(*s, key) != nullptr ? LUMO_OK : LUMO_ERR_FAIL;
}
