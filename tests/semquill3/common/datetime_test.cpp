/*
 * Checks the printed date and time lines against exact text, and checks that a stored start time
 * can be printed again later. The date, time and zone sit in namespace variables shared by these
 * tests, so a test that needs known values writes them there before the call.
 */
#include "common/datetime.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"

#include <gtest/gtest.h>

#include <regex>

namespace dtv = sq3::datetimevariables;
using namespace sq3::datetime;

TEST(DatesAndTimes, DateAndTimeLine) {
    std::string datec;
    writedate(2026, 12, 17, datec);
    EXPECT_EQ(datec, "2026-12-17");
    writedate(5, 1, 2, datec);
    EXPECT_EQ(datec, "0005-01-02");
    sq3::out::capture cap;
    // The hour is padded with a blank but minutes and seconds with zeros, so 9, 5, 3 prints as "
    // 9:05:03".
    writetime(9, 5, 3, "+0100", "Start time ==> ", "2026-12-17");
    writetime(0, 0, 0, "-0530", "  End time ==> ", "2026-12-18");
    EXPECT_EQ(cap.str(), " Start time ==> Date: 2026-12-17   Time:  9:05:03     (+0100)\n"
                         "   End time ==> Date: 2026-12-18   Time:  0:00:00     (-0530)\n");
}

TEST(DatesAndTimes, StoredStartIsPrintedAgain) {
    sq3::out::capture cap;
    getdatetime("Start time ==> ", true);
    const std::string first = cap.str();
    EXPECT_TRUE(std::regex_match(
        first,
        std::regex(
            R"( Start time ==> Date: \d{4}-\d\d-\d\d   Time: [ \d]\d:\d\d:\d\d     \([+-]\d{4}\)\n  \n)")))
        << first;
    sq3::out::capture again;
    getdatetime("Start time ==> ", false, true);
    // The first print ends with an extra line of two blanks that the second lacks, so the expected
    // text stops just after the first newline.
    EXPECT_EQ(again.str(), first.substr(0, first.find('\n') + 1));

    // Whatever the clock says, the stored start is what is printed.
    dtv::startdate = {2026, 12, 17};
    dtv::starttime = {9, 5, 3, 250};
    dtv::zone_c = "+0100";
    sq3::out::capture stored;
    getdatetime("Start time ==> ", false, true);
    EXPECT_EQ(stored.str(), " Start time ==> Date: 2026-12-17   Time:  9:05:03     (+0100)\n");
    // Printing the stored start also loads it into the current date and time, including the
    // milliseconds, which the line doesn't show.
    EXPECT_EQ(dtv::date.day, 17);
    EXPECT_EQ(dtv::time.millisecond, 250);
}

TEST(DatesAndTimes, UseStartFlagFalseIsAnInternalError) {
    sq3::out::capture cap;
    EXPECT_THROW(getdatetime("x", false, false), sq3::stop_exception);
    EXPECT_EQ(cap.str(), " Error GetDateTime: Internal error.\n");
}

TEST(DatesAndTimes, ClockReadingIsInRange) {
    getdatetimevariables();
    EXPECT_GE(dtv::date.year, 2000);
    EXPECT_GE(dtv::date.month, 1);
    EXPECT_LE(dtv::date.month, 12);
    EXPECT_LE(dtv::time.hour, 23);
    EXPECT_LE(dtv::time.millisecond, 999);
    EXPECT_TRUE(std::regex_match(dtv::zone_c, std::regex(R"([+-]\d{4})"))) << dtv::zone_c;
}
