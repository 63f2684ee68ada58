// The typed accessors: the stepping contract shared by the family and the
// framed reports of its misuse.
#include "reader_fixture.hpp"

#include <vector>

namespace {

using namespace sq3;

// A report line that is a fixed text alone: 55 characters wide.
std::string fixed(const std::string& text) {
    return " " + text + std::string(text.size() < 55 ? 55 - text.size() : 0, ' ') + "\n";
}

class Accessors : public ReaderTest {
  protected:
    void SetUp() override {
        ReaderTest::SetUp();
        read("$abc sep = 1 x = 10 t = first $end_abc\n"
             "$abc sep = 2\n"
             "     list = 4 5\n"
             "$end_abc\n"
             "$abc sep = 3 x = 30 $end_abc\n");
    }

    // What a call that must end the run printed.
    template <class F> std::string stops(F f) {
        // The capture has to be in place before f runs, or the report is lost. EXPECT_THROW does
        // not end the function, so the text printed so far is returned even when nothing was
        // thrown, and the comparison in the caller then shows it.
        out::capture cap;
        EXPECT_THROW(f(), stop_exception);
        return cap.str();
    }
};

TEST_F(Accessors, StandardWalkVisitsEveryEntryOnce) {
    std::vector<int> seps, lines;
    std::vector<bool> lasts;
    bool newl = true, cont = false, last = false;
    // The loop is the calling pattern the accessors expect: new is true for the first call alone,
    // cont for the later ones. Since last comes back true together with the third entry, that
    // entry is still recorded before the loop ends.
    while (!last) {
        int sep = 0, line = 0;
        bool present = false;
        get_spec_data_in("$abc", newl, "sep", cont, sep, present, line, last);
        seps.push_back(sep);
        lines.push_back(line);
        lasts.push_back(last);
        newl = false;
        cont = true;
    }
    EXPECT_EQ(seps, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(lines, (std::vector<int>{1, 2, 5}));
    EXPECT_EQ(lasts, (std::vector<bool>{false, false, true}));
}

TEST_F(Accessors, OneEntryReadThroughSeveralKinds) {
    int sep = 0, x = -1, line = -5;
    bool present = false, last = false;
    std::string t = "old";
    const std::vector<int>* list = nullptr;

    get_spec_data_in("$abc", true, "sep", false, sep, present, line, last);
    get_spec_data_ca("$abc", false, "t", false, t, present, line, last);
    EXPECT_TRUE(present);
    EXPECT_EQ(t, "first");
    // With new and cont both false the call stays in the first entry. A missing array resets its
    // outputs: the pointer becomes null and the line, 1 until now, becomes 0. The integer accessor
    // below behaves differently.
    get_spec_data_inar("$abc", false, "list", false, list, present, line, last);
    EXPECT_FALSE(present);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(line, 0);

    // The second entry leaves x and t out: x and its line stay as they were,
    // the text comes back blank.
    line = -5;
    // cont = true steps to the second entry and looks for x there in the same call, so no separate
    // call is needed to move on. The values -1 and -5 cannot come from the input, which shows that
    // neither variable was written.
    get_spec_data_in("$abc", false, "x", true, x, present, line, last);
    EXPECT_FALSE(present);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(line, -5);
    get_spec_data_ca("$abc", false, "t", false, t, present, line, last);
    EXPECT_EQ(t, "");
    get_spec_data_inar("$abc", false, "list", false, list, present, line, last);
    // This must be an ASSERT, because the next line dereferences the pointer.
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(*list, (std::vector<int>{4, 5}));
    EXPECT_EQ(line, 3);
    // The array is the one kept in the store.
    const std::vector<int>* again = nullptr;
    get_spec_data_inar("$abc", false, "list", false, again, present, line, last);
    EXPECT_EQ(list, again);
}

TEST_F(Accessors, KeywordIsMatchedExactly) {
    int sep = 0, line = 0;
    bool present = false, last = false;
    get_spec_data_in("$abc   ", true, "sep", false, sep, present, line, last);
    EXPECT_TRUE(present);
    // Trailing blanks were ignored above, but case, a leading blank and a shortened name each
    // prevent a match. An unknown keyword does not stop the run: last comes back true, so a walk
    // like the one in the first test ends after one call.
    for (const char* keyword : {"$ABC", " $abc", "$ab"}) {
        get_spec_data_in(keyword, true, "sep", false, sep, present, line, last);
        EXPECT_FALSE(present) << keyword;
        EXPECT_EQ(line, -1);
        EXPECT_TRUE(last);
    }
}

TEST_F(Accessors, SpecifierOfAnotherKindIsReport3) {
    double d = 0.0;
    bool present = false, last = false;
    int line = 0;
    // sep exists in the entry, but as an integer, and the search for a double does not see it. The
    // title carries the kind of the accessor, xd here and in further down.
    std::string out = stops([&] { get_spec_data_xd("$abc", true, "sep", false, d, present, line, last); });
    EXPECT_EQ(out, "\n"
                   " >>>>>>> ERROR xd<<< >>>>> ERROR <<<< >>> input file <<<\n" +
                       fixed("In SUBROUTINE get_data") +
                       " Couldn`t find requested specifier = sep\n"
                       " Actual keyword = $abc\n" +
                       fixed("You asked for a specifier which is not defined or at") +
                       fixed("last entry in this subroutine, the control variable") +
                       fixed("`last` was .TRUE. which signals the end of the queue") +
                       fixed("containing the specifier structures. Pointer to next") +
                       fixed("specifier structures wouldn`t be associated."));
}

TEST_F(Accessors, SteppingPastTheLastEntryIsReport3) {
    int sep = 0, line = 0;
    bool present = false, last = false;
    get_spec_data_in("$abc", true, "sep", false, sep, present, line, last);
    // The first call stands on entry 1, and the two steps lead to entries 2 and 3. The step after
    // last = true then has no entry to go to.
    get_spec_data_in("$abc", false, "sep", true, sep, present, line, last);
    get_spec_data_in("$abc", false, "sep", true, sep, present, line, last);
    EXPECT_TRUE(last);
    std::string out = stops([&] { get_spec_data_in("$abc", false, "sep", true, sep, present, line, last); });
    // The first 57 characters are the opening line break, the title of 55 characters and its line
    // break. The rest of this report is compared in full in the test above.
    EXPECT_EQ(out.substr(0, 57), "\n >>>>>>> ERROR in<< >>>>> ERROR <<<< >>> input file <<<\n");
}

TEST_F(Accessors, AnotherKeywordOnContinuationIsReport4) {
    int sep = 0, line = 0;
    bool present = false, last = false;
    get_spec_data_in("$abc", true, "sep", false, sep, present, line, last);
    // The keyword of the previous call is remembered between calls and compared when cont is true.
    std::string out = stops([&] { get_spec_data_in("$def", false, "sep", true, sep, present, line, last); });
    EXPECT_EQ(out, "\n"
                   " >>>>>>> ERROR <<<<< >>>>> ERROR <<<<< >>>>>ERROR<<<<<<<\n"
                   " Occured in SUBROUTINE get_data: input file\n"
                   " You specified to reuse old keyword = $abc\n"
                   " However, the keyword = $def in the dummy\n"
                   " argument list differs from the keyword previously used.\n" +
                       fixed("Do you really know what you want?") +
                       fixed("Control variables are set as follows:") + " new = F       cont =  T\n");

    // After a call that found nothing, no keyword is remembered.
    get_spec_data_in("$none", true, "sep", false, sep, present, line, last);
    // Both calls name $none, so the names do not differ from each other. The stop comes from the
    // remembered keyword having been blanked by the failed search, which is why nothing follows
    // the equals sign.
    out = stops([&] { get_spec_data_in("$none", false, "sep", true, sep, present, line, last); });
    EXPECT_NE(out.find(" You specified to reuse old keyword = \n"), std::string::npos) << out;
}

TEST_F(Accessors, FirstCallWithoutNewIsReport2) {
    int sep = 0, line = 0;
    bool present = false, last = false;
    std::string out = stops([&] { get_spec_data_in("", false, "sep", false, sep, present, line, last); });
    EXPECT_EQ(out, "\n"
                   " >>>>>>> ERROR <<<<< >>>>> ERROR <<<<< >>>>>ERROR<<<<<<<\n"
                   " In SUBROUTINE get_data: input file\n"
                   " At first entry in this Subroutine, the control variable\n" +
                       fixed("`new` must be set to .TRUE."));
}

TEST_F(Accessors, ArrayKindTheKeywordLacksIsReport5) {
    const std::vector<double>* w = nullptr;
    bool present = false, last = false;
    int line = 0;
    // $def defines no double arrays.
    reset_all();
    write("keywords.in", test_keywords);
    // A $def entry is present, so the stop comes from the array kind and not from an empty search,
    // which would merely return present = false.
    read("$def name = a $end_def\n");
    std::string out = stops([&] { get_spec_data_xdar("$def", true, "w", false, w, present, line, last); });
    EXPECT_EQ(out, "\n"
                   " >>>>>>> ERROR <<<<< >>>>> ERROR <<<<< >>>>>ERROR<<<<<<<\n" +
                       fixed("Occured in SUBROUTINE get_data.") +
                       fixed("Couldn`t find queue for real arrays, associated to") +
                       " keyword = $def. Most likely, you didn`t\n" +
                       fixed("define an array valued specifier of double precision") +
                       fixed("type for this keyword.") +
                       fixed("Check the keyword definition file for the specifiers") +
                       fixed("which you have really defined.") +
                       fixed("Control variables are set as follows:") +
                       " Actual specifier = w\n"
                       " new = T       cont =  F\n");
}

} // namespace
