#include "sane/dependency.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace qarn::sane {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

const char* skip_blanks(const char* p) {
    while (is_blank(*p)) ++p;
    return p;
}

double number_of(const std::string& text) {
    double v = 0;
    if (!text_is_number(text, &v)) v = std::strtod(text.c_str(), nullptr);
    return v;
}

}  // namespace

bool text_is_number(const std::string& text, double* value) {
    const char* s = text.c_str();
    while (is_blank(*s)) ++s;
    if (!*s) return false;
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(s, &end);
    if (end == s || errno == ERANGE) return false;
    while (is_blank(*end)) ++end;
    if (*end) return false;
    if (value) *value = v;
    return true;
}

int compare_values(const std::string& x, const std::string& v) {
    double a, b;
    if (text_is_number(x, &a) && text_is_number(v, &b)) return a < b ? -1 : (a > b ? 1 : 0);
    return x.compare(v) < 0 ? -1 : (x == v ? 0 : 1);
}

bool parse_condition(const char* text, condition& out, const std::string& previous_master) {
    if (!text) return false;
    const char* p = skip_blanks(text);
    const char* name_start = p;
    while ((*p >= 'a' && *p <= 'z') || *p == '-') ++p;
    condition c;
    c.master = std::string(name_start, p);
    if (c.master.empty()) c.master = previous_master;
    if (c.master.empty()) return false;
    p = skip_blanks(p);
    if (p[0] == '=' && p[1] == '=') {
        c.test = condition_test::eq;
        p += 2;
    } else if (p[0] == '!' && p[1] == '=') {
        c.test = condition_test::ne;
        p += 2;
    } else if (p[0] == '>' && p[1] == '=') {
        c.test = condition_test::ge;
        p += 2;
    } else if (p[0] == '<' && p[1] == '=') {
        c.test = condition_test::le;
        p += 2;
    } else if (p[0] == '>') {
        c.test = condition_test::gt;
        p += 1;
    } else if (p[0] == '<') {
        c.test = condition_test::lt;
        p += 1;
    } else {
        return false;
    }
    if ((c.test == condition_test::eq || c.test == condition_test::ne) && *p == '[') {
        const char* in = skip_blanks(p + 1);
        const char* close = std::strchr(in, ']');
        if (!close) return false;
        std::string inner(in, close);
        size_t comma = inner.find(',');
        if (comma == std::string::npos) return false;
        c.value = inner.substr(0, comma);
        c.value2 = inner.substr(comma + 1);
        c.test =
            c.test == condition_test::eq ? condition_test::in_range : condition_test::out_range;
    } else {
        c.value = p;
    }
    out = std::move(c);
    return true;
}

bool condition_holds(const condition& c, const std::string& x) {
    switch (c.test) {
        case condition_test::eq:
            return x == c.value;
        case condition_test::ne:
            return x != c.value;
        case condition_test::gt:
            return compare_values(x, c.value) > 0;
        case condition_test::ge:
            return compare_values(x, c.value) >= 0;
        case condition_test::lt:
            return compare_values(x, c.value) < 0;
        case condition_test::le:
            return compare_values(x, c.value) <= 0;
        case condition_test::in_range:
        case condition_test::out_range: {
            double n = number_of(x);
            bool inside = number_of(c.value) < n && n < number_of(c.value2);
            return c.test == condition_test::in_range ? inside : !inside;
        }
        default:
            return false;
    }
}

std::string leaf_master_name(const std::string& leaf) {
    for (char op : {'!', '>', '<', '='}) {
        size_t at = leaf.find(op);
        if (at != std::string::npos) return leaf.substr(0, at);
    }
    return leaf;
}

// ---------------------------------------------------------------------------------------------
// Logical expressions.

namespace {

bool has_operator(const std::string& text) {
    return text.find("||") != std::string::npos || text.find("&&") != std::string::npos ||
           text.find('^') != std::string::npos;
}

// Operator at position i: its kind and length, or empty.
logic_expression::op operator_at(const std::string& t, size_t i, size_t& len) {
    if (t.compare(i, 2, "||") == 0) return len = 2, logic_expression::or_op;
    if (t.compare(i, 2, "&&") == 0) return len = 2, logic_expression::and_op;
    if (t[i] == '^') return len = 1, logic_expression::xor_op;
    return len = 0, logic_expression::empty;
}

std::string trim_spaces(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && s[b] == ' ') ++b;
    while (e > b && s[e - 1] == ' ') --e;
    return s.substr(b, e - b);
}

}  // namespace

