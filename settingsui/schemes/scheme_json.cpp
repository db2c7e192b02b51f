/*
 * Holds the JSON trees of the scheme store and the codecs and file routines that carry them to and
 * from disk. Lookups split a "/" path and walk object members from the root; the setters create
 * what is missing on the way and then swap the new value into the old node's place. A cursor on
 * the root's children drives the iteration, and the methods that free nodes also move or reset it
 * so that it never points to freed memory. Files are replaced through a synced temporary file
 * while the folder lock is held.
 */
#include "schemes/scheme_json.h"

#include <cjson/cJSON.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "qarnbase_core/base64.h"
#include "qarnbase_core/file_rewrite.h"

namespace qarn::twainui::gb {

namespace {

// "a/b" gives "a" and "b". A null or empty path gives no parts and so means the root itself.
// Slashes are not collapsed: "/a" gives an empty name and "a", and "a/" ends with an empty name.
std::vector<std::string> path_parts(const char* path) {
    std::vector<std::string> parts;
    if (!path) return parts;
    std::string piece;
    for (const char* p = path; *p; ++p) {
        if (*p == '/') {
            parts.push_back(piece);
            piece.clear();
        } else {
            piece += *p;
        }
    }
    if (!piece.empty() || !parts.empty()) parts.push_back(piece);
    return parts;
}

// Only objects are searched, and by exact case, so a path cannot lead into an array.
cJSON* member_of(cJSON* parent, const std::string& name) {
    if (!parent || !cJSON_IsObject(parent)) return nullptr;
    return cJSON_GetObjectItemCaseSensitive(parent, name.c_str());
}

// The node at the path and its parent (null for the root).
cJSON* locate(cJSON* root, const char* path, cJSON** parent) {
    *parent = nullptr;
    cJSON* node = root;
    for (const std::string& part : path_parts(path)) {
        *parent = node;
        // On a miss the parent has already been set to the node that lacks the member, so callers
        // must look at the result before they use the parent.
        node = member_of(node, part);
        if (!node) return nullptr;
    }
    return node;
}

}  // namespace

// The name string moves from old to value, together with the flag that tells cJSON not to free it.
// Old must lose both before the replacement deletes it, or the name now used by value would be
// freed. The value must be a fresh node without a name, since its own would be overwritten.
void replace_member(cJSON* parent, cJSON* old, cJSON* value) {
    value->string = old->string;
    value->type |= old->type & cJSON_StringIsConst;
    old->string = nullptr;
    old->type &= ~cJSON_StringIsConst;
    cJSON_ReplaceItemViaPointer(parent, old, value);
}

json::~json() { cJSON_Delete(root_); }

// The caller gets a document even when the text does not parse, so has_root tells whether it
// worked. The caller holds the reference and must release it.
json* json::attach_text(const char* text) {
    auto* doc = new json();
    doc->set_text(text);
    return doc;
}

bool json::set_text(const char* text) {
    if (!text) return false;
    cJSON* parsed = cJSON_Parse(text);
    if (!parsed) return false;
    // The old tree is freed only after the new text has parsed. The cursor pointed into that tree,
    // so it has to be reset with it.
    cJSON_Delete(root_);
    root_ = parsed;
    cursor_ = nullptr;
    before_first_ = false;
    is_array_ = cJSON_IsArray(root_);
    return true;
}

// With "a/b/c" and only "a" present, create adds "b" and then "c" as empty objects. An existing
// member on the way that is not an object ends the walk with null; since new members are objects,
// this can only happen before anything has been added.
cJSON* json::find_node(const char* path, bool create) {
    if (!root_) {
        if (!create) return nullptr;
        root_ = cJSON_CreateObject();
        is_array_ = false;
    }
    cJSON* node = root_;
    for (const std::string& part : path_parts(path)) {
        cJSON* next = member_of(node, part);
        if (!next) {
            if (!create || !cJSON_IsObject(node)) return nullptr;
            next = cJSON_CreateObject();
            cJSON_AddItemToObject(node, part.c_str(), next);
        }
        node = next;
    }
    return node;
}

bool json::set_string(const char* path, const char* text) {
    cJSON* node = find_node(path, true);
    if (!node) return false;
    cJSON* value = cJSON_CreateString(text ? text : "");
    // An empty path names the root, which has no parent to replace it in. The whole tree is
    // swapped, and the cursor is cleared because its node went with it.
    if (node == root_) {
        cJSON_Delete(root_);
        root_ = value;
        cursor_ = nullptr;
        return true;
    }
    cJSON* parent = nullptr;
    // Walks the path again only for the parent; the node is already known to exist.
    locate(root_, path, &parent);
    // Compared before the replacement frees the node. The cursor then moves to the new value, so
    // an iteration can set the member it stands on and still go on to the next.
    const bool was_cursor = node == cursor_;
    replace_member(parent, node, value);
    if (was_cursor) cursor_ = value;
    return true;
}

bool json::get_string(const char* path, std::string& out) {
    cJSON* node = find_node(path, false);
    // A missing node also fails this test, and out keeps its former content.
    if (!cJSON_IsString(node) || !node->valuestring) return false;
    out = node->valuestring;
    return true;
}

bool json::set_number(const char* path, int value) {
    cJSON* node = find_node(path, true);
    // Unlike set_string, a number cannot become the root. On a document without root the call
    // still leaves an empty object behind.
    if (!node || node == root_) return false;
    cJSON* parent = nullptr;
    locate(root_, path, &parent);
    cJSON* number = cJSON_CreateNumber(value);
    const bool was_cursor = node == cursor_;
    replace_member(parent, node, number);
    if (was_cursor) cursor_ = number;
    return true;
}

bool json::get_number(const char* path, int& out) {
    cJSON* node = find_node(path, false);
    if (!cJSON_IsNumber(node)) return false;
    const double d = node->valuedouble;
    // The range is tested before the cast, whose result would otherwise be undefined. A fraction
    // is cut off: 12.9 reads as 12.
    if (!std::isfinite(d) || d < -2147483648.0 || d > 2147483647.0) return false;
    out = static_cast<int>(d);
    return true;
}

bool json::get_child_object(const char* path, json*& out) {
    out = nullptr;
    cJSON* node = find_node(path, false);
    if (!node) return false;
    out = new json();
    // A deep copy, so later changes to either document do not show in the other. The caller owns
    // the new document.
    out->root_ = cJSON_Duplicate(node, 1);
    out->is_array_ = cJSON_IsArray(out->root_);
    return out->root_ != nullptr;
}

bool json::remove(const char* path) {
    cJSON* parent = nullptr;
    cJSON* node = locate(root_, path, &parent);
    // The root has no parent and cannot be removed this way.
    if (!node || !parent) return false;
    if (node == cursor_) {
        // Stepping back lets next_child go on with the follower: with a, b, c and the cursor on b,
        // removing b puts it on a, and c comes next. The first member needs the flag instead,
        // because cJSON points its prev at the last member and not at null.
        if (node == parent->child) {
            cursor_ = nullptr;
            before_first_ = true;
        } else {
            cursor_ = node->prev;
        }
    }
    cJSON_Delete(cJSON_DetachItemViaPointer(parent, node));
    return true;
}

bool json::report(cJSON* node, std::string& value, std::string* name) {
    // Set even when node is null, so after the last member next_child keeps returning false until
    // first_child starts again.
    cursor_ = node;
    before_first_ = false;
    if (!node) return false;
    value = value_to_text(node);
    if (name) *name = node->string ? node->string : "";
    return true;
}

bool json::first_child(std::string& value, std::string* name) {
    return report(root_ ? root_->child : nullptr, value, name);
}

bool json::next_child(std::string& value, std::string* name) {
    if (before_first_) return first_child(value, name);
    if (!cursor_) return false;
    return report(cursor_->next, value, name);
}

std::string json::value_to_text(const cJSON* node) {
    if (!node) return {};
    if (cJSON_IsFalse(node)) return "false";
    if (cJSON_IsTrue(node)) return "true";
    if (cJSON_IsNull(node)) return "null";
    if (cJSON_IsNumber(node)) {
        char buffer[400];
        // Always six decimals, so 3 becomes "3.000000". The largest double has 309 digits before
        // the point, which fits the buffer with sign and decimals.
        std::snprintf(buffer, sizeof buffer, "%f", node->valuedouble);
        return buffer;
    }
    if (cJSON_IsString(node)) return node->valuestring ? node->valuestring : "";
    // cJSON allocates the printed text, so it is copied and given back through cJSON_free. A
    // failed print gives an empty string.
    char* printed = cJSON_PrintUnformatted(node);
    std::string text = printed ? printed : "";
    cJSON_free(printed);
    return text;
}

std::string json::to_text() const {
    if (!root_) return {};
    char* printed = cJSON_PrintUnformatted(root_);
    std::string text = printed ? printed : "";
    cJSON_free(printed);
    return text;
}

// ---------------------------------------------------------------------------------------------
// Codecs.

std::string base64_encode(const std::string& bytes) {
    // Sized in advance because the encoder writes through a bare pointer. Each started group of 3
    // bytes takes 4 characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
    std::string text((bytes.size() + 2) / 3 * 4, '\0');
    qarn::base::base64::encode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                               qarn::base::base64::standard_alphabet(), text.data());
    return text;
}

