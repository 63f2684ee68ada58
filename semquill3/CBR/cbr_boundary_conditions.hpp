// Boundary conditions of the Schroedinger equation of the contact-block-
// reduction device: in its main quantum region the region's boundary words
// become "neu" where it touches a lead contact and "dir" elsewhere.
#pragma once

#include <span>
#include <string>

namespace sq3::cbr_setup {

// Replaces the words (one per simulation direction) when the contact-block-
// reduction set-up is active and num_qc is its main quantum region; with
// print_flag 1 it says so. Otherwise the words stay as they are.
void specialboundaryconditionscbr(int num_qc, int print_flag, std::span<std::string> words);

} // namespace sq3::cbr_setup
