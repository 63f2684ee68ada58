// The atomic layers of "$atomic-layers": a stack of numbered layers, each
// occupied by two species with their contents (fractions adding up to 1),
// and the functions through which the tight-binding input generator reads
// them. Record n is layer n, 1 .. L; no record without the block.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace sq3::mod_params_layer {

struct type_layer_ion {
    std::string name; // as given, without trailing blanks
    double content = 0.0;
};
struct type_atomic_layer {
    int layer_number = 0;
    std::array<type_layer_ion, 2> ions;
};

// Element n - 1: layer n.
extern std::vector<type_atomic_layer> params_layer;

} // namespace sq3::mod_params_layer

namespace sq3::mod_layer_content {
// "$atomic-layers" is given.
extern bool layer_presentl;
} // namespace sq3::mod_layer_content

namespace sq3::mod_layer_inquiry_funcs {

// L, the number of layers (0 without the block).
int number_of_all_layers();
// Fields of layer n and species i (1 or 2). A layer outside 1 .. L prints
// the report of an illegal call and gives a blank record (values 0), and
// the run goes on; a species other than 1 or 2 gives the blank species.
int& number_of_layer(int n);
std::string& name_of_ion(int n, int i);
double& concentration_of_ion(int n, int i);

// The report of an illegal call, code 1 with the layer number.
void error(int code, int n);

} // namespace sq3::mod_layer_inquiry_funcs