std::string base64_decode(const std::string& text) {
    return qarn::base::base64::decode(text.data(), text.size(),
                                      qarn::base::base64::standard_alphabet(),
                                      qarn::base::base64::stream_rules);
}

std::string to_hex(const void* data, size_t length) {
    static const char digits[] = "0123456789ABCDEF";
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::string text;
    text.reserve(length * 2);
    for (size_t i = 0; i < length; ++i) {
        // High half first: the byte 0x4F becomes "4F".
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0F];
    }
    return text;
}

namespace {
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

std::string from_hex(const std::string& text) {
    std::string bytes;
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        const int hi = hex_digit(text[i]);
        const int lo = hex_digit(text[i + 1]);
        // Keeps what was decoded so far: "4F5" gives one byte, and so does "4FZZ41", where the
        // valid pair after the bad one is not read.
        if (hi < 0 || lo < 0) break;
        bytes += static_cast<char>(hi << 4 | lo);
    }
    return bytes;
}

// ---------------------------------------------------------------------------------------------
// Files.

int read_whole_file(const std::string& path, std::string& out) {
    out.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = errno ? errno : EINVAL;
        ::close(fd);
        // Opening a directory for reading succeeds, so it is recognised only here and gets its own
        // error number.
        return S_ISDIR(st.st_mode) ? EISDIR : err;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A read interrupted by a signal has transferred nothing and is simply repeated.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            // A partial text is dropped, so the caller never sees half a file along with an error.
            out.clear();
            return err;
        }
        if (n == 0) break;
        out.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return 0;
}

