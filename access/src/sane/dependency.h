// Option dependencies: the conditions of the "depend_or" / "depend_and" forms, the logical
// expressions of the "depend" form, and their evaluation against the current option values.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace qarn::sane {

enum class condition_test { none, eq, ne, gt, ge, lt, le, in_range, out_range };

struct condition {
    std::string master;
    std::string value;   // the literal, or the low bound of a range
    std::string value2;  // the high bound of a range
    condition_test test = condition_test::none;
};

// "name op value": true when the text is a valid condition. A condition without a name takes
// `previous_master`.
bool parse_condition(const char* text, condition& out, const std::string& previous_master);
// The condition's test on the master's current value text.
bool condition_holds(const condition& c, const std::string& current);
// Order comparison used by ">", ">=", "<" and "<=": numerically when both texts are numbers,
// else in plain byte order. Negative, zero or positive.
int compare_values(const std::string& x, const std::string& v);
// Whether the whole text is a decimal number.
bool text_is_number(const std::string& text, double* value = nullptr);

class logic_expression {
public:
    enum op { empty = 0, leaf = 1, or_op = 2, and_op = 3, xor_op = 4 };
    using leaf_visitor = void (*)(const std::string& leaf, void* context);
    using leaf_test = bool (*)(const std::string& leaf, void* context);

    // True on success; on failure `error_pos` is the 0-based offset of the fault.
    bool parse(const std::string& text, int& error_pos, leaf_visitor visitor = nullptr,
               void* context = nullptr);
    bool evaluate(leaf_test test, void* context) const;

    op operation() const { return op_; }
    bool negated() const { return negated_; }
    const std::string& text() const { return leaf_; }
    const logic_expression* left() const { return left_.get(); }
    const logic_expression* right() const { return right_.get(); }
    // The tree as text, for tests: leaves in quotes, "!" before negated nodes.
    std::string dump() const;

private:
    using node_ptr = std::unique_ptr<logic_expression>;
    static node_ptr build_tree(std::vector<node_ptr>& operands, const std::vector<op>& ops,
                               size_t first, size_t last);
    static node_ptr parse_text(const std::string& text, int& error_pos, leaf_visitor visitor,
                               void* context);

    op op_ = empty;
    bool negated_ = false;
    std::string leaf_;
    node_ptr left_, right_;
};

// One option's dependency on others.
struct dependency_record {
    std::string option;
    bool active = true;
    bool any_of = false;                           // array forms: any-of or all-of
    std::vector<condition> conditions;             // for "depend" one per master, without test
    std::unique_ptr<logic_expression> expression;  // form "depend"
};

// What evaluation needs to know of the device.
class dependency_context {
public:
    virtual ~dependency_context() = default;
    // Current value text of an option, null when it has none.
    virtual const std::string* current_value(const std::string& name) = 0;
    virtual bool is_inactive(const std::string& name) = 0;
    // The value of an expression leaf that names no operator or no known option.
    virtual bool default_leaf_value(const std::string& option) = 0;
    // Texts of expression leaves are compared in the default language.
    virtual std::string to_default_language(const std::string& text) { return text; }
    virtual void warn_missing_value(const std::string& name) {}
};

bool evaluate_dependency(const dependency_record& record, dependency_context& context);
// Master name of an expression leaf: the text before the first "!", ">", "<" or "=".
std::string leaf_master_name(const std::string& leaf);

}  // namespace qarn::sane
