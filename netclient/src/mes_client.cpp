/*
 * Sends factory calls as form-encoded HTTP POSTs and turns the replies into return codes and C
 * records. A call that talks to the server builds its own request, fills a form through it, posts
 * the form and hands the reply to a reader from replies.h. The manager record is only checked for
 * null, so a login leaves no state here that later calls use. Escaping failures gather in the form
 * and are looked at once, just before posting. Records handed out are heap blocks, taken apart by
 * the matching release call.
 */
#include "mes_client.h"

#include <cjson/cJSON.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "QarnBase.h"
#include "replies.h"
#include "text.h"

using namespace qarn::netclient;

namespace qarn::netclient {

namespace {
constexpr long kConnectSeconds = 2;
constexpr size_t kEscapePiece = 8000000;
// The service's answers are short lists and flags.
constexpr size_t kReplyLimit = 1024 * 1024;
}  // namespace

// Members are initialised in the order the class declares them: settings_ comes first because the
// host check and the request both read it.
MesRequest::MesRequest()
    : settings_(load_settings()),
      configured_(!settings_.mes_host.empty()),
      request_(settings_, "http") {}

bool MesRequest::escape(const std::string& value, std::string* out) {
    out->clear();
    if (value.empty()) return true;
    char* text = curl_easy_escape(request_.handle(), value.data(), int(value.size()));
    if (!text) return false;
    *out = text;
    // The buffer belongs to libcurl and goes back through curl_free, once out holds its own copy.
    curl_free(text);
    return true;
}

// Percent-escaping works byte by byte, so the joined pieces equal the whole value escaped at once,
// even when a cut falls inside a UTF-8 character. A value of 20,000,000 bytes goes through as
// 8,000,000, 8,000,000 and 4,000,000. After a failure out may still hold the earlier pieces, so
// the result must be checked before out is used.
bool MesRequest::escape_long(const std::string& value, std::string* out) {
    out->clear();
    for (size_t offset = 0; offset < value.size(); offset += kEscapePiece) {
        std::string piece;
        if (!escape(value.substr(offset, kEscapePiece), &piece)) return false;
        *out += piece;
    }
    return true;
}

// method joins the path as it stands and form is sent as given, so both must already be fit for
// the wire.
LumoUInt MesRequest::post(const char* method, const std::string& form) {
    request_.set_url("http://" + settings_.mes_host + ":" + std::to_string(settings_.mes_port) +
                     "/xk/raru/WsBasedyzn.asmx/" + method);
    request_.set_connect_timeout(kConnectSeconds);
    request_.add_header("Content-Type: application/x-www-form-urlencoded");
    request_.collect_reply(kReplyLimit);
    request_.post_body(form);
    return perform_logged(request_, false);
}

}  // namespace qarn::netclient

