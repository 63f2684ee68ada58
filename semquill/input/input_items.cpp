// The item kinds, the keyword tables and the declaration operations of a group.
#include <cmath>
#include <limits>
#include <sstream>
#include <type_traits>

#include "driver/fatal.hpp"
#include "input/group.hpp"
#include "input/keywords.hpp"

namespace semquill {

void requireNumber(const Symbol& symbol) {
    if (!symbol.isNumber())
        throw BindingError("ERROR: Symbol '" + symbol.name + "' is not a numerical value!");
}

void requireList(const Symbol& symbol) {
    if (!symbol.isList()) throw BindingError("ERROR: Symbol '" + symbol.name + "' is not a list!");
}

void requireString(const Symbol& symbol) {
    if (!symbol.isString()) throw BindingError("ERROR: Symbol '" + symbol.name + "' is not a string!");
}

int truncatedInt(const Symbol& symbol, double value) {
    // Truncation toward zero, as a conversion to int does; a value the int cannot hold is refused rather
    // than wrapped into some other number.
    const double whole = std::trunc(value);
    if (!(whole >= static_cast<double>(std::numeric_limits<int>::min()) &&
          whole <= static_cast<double>(std::numeric_limits<int>::max()))) {
        std::ostringstream text;
        text.precision(14);
        text << "ERROR: Value " << value << " of symbol '" << symbol.name
             << "' is not an integer in the range " << std::numeric_limits<int>::min() << " to "
             << std::numeric_limits<int>::max() << "!";
        throw BindingError(text.str());
    }
    return static_cast<int>(whole);
}

int StringItem::assign(const Symbol& symbol) {
    requireString(symbol);
    target_ = symbol.stringValue();
    return 1;
}

int RealItem::assign(const Symbol& symbol) {
    requireNumber(symbol);
    target_ = factor() * symbol.number;
    return 1;
}

int IntegerItem::assign(const Symbol& symbol) {
    requireNumber(symbol);
    target_ = truncatedInt(symbol, factor() * symbol.number);
    return 1;
}

int RealListItem::assign(const Symbol& symbol) {
    requireList(symbol);
    for (const Symbol& entry : symbol.elements)
        requireNumber(entry);
    target_.clear();
    target_.reserve(symbol.elements.size());
    for (const Symbol& entry : symbol.elements)
        target_.push_back(factor() * entry.number);
    return static_cast<int>(target_.size());
}

template <class T, std::size_t N> int VectorItem<T, N>::assign(const Symbol& symbol) {
    requireList(symbol);
    if (symbol.elements.size() > N) {
        const std::string kind = std::is_same_v<T, double> ? "Vector<double," : "Vector<int";
        throw BindingError("ERROR: Size mismatch, can't store symbol '" + symbol.name + "' in given " + kind +
                           std::to_string(N) + "> variable!");
    }
    for (const Symbol& entry : symbol.elements)
        requireNumber(entry);
    std::size_t k = 0;
    for (const Symbol& entry : symbol.elements) {
        if constexpr (std::is_same_v<T, double>)
            target_[k++] = factor() * entry.number;
        else
            target_[k++] = truncatedInt(entry, factor() * entry.number);
    }
    return static_cast<int>(symbol.elements.size());
}

template <class T, std::size_t N> std::string VectorItem<T, N>::valueText() const {
    std::ostringstream text;
    text.precision(14);
    for (std::size_t k = 0; k < N; ++k)
        text << (k ? ", " : "[") << target_[k] / (std::is_same_v<T, double> ? factor() : 1.0);
    text << "]";
    return text.str();
}

template class VectorItem<double, 2>;
template class VectorItem<double, 3>;
template class VectorItem<double, 6>;
template class VectorItem<int, 3>;

template <class T> int KeywordItem<T>::assign(const Symbol& symbol) {
    requireString(symbol);
    const std::string& text = symbol.stringValue();
    for (const auto& [keyword, value] : table_)
        if (keyword == text) {
            target_ = value;
            return 1;
        }
    throw BindingError("ERROR: No value assigned to key '" + text + "'!");
}

template class KeywordItem<bool>;
template class KeywordItem<int>;
template class KeywordItem<double>;

const KeywordMap<bool>& yesNoTable() {
    static const KeywordMap<bool> table{{"yes", true}, {"no", false}};
    return table;
}

const KeywordMap<int>& boundaryAssignmentTable() {
    static const KeywordMap<int> table{{"dirichlet", 1}, {"neumann", 2}, {"periodic", 3}, {"cbr", 4}};
    return table;
}

const KeywordMap<int>& valenceAssignmentTable() {
    static const KeywordMap<int> table{{"IV_IV", 0}, {"III_V", 1}, {"II_VI", 2}, {"IV_VI", 3}};
    return table;
}

const KeywordMap<int>& mobilityModelTable() {
    static const KeywordMap<int> table{{"constant", 1}, {"masetti", 2}, {"arora", 4}, {"minimos", 8}};
    return table;
}

std::string toText(KeywordTable table, int value) {
    struct Entry {
        int value;
        const char* text;
    };
    static const Entry boundary[] = {{1, "dirichlet"}, {2, "neumann"}, {3, "periodic"}, {4, "cbr"}};
    static const Entry valence[] = {{0, "IV_IV"}, {1, "III_V"}, {2, "II_VI"}, {3, "IV_VI"}};
    static const Entry mobility[] = {
        {0, "none"}, {1, "Constant"}, {2, "Masetti"}, {4, "Arora"}, {8, "Minimos"}};
    auto find = [value](const auto& entries, const char* unknown) -> std::string {
        for (const Entry& e : entries)
            if (e.value == value) return e.text;
        fatalStop(std::string("\n") + unknown + "\n");
    };
    switch (table) {
    case KeywordTable::BoundaryAssignment:
        return find(boundary, "ERROR: Unknown BoundaryAssignment type!");
    case KeywordTable::ValenceAssignment:
        return find(valence, "ERROR: Unknown ValenceAssignment type!");
    case KeywordTable::MobilityModel:
        break;
    }
    return find(mobility, "ERROR: Unknown mobility model!");
}

std::string lowered(const std::string& name) {
    std::string result = name;
    for (char& c : result)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

namespace {

template <class Item, class T, class... Args>
AssignDefault<T> declare(Group& group, const std::string& name, T& target, Args&&... args) {
    auto item = std::make_unique<Item>(name, target, std::forward<Args>(args)...);
    InputItem& registered = *item;
    group.addItem(std::move(item));
    return {registered, target};
}

} // namespace

AssignDefault<double> Group::addReal(const std::string& name, double& target, double factor,
                                     int* givenCount) {
    return declare<RealItem>(*this, name, target, factor, givenCount);
}

AssignDefault<int> Group::addInteger(const std::string& name, int& target) {
    return declare<IntegerItem>(*this, name, target);
}

AssignDefault<std::string> Group::addString(const std::string& name, std::string& target) {
    return declare<StringItem>(*this, name, target, true);
}

AssignDefault<std::vector<double>> Group::addRealList(const std::string& name, std::vector<double>& target,
                                                      double factor) {
    return declare<RealListItem>(*this, name, target, factor);
}

AssignDefault<bool> Group::addYesNo(const std::string& name, bool& target, int* givenCount) {
    return declare<YesNoItem>(*this, name, target, yesNoTable(), givenCount);
}

AssignDefault<int> Group::addEnum(const std::string& name, int& target, const KeywordMap<int>& table) {
    return declare<EnumItem>(*this, name, target, table);
}

AssignDefault<double> Group::addRealKeyword(const std::string& name, double& target,
                                            const KeywordMap<double>& table) {
    return declare<RealKeywordItem>(*this, name, target, table);
}

} // namespace semquill
