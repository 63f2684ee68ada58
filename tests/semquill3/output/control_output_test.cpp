// The output-control reader: start values, file formats and resolutions,
// destination directories, the selections of the blocks and their checks.
#include "controls_fixture.hpp"

#include "output/get_control_output.hpp"

namespace {

using namespace sq3;
using get_control_output::get_control_out;
namespace co = control_output;

// Adds nothing to its base; it only gives these cases their own suite name. The settings under
// test are namespace variables, not members, so a test that reads several inputs calls reset()
// between them. Otherwise a value stored by one input would still be there when the next one is
// checked.
class OutputControls : public ControlsTest {};

// The directory settings start out differently: densities and raw data already point to output/,
// while band structure and strain stay empty until their block names a destination.
TEST_F(OutputControls, WithoutBlocksStartValuesAndNoDirectories) {
    const std::string printed = run(no_blocks, get_control_out);
    EXPECT_EQ(printed, "");
    EXPECT_EQ(co::output_format1d_c, "Origin");
    EXPECT_EQ(co::output_format2d_c, "AVS_ASCII");
    EXPECT_EQ(co::output_format3d_c, "AVS_ASCII");
    EXPECT_EQ(co::resolution1d, "all");
    EXPECT_EQ(co::debugdirectoryc, "output/debug/");
    EXPECT_EQ(co::density_directory_out, "output/");
    EXPECT_EQ(co::raw_directory_out, "output/");
    EXPECT_EQ(co::band_struc_directory_out, "");
    EXPECT_EQ(co::strain_directory_out, "");
    // An optional without a value means that no band list was given.
    EXPECT_FALSE(co::band_struc_cb_numbers_out.has_value());
    EXPECT_FALSE(co::strain_crystal_system);
    EXPECT_TRUE(co::shiftwavefunctionbyeigenvalue_sgl); // a 1D run
    EXPECT_EQ(co::dipoletransitiontypec, "-----");
    // The paths checked above are plain strings at this point; setting them has created nothing on
    // disk.
    EXPECT_EQ(directories(), std::vector<std::string>{});
}

TEST_F(OutputControls, DebugDirectoryOnlyAboveLevelZero) {
    system_specific_module::debuglevel = 1;
    run(no_blocks, get_control_out);
    EXPECT_TRUE(exists("output/debug"));

    // The directory of the first run has to go, or the last check would find it and fail whatever
    // the second run did.
    std::filesystem::remove_all(dir / "output");
    // The second run sets no debuglevel itself. It relies on reset() to undo the 1 assigned above.
    reset();
    run(no_blocks, get_control_out);
    EXPECT_FALSE(exists("output/debug"));
}

// Destinations are taken relative to output/, and a nested name such as kp/states/ has its parent
// level created as well.
TEST_F(OutputControls, DestinationDirectoriesAreCreated) {
    run("$output-bandstructure destination-directory = bs/ potential = yes $end_output-bandstructure\n"
        "$output-current-data destination-directory = current $end_output-current-data\n"
        "$output-kp-data destination-directory = kp/states/ $end_output-kp-data\n",
        get_control_out);
    EXPECT_TRUE(exists("output/bs"));
    EXPECT_TRUE(exists("output/current"));
    EXPECT_TRUE(exists("output/kp/states"));
    EXPECT_EQ(co::band_struc_directory_out, "output/bs/");
    // A name without its separator gets one, so that file names can be appended.
    EXPECT_EQ(co::current_directory_out, "output/current/");
    EXPECT_TRUE(co::potential_out);
}

// Format and resolution names are accepted here in differing case, and the short forms are
// completed: AVS-binary becomes single precision, avs becomes AVS_ASCII. Dimension 3 appears in
// two groups, one with the format and one with the resolution, and the second group must not undo
// what the first one set.
TEST_F(OutputControls, FileFormatPerDimension) {
    run("$output-file-format\n"
        " simulation-dimension = 1 file-format = AVS-binary resolution = default\n"
        " simulation-dimension = 2 file-format = avs resolution = AVERAGE\n"
        " simulation-dimension = 3 file-format = avs-binary-double\n"
        " simulation-dimension = 3 resolution = average\n"
        "$end_output-file-format\n",
        get_control_out);
    EXPECT_EQ(co::output_format1d_c, "AVS_binary_single");
    EXPECT_EQ(co::output_format2d_c, "AVS_ASCII");
    EXPECT_EQ(co::output_format3d_c, "AVS_binary_double");
    // The start value -1 is neither of the two results, so a first call that left its argument
    // untouched would be noticed. Resolution 'all', which 'default' gives in 1D, yields 1, and
    // 'average' yields 0.
    int resolution = -1;
    get_control_output::getresolution("1D", resolution);
    EXPECT_EQ(resolution, 1);
    get_control_output::getresolution("2D", resolution);
    EXPECT_EQ(resolution, 0);
    get_control_output::getresolution("3D", resolution);
    EXPECT_EQ(resolution, 0);
}

// The same word avs is a valid 2D format in FileFormatPerDimension, so the choice of allowed names
// depends on the simulation-dimension that precedes it. The entry stands on the third line of the
// input, which is the line number the message has to report.
TEST_F(OutputControls, AvsIsNoFileFormatOf1D) {
    const std::string printed = run_stops("$output-file-format\n"
                                          " simulation-dimension = 1\n"
                                          " file-format = avs\n"
                                          "$end_output-file-format\n",
                                          get_control_out);
    const std::vector<std::string> expected = {
        " Input for this flag should be either 'Origin', 'ASCII',",
        " 'AVS-binary', 'AVS-binary-single' or 'AVS-binary-double' (1D).",
        " Line:                 3",
        " Keyword:   $output-file-format",
        " Specifier: file-format",
        " Your wrong entry was: avs",
    };
    EXPECT_EQ(messages(printed), expected);
}

TEST_F(OutputControls, FileFormatChecks) {
    struct row {
        std::string entry, message;
    };
    // In the first row both entries are wrong, and the message expected is the one about the
    // dimension, so that is checked before the format. The second row uses origin, a format of 1D
    // runs, for a 2D one.
    const row rows[] = {
        {"simulation-dimension = 4 file-format = nonsense",
         "Input for this flag should be either '1', '2' or '3'"},
        {"simulation-dimension = 2 file-format = origin",
         " Input for this flag should be either 'AVS-ASCII', 'AVS-binary',"},
        {"simulation-dimension = 3 resolution = none",
         "Input for this flag should be either 'default', 'all' or 'average' (3D)."},
    };
    for (const row& r : rows) {
        const std::string printed =
            run_stops("$output-file-format " + r.entry + " $end_output-file-format\n", get_control_out);
        // Printed lines begin with a blank. Table messages written without it get one here, and
        // those that already have it are compared as they stand, because has_line is given the
        // full line.
        EXPECT_TRUE(has_line(printed, r.message[0] == ' ' ? r.message : " " + r.message)) << printed;
        reset();
    }
}

// Calls the function directly rather than through an input text, so the test itself captures the
// output and expects the exception that a stop throws.
TEST_F(OutputControls, GetResolutionRejectsAnUnknownDimension) {
    out::capture cap;
    int resolution = 0;
    EXPECT_THROW(get_control_output::getresolution("4D", resolution), stop_exception);
    EXPECT_EQ(cap.str(), " Error GetResolution: dimensionC ill-defined. dimensionC = 4D\n");
}

// The domain is made two-dimensional first because output-grid-position must have as many entries
// as the domain has dimensions. Numbers such as 10d0 use the Fortran double precision exponent and
// read as 10.0.
TEST_F(OutputControls, BandStructureSelections) {
    domain(2, {1, 1, 0});
    run("$output-bandstructure destination-directory = bs/\n"
        " conduction-band-numbers = 1 2 3 valence-band-numbers = 1\n"
        " built-in-potential = YES output-grid-position = 10d0 20d0\n"
        " output-grid-position-octant = topupperright\n"
        "$end_output-bandstructure\n",
        get_control_out);
    EXPECT_EQ(co::band_struc_cb_numbers_out, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(co::band_struc_vb_numbers_out, (std::vector<int>{1}));
    EXPECT_TRUE(co::outputbuiltinpotentiall);
    // The built-in potential and the potential are separate flags; asking for the first leaves the
    // second off.
    EXPECT_FALSE(co::potential_out);
    EXPECT_TRUE(co::outputgridpositionl);
    EXPECT_EQ(co::outputgridpositionv, (std::vector<double>{10.0, 20.0}));
    // The label topupperright is stored as the number 8.
    EXPECT_EQ(co::outputgridpositionoctant, 8);
}

TEST_F(OutputControls, BandNumbersOutsideTheMaterialBandsAreRejected) {
    struct row {
        std::string block, list, message;
    };
    // Negative numbers and zero are refused by different checks: -2 gives the message about
    // positive numbers, while 0 gets past it and fails the range 1 to 3. One bad entry is enough
    // to reject a list, as 1 2 5 shows, and the range check also covers the single-band block.
    const row rows[] = {
        {"output-bandstructure", "conduction-band-numbers = 1 -2", " band numbers must be positive!"},
        {"output-bandstructure", "valence-band-numbers = 0 1",
         " band numbers must be in the range of the bands of the materials (1 <= band <= 3)!"},
        {"output-bandstructure", "conduction-band-numbers = 4",
         " band numbers must be in the range of the bands of the materials (1 <= band <= 3)!"},
        {"output-1-band-schroedinger", "valence-band-numbers = 1 2 5",
         " band numbers must be in the range of the bands of the materials (1 <= band <= 3)!"},
    };
    for (const row& r : rows) {
        const std::string printed = run_stops("$" + r.block + "\n destination-directory = out/\n " + r.list +
                                                  "\n$end_" + r.block + "\n",
                                              get_control_out);
        EXPECT_TRUE(has_line(printed, r.message)) << r.list << "\n" << printed;
        EXPECT_TRUE(has_line(printed, " Line:                 3")) << printed;
        EXPECT_TRUE(has_line(printed, " Keyword:   $" + r.block)) << printed;
        reset();
    }
}

// Three coordinates are given for a two-dimensional domain. The message must show both sizes, so
// that a user can see which of them is off.
TEST_F(OutputControls, GridPositionMustHaveTheDomainDimension) {
    domain(2, {1, 1, 0});
    const std::string printed = run_stops("$output-bandstructure destination-directory = bs/\n"
                                          " output-grid-position = 1d0 2d0 3d0 $end_output-bandstructure\n",
                                          get_control_out);
    EXPECT_TRUE(has_line(printed, " Error get_control_out: SIZE(xdarval) /= domain_dimension")) << printed;
    EXPECT_TRUE(contains(printed, "domain_dimension =            2")) << printed;
    EXPECT_TRUE(contains(printed, "SIZE(xdarval)    =            3")) << printed;
}

// The lower-case form of this label is accepted in BandStructureSelections. With capitals it stops
// the run, and the message repeats the label as it was typed.
TEST_F(OutputControls, OctantLabelsAreExact) {
    const std::string printed =
        run_stops("$output-bandstructure destination-directory = bs/\n"
                  " output-grid-position-octant = TopUpperRight $end_output-bandstructure\n",
                  get_control_out);
    EXPECT_TRUE(has_line(printed, " octant label ill-defined. Your input was: TopUpperRight")) << printed;
}

// Each flag acts on its own setting: IV-curve-out turns on the sweep output but not the current
// output. A single integrated-density = yes turns on the integrals of electrons, holes, charge and
// dopants together.
TEST_F(OutputControls, BlockWithoutDestinationChangesNothing) {
    run("$output-current-data destination-directory = c/ IV-curve-out = YES $end_output-current-data\n"
        "$output-densities destination-directory = dens/ ion-density = yes integrated-density = yes\n"
        "$end_output-densities\n",
        get_control_out);
    EXPECT_TRUE(co::sweep_iv_out);
    EXPECT_FALSE(co::current_out);
    EXPECT_TRUE(co::electrons_int_out && co::holes_int_out && co::charge_dens_int_out &&
                co::dopants_int_outl);
    // The integrated ion density is on here because ion-density = yes was given as well; the next
    // test leaves that entry out.
    EXPECT_TRUE(co::ions_int_out);
    EXPECT_EQ(co::density_directory_out, "output/dens/");
}

// With integrated-density alone, the electron integral is written but the ion integral stays off.
TEST_F(OutputControls, IntegratedIonDensityFollowsIonDensity) {
    run("$output-densities destination-directory = d/ integrated-density = yes $end_output-densities\n",
        get_control_out);
    EXPECT_TRUE(co::electrons_int_out);
    EXPECT_FALSE(co::ions_int_out);
}

// Naming a destination is enough to switch on the crystal system and the elastic energy density,
// but the strain itself stays off until asked for. The value yes-GJm3 sets a second flag in
// addition to the plain one, so code that tests only the plain flag still sees the output as
// requested.
TEST_F(OutputControls, StrainDefaultsAndLowerCaseFlags) {
    run("$output-strain destination-directory = strain/ $end_output-strain\n", get_control_out);
    EXPECT_TRUE(co::strain_crystal_system);
    EXPECT_TRUE(co::elasticenergydensityout_l);
    EXPECT_FALSE(co::elasticenergydensityout_gj_l);
    EXPECT_FALSE(co::strain_out);

    reset();
    run("$output-strain destination-directory = strain/ elastic-energy-density = yes-GJm3 "
        "$end_output-strain\n",
        get_control_out);
    EXPECT_TRUE(co::elasticenergydensityout_l && co::elasticenergydensityout_gj_l);

    struct row {
        std::string entry, message;
    };
    // Flags of this block must be in lower case, so Yes and YES stop the run, although YES is
    // accepted for built-in-potential and IV-curve-out in other blocks.
    const row rows[] = {
        {"displacements = Yes", " Input for this flag should be either 'yes' or 'no'."},
        {"elastic-energy-density = YES",
         " Input for this flag should be either 'yes' or 'no', or 'yes-GJm3'."},
        {"strain = true", " Input for this flag should be either 'yes' or 'no'."},
    };
    for (const row& r : rows) {
        reset();
        const std::string printed =
            run_stops("$output-strain destination-directory = strain/ " + r.entry + " $end_output-strain\n",
                      get_control_out);
        EXPECT_EQ(messages(printed).front(), r.message) << printed;
    }
}

// Only the minimum is given. It is compared with the start value of the maximum, so 3 against 1
// stops the run, and the specifier named is cb-max-ev even though the input does not contain it.
TEST_F(OutputControls, SingleBandWindowNeedsMaxAboveMin) {
    const std::string printed = run_stops("$output-1-band-schroedinger\n"
                                          " destination-directory = sg/\n"
                                          " cb-min-ev = 3\n"
                                          "$end_output-1-band-schroedinger\n",
                                          get_control_out);
    const std::vector<std::string> l = lines(printed);
    ASSERT_GE(l.size(), 4u) << printed;
    EXPECT_EQ(l[l.size() - 7], " max must be >= min !");
    EXPECT_EQ(l[l.size() - 6], " cb-max-ev < cb-min-ev (!)");
    EXPECT_EQ(l[l.size() - 5], " cb-min-ev =            3");
    EXPECT_EQ(l[l.size() - 4], " cb-max-ev =            1");
    EXPECT_EQ(l.back(), " Specifier: cb-max-ev");
}

// The value no-lengvec does two things: it turns the complex wave functions off and the lengvec
// output on. The matrix element direction is stored in lower case, so Z becomes z.
TEST_F(OutputControls, SingleBandSelections) {
    domain(3, {1, 1, 1});
    run("$output-1-band-schroedinger destination-directory = sg/\n"
        " complex-wave-functions = no-lengvec intraband-matrix-elements = Z\n"
        " resonance-incidence = 0 1 1 conduction-band-numbers = 1 2 cb-min-ev = 0\n"
        "$end_output-1-band-schroedinger\n",
        get_control_out);
    EXPECT_FALSE(co::sg_complex_wavefunctions_outl);
    EXPECT_TRUE(co::sg_wavefunctions_lengvec_outl);
    EXPECT_TRUE(co::sg_intra_matrix_outl);
    EXPECT_EQ(co::sg_intra_matrix_outc, 'z');
    EXPECT_EQ(co::sg_resonance_incidence, (std::vector<int>{0, 1, 1}));
    EXPECT_EQ(co::sg_cb_numbers_out, (std::vector<int>{1, 2}));
    EXPECT_FALSE(co::sg_vb_numbers_out.has_value());
    EXPECT_EQ(co::sg_scale_out, 1.0);
    // This flag follows the dimension of the run: it is true in the 1D case without blocks. The
    // domain therefore has to be set before the input is read.
    EXPECT_FALSE(co::shiftwavefunctionbyeigenvalue_sgl); // a 3D run
    EXPECT_EQ(co::sg_stark_lever_arm, 1.0);
}

// The entry 2 is what stops the run; the values 0 and 1 pass in SingleBandSelections.
TEST_F(OutputControls, ResonanceIncidenceIsZeroOrOne) {
    const std::string printed = run_stops("$output-1-band-schroedinger destination-directory = sg/\n"
                                          " resonance-incidence = 0 2 $end_output-1-band-schroedinger\n",
                                          get_control_out);
    EXPECT_EQ(messages(printed).front(), " resonance-incidence must be either :") << printed;
}

// Asking for matrix elements without a dipole-transition-type stops the run. The value no needs no
// type and leaves the placeholder "-----" in place.
TEST_F(OutputControls, OpticalMatrixElementsNeedTheirTransitionType) {
    const std::string printed = run_stops("$output-kp-data destination-directory = kp/\n"
                                          " optical-matrix-element-output = complex\n"
                                          "$end_output-kp-data\n",
                                          get_control_out);
    const std::vector<std::string> expected = {" optical-matrix-element-output = complex",
                                               " You forgot to specify the 'dipole-transition-type'."};
    EXPECT_EQ(messages(printed), expected);

    reset();
    run("$output-kp-data destination-directory = kp/ optical-matrix-element-output = no "
        "$end_output-kp-data\n",
        get_control_out);
    EXPECT_EQ(co::dipoletransitiontypec, "-----");
}

TEST_F(OutputControls, IntrabandTransitionsNeedDistinctBands) {
    struct row {
        std::string type, bounds;
        bool stops;
    };
    // Transitions within one kind of carrier, el-el and hl-hl, need more than one initial band, so
    // bounds of 2 and 2 stop the run. Between different kinds a single band will do, and even the
    // bounds 3 and 2 are accepted for hl-el.
    const row rows[] = {
        {"el-el", "initial-band-min = 2 initial-band-max = 2", true},
        {"el-hl", "initial-band-min = 2 initial-band-max = 2", false},
        {"hl-el", "initial-band-min = 3 initial-band-max = 2", false},
        {"hl-hl", "initial-band-max = 1", true},
        {"hl-el", "initial-band-max = 1", false},
        {"EL-EL", "", true},
    };
    for (const row& r : rows) {
        reset();
        const std::string input = "$output-kp-data destination-directory = kp/\n"
                                  " optical-matrix-element-output = yes dipole-transition-type = " +
                                  r.type + "\n " + r.bounds + "\n$end_output-kp-data\n";
        if (r.stops)
            run_stops(input, get_control_out);
        else
            run(input, get_control_out);
        // A type that passes is stored exactly as it was typed. For the rows that stop, the test
        // asks only that they do, not for a particular message.
        if (!r.stops) {
            EXPECT_EQ(co::dipoletransitiontypec, r.type);
        }
    }
}

TEST_F(OutputControls, KpWindows) {
    struct row {
        std::string entry, message;
    };
    // Each row gives one entry and leaves its partner at the start value. A minimum raised alone,
    // such as cb-num-ev-min = 5, therefore ends up above its maximum and stops the run.
    const row rows[] = {
        {"cb-k-SL-min = 0", " Parameter must be greater than or equal to 1."},
        {"cb-num-ev-min = 5", " max must be >= min !"},
        {"cb-k-par-min = 2", " max must be >= min !"},
        {"k-par-disp-ev-min = 4", " max must be >= min !"},
        {"vb-num-ev-max = -1", " parameter must be positive!"},
        {"k-par-dispersion = 01-11", " Input for this flag should be either 'yes' or 'no' (1D and 2D)."},
    };
    for (const row& r : rows) {
        reset();
        const std::string printed =
            run_stops("$output-kp-data destination-directory = kp/ " + r.entry + " $end_output-kp-data\n",
                      get_control_out);
        EXPECT_EQ(messages(printed).front(), r.message) << r.entry << "\n" << printed;
    }
    reset();
    // An eigenvalue minimum of 0 is allowed, unlike cb-k-SL-min = 0 in the table. The dispersion
    // is entered as 01-00-11 but stored as 01-11, a spelling that the table shows to be refused as
    // input. The value graphene selects the 2D bulk dispersion and leaves the 3D one off.
    run("$output-kp-data destination-directory = kp/ cb-num-ev-min = 0 k-par-dispersion = 01-00-11\n"
        " bulk-kp-dispersion-3D = graphene $end_output-kp-data\n",
        get_control_out);
    EXPECT_EQ(co::kp_cb_min_ev_out, 0);
    EXPECT_EQ(co::kp_par_dispersionc, "01-11");
    EXPECT_TRUE(co::kp_par_dispersion_outl);
    EXPECT_TRUE(co::bulk_dispersion2d_graphenel);
    EXPECT_FALSE(co::kp_bulk_dispersion3d_outl);
    EXPECT_EQ(co::kp_cb_min_k_par_out, 1);
}

// Missing companions of bulk-kp-dispersion do not stop the run: the reader warns and fills in the
// direction 0 0 1 and 50 points.
TEST_F(OutputControls, BulkDispersionDefaultsWithWarnings) {
    const std::string printed =
        run("$output-kp-data destination-directory = kp/ bulk-kp-dispersion = yes $end_output-kp-data\n",
            get_control_out);
    EXPECT_TRUE(has_line(printed, " If 'bulk-kp-dispersion = yes', then 'k-direction' should be present."))
        << printed;
    EXPECT_TRUE(has_line(printed, " I take as default:                  'number-of-k-points =       50"))
        << printed;
    EXPECT_EQ(co::kp_k_directionv, (std::vector<double>{0.0, 0.0, 1.0}));
    EXPECT_EQ(co::kp_num_points, 50);
}

TEST_F(OutputControls, DensityOfStatesInterval) {
    run("$output-kp-data destination-directory = kp/ DOS-density-of-states = yes\n"
        " DOS-Emin-Emax = -1d0 2d0 DOS-points = 1000 $end_output-kp-data\n",
        get_control_out);
    // The stored number is one more than the number given: 1000 becomes 1001, as 1000 intervals
    // have 1001 end points.
    EXPECT_EQ(co::dos_points, 1001);
    EXPECT_EQ(co::dos_energyminimum, -1.0);
    EXPECT_EQ(co::dos_energymaximum, 2.0);

    struct row {
        std::string entry, message;
    };
    // Equal bounds already count as an empty interval and are refused. The last row leaves
    // DOS-points out, which has its own message, distinct from the one for a 0.
    const row rows[] = {
        {"DOS-Emin-Emax = 1d0 1d0 DOS-points = 10",
         " I found that the minimum value is larger or equal to the "
         "maximum value:"},
        {"DOS-Emin-Emax = 0d0 1d0 2d0 DOS-points = 10", " Exactly two entries are expected."},
        {"DOS-Emin-Emax = 0d0 1d0 DOS-points = 0", " Expected integer number must be positive."},
        {"DOS-Emin-Emax = 0d0 1d0", " Input for this flag is missing. It should be an integer value > 0."},
    };
    for (const row& r : rows) {
        reset();
        const std::string printed = run_stops("$output-kp-data destination-directory = kp/\n"
                                              " DOS-density-of-states = yes " +
                                                  r.entry + "\n$end_output-kp-data\n",
                                              get_control_out);
        EXPECT_TRUE(has_line(printed, r.message)) << r.entry << "\n" << printed;
    }
}

TEST_F(OutputControls, RawDirectoryInFollowsTheRawOutputDirectory) {
    // Set before the run because the reader compares it with the destination as written in the
    // block. Both say raw/, so when the destination becomes output/raw/ the input directory is
    // changed along with it and the run reads where it writes.
    flow_control::raw_directory_in = "raw/";
    const std::string printed = run("$output-raw-data destination-directory = raw/ kp-eigenstates = Yes\n"
                                    "$end_output-raw-data\n",
                                    get_control_out);
    const std::vector<std::string> expected = {
        " Output directory for raw data (binary format):",
        "             raw-directory-out = output/raw/",
        " Input file: raw-directory-in  = raw/",
        " changed to: raw-directory-in  = output/raw/",
    };
    std::vector<std::string> l = lines(printed);
    // Lines of the directory creation stand between the first two and the rest.
    ASSERT_GE(l.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(l.begin(), l.begin() + 2),
              std::vector<std::string>(expected.begin(), expected.begin() + 2));
    EXPECT_TRUE(has_line(printed, expected[2])) << printed;
    EXPECT_TRUE(has_line(printed, expected[3])) << printed;
    EXPECT_EQ(flow_control::raw_directory_in, "output/raw/");
    EXPECT_TRUE(exists("output/raw"));
    EXPECT_TRUE(co::raw_kp_out);
    EXPECT_FALSE(co::raw_pot_out);
}

// A raw input directory that differs from the destination is kept as it is. That it does not exist
// yet is printed as a note and does not stop the run.
TEST_F(OutputControls, DifferentRawDirectoryInIsOnlyNoted) {
    flow_control::raw_directory_in = "elsewhere/";
    const std::string printed =
        run("$output-raw-data destination-directory = raw/ $end_output-raw-data\n", get_control_out);
    EXPECT_TRUE(has_line(printed, "             raw-directory-in  = elsewhere/")) << printed;
    EXPECT_TRUE(has_line(printed, " The directory       'elsewhere/' does not exist yet.")) << printed;
    EXPECT_EQ(flow_control::raw_directory_in, "elsewhere/");
}

// The value 1 does not count as yes. The message names the specifier strain, which here is a flag
// of the raw data block.
TEST_F(OutputControls, RawFlagMustBeYesOrNo) {
    const std::string printed = run_stops(
        "$output-raw-data destination-directory = raw/ strain = 1 $end_output-raw-data\n", get_control_out);
    EXPECT_TRUE(has_line(printed, " Input for this flag should be either 'yes' or 'no'.")) << printed;
    EXPECT_TRUE(has_line(printed, " Specifier: strain")) << printed;
}

} // namespace
