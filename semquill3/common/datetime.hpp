// Wall-clock date and time for the start and end banners: the clock reading,
// the reading kept as the run's start, and the printed date-and-time line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sq3::datetimevariables {

struct date_type {
    int year = 0;
    int month = 0;
    int day = 0;
};

struct time_type {
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

extern date_type date; // the latest reading, or the restored start
extern time_type time;
extern date_type startdate; // the reading kept at the start of the run
extern time_type starttime;
extern std::string zone_c; // time zone of the latest reading, e.g. "+0100"

// Puts every value of the module back to its value at program start.
void reset();

} // namespace sq3::datetimevariables

namespace sq3::datetime {

// Reads the system clock into date, time and zone_c.
void getdatetimevariables();
// Fills date and time from the clock, or from the stored start when
// use_start is true, stores them as the start when asked, and prints the
// date-and-time line (followed by a blank line when storing the start).
void getdatetime(std::string_view label, bool store_as_start, std::optional<bool> use_start = std::nullopt);
// "YYYY-MM-DD".
void writedate(int year, int month, int day, std::string& datec);
// Prints " <label>Date: <datec>   Time: hh:mm:ss     (<zone>)".
void writetime(int hour, int minute, int second, std::string_view zone, std::string_view label,
               std::string_view datec);

} // namespace sq3::datetime
