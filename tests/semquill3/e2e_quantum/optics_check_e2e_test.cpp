// The optics input check at the device set-up: the device dimension, the
// quantum model of the optics cluster, and with states read back the
// header and spinor files of the earlier run.
#include "sq3_run_fixture.hpp"
#include "text_edit.hpp"

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

class OpticsCheckRun : public sq3_run_fixture {
  protected:
    OpticsCheckRun() : sq3_run_fixture("e2e_optics_check_") {}

    // The example with an optics block appended; `kind` is the kind of
    // absorption, `extra` more specifiers of the block.
    static std::string with_optics(const std::string& example, const std::string& kind,
                                   const std::string& extra = "", bool on = true) {
        return read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / example) +
               "$optical-absorption\n"
               " destination-directory = optics/\n"
               " calculate-optics = " +
               std::string(on ? "yes" : "no") +
               "\n"
               " kind-of-absorption = " +
               kind + "\n" + extra +
               " e-min-state = -0.95d0 e-max-state = 0.70d0\n"
               " e-min-photon = 1.40d0 e-max-photon = 1.60d0\n"
               " num-energy-steps = 200\n"
               " polarization-vector-1 = 0d0 1d0 0d0\n"
               " polarization-vector-2 = 0d0 0d0 1d0\n"
               " magnitude-relation-1-2 = 1d0\n"
               " phase = 0d0\n"
               " smoothing-damping-parameter = 0d0\n"
               "$end_optical-absorption\n";
    }

    // The header file of a read-back run with its eight records.
    void write_spec(const std::string& name, int threads, int cluster, const std::string& kp, int points,
                    const std::string& k_max, int states) {
        fs::create_directories(dir / "output" / "optics");
        test_support::write_file(dir / "output" / "optics" / name,
                                 "  " + std::to_string(threads) + "\n  " + std::to_string(cluster) + "\n " +
                                     kp + "\n  " + std::to_string(points) + "\n  " + k_max +
                                     "\n -0.95\n  0.70\n  " + std::to_string(states) + "\n");
    }
    void touch(const std::string& name) { test_support::write_file(dir / "output" / "optics" / name, ""); }
};

// A cluster without a k.p model, a 6-band hole model for interband
// absorption, and a device of two dimensions each stop with their lines;
// the 6-band model serves the absorption inside the valence band.
TEST_F(OpticsCheckRun, ModelAndDimensionChecks) {
    struct row {
        const char* example;
        const char* kind;
        std::vector<std::string> lines; // consecutive output lines of the stop, empty: passes the check
    };
    const std::vector<row> rows = {
        {"qw_gaas_algaas_1d.in",
         "interband-only",
         {" ******************* ERROR ********************",
          " Optical calculations can only be performed if ", " correct quantum model is specified.",
          " Please use quantum model '6x6kp' (hl) or '8x8kp' (el/hl) for ",
          " quantum cluster number:            1"}},
        {"qw_gaas_algaas_kp6_1d.in",
         "interband-only",
         {" **************** ERROR ***************************", "  kind-of-kp = '6x6' only possible for ",
          "  kind-of-absorption = 'intra-vb-only'."}},
        {"qw_gaas_algaas_kp6_1d.in", "intra-cb-only", {"  kind-of-kp = '6x6' only possible for "}},
        {"wire_gaas_algaas_kp6_2d.in",
         "intra-vb-only",
         {" Error CheckOptics: Optics for 2D still under construction."}},
        {"qw_gaas_algaas_kp6_1d.in", "intra-vb-only", {}},
    };
    for (const auto& c : rows) {
        SCOPED_TRACE(std::string(c.example) + " " + c.kind);
        // The run past the check is the one SetUpOfTheWell reads.
        const std::string input = with_optics(c.example, c.kind);
        const auto r = c.lines.empty() ? run_shared(input) : run(input);
        EXPECT_EQ(r.status, 1) << r.out;
        if (c.lines.empty()) {
            // Past the check the run sets the optics up and reaches the k.p
            // states of the k-parallel grid, which need the input k range.
            EXPECT_TRUE(contains(r.out, " CalculateOptics: Calculate k.p states for optical absorption.\n"
                                        " update_kp - in (optics)\n"))
                << r.out;
            EXPECT_TRUE(contains(r.out, " Not implemented yet for optics:\n"
                                        " k-range-determination-method = bulk-dispersion-analysis\n"))
                << r.out;
            EXPECT_FALSE(contains(r.out, "ERROR")) << r.out;
            continue;
        }
        std::string block;
        for (const auto& l : c.lines)
            block += l + "\n";
        EXPECT_TRUE(contains(r.out, block)) << r.out;
        EXPECT_FALSE(contains(r.out, "Solve Schroedinger")) << r.out;
    }
}

