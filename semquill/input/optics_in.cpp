/*
 * Declares the keys of the optics section and its nested groups, binding each to a member together
 * with its unit and default. The constructors do nothing but this registration, and the values
 * arrive later when the input is read. Defaults appear both here and as member initializers in the
 * header, so a change has to be made in both places.
 */
#include "input/optics_in.hpp"

#include "numerics/units.hpp"

namespace semquill {

PolarizationIn::PolarizationIn() {
    // The two triples are the real and imaginary parts by component; leaving out im gives a purely
    // real vector. No given count is kept, so an omitted triple looks the same as written zeros.
    addRealVector("re", re, 1.0, nullptr).setDefault({0, 0, 0});
    addRealVector("im", im, 1.0, nullptr).setDefault({0, 0, 0});
}

OpticsKIntegrationIn::OpticsKIntegrationIn() {
    addReal("relative_size", relative_size).setDefault(0.1);
    addInteger("num_points", num_points).setDefault(4);
    addInteger("num_subpoints", num_subpoints).setDefault(0);
    addInteger("num_totalsubpoints", num_totalsubpoints).setDefault(128);
    addInteger("symmetry", symmetry).setDefault(1);
}

OverrideKpIn::OverrideKpIn() {
    using Units::eV;
    // The count is what separates a written 0 from the default 0, so a reader of these values has
    // to look at it first.
    addReal("EP", EP, eV, &EPGiven).setDefault(0.0);
    addReal("S", S, eV, &SGiven).setDefault(0.0);
    addReal("L", L, eV, &LGiven).setDefault(0.0);
    addReal("M", M, eV, &MGiven).setDefault(0.0);
    addReal("N", N, eV, &NGiven).setDefault(0.0);
}

SynthesizeIn::SynthesizeIn() {
    // Key and member address side by side keep the twelve registrations uniform; a new count needs
    // a member and an entry here.
    const std::pair<const char*, int*> counts[] = {
        {"E", &E},           {"LH", &LH},           {"HH", &HH},           {"SO", &SO},
        {"E_up", &E_up},     {"LH_up", &LH_up},     {"HH_up", &HH_up},     {"SO_up", &SO_up},
        {"E_down", &E_down}, {"LH_down", &LH_down}, {"HH_down", &HH_down}, {"SO_down", &SO_down}};
    // The const covers the pair and not the int behind the pointer, so the member can still be
    // bound. The default is -1 because 0 is a real count: E = 0 asks for no states, E = -1 hands
    // over to E_up and E_down.
    for (const auto& [key, target] : counts)
        addInteger(key, *target).setDefault(-1);
    const std::pair<const char*, double*> values[] = {
        {"CB_bandedge", &CB_bandedge}, {"VB_bandedge", &VB_bandedge}, {"E_mass", &E_mass},
        {"LH_mass", &LH_mass},         {"HH_mass", &HH_mass},         {"SO_mass", &SO_mass},
        {"delta_SO", &delta_SO}};
    for (const auto& [key, target] : values)
        addReal(key, *target, Units::eV).setDefault(0.0);
}

OpticsTestIn::OpticsTestIn() {
    // Both groups are held by value and exist even if the input never names them; their given
    // flags stay false until their doPrepare runs.
    addGroup("overridekp", overridekp);
    addGroup("synthesize", synthesize);
}

OpticsIn::OpticsIn() {
    using Units::eV;
    addInteger("debuglevel", debuglevel).setDefault(0);
    addYesNo("energy_allowed_only", energy_allowed_only).setDefault(true);
    addYesNo("spin_degeneracy", spin_degeneracy).setDefault(true);
    addYesNo("spin_align", spin_align).setDefault(false);
    addYesNo("interband", interband).setDefault(true);
    addYesNo("intraband", intraband).setDefault(true);
    // Nonzero energy defaults carry the factor eV themselves; a new energy key should follow the
    // same pattern.
    addReal("energy_threshold", energy_threshold, eV).setDefault(1e-6 * eV);
    addReal("transition_threshold", transition_threshold, eV).setDefault(1e-6 * eV);
    // A pure number, hence no unit, unlike the two energy thresholds before it.
    addReal("occupation_threshold", occupation_threshold).setDefault(0.0);
    addYesNo("interband_approximation", interband_approximation).setDefault(false);
    addYesNo("intraband_approximation", intraband_approximation).setDefault(false);
    addYesNo("occupation_ignore", occupation_ignore).setDefault(false);
    addYesNo("occupation_interpolate_invfermi", occupation_interpolate_invfermi).setDefault(true);
    addYesNo("occupation_const_fermilevel", occupation_const_fermilevel).setDefault(false);
    // Entries are held through unique_ptr, so a PolarizationIn keeps its address while the vector
    // grows.
    addGroupList<PolarizationIn>("polarization", polarizations);
    // By default the range from 0 to 2 eV holds 2000 intervals of 0.001 eV, and the broadening of
    // 0.005 eV covers five of them.
    addReal("energy_resolution", energy_resolution, eV).setDefault(0.001 * eV);
    addReal("energy_max", energy_max, eV).setDefault(2 * eV);
    addReal("energy_min", energy_min, eV).setDefault(0.0);
    addReal("refractive_index", refractive_index).setDefault(0.0);
    addReal("normalization_volume", normalization_volume).setDefault(0.0);
    addReal("energy_broadening", energy_broadening, eV).setDefault(0.005 * eV);
    addGroup("k_integration", k_integration);
    addYesNo("output_transitions", output_transitions).setDefault(false);
    addYesNo("output_detailed_transitions", output_detailed_transitions).setDefault(false);
    addYesNo("output_local_intensity", output_local_intensity).setDefault(false);
    addYesNo("output_components", output_components).setDefault(false);
    addGroup("test", test);
    addYesNo("symmetrize_operators", symmetrize_operators).setDefault(false);
    addYesNo("central_differences", central_differences).setDefault(false);
}

OpticsIn::~OpticsIn() = default;

} // namespace semquill
