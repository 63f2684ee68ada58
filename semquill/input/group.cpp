#include "input/group.hpp"

#include <iostream>

#include "driver/fatal.hpp"

namespace semquill {

int StringItem::assign(const Symbol& symbol) {
    if (!symbol.isString()) {
        std::string message = "ERROR: Symbol '";
        message += symbol.name;
        fatalError(message + "' is not a string!");
    }
    target_ = symbol.stringValue();
    return 1;
}

Group::~Group() {
    if (!released_ && !unwindingAfterStop()) {
        std::cout << "WARNING: Object of type Group has not been released (Group::~Group)!\n"
                  << "Hint: Probably the object has not been linked to any input file group.\n"
                  << std::flush;
    }
    // The link and item objects go as well. A list link's elements are not touched: the vector that holds
    // them belongs to the derived group and is already gone here.
    for (GroupLink* l : links_)
        delete l;
    for (InputItem* item : items_)
        delete item;
}

void Group::addItem(std::unique_ptr<InputItem> item) {
    items_.push_back(item.release());
}

void Group::addLink(std::unique_ptr<GroupLink> link) {
    checkGroupLinked(link->name());
    links_.push_back(link.release());
}

void Group::addGroup(const std::string& name, Group& member) {
    addLink(std::make_unique<SubGroupLink>(name, member));
}

void Group::checkGroupLinked(const std::string& name) const {
    for (const GroupLink* l : links_)
        if (l->name() == name)
            fatalError("ERROR: Group '" + name + "' already linked (Group::checkGroupLinked)!");
}

void Group::link(const InputTree& parsed) {
    if (linked_) {
        std::cout << "WARNING: Reinitialization of groups is not possible (concerns '" << parsed.name()
                  << "')!" << std::endl;
        return;
    }
    // Sub-groups first, in input order; a list link makes one element per occurrence.
    for (const InputTree* sub : parsed.groups())
        for (GroupLink* l : links_)
            if (l->name() == sub->name()) l->link(*sub);
    // Then the values; several items may take the same key.
    for (const Symbol& symbol : parsed.symbols())
        for (InputItem* item : items_)
            if (item->name() == symbol.name) {
                const int count = item->assign(symbol);
                if (item->givenCount()) *item->givenCount() = count;
                item->markAssigned();
            }
    for (const InputItem* item : items_)
        if (item->isRequired() && !item->isAssigned())
            fatalError("ERROR: Variable '" + item->name() + "' is not initialized!");
    linked_ = true;
}

void Group::prepare() {
    if (!linked_ || prepared_) return;
    for (GroupLink* l : links_)
        l->apply([](Group& g) { g.prepare(); });
    doPrepare();
    prepared_ = true;
}

void Group::release() {
    for (GroupLink* l : links_)
        l->apply([](Group& g) { g.release(); });
    if (prepared_ && !released_) doRelease();
    for (GroupLink* l : links_) {
        l->clear();
        delete l;
    }
    links_.clear();
    for (InputItem* item : items_)
        delete item;
    items_.clear();
    released_ = true;
}

NamedGroup::NamedGroup() {
    addItem(std::make_unique<StringItem>("name", name_, true));
}

} // namespace semquill