namespace {

// name=value pairs joined by "&", the values escaped.
struct Form {
    explicit Form(MesRequest& r) : request(r) {}
    MesRequest& request;
    std::string text;
    bool ok = true;
    // Names are written unescaped and must be plain literals. Adding "xlh" with "A 1" and then
    // "fgx" with "P&2" gives "xlh=A%201&fgx=P%262".
    void add(const char* name, const std::string& value, bool long_value = false) {
        std::string escaped;
        // ok latches: after one failure the later values are no longer escaped, though their names
        // are still appended, so text may be sent only while ok is true.
        ok = ok &&
             (long_value ? request.escape_long(value, &escaped) : request.escape(value, &escaped));
        if (!text.empty()) text += '&';
        text += name;
        text += '=';
        text += escaped;
    }
};

// Takes ownership of item and deletes it, so callers must not touch the tree afterwards. cJSON
// allocates the text with malloc by default, hence the plain free.
std::string print(cJSON* item) {
    if (!item) return {};
    char* text = cJSON_Print(item);
    std::string out = text ? text : "";
    std::free(text);
    cJSON_Delete(item);
    return out;
}

// The list must end with a null pointer, as nothing else stops the loop. "A", "B", null gives two
// objects, each with its name under "Fblmx"; a list holding only the null gives an empty array.
std::string defects_json(const char* const* defects) {
    cJSON* array = cJSON_CreateArray();
    if (!array) return {};
    for (const char* const* d = defects; *d; ++d) {
        cJSON* object = cJSON_CreateObject();
        cJSON_AddStringToObject(object, "Fblmx", *d);
        cJSON_AddItemToArray(array, object);
    }
    return print(array);
}

// Truncated toward zero, in decimal.
std::string whole_number(double value) {
    // NaN and the infinities have no integer value, and converting them would be undefined. Finite
    // values lose their fraction: 3.9 gives "3", -3.9 gives "-3".
    if (!std::isfinite(value)) return "0";
    return std::to_string(static_cast<long long>(std::trunc(value)));
}

// Gives an empty string when the name cannot be extracted into the 260-byte buffer.
std::string file_name(const char* path) {
    std::vector<char> name(260);
    if (LumoBase_GetFileName(path, name.data(), LumoUInt(name.size())) != 0) return {};
    return name.data();
}

// Writes one object per file, so an item with two paths appears twice with the same type, value
// and verdict. An item without files still gets one object, with an empty filename; null paths
// inside a list are skipped.
std::string test_items_json(const LumoVersionTestItem* items, LumoUInt count) {
    cJSON* array = cJSON_CreateArray();
    if (!array) return {};
    auto add = [&](const LumoVersionTestItem& item, const char* path) {
        const std::string type = item.testType ? item.testType : "";
        cJSON* object = cJSON_CreateObject();
        cJSON_AddStringToObject(object, "testtype", type.c_str());
        cJSON_AddStringToObject(object, "fxmcshs", whole_number(item.value).c_str());
        cJSON_AddStringToObject(object, "sftg", item.passed ? "true" : "false");
        // The name has the form mes_upload_picture sends: type, underscore, file name. The
        // temporary string lives until the end of this statement, and cJSON makes its own copy.
        cJSON_AddStringToObject(object, "filename",
                                path ? (type + "_" + file_name(path)).c_str() : "");
        cJSON_AddStringToObject(object, "filedata", "");
        cJSON_AddItemToArray(array, object);
    };
    for (LumoUInt i = 0; i < count; ++i) {
        const LumoVersionTestItem& item = items[i];
        if (item.filePaths && item.fileCount > 0) {
            for (LumoUInt f = 0; f < item.fileCount; ++f)
                if (item.filePaths[f]) add(item, item.filePaths[f]);
        } else {
            add(item, nullptr);
        }
    }
    return print(array);
}

void copy_message(const std::string& fts, char* message) {
    copy_utf8_bounded(fts, message, LUMOVERSION_MES_MESSAGE_SIZE);
}

std::string read_file_base64(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return {};
    std::string content;
    if (std::fseek(f, 0, SEEK_END) == 0) {
        const long size = std::ftell(f);
        if (size > 0 && std::fseek(f, 0, SEEK_SET) == 0) {
            content.resize(size_t(size));
            // A short read drops everything, so a cut-off picture is not encoded as though it were
            // whole.
            if (std::fread(content.data(), 1, content.size(), f) != content.size()) content.clear();
        }
    }
    std::fclose(f);
    return base64(content);
}

}  // namespace

LumoUInt LumoVersion_CreateMESMgr(LumoVersionMESMgr* mgr) {
    if (!mgr) return 3;
    *mgr = new (std::nothrow) LumoVersionMESMgrRecord;
    return *mgr ? 0 : 2;
}

LumoUInt LumoVersion_DestroyMESMgr(LumoVersionMESMgr mgr) {
    if (!mgr) return 3;
    delete mgr;
    return 0;
}

LumoUInt LumoVersion_LoginMESServer(LumoVersionMESMgr mgr, const char* userName,
                                    const char* workstation) {
    if (!mgr || !userName || !workstation) return 3;
    MesRequest request;
    if (!request.ok()) return 1;
    Form form(request);
    form.add("fusername", userName);
    form.add("fgwh", workstation);
    // The order matters here and in the calls below: an incomplete form is never posted, and the
    // reply is read only after a successful exchange.
    if (!form.ok || request.post("Lumogeticmoinfo", form.text) != 0) return 1;
    return read_mes_login(request.reply()) ? 0 : 1;
}

LumoUInt LumoVersion_GetDeviceFWInfo(LumoVersionMESMgr mgr, const char* serialNo,
                                     LumoVersionDeviceFWInfo** info) {
    // Once the arguments pass, the output is set to null, so a later failure leaves the caller no
    // stale pointer.
    if (!mgr || !serialNo || !info) return 3;
    *info = nullptr;
    MesRequest request;
    if (!request.ok()) return 1;
    Form form(request);
    form.add("xlh", serialNo);
    DeviceFw fw;
    if (!form.ok || request.post("Lumotgbb", form.text) != 0 || !read_mes_fw(request.reply(), &fw))
        return 1;
    // Zeroed memory leaves both strings null, so a field absent from the reply stays null, which
    // free accepts on release.
    auto* out =
        static_cast<LumoVersionDeviceFWInfo*>(std::calloc(1, sizeof(LumoVersionDeviceFWInfo)));
    if (!out) return 2;
    if (fw.has_fw) out->fwVersion = dup_text(fw.fw);
    if (fw.has_fcxlj) out->fcxlj = dup_text(fw.fcxlj);
    *info = out;
    return 0;
}

LumoUInt LumoVersion_ReleaseDeviceFWInfo(LumoVersionDeviceFWInfo* info) {
    if (!info) return 3;
    std::free(info->fwVersion);
    std::free(info->fcxlj);
    std::free(info);
    return 0;
}

