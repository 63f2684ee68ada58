#include "input/group.hpp"

#include "driver/fatal.hpp"
#include "driver/output.hpp"

namespace semquill {

Group::~Group() {
    if (!released_ && !unwindingAfterStop()) {
        out::text("WARNING: Object of type Group has not been released (Group::~Group)!\n"
                  "Hint: Probably the object has not been linked to any input file group.\n");
        out::flush();
    }
    // The link and item objects go with the group. The elements of a list link went with the vector of the
    // derived group that holds them, before this destructor runs; the link does not touch them.
}

void Group::addItem(std::unique_ptr<InputItem> item) {
    items_.push_back(std::move(item));
}

void Group::addLink(std::unique_ptr<GroupLink> link) {
    checkGroupLinked(link->name());
    links_.push_back(std::move(link));
}

void Group::addGroup(const std::string& name, Group& member) {
    addLink(std::make_unique<SubGroupLink>(name, member));
}

void Group::checkGroupLinked(const std::string& name) const {
    for (const std::unique_ptr<GroupLink>& l : links_)
        if (l->name() == name)
            fatalError("ERROR: Group '" + name + "' already linked (Group::checkGroupLinked)!");
}

void Group::link(const InputTree& parsed) {
    if (linked_) {
        out::line("WARNING: Reinitialization of groups is not possible (concerns '" + parsed.name() + "')!");
        return;
    }
    // Sub-groups first, in input order; a list link makes one element per occurrence.
    for (const InputTree* sub : parsed.groups())
        for (const std::unique_ptr<GroupLink>& l : links_)
            if (l->name() == sub->name()) l->link(*sub);
    // Then the values; several items may take the same key.
    const auto where = [&parsed](const Symbol& symbol) {
        std::string text = "item '" + symbol.name + "' of group '" + parsed.path() + "'";
        if (!parsed.fileName().empty()) text += " in " + parsed.fileName();
        if (symbol.line > 0) text += ", line " + std::to_string(symbol.line);
        return text;
    };
    for (const Symbol& symbol : parsed.symbols())
        for (const std::unique_ptr<InputItem>& item : items_)
            if (item->name() == symbol.name) {
                int count = 0;
                try {
                    count = item->assign(symbol);
                } catch (const BindingError& error) {
                    fatalError(std::string(error.what()) + "\nThe value is that of " + where(symbol) + ".");
                }
                if (item->givenCount()) *item->givenCount() = count;
                item->markAssigned(symbol.line);
                // An item that counts its values reads a short list itself; any other keeps the rest of
                // its slots as they were, which the user should know.
                if (!item->givenCount() && std::size_t(count) < item->slots())
                    out::line("WARNING: " + where(symbol) + " gives " + std::to_string(count) + " of its " +
                              std::to_string(item->slots()) +
                              " values, and the others keep what they held: " + item->valueText() +
                              " (Group::link)!");
            }
    for (const std::unique_ptr<InputItem>& item : items_)
        if (item->isRequired() && !item->isAssigned())
            fatalError("ERROR: Variable '" + item->name() + "' is not initialized!");
    fileName_ = parsed.fileName();
    path_ = parsed.path();
    line_ = parsed.line();
    linked_ = true;
}

std::string Group::itemLocation(const std::string& name, const std::string& value) const {
    int line = line_;
    bool given = false;
    for (const std::unique_ptr<InputItem>& item : items_) {
        if (item->name() != name || !item->isAssigned()) continue;
        given = true;
        if (item->line() > 0) line = item->line();
    }
    // An item the input does not give has no line of its own: the line is the group's.
    return (given ? "item '" : "the default '") + name + "' = " + value + " of " + groupLocation(line);
}

std::string Group::groupLocation() const {
    return groupLocation(line_);
}

std::string Group::groupLocation(int line) const {
    std::string text = "group '" + path_ + "'";
    if (!fileName_.empty()) text += " in " + fileName_;
    if (line > 0) text += (fileName_.empty() ? " in line " : ", line ") + std::to_string(line);
    return text;
}

void Group::prepare() {
    if (!linked_ || prepared_) return;
    for (const std::unique_ptr<GroupLink>& l : links_)
        l->apply([](Group& g) { g.prepare(); });
    doPrepare();
    prepared_ = true;
}

void Group::release() {
    for (const std::unique_ptr<GroupLink>& l : links_)
        l->apply([](Group& g) { g.release(); });
    if (prepared_ && !released_) doRelease();
    for (const std::unique_ptr<GroupLink>& l : links_)
        l->clear();
    links_.clear();
    items_.clear();
    released_ = true;
}

NamedGroup::NamedGroup() {
    addItem(std::make_unique<StringItem>("name", name_, true));
}

} // namespace semquill