logic_expression::node_ptr logic_expression::build_tree(std::vector<node_ptr>& operands,
                                                        const std::vector<op>& ops, size_t first,
                                                        size_t last) {
    // operands[first..last], ops[first..last-1]
    if (first == last) return std::move(operands[first]);
    for (size_t k = first; k < last; ++k) {
        if (ops[k] == or_op) {
            node_ptr n(new logic_expression);
            n->op_ = or_op;
            n->left_ = build_tree(operands, ops, first, k);
            n->right_ = build_tree(operands, ops, k + 1, last);
            return n;
        }
    }
    node_ptr acc = std::move(operands[first]);
    for (size_t k = first; k < last; ++k) {
        node_ptr n(new logic_expression);
        n->op_ = ops[k];
        n->left_ = std::move(acc);
        n->right_ = std::move(operands[k + 1]);
        acc = std::move(n);
    }
    return acc;
}

logic_expression::node_ptr logic_expression::parse_text(const std::string& t, int& error_pos,
                                                        leaf_visitor visitor, void* context) {
    size_t i = 0;
    while (i < t.size() && is_blank(t[i])) ++i;
    if (i == t.size()) {
        error_pos = 0;
        return nullptr;
    }
    if (!has_operator(t)) {
        node_ptr n(new logic_expression);
        n->op_ = leaf;
        n->leaf_ = t;
        if (visitor) visitor(t, context);
        return n;
    }

    std::vector<node_ptr> operands;
    std::vector<op> ops;
    bool want_operand = true;
    i = 0;
    while (true) {
        while (i < t.size() && is_blank(t[i])) ++i;
        if (i >= t.size()) break;
        size_t oplen = 0;
        op o = operator_at(t, i, oplen);
        if (want_operand) {
            if (o != empty) {
                error_pos = int(i);
                return nullptr;
            }
            size_t s = i, p = i;
            bool negate = false;
            while (p < t.size() && t[p] == '!') negate = !negate, ++p;
            if (p < t.size() && t[p] == '(') {
                int depth = 0;
                size_t close = std::string::npos;
                for (size_t q = p; q < t.size(); ++q) {
                    if (t[q] == '\\') {
                        ++q;
                        continue;
                    }
                    if (t[q] == '(') ++depth;
                    if (t[q] == ')' && --depth == 0) {
                        close = q;
                        break;
                    }
                }
                if (close == std::string::npos) {
                    error_pos = int(t.size());
                    return nullptr;
                }
                int inner_pos = 0;
                node_ptr group =
                    parse_text(t.substr(p + 1, close - p - 1), inner_pos, visitor, context);
                if (!group) {
                    error_pos = inner_pos + int(p) + 1;
                    return nullptr;
                }
                if (negate) group->negated_ = !group->negated_;
                operands.push_back(std::move(group));
                i = close + 1;
                while (i < t.size() && is_blank(t[i])) ++i;
                if (i < t.size()) {
                    size_t l2 = 0;
                    if (operator_at(t, i, l2) == empty && !(t[i] == '|' || t[i] == '&')) {
                        error_pos = int(i);
                        return nullptr;
                    }
                }
            } else {
                // A leaf runs up to the next operator.
                size_t q = s;
                while (q < t.size()) {
                    size_t l2 = 0;
                    if (operator_at(t, q, l2) != empty) break;
                    if (t[q] == '|' || t[q] == '&') {
                        error_pos = int(q) + 1;
                        return nullptr;
                    }
                    if (t[q] == '(') {
                        size_t bad = s;
                        while (t[bad] == '!') ++bad;
                        error_pos = int(bad);
                        return nullptr;
                    }
                    ++q;
                }
                std::string text = t.substr(s, q - s);
                if (q < t.size()) text = trim_spaces(text);
                node_ptr n(new logic_expression);
                n->op_ = leaf;
                n->leaf_ = text;
                if (visitor) visitor(text, context);
                operands.push_back(std::move(n));
                i = q;
            }
            want_operand = false;
        } else {
            if (o == empty) {
                // After a leaf we always stand on an operator; after a group a lone "|"/"&".
                error_pos = int(i) + 1;
                return nullptr;
            }
            ops.push_back(o);
            i += oplen;
            want_operand = true;
        }
    }
    if (want_operand || operands.empty()) {
        error_pos = int(t.size());
        return nullptr;
    }
    return build_tree(operands, ops, 0, operands.size() - 1);
}

