// Every specifier of the field, output and optics blocks, given once with a
// valid value: each reader fetches it with the kind the keyword definitions
// give it (a mismatch ends the run with the accessors' framed report). The
// run is two-dimensional, so "electric-field-strength-from-applied-voltage"
// (one-dimensional runs only) is left out.
#include "controls_fixture.hpp"

#include "output/get_control_output.hpp"

namespace {

using namespace sq3;

// One parse of this text feeds the four readers called below. Values are chosen so that mixed-up
// neighbours show: the magnetic sweep has 3 steps and the electric one 2, and the valence-band
// limits often differ from the conduction-band ones. Reals use the exponent letter d, so 1d5 is
// 100000. A specifier added to a reader needs an entry here too, with a value that is valid in a
// two-dimensional run.
const char* const every_specifier = R"($magnetic-field
 magnetic-field-on = yes  magnetic-field-strength = 1d0
 arbitrary-magnetic-field-direction = no  magnetic-field-direction = 0 0 1
 magnetic-field-sweep-active = yes  magnetic-field-sweep-step-size = 0.1d0
 magnetic-field-sweep-number-of-steps = 3
$end_magnetic-field

$electric-field
 electric-field-on = yes  electric-field-strength = 1d5
 electric-field-direction = 0 1 0
 electric-field-sweep-active = yes  electric-field-sweep-step-size = 1d4
 electric-field-sweep-number-of-steps = 2
$end_electric-field

$output-file-format
 simulation-dimension = 2  file-format = AVS-binary-double  resolution = average
$end_output-file-format

$output-bandstructure
 destination-directory = bs/  conduction-band-numbers = 1 2  valence-band-numbers = 1 2 3
 potential = yes  built-in-potential = yes  electric-field = yes
 output-grid-position = 1d0 2d0  output-grid-position-octant = upperleft
$end_output-bandstructure

$output-current-data
 destination-directory = current/  current = yes  recombination = yes  fermi-levels = yes
 mobility-out = yes  IV-curve-out = yes
$end_output-current-data

$output-densities
 destination-directory = densities/  electrons = yes  holes = yes  charge-density = yes
 intrinsic-density = yes  ionized-dopant-density = yes  piezo-electricity = yes  pyro-electricity = yes
 interface-density = yes  ion-density = yes  integrated-density = yes  subband-density = yes
 spin-up-spin-down-kp-densities = yes  effective-density-of-states-Nc-Nv = yes
$end_output-densities

$output-strain
 destination-directory = strain/  strain = yes  hydrostatic-strain = yes  strain-crystal-system = no
 strain-simulation-system = yes  displacement-tensor-crystal-system = yes
 displacement-tensor-simulation-system = yes  displacements = yes  elastic-energy-density = no
$end_output-strain

$output-1-band-schroedinger
 destination-directory = sg/  sg-structure = yes  effective-mass-tensor = yes
 complex-wave-functions = yes-lengvec  eigenvalues-only = yes  scale = 2d0
 shift-wavefunction-by-eigenvalue = yes  interband-matrix-elements = yes
 intraband-matrix-elements = o  intraband-lifetime = yes  stark-effect-out = yes
 voltage-offset = 0.5d0  lever-arm-length = 3d0  resonance-bound-states = 1 2
 resonance-incidence = 0 1  conduction-band-numbers = 1  cb-min-ev = 1  cb-max-ev = 4
 valence-band-numbers = 1 2  vb-min-ev = 2  vb-max-ev = 6
$end_output-1-band-schroedinger

$output-kp-data
 destination-directory = kp/  complex-wave-functions = yes  kp-spinors = yes  detailed-output = yes
 scale = 3d0  shift-wavefunction-by-eigenvalue = no  bulk-kp-dispersion = yes
 bulk-kp-dispersion-3D = yes  grid-position = 5d0 6d0  k-direction = 1d0 0d0 0d0
 number-of-k-points = 20  shift-holes-to-zero = yes  k-par-dispersion = 01-00-10
 k-par-disp-ev-min = 1  k-par-disp-ev-max = 3  k-par-disp-k-range = 0.5d0  k-par-disp-num-k-par = 7
 DOS-density-of-states = yes  DOS-Emin-Emax = 0d0 1d0  DOS-points = 200
 cb-num-ev-min = 1  cb-num-ev-max = 2  cb-k-par-min = 1  cb-k-par-max = 2
 cb-k-SL-min = 1  cb-k-SL-max = 2  vb-num-ev-min = 1  vb-num-ev-max = 3
 vb-k-par-min = 1  vb-k-par-max = 3  vb-k-SL-min = 1  vb-k-SL-max = 3
 interband-matrix-elements = yes  intraband-matrix-elements = p  intraband-lifetime = yes
 optical-matrix-element-output = yes  dipole-transition-type = el-el
 initial-band-min = 1  initial-band-max = 2  final-band-min = 1  final-band-max = 3
$end_output-kp-data

$output-raw-data
 destination-directory = raw/  potential = yes  fermi-levels = yes  kp-eigenstates = yes  strain = yes
$end_output-raw-data

$optical-absorption
 destination-directory = optics/  calculate-optics = yes  kind-of-absorption = intra-vb-only
 read-in-k-points = no  num-quantum-cluster = 1  e-min-state = -1d0  e-max-state = 1d0
 e-min-photon = 0.1d0  e-max-photon = 1d0  smoothing-of-curve = no  smoothing-damping-parameter = 0.01d0
 num-energy-steps = 50  polarization-vector-1 = 1d0 0d0 0d0  polarization-vector-2 = 0d0 0d0 1d0
 magnitude-relation-1-2 = 0.5d0  phase = 90d0  fermi_in_el = 0.1d0  fermi_in_hl = -0.1d0
 device_thickness_in = 2d-6  k-space-symmetry = none  incident-light-along-direction = -x
 import-absorption-spectrum = yes  file-absorption-spectrum = abs.dat
 import-reflectivity-spectrum = yes  file-reflectivity-spectrum = refl.dat
 import-transmission-spectrum = yes  file-transmission-spectrum = trans.dat
 import-solar-spectrum = yes  file-solar-spectrum = sun.dat  number-of-suns = 10d0
 calculate-black-body-spectrum = no
$end_optical-absorption
)";

