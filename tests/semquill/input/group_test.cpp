// Binding of program groups to parsed groups: items, single and list links, the order of preparation, and
// the release.
#include <gtest/gtest.h>

#include "input/group.hpp"
#include "parse_helpers.hpp"

using semquill::Group;
using semquill::InputItem;
using semquill::InputTree;
using semquill::NamedGroup;
using semquill::Symbol;
using sq_test::parsed;

namespace {

// A number item as the input sections declare them (the item kinds themselves belong to the input model).
class NumberItem : public InputItem {
  public:
    NumberItem(std::string name, double& target, bool required, int* givenCount = nullptr)
        : InputItem(std::move(name), 1.0, required, givenCount), target_(target) {}
    int assign(const Symbol& symbol) override {
        target_ = symbol.number;
        return 1;
    }

  private:
    double& target_;
};

std::vector<std::string> prepared;

class Leaf : public NamedGroup {
  public:
    Leaf() { addItem(std::make_unique<NumberItem>("v", value, false)); }
    double value = -1;
    int preparations = 0;

  protected:
    void doPrepare() override {
        ++preparations;
        prepared.push_back("leaf " + getName());
    }
};

class Section : public Group {
  public:
    Section() {
        addGroup("single", single);
        addGroupList<Leaf>("leaf", leaves);
        addItem(std::make_unique<NumberItem>("a", a, true, &aCount));
        addItem(std::make_unique<NumberItem>("b", b, false));
    }
    Leaf single;
    std::vector<std::unique_ptr<Leaf>> leaves;
    double a = 0, b = 42;
    int aCount = -1;
    int preparations = 0;

  protected:
    void doPrepare() override {
        ++preparations;
        prepared.push_back("section");
    }
};

} // namespace

TEST(Group, LinksItemsAndGroupsInInputOrder) {
    auto tree = parsed(
        "leaf { name = one v = 1 }\nsingle { name = s v = 5 }\nleaf { name = two }\nleaf { name = three }\n"
        "a = 3 extra = 9");
    Section section;
    EXPECT_EQ(section.aCount, 0); // cleared at registration
    section.link(*tree);
    EXPECT_TRUE(section.isLinked());
    EXPECT_EQ(section.a, 3);
    EXPECT_EQ(section.aCount, 1);
    EXPECT_EQ(section.b, 42); // an optional item keeps its default
    EXPECT_EQ(section.single.value, 5);
    ASSERT_EQ(section.leaves.size(), 3u);
    EXPECT_TRUE(section.leaves[0]->hasName("one"));
    EXPECT_TRUE(section.leaves[2]->hasName("three"));
    EXPECT_FALSE(section.leaves[2]->hasName("Three"));
    EXPECT_EQ(section.leaves[0]->value, 1);

    prepared.clear();
    section.prepare();
    section.prepare();
    EXPECT_EQ(section.preparations, 1);
    EXPECT_EQ(section.single.preparations, 1);
    const std::vector<std::string> order = {"leaf s", "leaf one", "leaf two", "leaf three", "section"};
    EXPECT_EQ(prepared, order);

    testing::internal::CaptureStdout();
    section.release();
    EXPECT_TRUE(section.leaves.empty());
    EXPECT_EQ(section.a, 3); // values stay after the release
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(Group, RequiredItemsMustBeGiven) {
    auto noA = parsed("b = 1");
    Section section;
    const auto r = test_support::run_stopping([&] { section.link(*noA); });
    EXPECT_EQ(r.text, "ERROR: Variable 'a' is not initialized!\n");
    EXPECT_EQ(r.code, semquill::FATAL_EXIT_CODE);
    section.release();

    // A list element without its name.
    auto nameless = parsed("a = 1 leaf { v = 2 }");
    Section other;
    EXPECT_EQ(test_support::run_stopping([&] { other.link(*nameless); }).text,
              "ERROR: Variable 'name' is not initialized!\n");
    other.release();

    auto numberName = parsed("leaf { name = 5 }");
    Leaf leaf;
    // The binding message, then where the value stands.
    EXPECT_EQ(test_support::run_stopping([&] { leaf.link(*numberName->findGroup("leaf")); }).text,
              "ERROR: Symbol 'name' is not a string!\nThe value is that of item 'name' of group 'leaf' in "
              "input.in, line 1.\n");
    leaf.release();
}

TEST(Group, SecondGroupForSingleLinkOnlyWarns) {
    auto tree = parsed("single { name = first v = 1 }\nsingle { name = second v = 2 }\na = 0");
    Section section;
    testing::internal::CaptureStdout();
    section.link(*tree);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "WARNING: Reinitialization of groups is not possible (concerns 'single')!\n");
    EXPECT_EQ(section.single.value, 1);
    section.release();
}

TEST(Group, UnlinkedGroupsAreNotPrepared) {
    Section section;
    section.prepare();
    EXPECT_FALSE(section.isPrepared());
    EXPECT_EQ(section.preparations, 0);
    section.release();
    EXPECT_TRUE(section.isReleased());
    EXPECT_TRUE(section.single.isReleased());
}

TEST(Group, DestroyingWithoutReleaseWarns) {
    auto tree = parsed("a = 1");
    testing::internal::CaptureStdout();
    {
        Section section;
        section.link(*tree);
        section.release();
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    testing::internal::CaptureStdout();
    { Leaf leaf; }
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "WARNING: Object of type Group has not been released (Group::~Group)!\n"
              "Hint: Probably the object has not been linked to any input file group.\n");
}

TEST(Group, LinkNamesAreUnique) {
    class Twice : public Group {
      public:
        void declare() {
            addGroup("g", member);
            addGroup("g", member);
        }
        Group member;
    };
    Twice twice;
    EXPECT_EQ(test_support::run_stopping([&] { twice.declare(); }).text,
              "ERROR: Group 'g' already linked (Group::checkGroupLinked)!\n");
    twice.release();
}
