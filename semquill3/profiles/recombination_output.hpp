// Recombination and generation rates of the drift-diffusion solution at an
// output step, in 10^18 cm^-3 s^-1 (divided by the density scale): the net
// rates of electrons and holes as the current solver holds them, the SRH,
// Auger, direct and total rates of the present densities (0 at contact
// unknowns), and the generation rate of every material grid cell.
//
// 1D: the column files "recombination1D" and "generation1D"; 2D and 3D: the
// fields "recombination" + dimension + "_el", "_hl", "_SRH", "_Auger",
// "_direct", "_total" and "generation" + dimension. With a step number the
// base names end in "_ind" and its three digits.
#pragma once

#include <optional>
#include <string_view>

namespace sq3::out_routines1d {

void recombination_output(std::string_view directory, std::optional<int> step = {});

} // namespace sq3::out_routines1d