class EverySpecifier : public ControlsTest {};

// Two things are tested: no reader stops on the input, and a sample of the variables holds the
// converted values. A specifier without a check below is covered just by being accepted.
TEST_F(EverySpecifier, AllReadersTakeEveryValue) {
    // This replaces the 1D domain of SetUp(), in which a switched-on magnetic field ends the run.
    // The domain spans x and y, so the magnetic direction 0 0 1 is normal to it and the electric
    // direction 0 1 0 lies within it, as the two readers demand.
    domain(2, {1, 1, 0});
    parse(every_specifier);
    // Declared outside the try block so that the handler can still read the report a stopping
    // reader has printed.
    out::capture cap;
    try {
        get_control_magnetic::get_control_magnetic_field();
        get_control_electricfield::get_control_electric_field();
        get_control_output::get_control_out();
        get_control_optics::get_control_optics();
    } catch (const stop_exception&) {
        // FAIL() leaves the test at once, so the checks below do not run on half-read state; the
        // captured report names the specifier at fault.
        FAIL() << cap.str();
    }

    namespace co = control_output;
    EXPECT_EQ(control_magnetic::magneticfieldsweepnumberofsteps, 3);
    // Differs from the 3 steps of the magnetic sweep, so a reader that took the other block's
    // value would fail here.
    EXPECT_EQ(control_electricfield::electricfieldsweepnumberofsteps, 2);
    // The hyphens of the input value AVS-binary-double are stored as underscores. With
    // simulation-dimension = 2 the format and the resolution land in the variables for 2D output.
    EXPECT_EQ(co::output_format2d_c, "AVS_binary_double");
    EXPECT_EQ(co::resolution2d, "average");
    // The word upperleft is turned into a number, here 3.
    EXPECT_EQ(co::outputgridpositionoctant, 3);
    EXPECT_TRUE(co::sweep_iv_out);
    EXPECT_TRUE(co::ions_int_out);
    // A "no" between entries set to "yes": taking the value of a neighbouring strain switch would
    // give true. The elastic energy density is checked in the same way.
    EXPECT_FALSE(co::strain_crystal_system);
    EXPECT_FALSE(co::elasticenergydensityout_l);
    EXPECT_TRUE(co::displacements_out);
    EXPECT_EQ(co::sg_intra_matrix_outc, 'o');
    // Among the four band limits of this block (1, 4, 2, 6) the 6 occurs once, so a swapped
    // minimum, maximum or band type is noticed.
    EXPECT_EQ(co::sg_vb_max_ev_out, 6);
    EXPECT_EQ(co::sg_stark_lever_arm, 3.0);
    // The middle part of 01-00-10 is dropped in the stored form.
    EXPECT_EQ(co::kp_par_dispersionc, "01-10");
    EXPECT_EQ(co::kp_par_disp_num_k, 7);
    // One more than the 200 of the input. The photon energy grid below behaves alike: 50 steps are
    // bounded by 51 grid points.
    EXPECT_EQ(co::dos_points, 201);
    EXPECT_EQ(co::kp_vb_max_k_sl_out, 3);
    EXPECT_EQ(co::kp_intra_matrix_outc, 'p');
    EXPECT_EQ(co::finalbandmax, 3);
    EXPECT_TRUE(co::raw_strain_out);
    // The stored code is shorter than the input word, intra-vb-only; code that compares against
    // this variable has to use the short form.
    EXPECT_EQ(control_optics::kindabsorptionc, "in_vb");
    EXPECT_EQ(control_optics::num_energy_gridpoints, 51);
    EXPECT_EQ(control_optics::kspacesymmetryc, "none");
    // The input direction is -x, and its sign is kept as this flag: false stands for light
    // travelling towards negative coordinates.
    EXPECT_FALSE(mod_solar::incidentlightpositivedirectionl);
    EXPECT_EQ(mod_solar::filenametransmissionspectrumc, "trans.dat");
    EXPECT_TRUE(mod_solar::calculatesolarcelll);
    EXPECT_EQ(mod_solar::numberofsuns, 10.0);
    // The eight blocks with a destination-directory must have created it below "output/". The
    // names are given without the trailing slash of the input, and the streamed name tells which
    // directory is absent.
    for (const char* d : {"bs", "current", "densities", "strain", "sg", "kp", "raw", "optics"})
        EXPECT_TRUE(exists(std::string("output/") + d)) << d;
}

} // namespace
