/*
 * Keeps option values as hexadecimal text in a JSON object and drops those equal to the
 * catalogue's default, so the object holds differences only. The catalogue comes from the owner
 * and turns ids into names and back. An edit sets the current object aside as a snapshot, which
 * cancelling restores and has_changed compares against. A failed load leaves no values object, and
 * most methods then do nothing or return empty results.
 */
#include "schemes/config_scheme.h"

#include <map>

#include "schemes/scanner_cfg.h"

namespace qarn::sane::gb {

sane_config_schm::sane_config_schm(scanner_cfg* owner) : owner_(owner), values_(new json()) {
    if (owner_) {
        owner_->add_ref();
        catalogue_ = owner_->catalogue();
        catalogue_->add_ref();
    } else {
        // Without an owner an empty catalogue stands in, so the lookups need no null check.
        catalogue_ = new json();
    }
}

sane_config_schm::~sane_config_schm() {
    release_values();
    catalogue_->release();
    if (owner_) owner_->release();
}

// The pointers are cleared because the destructor calls this again after any earlier call.
void sane_config_schm::release_values() {
    if (values_) values_->release();
    if (snapshot_) snapshot_->release();
    values_ = nullptr;
    snapshot_ = nullptr;
}

void sane_config_schm::set_value(const char* name, const void* value, size_t length, bool is_data) {
    if (!name || !values_) return;
    std::string hex = hex_encode(value, length);
    std::string data_key = std::string(name) + "_data";
    // Data goes under its own key, name plus "_data", and is not compared with the default.
    if (is_data) {
        values_->set_string(data_key.c_str(), hex.c_str());
        return;
    }
    std::string def;
    catalogue_->read_string((std::string(name) + "_val").c_str(), def);
    if (hex != def) {
        values_->set_string(name, hex.c_str());
    } else {
        values_->remove(name);
        // Back at the default, the data stored beside the value goes too.
        values_->remove(data_key.c_str());
    }
}

void sane_config_schm::set_value_by_id(int id, const void* value, size_t length, bool is_data) {
    std::string name;
    // The catalogue keys names by the id in decimal: id 12 is looked up as "12".
    if (catalogue_->read_string(std::to_string(id).c_str(), name) && !name.empty())
        set_value(name.c_str(), value, length, is_data);
}

int sane_config_schm::get_option_id(const char* name) const {
    int32_t id = -1;
    if (!name || !catalogue_->read_int((std::string(name) + "_id").c_str(), id)) return -1;
    return id;
}

// Uses up the caller's reference to the member. Null ends the walk; a member that is not a string
// gives its name with an empty value.
bool sane_config_schm::item_of(json* member, std::string& name, std::string& value) {
    if (!member) return false;
    name = member->key();
    value.clear();
    std::string text;
    if (member->type() == json::string && member->read_string(member->key().c_str(), text))
        value = hex_decode(text);
    member->release();
    return true;
}

bool sane_config_schm::first_item(std::string& name, std::string& value) {
    return values_ && item_of(values_->first_member(), name, value);
}

bool sane_config_schm::next_item(std::string& name, std::string& value) {
    return values_ && item_of(values_->next_member(), name, value);
}

void sane_config_schm::begin_setting(bool start_empty) {
    if (snapshot_) snapshot_->release();
    // The reference moves to the snapshot, so values_ must get a new object before any further
    // change.
    snapshot_ = values_;
    in_setting_ = true;
    values_ = new json();
    if (!start_empty && snapshot_) values_->copy_from(*snapshot_);
}

void sane_config_schm::end_setting(bool cancel) {
    if (in_setting_) {
        if (cancel) {
            if (values_) values_->release();
            values_ = snapshot_;
        } else if (snapshot_) {
            snapshot_->release();
        }
        snapshot_ = nullptr;
    }
    in_setting_ = false;
}

static std::string text_of(json* member) {
    std::string text;
    if (member->type() == json::string) member->read_string(member->key().c_str(), text);
    return text;
}

// False without a snapshot. `count` receives the number of current entries, not of differences.
bool sane_config_schm::has_changed(int* count) {
    if (count) *count = values_ ? static_cast<int>(values_->size()) : 0;
    if (!snapshot_ || !values_) return snapshot_ != nullptr;
    std::map<std::string, std::string> before;
    for (json* m = snapshot_->first_member(); m; m = snapshot_->next_member()) {
        before.emplace(m->key(), text_of(m));
        m->release();
    }
    for (json* m = values_->first_member(); m; m = values_->next_member()) {
        auto it = before.find(m->key());
        bool differs = it == before.end() || it->second != text_of(m);
        m->release();
        if (differs) return true;
        // Matched names are struck off, so what remains was removed since the snapshot: {a, b}
        // against {a} leaves b, a change.
        before.erase(it);
    }
    return !before.empty();
}

sane_config_schm* sane_config_schm::clone() const {
    auto* copy = new sane_config_schm(owner_);
    // The constructor took the owner's catalogue; the copy must share this scheme's own instead.
    copy->catalogue_->release();
    copy->catalogue_ = catalogue_;
    catalogue_->add_ref();
    copy->name_ = name_;
    if (values_) {
        copy->values_->copy_from(*values_);
    } else {
        copy->values_->release();
        copy->values_ = nullptr;
    }
    if (snapshot_) {
        copy->snapshot_ = new json();
        copy->snapshot_->copy_from(*snapshot_);
    }
    return copy;
}

std::string sane_config_schm::to_text(bool as_base64) const {
    if (!values_) return {};
    std::string text = values_->to_text();
    return as_base64 ? base64_encode(text) : text;
}

bool sane_config_schm::load_from_text(const std::string& text, bool from_base64) {
    std::string plain = from_base64 ? base64_decode(text) : text;
    // The old values and any snapshot go before parsing, so a failed load does not bring them
    // back.
    release_values();
    values_ = new json();
    if (values_->parse_text(plain.c_str())) return true;
    values_->release();
    values_ = nullptr;
    return false;
}

std::string sane_config_schm::get_version() const {
    std::string ver;
    if (values_) {
        json* m = values_->find_child("ver", false);
        if (m) {
            ver = text_of(m);
            m->release();
        }
    }
    return ver;
}

}  // namespace qarn::sane::gb
