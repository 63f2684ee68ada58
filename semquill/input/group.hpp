// The program-side counterpart of a parsed group. Every input section is a Group: in its constructor it
// registers items (each bound to one program variable) and links (each bound to a member group or to a list
// of groups made on demand). After the file has been parsed and validated, link fills the bound variables
// from the parsed tree, prepare runs the sections' own checks and derived values (inner groups first), and
// release frees the item and link objects; the variables keep their values. A group owns its items and links;
// the elements of a list of groups belong to the vector of unique pointers that the section declares.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "input/input_item.hpp"
#include "input/input_tree.hpp"

namespace semquill {

class Group;

// What a declaration operation of a group returns: the item is registered already; setDefault writes a
// value of the target's type into the target at once and makes the item optional, setOptional makes it
// optional without a default (its given count then tells whether it was given).
template <class T> class AssignDefault {
  public:
    AssignDefault(InputItem& item, T& target) : item_(item), target_(target) {}
    AssignDefault& setDefault(const T& value) {
        target_ = value;
        item_.makeOptional();
        return *this;
    }
    AssignDefault& setOptional() {
        item_.makeOptional();
        return *this;
    }

  private:
    InputItem& item_;
    T& target_;
};

class GroupLink {
  public:
    explicit GroupLink(std::string name) : name_(std::move(name)) {}
    virtual ~GroupLink() = default;
    GroupLink(const GroupLink&) = delete;
    GroupLink& operator=(const GroupLink&) = delete;

    // Binds the target (or a new list element) to a parsed group of the link's name.
    virtual void link(const InputTree& parsed) = 0;
    // Applies operation to the target, or to every list element in order.
    virtual void apply(const std::function<void(Group&)>& operation) = 0;
    // Destroys the elements of a list and empties it; nothing for a single link.
    virtual void clear() = 0;

    const std::string& name() const { return name_; }

  private:
    std::string name_;
};

class Group {
  public:
    Group() = default;
    virtual ~Group();
    Group(const Group&) = delete;
    Group& operator=(const Group&) = delete;

    void link(const InputTree& parsed);
    void prepare();
    void release();

    bool isLinked() const { return linked_; }
    bool isPrepared() const { return prepared_; }
    bool isReleased() const { return released_; }

    // Registration, used while a group is constructed. Every declared item is required unless a default is
    // set; numbers are multiplied by factor. One key may be declared by several items.
    void addItem(std::unique_ptr<InputItem> item);
    AssignDefault<double> addReal(const std::string& name, double& target, double factor = 1.0,
                                  int* givenCount = nullptr);
    AssignDefault<int> addInteger(const std::string& name, int& target);
    AssignDefault<std::string> addString(const std::string& name, std::string& target);
    AssignDefault<std::vector<double>> addRealList(const std::string& name, std::vector<double>& target,
                                                   double factor = 1.0);
    template <std::size_t N>
    AssignDefault<std::array<double, N>> addRealVector(const std::string& name, std::array<double, N>& target,
                                                       double factor, int* givenCount);
    template <std::size_t N>
    AssignDefault<std::array<int, N>> addIntVector(const std::string& name, std::array<int, N>& target,
                                                   int* givenCount);
    AssignDefault<bool> addYesNo(const std::string& name, bool& target, int* givenCount = nullptr);
    AssignDefault<int> addEnum(const std::string& name, int& target, const KeywordMap<int>& table);
    AssignDefault<double> addRealKeyword(const std::string& name, double& target,
                                         const KeywordMap<double>& table);
    void addLink(std::unique_ptr<GroupLink> link);
    void addGroup(const std::string& name, Group& member);
    // Each parsed group of this name becomes a new Element appended to list.
    template <class Element, class Base = Element>
    void addGroupList(const std::string& name, std::vector<std::unique_ptr<Base>>& list);

    void checkGroupLinked(const std::string& name) const;

    // Where the input gave an item of this group, for messages about its value: "item 'name' = value of
    // group 'path' in file, line n", n the item's line; for an item that took its default "the default
    // 'name' = value of group 'path' in file, line n", n the group's line. Known between link and release.
    std::string itemLocation(const std::string& name, const std::string& value) const;
    // "group 'path' in file, line n": where the group itself stands.
    std::string groupLocation() const;
    // The file the group was read from; empty before it is linked.
    const std::string& fileName() const { return fileName_; }

  protected:
    virtual void doPrepare() {}
    virtual void doRelease() {}

  private:
    // The group's location with the given line.
    std::string groupLocation(int line) const;

    bool linked_ = false;
    bool prepared_ = false;
    bool released_ = false;
    std::string fileName_;
    std::string path_;
    int line_ = -1;
    std::vector<std::unique_ptr<GroupLink>> links_;
    std::vector<std::unique_ptr<InputItem>> items_;
};

class SubGroupLink : public GroupLink {
  public:
    SubGroupLink(std::string name, Group& target) : GroupLink(std::move(name)), target_(target) {}
    void link(const InputTree& parsed) override { target_.link(parsed); }
    void apply(const std::function<void(Group&)>& operation) override { operation(target_); }
    void clear() override {}

  private:
    Group& target_;
};

template <class Element, class Base = Element> class GroupListLink : public GroupLink {
  public:
    GroupListLink(std::string name, std::vector<std::unique_ptr<Base>>& list)
        : GroupLink(std::move(name)), list_(list) {}

    void link(const InputTree& parsed) override {
        auto element = std::make_unique<Element>();
        element->link(parsed);
        list_.push_back(std::move(element));
    }
    void apply(const std::function<void(Group&)>& operation) override {
        for (const std::unique_ptr<Base>& element : list_)
            operation(*element);
    }
    void clear() override { list_.clear(); }

  private:
    std::vector<std::unique_ptr<Base>>& list_;
};

extern template class VectorItem<double, 2>;
extern template class VectorItem<double, 3>;
extern template class VectorItem<double, 6>;
extern template class VectorItem<int, 3>;

template <std::size_t N>
AssignDefault<std::array<double, N>>
Group::addRealVector(const std::string& name, std::array<double, N>& target, double factor, int* givenCount) {
    auto item = std::make_unique<RealVectorItem<N>>(name, target, factor, givenCount);
    InputItem& registered = *item;
    addItem(std::move(item));
    return {registered, target};
}

template <std::size_t N>
AssignDefault<std::array<int, N>> Group::addIntVector(const std::string& name, std::array<int, N>& target,
                                                      int* givenCount) {
    auto item = std::make_unique<IntVectorItem<N>>(name, target, 1.0, givenCount);
    InputItem& registered = *item;
    addItem(std::move(item));
    return {registered, target};
}

template <class Element, class Base>
void Group::addGroupList(const std::string& name, std::vector<std::unique_ptr<Base>>& list) {
    addLink(std::make_unique<GroupListLink<Element, Base>>(name, list));
}

// A group that is an element of a list of groups; its required item "name" tells the elements apart.
class NamedGroup : public Group {
  public:
    NamedGroup();
    std::string getName() const { return name_; }
    bool hasName(const std::string& name) const { return name_ == name; }

  private:
    std::string name_;
};

} // namespace semquill