LumoUInt LumoVersion_GetDefectiveDetails(LumoVersionMESMgr mgr, const char* workstation,
                                         LumoVersionDefectiveDetails** details) {
    if (!mgr || !workstation || !details) return 3;
    *details = nullptr;
    MesRequest request;
    if (!request.ok()) return 1;
    Form form(request);
    form.add("FDQGWH", workstation);
    std::vector<std::string> names;
    if (!form.ok || request.post("BLMX", form.text) != 0 ||
        !read_mes_defects(request.reply(), &names))
        return 1;
    auto* out = static_cast<LumoVersionDefectiveDetails*>(
        std::calloc(1, sizeof(LumoVersionDefectiveDetails)));
    if (!out) return 2;
    out->names = static_cast<char**>(std::calloc(names.size(), sizeof(char*)));
    if (!out->names) {
        std::free(out);
        return 2;
    }
    // count starts at zero from calloc and grows with each slot filled, so the release call frees
    // exactly the names stored here.
    for (const std::string& name : names) out->names[out->count++] = dup_text(name);
    *details = out;
    return 0;
}

LumoUInt LumoVersion_ReleaseDefectiveDetails(LumoVersionDefectiveDetails* details) {
    if (!details) return 3;
    // Names go first, then their array, then the record, because each is reached through the next.
    for (LumoUInt i = 0; i < details->count; ++i) std::free(details->names[i]);
    std::free(details->names);
    std::free(details);
    return 0;
}

LumoUInt LumoVersion_EnterServingStation(LumoVersionMESMgr mgr, const char* stationType,
                                         const char* serialNo, const char* employee,
                                         const char* const* defects, char* message) {
    if (!mgr || !stationType || !serialNo || !employee || !defects) return 3;
    MesRequest request;
    if (!request.ok()) return 1;
    Form form(request);
    form.add("xlh", serialNo);
    form.add("fyg", employee);
    form.add("XB", stationType);
    form.add("FBLMXS", defects_json(defects), true);
    std::string fts;
    if (!form.ok || request.post("Lumojrwxz", form.text) != 0 ||
        !read_mes_fts(request.reply(), false, &fts))
        return 1;
    // Copied before the verdict, so the caller also gets the server's text when it refuses the
    // entry. The earlier returns leave message untouched.
    copy_message(fts, message);
    // The verdict comes from the text itself: the phrase may stand anywhere in the message.
    return fts.find("维修记录成功") != std::string::npos ? 0 : 1;
}

LumoUInt LumoVersion_ReportForWork(LumoVersionMESMgr mgr, const char* stationType,
                                   const char* serialNo, const char* employee,
                                   const char* const* defects, const char* process, double fzsc,
                                   double csys, int result, const LumoVersionTestItem* items,
                                   LumoUInt itemCount, char* message) {
    if (!mgr || !stationType || !serialNo || !employee || !defects || !process) return 3;
    MesRequest request;
    if (!request.ok()) return 1;
    Form form(request);
    form.add("xlh", serialNo);
    form.add("fyg", employee);
    form.add("fgx", process);
    form.add("fsfcg", result ? "true" : "false");
    form.add("fnote", "");
    form.add("fdate", local_time_text());
    form.add("csys", whole_number(csys));
    // Null items send an empty value, whereas a non-null pointer with itemCount 0 sends an empty
    // JSON array.
    form.add("base64String", items ? test_items_json(items, itemCount) : std::string(), true);
    form.add("fzsc", whole_number(fzsc));
    form.add("XB", stationType);
    form.add("FBLMXS", defects_json(defects), true);
    std::string fts;
    if (!form.ok || request.post("Lumosjfh", form.text) != 0 ||
        !read_mes_fts(request.reply(), true, &fts))
        return 1;
    copy_message(fts, message);
    // This phrase is shorter than the one EnterServingStation looks for and is contained in it, so
    // that longer message would count as success here too.
    return fts.find("记录成功") != std::string::npos ? 0 : 1;
}

// Building its own MesRequest keeps the sending thread from sharing a curl handle with calls on
// other threads, which libcurl does not allow at the same time.
LumoUInt qarn::netclient::mes_upload_picture(const std::string& sn, const std::string& process,
                                             const std::string& test_item,
                                             const std::string& path) {
    MesRequest request;
    if (!request.ok()) return 1;
    Form form(request);
    form.add("xlh", sn);
    form.add("fgx", process);
    form.add("filename", test_item + "_" + file_name(path.c_str()));
    // The converted path is used only to open the file; the name sent above comes from the path as
    // given.
    form.add("filedata", read_file_base64(utf8_to_ansi(path)), true);
    form.add("fcsxm", test_item);
    std::string fts;
    if (!form.ok || request.post("Lumouploadpictures", form.text) != 0 ||
        !read_mes_fts(request.reply(), true, &fts))
        return 1;
    // Unlike the station calls, this needs the whole message to match: one extra character gives
    // 1.
    return fts == "上传成功" ? 0 : 1;
}