bool logic_expression::parse(const std::string& text, int& error_pos, leaf_visitor visitor,
                             void* context) {
    error_pos = 0;
    node_ptr root = parse_text(text, error_pos, visitor, context);
    left_.reset();
    right_.reset();
    leaf_.clear();
    op_ = empty;
    negated_ = false;
    if (!root) return false;
    op_ = root->op_;
    negated_ = root->negated_;
    leaf_ = std::move(root->leaf_);
    left_ = std::move(root->left_);
    right_ = std::move(root->right_);
    return true;
}

bool logic_expression::evaluate(leaf_test test, void* context) const {
    bool r;
    switch (op_) {
        case leaf:
            r = test(leaf_, context);
            break;
        case and_op:
            r = (!left_ || left_->evaluate(test, context)) &&
                (!right_ || right_->evaluate(test, context));
            break;
        case or_op:
            r = (left_ && left_->evaluate(test, context)) ||
                (right_ && right_->evaluate(test, context));
            break;
        case xor_op:
            r = (left_ && left_->evaluate(test, context)) !=
                (right_ && right_->evaluate(test, context));
            break;
        default:
            return false;
    }
    return negated_ ? !r : r;
}

std::string logic_expression::dump() const {
    std::string s = negated_ ? "!" : "";
    switch (op_) {
        case leaf:
            return s + "'" + leaf_ + "'";
        case empty:
            return s + "<empty>";
        default:
            break;
    }
    const char* name = op_ == or_op ? "||" : (op_ == and_op ? "&&" : "^");
    return s + "(" + (left_ ? left_->dump() : "") + name + (right_ ? right_->dump() : "") + ")";
}

// ---------------------------------------------------------------------------------------------
// Evaluation of one dependency record.

namespace {

struct leaf_context {
    const dependency_record* record;
    dependency_context* device;
    bool default_value;
    bool default_known;
};

bool default_leaf(leaf_context& lc) {
    if (!lc.default_known) {
        lc.default_value = lc.device->default_leaf_value(lc.record->option);
        lc.default_known = true;
    }
    return lc.default_value;
}

bool test_leaf(const std::string& leaf, void* ctx) {
    leaf_context& lc = *static_cast<leaf_context*>(ctx);
    size_t at;
    condition_test test = condition_test::none;
    size_t oplen = 0;
    if ((at = leaf.find('!')) != std::string::npos) {
        test = condition_test::ne, oplen = 2;
    } else if ((at = leaf.find('>')) != std::string::npos) {
        bool eq = at + 1 < leaf.size() && leaf[at + 1] == '=';
        test = eq ? condition_test::ge : condition_test::gt, oplen = eq ? 2 : 1;
    } else if ((at = leaf.find('<')) != std::string::npos) {
        bool eq = at + 1 < leaf.size() && leaf[at + 1] == '=';
        test = eq ? condition_test::le : condition_test::lt, oplen = eq ? 2 : 1;
    } else if ((at = leaf.find("==")) != std::string::npos) {
        test = condition_test::eq, oplen = 2;
    } else {
        return default_leaf(lc);
    }
    std::string master = leaf.substr(0, at);
    const std::string* current = lc.device->current_value(master);
    if (!current) return default_leaf(lc);
    condition c;
    c.master = master;
    c.test = test;
    c.value = at + oplen <= leaf.size() ? leaf.substr(at + oplen) : std::string();
    bool r = condition_holds(c, lc.device->to_default_language(*current));
    if (r && lc.device->is_inactive(master)) r = false;
    return r;
}

}  // namespace

bool evaluate_dependency(const dependency_record& record, dependency_context& device) {
    if (record.expression) {
        leaf_context lc{&record, &device, true, false};
        return record.expression->evaluate(test_leaf, &lc);
    }
    if (record.any_of) {
        for (const condition& c : record.conditions) {
            const std::string* current = device.current_value(c.master);
            if (!current) {
                device.warn_missing_value(c.master);
                continue;
            }
            if (device.is_inactive(c.master)) continue;
            if (condition_holds(c, *current)) return true;
        }
        return false;
    }
    for (const condition& c : record.conditions) {
        const std::string* current = device.current_value(c.master);
        if (!current) {
            device.warn_missing_value(c.master);
            continue;
        }
        if (device.is_inactive(c.master)) return false;
        if (!condition_holds(c, *current)) return false;
    }
    return true;
}

}  // namespace qarn::sane
