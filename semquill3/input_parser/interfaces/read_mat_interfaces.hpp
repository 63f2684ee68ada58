// The reader of the material interfaces ("$material-interfaces") and their
// interface states ("$interface-states"), checked against the state types
// the database knows ("$interface-state-limitations"). Fills the tables of
// if_state_inquiry_funcs.hpp; prints nothing but its reports.
#pragma once

namespace sq3::mod_read_mat_interfaces {

// Called once by the input driver. Bad input ends the run with a framed
// report; a trap without transition times gets a warning and is read on.
void read_mat_interfaces();

} // namespace sq3::mod_read_mat_interfaces
