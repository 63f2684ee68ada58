// The section "optics": the optical transitions of one quantum region (named by "name"): which transitions,
// their thresholds, the energy range, resolution and broadening of the spectra (eV), the k-space sampling,
// the light polarizations, the outputs, and a "test" group that overrides k.p parameters or synthesizes
// bands. The section has no checks of its own; the optics copy its values when they are set up.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "input/group.hpp"

namespace semquill {

class PolarizationIn : public NamedGroup {
  public:
    PolarizationIn();

    std::array<double, 3> re{0, 0, 0}, im{0, 0, 0};
};

class OpticsKIntegrationIn : public Group {
  public:
    OpticsKIntegrationIn();

    double relative_size = 0.1;
    int num_points = 4;
    int num_subpoints = 0;
    int num_totalsubpoints = 128;
    int symmetry = 1;
};

// k.p parameters that replace the material's; a value counts only when its given count is above 0.
class OverrideKpIn : public Group {
  public:
    OverrideKpIn();

    double EP = 0, S = 0, L = 0, N = 0, M = 0;
    int EPGiven = 0, SGiven = 0, LGiven = 0, NGiven = 0, MGiven = 0;
    bool given = false;

  protected:
    void doPrepare() override { given = true; }
};

// Bands made up for a test: numbers of states (a negative total means the per-spin counts hold), band
// edges, masses and the split-off energy.
class SynthesizeIn : public Group {
  public:
    SynthesizeIn();

    bool given = false;
    int E = -1, LH = -1, HH = -1, SO = -1;
    int E_up = -1, LH_up = -1, HH_up = -1, SO_up = -1;
    int E_down = -1, LH_down = -1, HH_down = -1, SO_down = -1;
    double CB_bandedge = 0, VB_bandedge = 0, E_mass = 0, LH_mass = 0, HH_mass = 0, SO_mass = 0, delta_SO = 0;

  protected:
    void doPrepare() override { given = true; }
};

class OpticsTestIn : public Group {
  public:
    OpticsTestIn();

    OverrideKpIn overridekp;
    SynthesizeIn synthesize;
};

class OpticsIn : public NamedGroup {
  public:
    OpticsIn();
    ~OpticsIn() override;

    int debuglevel = 0;
    bool energy_allowed_only = true, spin_degeneracy = true, spin_align = false, interband = true,
         intraband = true;
    double energy_threshold = 1e-6, transition_threshold = 1e-6;
    double occupation_threshold = 0;
    bool interband_approximation = false, intraband_approximation = false, occupation_ignore = false,
         occupation_interpolate_invfermi = true, occupation_const_fermilevel = false;
    std::vector<std::unique_ptr<PolarizationIn>> polarizations;
    double energy_resolution = 0.001, energy_max = 2, energy_min = 0;
    double refractive_index = 0, normalization_volume = 0;
    double energy_broadening = 0.005;
    OpticsKIntegrationIn k_integration;
    bool output_transitions = false, output_detailed_transitions = false, output_local_intensity = false,
         output_components = false;
    OpticsTestIn test;
    bool symmetrize_operators = false, central_differences = false;
};

} // namespace semquill
