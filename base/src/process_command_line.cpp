#include "process_command_line.h"

namespace qarn::base {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

size_t skip_blanks(const std::string& text, size_t i) {
    while (i < text.size() && is_blank(text[i])) ++i;
    return i;
}

size_t read_program(const std::string& text, size_t i, std::string* program) {
    if (i < text.size() && text[i] == '"') {
        size_t close = text.find('"', i + 1);
        if (close == std::string::npos) close = text.size();
        *program = text.substr(i + 1, close - i - 1);
        return close < text.size() ? close + 1 : close;
    }
    size_t end = i;
    while (end < text.size() && !is_blank(text[end])) ++end;
    *program = text.substr(i, end - i);
    return end;
}

size_t read_argument(const std::string& text, size_t i, std::string* argument) {
    bool quoted = false;
    while (i < text.size()) {
        char c = text[i];
        if (!quoted && is_blank(c)) break;
        if (c == '\\') {
            size_t end = i;
            while (end < text.size() && text[end] == '\\') ++end;
            size_t count = end - i;
            if (end < text.size() && text[end] == '"') {
                argument->append(count / 2, '\\');
                if (count % 2) {
                    *argument += '"';
                    ++end;
                }
            } else {
                argument->append(count, '\\');
            }
            i = end;
        } else if (c == '"') {
            if (quoted && i + 1 < text.size() && text[i + 1] == '"') {
                *argument += '"';
                i += 2;
            } else {
                quoted = !quoted;
                ++i;
            }
        } else {
            *argument += c;
            ++i;
        }
    }
    return i;
}

}  // namespace

std::vector<std::string> split_command_line(const std::string& commandLine) {
    std::vector<std::string> arguments;
    size_t i = skip_blanks(commandLine, 0);
    if (i >= commandLine.size()) return arguments;
    std::string program;
    i = read_program(commandLine, i, &program);
    arguments.push_back(program);
    for (i = skip_blanks(commandLine, i); i < commandLine.size(); i = skip_blanks(commandLine, i)) {
        std::string argument;
        i = read_argument(commandLine, i, &argument);
        arguments.push_back(argument);
    }
    return arguments;
}

}  // namespace qarn::base