// Keeps the separator, so this and file_name_of together give back the path. "a/b.cfg" splits into
// "a/" and "b.cfg", and a bare name has an empty folder.
std::string folder_of(const std::string& path) {
    const size_t sep = path.find_last_of("/\\");
    return sep == std::string::npos ? std::string() : path.substr(0, sep + 1);
}

std::string file_name_of(const std::string& path) {
    const size_t sep = path.find_last_of("/\\");
    return sep == std::string::npos ? path : path.substr(sep + 1);
}

int write_file_atomically(const std::string& path, const std::string& text, bool keep_existing) {
    // Every writer of the folder's scheme files takes the lock, so what is left of a temporary
    // file under it is a killed writer's.
    qarn::base::folder_lock lock(path);
    if (lock.error()) return lock.error();
    // Must come after the lock is held; without it, the temporary file of a writer still at work
    // could be removed.
    qarn::base::remove_stale_temporaries(path);
    return write_locked_file(path, text, keep_existing);
}

int write_locked_file(const std::string& path, const std::string& text, bool keep_existing) {
    std::string temp = qarn::base::temporary_template(path);
    // mkostemp writes the name it chose into temp, which the link, rename and unlink below use.
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return errno;
    // Keep the old file's permissions; a new one is the user's own.
    struct stat st {};
    const mode_t mode = ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0600;
    // Set on the open file, so the process's umask does not narrow the mode.
    int err = ::fchmod(fd, mode) == 0 ? 0 : errno;
    for (size_t done = 0; !err && done < text.size();) {
        // A write may take only part of the text, so the loop goes on from what was done. A result
        // of 0 is treated as an I/O error, as repeating it could go on forever.
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            err = n < 0 ? errno : EIO;
        else
            done += static_cast<size_t>(n);
    }
    // The data must reach the disk before the name does; otherwise a crash after the rename could
    // leave an empty or partial file in place of the old one.
    if (!err && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && !err) err = errno;
    if (!err) {
        // A link never replaces a file that exists; rename always does.
        if (keep_existing)
            err = ::link(temp.c_str(), path.c_str()) == 0 ? 0 : errno;
        else
            err = ::rename(temp.c_str(), path.c_str()) == 0 ? 0 : errno;
    }
    // After a successful link the file has two names, and the temporary one has to go. After a
    // successful rename that name no longer exists.
    if (err || keep_existing) ::unlink(temp.c_str());
    if (err) return err;
    const std::string folder = folder_of(path);
    // Syncing the folder makes the new name itself durable. Its failure is not reported, because
    // the file is already complete and in place.
    const int dir =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return 0;
}

}  // namespace qarn::twainui::gb