// The set-up of the optics of the 10 nm GaAs well in 50 nm of
// Al(0.3)Ga(0.7)As: the sampling of the hole states (two steps per half
// axis), the plain means over the cluster of E_P (GaAs 28.8 eV, AlAs 21.1 eV,
// linear in x: 0.8 x 26.49 + 0.2 x 28.8 = 26.952 eV) and of the static
// dielectric constant (12.9, 10.06: 0.8 x 12.048 + 0.2 x 12.9 = 12.218 up to
// the two interface nodes), and the device length.
TEST_F(OpticsCheckRun, SetUpOfTheWell) {
    const auto r = run_shared(with_optics("qw_gaas_algaas_kp6_1d.in", "intra-vb-only"));
    EXPECT_TRUE(contains(r.out, " number of k points in x and directions =            5  x            5\n"
                                " ==> number of k parallel points to be calculated =            3\n"
                                " ==> number of k parallel points (total)          =           25\n"))
        << r.out;
    const auto value = [&](const std::string& label) {
        const auto at = r.out.find(label);
        EXPECT_NE(at, std::string::npos) << label;
        return at == std::string::npos ? 0.0 : std::stod(r.out.substr(at + label.size()));
    };
    EXPECT_NEAR(value(" Kane's matrix element      (average): E_p =       "), 26.952, 1e-3);
    EXPECT_NEAR(value(" static dielectric constant (average): eps = n^2 = "), 12.218, 0.01);
    EXPECT_NEAR(value(" thickness of device = "), 50.0, 1e-9);
    EXPECT_TRUE(contains(r.out, " Thickness of device calculated internally.\n")) << r.out;
}

// Switched off, the optics input is not checked, even in two dimensions.
TEST_F(OpticsCheckRun, OffChecksNothing) {
    const auto r = run(with_optics("wire_gaas_algaas_kp6_2d.in", "interband-only", "", false));
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_FALSE(contains(r.out, "CheckOptics")) << r.out;
}

// Reading states back: the dimension comes before any file, then both
// header files, then the spinor files of every thread. The hole
// file's records stay in effect, and the cluster's own model replaces the
// one the files name.
TEST_F(OpticsCheckRun, ReadBackNeedsItsFiles) {
    const std::string back = " read-in-k-points = yes\n";
    auto r = run(with_optics("wire_gaas_algaas_kp6_2d.in", "intra-vb-only", back));
    EXPECT_TRUE(contains(r.out, " Error CheckOptics: Optics for 2D still under construction.")) << r.out;
    EXPECT_FALSE(contains(r.out, "DirectoryFileExistREAD")) << r.out;

    const std::string input = with_optics("qw_gaas_algaas_kp6_1d.in", "intra-vb-only", back);
    r = run(input);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.out, " Error DirectoryFileExistREAD: File optics_out_eigenvalues_hl1D.txt does\n"
                                " not exist in directory: output/optics/\n"))
        << r.out;

    write_spec("optics_out_eigenvalues_el1D.txt", 5, 1, "8x8", 7, "0.2", 4);
    write_spec("optics_out_eigenvalues_hl1D.txt", 2, 1, "6x6", 9, "0.1d0", 6);
    touch("optics_out_spinor_hl1D_thread_id000.raw");
    r = run(input);
    EXPECT_TRUE(
        contains(r.out, " Error DirectoryFileExistREAD: File optics_out_spinor_hl1D_thread_id001.raw does\n"))
        << r.out;
    EXPECT_TRUE(contains(r.out, " NumberOfThreadsForOutput =            2\n")) << r.out;
    EXPECT_TRUE(contains(r.out, " NUM_K_POINTS             =            9\n")) << r.out;
    EXPECT_TRUE(contains(r.out, " MAX_NUM_EL               =            4\n")) << r.out;
    EXPECT_TRUE(contains(r.out, " MAX_NUM_HL               =            6\n")) << r.out;
    // A 6-band model needs no electron spinor files.
    EXPECT_FALSE(contains(r.out, "spinor_el1D")) << r.out;

    touch("optics_out_spinor_hl1D_thread_id001.raw");
    r = run(input);
    EXPECT_FALSE(contains(r.out, "DirectoryFileExistREAD")) << r.out;
    // The store is sized for the states to be read: 6 per point of 9.
    EXPECT_TRUE(
        contains(r.out, " Allocate k.p states.\n max_num_el =            4\n max_num_hl =            6\n"))
        << r.out;
    EXPECT_TRUE(contains(r.out, " Not implemented yet for optics:\n")) << r.out;
}

// A record that is not what it should be stops naming the file, its line
// and the value; so does a cluster number the run does not have.
TEST_F(OpticsCheckRun, BadHeaderRecordsStopLocated) {
    const std::string input =
        with_optics("qw_gaas_algaas_kp6_1d.in", "intra-vb-only", " read-in-k-points = yes\n");
    write_spec("optics_out_eigenvalues_hl1D.txt", 0, 1, "6x6", 9, "0.1", 6);
    write_spec("optics_out_eigenvalues_el1D.txt", 0, 1, "6x6", 9, "0.1x", 6);
    auto r = run(input);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.out, "/optics_out_eigenvalues_el1D.txt\n line  =            5\n")) << r.out;
    EXPECT_TRUE(contains(r.out, " value = 0.1x\n")) << r.out;

    write_spec("optics_out_eigenvalues_el1D.txt", 0, 3, "6x6", 9, "0.1", 6);
    r = run(input);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.out, " line  =            2\n")) << r.out;
    EXPECT_TRUE(contains(r.out, " value = 3\n")) << r.out;

    fs::remove(dir / "output" / "optics" / "optics_out_eigenvalues_el1D.txt");
    test_support::write_file(dir / "output" / "optics" / "optics_out_eigenvalues_el1D.txt", " 0\n 1\n");
    r = run(input);
    EXPECT_TRUE(contains(r.out, " line  =            3\n")) << r.out;
    EXPECT_TRUE(contains(r.out, " value = (end of file)\n")) << r.out;
}

} // namespace
