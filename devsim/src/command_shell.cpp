// The simulator's command language.
#include "usbsim/command_shell.h"

#include <fstream>
#include <sstream>

#include "usbsim/models.h"

namespace qarn::usbsim {

namespace {

std::vector<std::string> split_words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    std::string w;
    while (in >> w) {
        if (w[0] == '#') break;  // the rest of the line is a comment
        words.push_back(w);
    }
    return words;
}

std::string error_text(const std::string& what) { return "error: " + what; }

// Reads the fault settings (ep, count, ms, length, error) into `f`.
bool read_fault(const std::vector<std::string>& words, fault& f, std::string& why) {
    if (!parse_fault_kind(words[2], f.kind)) {
        why = "unknown fault '" + words[2] + "'";
        return false;
    }
    std::vector<std::string> rest(words.begin() + 3, words.end());
    std::vector<std::string> plain;
    settings s = split_settings(rest, &plain);
    if (!plain.empty()) {
        why = "unexpected '" + plain[0] + "'";
        return false;
    }
    for (const auto& kv : s) {
        unsigned long v = 0;
        const std::string& k = kv.first;
        if (k == "ep" || k == "endpoint") {
            if (kv.second == "any") {
                f.endpoint = any_endpoint;
            } else if (parse_number(kv.second, 0xFF, v)) {
                f.endpoint = static_cast<int>(v);
            } else {
                why = "bad endpoint '" + kv.second + "'";
                return false;
            }
        } else if (k == "count" && parse_number(kv.second, 1000000, v)) {
            f.count = static_cast<unsigned>(v);
        } else if (k == "ms" && parse_number(kv.second, 3600000, v)) {
            f.delay_ms = static_cast<unsigned>(v);
        } else if (k == "length" && parse_number(kv.second, 0xFFFFFFFFul, v)) {
            f.length = v;
        } else if (k == "error" && parse_error(kv.second, f.error)) {
        } else {
            why = "bad setting '" + k + "=" + kv.second + "'";
            return false;
        }
    }
    return true;
}

}  // namespace

bool command_shell::quit_requested() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return quit_;
}

std::shared_ptr<device> command_shell::known(const std::string& name) {
    auto it = devices_.find(name);
    return it == devices_.end() ? nullptr : it->second;
}

std::string command_shell::run(const std::string& line) {
    std::vector<std::string> words = split_words(line);
    if (words.empty()) return "ok";
    std::lock_guard<std::mutex> lock(mutex_);
    return run_words(words);
}

std::string command_shell::command_list() {
    return "  plug MODEL NAME [key=value...]   make a device and plug it in\n"
           "  unplug NAME                       its socket vanishes\n"
           "  replug NAME                       its socket comes back (the same device)\n"
           "  fault NAME KIND [ep=N] [count=N] [ms=N] [length=N] [error=N]\n"
           "                                    KIND: delay timeout short partial error stall "
           "unplug\n"
           "  clear-faults NAME                 the injected faults end\n"
           "  hide-descriptor NAME TYPE [INDEX] the device no longer answers that descriptor\n"
           "  hide-pipe NAME EP                 transfers to that endpoint find nothing\n"
           "  send NAME COMMAND...              a command of the device's model; t72: condition\n"
           "                                    KIND SHEET, clear-conditions, load N, release, "
           "status\n"
           "  list                              the devices, plugged or not\n"
           "  models                            the models that can be plugged\n"
           "  help                              this list\n"
           "  quit                              the program ends";
}

std::string command_shell::run_words(const std::vector<std::string>& w) {
    const std::string& verb = w[0];
    if (verb == "help") return "ok commands:\n" + command_list();
    if (verb == "quit") {
        quit_ = true;
        return "ok";
    }
    if (verb == "models") {
        std::string out = "ok";
        for (const auto& m : models()) out += std::string(" ") + m.model;
        return out;
    }
    if (verb == "list") {
        std::string out = "ok";
        for (const auto& kv : devices_)
            out += " " + kv.first + "=" + kv.second->model() + ":" +
                   (kv.second->plugged() ? "plugged" : "unplugged");
        return out;
    }
    if (w.size() < 2) return error_text(verb + " needs a device name");
    const std::string& name = w[1];
    if (verb == "plug") {
        if (w.size() < 3) return error_text("plug needs a model and a name");
        const std::string& model = w[1];
        const std::string& dev_name = w[2];
        if (known(dev_name)) return error_text("device '" + dev_name + "' exists already");
        std::vector<std::string> rest(w.begin() + 3, w.end());
        std::vector<std::string> plain;
        settings s = split_settings(rest, &plain);
        if (!plain.empty()) return error_text("unexpected '" + plain[0] + "'");
        std::string why;
        auto d = make_device(model, dev_name, s, why);
        if (!d) return error_text(why);
        if (server_.plug(d, &why) != success) return error_text(why);
        devices_[dev_name] = d;
        return "ok " + server_.socket_path(dev_name);
    }
    auto d = known(name);
    if (!d) return error_text("no device '" + name + "'");
    if (verb == "unplug") {
        if (!server_.unplug(name)) return error_text("device '" + name + "' is not plugged in");
        return "ok";
    }
    if (verb == "replug") {
        std::string why;
        if (server_.plug(d, &why) != success) return error_text(why);
        return "ok " + server_.socket_path(name);
    }
    if (verb == "fault") {
        if (w.size() < 3) return error_text("fault needs a kind");
        fault f;
        std::string why;
        if (!read_fault(w, f, why)) return error_text(why);
        d->inject(f);
        return "ok";
    }
    if (verb == "clear-faults") {
        d->clear_faults();
        return "ok";
    }
    if (verb == "hide-descriptor") {
        unsigned long type = 0, index = 0;
        if (w.size() < 3 || !parse_number(w[2], 0xFF, type))
            return error_text("hide-descriptor needs a descriptor type");
        if (w.size() > 3 && !parse_number(w[3], 0xFF, index)) return error_text("bad index");
        d->hide_descriptor(static_cast<uint8_t>(type), w.size() > 3 ? static_cast<int>(index) : -1);
        return "ok";
    }
    if (verb == "hide-pipe") {
        unsigned long ep = 0;
        if (w.size() < 3 || !parse_number(w[2], 0xFF, ep))
            return error_text("hide-pipe needs an endpoint");
        d->hide_pipe(static_cast<uint8_t>(ep));
        return "ok";
    }
    if (verb == "send") {
        if (w.size() < 3) return error_text("send needs a command");
        return d->command(std::vector<std::string>(w.begin() + 2, w.end()));
    }
    return error_text("unknown command '" + verb + "'");
}

bool command_shell::run_script(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::string reply = run(line);
        if (reply.compare(0, 2, "ok") != 0) {
            error = path + ":" + std::to_string(number) + ": " + reply;
            return false;
        }
    }
    return true;
}

std::string command_shell::plug_spec(const std::string& spec) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(spec);
    while (std::getline(in, part, ',')) parts.push_back(part);
    if (parts.empty() || parts[0].empty()) return error_text("empty device");
    std::string model = parts[0];
    std::string name;
    size_t colon = model.find(':');
    if (colon != std::string::npos) {
        name = model.substr(colon + 1);
        model.resize(colon);
    }
    if (name.empty()) {
        std::lock_guard<std::mutex> lock(mutex_);
        name = model;
        for (int n = 2; known(name); ++n) name = model + "-" + std::to_string(n);
    }
    std::string line = "plug " + model + " " + name;
    for (size_t i = 1; i < parts.size(); ++i) line += " " + parts[i];
    return run(line);
}

}  // namespace qarn::usbsim
