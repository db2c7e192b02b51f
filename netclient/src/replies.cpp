#include "replies.h"

#include <cjson/cJSON.h>

#include <cstdlib>
#include <memory>

namespace qarn::netclient {
namespace {

using Json = std::unique_ptr<cJSON, decltype(&cJSON_Delete)>;

Json parse(const std::string& text) {
    return Json(cJSON_ParseWithLength(text.data(), text.size()), cJSON_Delete);
}

bool is_named(const cJSON* item, const char* name) {
    return item->string && std::string(item->string) == name;
}

bool code_is_one(const cJSON* item) {
    return is_named(item, "code") && cJSON_IsNumber(item) && item->valuedouble == 1.0;
}

// A switch's value whatever its JSON type: a number's integer part, 1 for true, else 0.
int switch_value(const cJSON* item) {
    if (cJSON_IsTrue(item)) return 1;
    if (cJSON_IsNumber(item)) return item->valueint;
    return 0;
}

// Leading blanks and a sign allowed; reading stops at the first other character.
uint64_t decimal_size(const char* text) {
    return static_cast<uint64_t>(std::strtoll(text, nullptr, 10));
}

const cJSON* first_object_of_array(const cJSON* root) {
    if (!cJSON_IsArray(root) || !root->child || !cJSON_IsObject(root->child)) return nullptr;
    return root->child;
}

}  // namespace

bool report_reply_ok(const std::string& reply) {
    Json root = parse(reply);
    if (!cJSON_IsObject(root.get())) return false;
    bool ok = false;
    for (const cJSON* m = root->child; m; m = m->next)
        if (is_named(m, "code")) ok = code_is_one(m);
    return ok;
}

bool read_switches(const std::string& reply, ReportSwitches* switches) {
    *switches = ReportSwitches{};
    Json root = parse(reply);
    if (!cJSON_IsObject(root.get())) return false;
    bool ok = false;
    for (const cJSON* m = root->child; m; m = m->next) {
        if (is_named(m, "code")) ok = code_is_one(m);
        if (!is_named(m, "data") || !cJSON_IsObject(m)) continue;
        for (const cJSON* s = m->child; s; s = s->next) {
            if (is_named(s, "collapse_switch")) switches->collapse = switch_value(s);
            if (is_named(s, "report_switch")) switches->report = switch_value(s);
            if (is_named(s, "device_info_switch")) switches->device_info = switch_value(s);
        }
    }
    return ok;
}

bool read_crash_upload(const std::string& reply, std::string* url) {
    url->clear();
    Json root = parse(reply);
    if (!cJSON_IsObject(root.get())) return false;
    bool ok = false;
    for (const cJSON* m = root->child; m; m = m->next) {
        if (is_named(m, "code")) ok = code_is_one(m);
        if (!is_named(m, "data") || !cJSON_IsObject(m)) continue;
        for (const cJSON* d = m->child; d; d = d->next)
            if (is_named(d, "url") && cJSON_IsString(d)) *url = d->valuestring;
    }
    if (!ok) url->clear();
    return ok;
}

bool read_packages(const std::string& reply, std::vector<PackageEntry>* packages) {
    Json root = parse(reply);
    if (!cJSON_IsObject(root.get())) return false;
    bool ok = false;
    for (const cJSON* m = root->child; m; m = m->next) {
        if (is_named(m, "code")) ok = code_is_one(m);
        if (!is_named(m, "data") || !cJSON_IsArray(m)) continue;
        for (const cJSON* e = m->child; e; e = e->next) {
            PackageEntry p;
            for (const cJSON* f = e->child; cJSON_IsObject(e) && f; f = f->next) {
                if (!cJSON_IsString(f)) continue;
                const std::string value = f->valuestring;
                if (is_named(f, "v")) p.version = value;
                if (is_named(f, "desc")) p.desc = value;
                if (is_named(f, "bug")) p.bug = value;
                if (is_named(f, "full")) p.url = value;
                if (is_named(f, "size")) p.size = decimal_size(f->valuestring);
                if (is_named(f, "md5")) p.md5 = value;
            }
            packages->push_back(std::move(p));
        }
    }
    return ok;
}

bool read_partner_reply(const std::string& reply, PartnerReply* out) {
    *out = PartnerReply{};
    Json root = parse(reply);
    if (!cJSON_IsObject(root.get())) return false;
    for (const cJSON* m = root->child; m; m = m->next) {
        if (is_named(m, "success") && cJSON_IsTrue(m)) out->success = true;
        if (!is_named(m, "data") || !cJSON_IsObject(m)) continue;
        for (const cJSON* d = m->child; d; d = d->next) {
            if (is_named(d, "encryption") && cJSON_IsFalse(d)) out->encryption = 0;
            if (is_named(d, "responseTime") && cJSON_IsString(d))
                out->response_time = d->valuestring;
            if (is_named(d, "sign") && cJSON_IsString(d)) {
                out->sign = d->valuestring;
                out->has_sign = true;
            }
            if (!is_named(d, "versionInfo") || !cJSON_IsObject(d)) continue;
            for (const cJSON* v = d->child; v; v = v->next) {
                if (is_named(v, "forceUpdate") && cJSON_IsTrue(v)) out->force_update = 1;
                if (is_named(v, "newVersion") && cJSON_IsTrue(v)) out->new_version = 1;
                if (is_named(v, "updateText") && cJSON_IsString(v))
                    out->update_text = v->valuestring;
                if (is_named(v, "url") && cJSON_IsString(v)) out->url = v->valuestring;
            }
        }
    }
    return true;
}

bool read_mes_login(const std::string& reply) {
    Json root = parse(reply);
    if (!cJSON_IsObject(root.get()) || !root->child) return false;
    const cJSON* first = root->child;
    return is_named(first, "Fyon") && cJSON_IsString(first) &&
           std::string(first->valuestring) == "YES";
}

bool read_mes_fw(const std::string& reply, DeviceFw* out) {
    *out = DeviceFw{};
    Json root = parse(reply);
    const cJSON* object = first_object_of_array(root.get());
    if (!object) return false;
    for (const cJSON* m = object->child; m; m = m->next) {
        if (!cJSON_IsString(m)) continue;
        if (is_named(m, "FGJBB")) {
            out->fw = m->valuestring;
            out->has_fw = true;
        }
        if (is_named(m, "FCXLJ")) {
            out->fcxlj = m->valuestring;
            out->has_fcxlj = true;
        }
    }
    return true;
}

bool read_mes_defects(const std::string& reply, std::vector<std::string>* names) {
    names->clear();
    Json root = parse(reply);
    if (!cJSON_IsArray(root.get())) return false;
    for (const cJSON* e = root->child; e; e = e->next) {
        if (!cJSON_IsObject(e) || !e->child) continue;
        const cJSON* first = e->child;
        if (is_named(first, "Fblmx") && cJSON_IsString(first)) names->push_back(first->valuestring);
    }
    return !names->empty();
}

bool read_mes_fts(const std::string& reply, bool in_array, std::string* fts) {
    Json root = parse(reply);
    const cJSON* object = in_array ? first_object_of_array(root.get()) : root.get();
    if (!cJSON_IsObject(object) || !object->child) return false;
    const cJSON* first = object->child;
    if (!is_named(first, "Fts") || !cJSON_IsString(first)) return false;
    *fts = first->valuestring;
    return true;
}

}  // namespace qarn::netclient
