// Labels of the bands for output headers, by crystal ("zb", "wz"), carrier
// ("el", "hl"), band 1 to 3 and form ("long", "short"); 30 characters,
// blank-padded.
#pragma once

#include <string>
#include <string_view>

namespace sq3::bandnames {

std::string getbandname(std::string_view crystalc, std::string_view chargec, int band,
                        std::string_view long_or_shortc);

} // namespace sq3::bandnames

namespace sq3 {
using bandnames::getbandname;
} // namespace sq3
