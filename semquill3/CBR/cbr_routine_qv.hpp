// The CBR transmission of one step of an external voltage sweep: instead of
// a fixed energy grid the scan follows the closed-device eigenvalues (just
// below each one and halfway to its neighbours) and bisects the intervals
// between those points while the transmission T(1, 2) changes too much.
// Every computed point is a line of the step's transmission file. Energies
// in eV.
#pragma once

namespace sq3::field_text {
class text_file;
}

namespace sq3::mod_cbr_routine {

// The scan of every CBR equation into transmission files with the step index.
void cbr_routine_qv(int step);

// Bisects [e_low, e_high] of CBR equation i_sg (transmissions t_low, t_high
// at the ends) while its midpoint lies outside the range of the ends or the
// weighted step sqrt((dE weight_e)^2 + (dT weight_t)^2) exceeds 1; intervals
// not wider than eps_e are kept. Writes each midpoint into the file, in
// ascending order, the ends excluded.
void cbr_subdivide(field_text::text_file& file, int i_sg, double e_low, double t_low, double e_high,
                   double t_high);

} // namespace sq3::mod_cbr_routine
