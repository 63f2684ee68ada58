// The Schroedinger boundary conditions of a quantum cluster as the output,
// exciton and optics code ask for them, and the number of eigenvalues of a
// k.p solve. Carriers are "el" (electrons) and "hl" (holes); any other text
// ends the run with a message naming the routine and the value.
//
// Codes are texts: each element of `boundaryCV` keeps the length it has on
// entry (the caller's element length), the code padded with blanks or cut
// to it; likewise the combined `boundaryC`. Only elements 1 to
// domain_dimension are written.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sq3::updatequantumsolutions {

// Sets the number of eigenvalues of the k.p solve of cluster num_qc.
void updatenumberofmaxeigenvalue(std::string_view chargeC, int num_qc, int num_ev);

} // namespace sq3::updatequantumsolutions

namespace sq3::getboundarycondschroed {

// The codes of single-band equation num_sg, degeneracy index deg, of the
// carrier in cluster num_qc; "---" when num_qc, num_sg or deg is 0 or less.
// boundaryC, when given, combines them: the codes joined unless all agree,
// then the one code.
void getboundarycondition_sg(std::string_view chargeC, int num_qc, int num_sg, int deg,
                             std::span<std::string> boundaryCV, std::string* boundaryC = nullptr);
// The same for the k.p model of the carrier; "---" when num_qc is 0 or less.
void getboundarycondition_kp(std::string_view chargeC, int num_qc, std::span<std::string> boundaryCV,
                             std::string* boundaryC = nullptr);
// The k.p codes that an optical absorption "in_cb", "in_vb" or "inter"
// (electrons and holes, which must agree) uses; trailing blanks of the kind
// do not count. Disagreeing codes and any other kind end the run.
std::vector<std::string> getboundaryconditionoptics(int num_qc, std::string_view KindAbsorptionC);

// For the located lines after a stop on a boundary condition (or another
// setting of the quantum models, such as their model-name): calls `found`
// with the keyword, the entry's line and the value for every entry of the
// quantum models of the electrons and of the holes that names quantum
// cluster num_qc and gives `specifier`.
void for_each_model_boundary(
    int num_qc, const char* specifier,
    const std::function<void(const char* keyword, int line, const std::string& value)>& found);

// The boundary conditions of those models along the first dim axes, each
// value with the line that gives it.
void place_model_boundaries(int num_qc, int dim);

// The lines of those models' entries that make axis `axis` (1 x, 2 y, 3 z)
// periodic, in any letter case of the word.
void place_periodic_entries(int num_qc, int axis);

} // namespace sq3::getboundarycondschroed
