#include "input/input_tree.hpp"

#include <cmath>

#include "driver/file_names.hpp"
#include "driver/output.hpp"
#include "input/trim_and_split.hpp"

namespace semquill {

namespace {

struct BuiltIn {
    const char* name;
    MathFunction function;
};

const BuiltIn builtInFunctions[] = {
    {"sqrt", [](double x) { return std::sqrt(x); }},
    {"exp", [](double x) { return std::exp(x); }},
    {"log", [](double x) { return std::log(x); }},
    {"log10", [](double x) { return std::log10(x); }},
    {"sin", [](double x) { return std::sin(x); }},
    {"cos", [](double x) { return std::cos(x); }},
    {"tan", [](double x) { return std::tan(x); }},
    {"sinh", [](double x) { return std::sinh(x); }},
    {"cosh", [](double x) { return std::cosh(x); }},
    {"tanh", [](double x) { return std::tanh(x); }},
    {"asin", [](double x) { return std::asin(x); }},
    {"acos", [](double x) { return std::acos(x); }},
    {"atan", [](double x) { return std::atan(x); }},
    {"abs", [](double x) { return std::fabs(x); }},
    {"floor", [](double x) { return std::floor(x); }},
    {"ceil", [](double x) { return std::ceil(x); }},
    // Halves round up: round(2.5) is 3 and round(-2.5) is -2.
    {"round", [](double x) { return std::floor(x + 0.5); }},
};

const double pi = 3.141592653589793;

void indent(int n) {
    out::stream() << std::string(static_cast<std::size_t>(n), ' ');
}

bool isValueKind(int kind) {
    return kind == STR || kind == VAR || kind == LIST;
}

} // namespace

InputTree::InputTree() {
    for (const BuiltIn& b : builtInFunctions) {
        Symbol f;
        f.name = b.name;
        f.kind = FUNC;
        f.assigned = true;
        f.function = b.function;
        appendSymbol(std::move(f));
    }
    for (const char* name : {"$PI", "$pi", "$Pi"})
        appendSymbol(Symbol::makeNumber(pi, name));
}

InputTree::InputTree(std::string name, InputTree* parent, int depth, int line)
    : name_(std::move(name)), depth_(depth), parent_(parent), line_(line) {}

InputTree::~InputTree() {
    symbols_.clear();
    for (InputTree* group : groups_) {
        if (group->referenceCount_ > 0)
            --group->referenceCount_;
        else
            delete group;
    }
}

void InputTree::appendSymbol(Symbol symbol) {
    symbolIndex_.emplace(symbol.name, symbols_.size());
    symbols_.push_back(std::move(symbol));
}

Symbol* InputTree::findSymbol(const std::string& name, bool onlyHere) {
    return const_cast<Symbol*>(static_cast<const InputTree*>(this)->findSymbol(name, onlyHere));
}

const Symbol* InputTree::findSymbol(const std::string& name, bool onlyHere) const {
    for (const InputTree* node = this; node; node = node->parent_) {
        auto it = node->symbolIndex_.find(name);
        if (it != node->symbolIndex_.end()) return &node->symbols_[it->second];
        if (onlyHere) break;
    }
    return nullptr;
}

Symbol& InputTree::addNumber(const std::string& name) {
    Symbol s = Symbol::makeNumber(0.0, name);
    appendSymbol(std::move(s));
    return *findSymbol(name, false);
}

InputTree* InputTree::findGroup(const std::string& name) const {
    auto it = groupIndex_.find(name);
    return it == groupIndex_.end() ? nullptr : groups_[it->second];
}

bool InputTree::hasMember(const std::string& name, bool itemsToo) const {
    if (findGroup(name)) return true;
    if (!itemsToo) return false;
    const Symbol* s = findSymbol(name, true);
    return s && s->kind != FUNC && (s->name.empty() || s->name[0] != '$');
}

bool InputTree::exists(const std::string& path, bool itemsToo) const {
    const std::vector<std::string> parts = tokenize(trim(path), "/");
    if (parts.empty()) return false;
    const InputTree* node = this;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        node = node->findGroup(parts[i]);
        if (!node) return false;
    }
    return node->hasMember(parts.back(), itemsToo);
}

std::string InputTree::path() const {
    if (depth_ <= 1 || !parent_) return name_;
    return parent_->path() + "/" + name_;
}

InputTree& InputTree::root() {
    InputTree* node = this;
    while (node->parent_)
        node = node->parent_;
    return *node;
}

const InputTree& InputTree::root() const {
    return const_cast<InputTree*>(this)->root();
}

InputTree* InputTree::addGroup(const std::string& name, int line) {
    InputTree* group = new InputTree(name, this, depth_ + 1, line);
    groupIndex_.emplace(name, groups_.size());
    groups_.push_back(group);
    return group;
}

void InputTree::shareGroup(InputTree* group) {
    ++group->referenceCount_;
    groupIndex_.emplace(group->name_, groups_.size());
    groups_.push_back(group);
}

void InputTree::printVariables(int line) const {
    std::ostream& os = out::stream();
    os << "\nVariables in line " << line << " :\n";
    for (const Symbol& s : root().symbols_) {
        if (!isValueKind(s.kind) || s.name.empty() || s.name[0] != '$') continue;
        os << "   " << s.name << " = ";
        printSymbolValue(os, s);
        os << '\n';
    }
    os << '\n' << std::flush;
}

void InputTree::printTable(int line) const {
    printGroup(line);
}

void InputTree::printGroup(int line) const {
    std::ostream& os = out::stream();
    const int d = depth_;
    if (d == 0 && line > 0) os << "\nTable in line " << line << " :\n\n";
    if (d >= 1) {
        indent(4 * (d - 1));
        os << name_ << "{\n";
    }
    for (const Symbol& s : symbols_) {
        if (s.kind != FUNC) continue;
        indent(4 * d);
        os << "FUNCTION " << s.name << '\n';
    }
    for (const Symbol& s : symbols_) {
        if (!isValueKind(s.kind) || s.name.empty() || s.name[0] != '$') continue;
        indent(4 * d);
        os << s.name << " = ";
        printSymbolValue(os, s);
        os << '\n';
    }
    if (d == 0) os << '\n' << std::flush;
    for (const Symbol& s : symbols_) {
        if (!isValueKind(s.kind) || (!s.name.empty() && s.name[0] == '$')) continue;
        indent(4 * d);
        os << s.name << " = ";
        printSymbolValue(os, s);
        os << '\n';
    }
    for (const InputTree* group : groups_)
        group->printGroup(-1);
    if (d >= 1) {
        indent(4 * (d - 1));
        os << "}\n";
    }
    if (d == 0 && line >= 1) os << '\n' << std::flush;
}

} // namespace semquill
