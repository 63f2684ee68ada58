// Whether the input defines ions (an electrolyte). No reader of ions is part
// of this build, so a device never has them.
#pragma once

namespace sq3::mod_ion_content {

extern bool ion_presentl;

void reset();

} // namespace sq3::mod_ion_content
