#include "common/datetime.hpp"

#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "common/zero_padded_integer.hpp"

#include <chrono>
#include <cstdlib>
#include <ctime>

namespace sq3::datetimevariables {

date_type date;
time_type time;
date_type startdate;
time_type starttime;
std::string zone_c = "+0000";

void reset() {
    date = {};
    time = {};
    startdate = {};
    starttime = {};
    // Assigned from a string object: from the literal, GCC 12 reports a false
    // overlap in the concatenation of getdatetimevariables.
    zone_c = std::string("+0000");
}

const run_state::registrar registered{reset};

} // namespace sq3::datetimevariables

namespace sq3::datetime {

namespace dtv = sq3::datetimevariables;
using namespace sq3::zero_padded_integer;

void getdatetimevariables() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&t, &local);
    dtv::date = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
    dtv::time = {local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(ms)};
    const long offset_minutes = local.tm_gmtoff / 60;
    const long magnitude = std::labs(offset_minutes);
    dtv::zone_c = std::string(offset_minutes < 0 ? "-" : "+") +
                  int_to_char99(static_cast<int>(magnitude / 60)) +
                  int_to_char99(static_cast<int>(magnitude % 60));
}

void writedate(int year, int month, int day, std::string& datec) {
    datec = int_to_char9999(year) + "-" + int_to_char99(month) + "-" + int_to_char99(day);
}

void writetime(int hour, int minute, int second, std::string_view zone, std::string_view label,
               std::string_view datec) {
    std::string minutes_seconds = ":";
    minutes_seconds += int_to_char99(minute);
    minutes_seconds += ':';
    minutes_seconds += int_to_char99(second);
    minutes_seconds += "    ";
    out::write("(1x,A,A,A,A,I2,A,A,A,A)",
               {label, "Date: ", datec, "   Time: ", hour, minutes_seconds, " (", zone, ")"});
}

void getdatetime(std::string_view label, bool store_as_start, std::optional<bool> use_start) {
    if (use_start) {
        if (!*use_start) {
            out::print({"Error GetDateTime: Internal error."});
            stop();
        }
        dtv::date = dtv::startdate;
        dtv::time = dtv::starttime;
    } else {
        getdatetimevariables();
    }
    if (store_as_start) {
        dtv::startdate = dtv::date;
        dtv::starttime = dtv::time;
    }
    std::string datec;
    writedate(dtv::date.year, dtv::date.month, dtv::date.day, datec);
    writetime(dtv::time.hour, dtv::time.minute, dtv::time.second, dtv::zone_c, label, datec);
    if (store_as_start) out::print({" "});
}

} // namespace sq3::datetime
