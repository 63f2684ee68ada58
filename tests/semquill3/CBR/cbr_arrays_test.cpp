// The per-step arrays of the CBR: the numbering of the CBR equations, the
// extents and zeros of what allocate_cbr holds, the fixed pairing of
// allocation and release (and the release at the end of a step that did not
// allocate), the energy grid, the lead chemical potentials from the contacts,
// the identity and the contact-space eigenvectors, the density look-up and
// the boundary words of the main region.
#include "CBR/allocate_cbr.hpp"
#include "CBR/cbr_data.hpp"
#include "common/run_state.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/contacts/mod_poisson_regions.hpp"

#include <gtest/gtest.h>

#include "cbr_scratch.hpp"
#include "sq3_test_helpers.hpp"

#include <string>
#include <vector>

namespace {

namespace cc = sq3::control_cbr;
namespace cm = sq3::cbr_mod;
namespace ac = sq3::allocate_cbr_mod;
using test_support::has_line;
using test_support::run_captured;

// Controls as the reader and its checks leave them: `leads` leads in 1D
// (dim 1) or on quantum regions 2, 3, ... of `lead_points` points each.
class CbrArrays : public ::testing::Test {
  protected:
    // GoogleTest builds a new fixture object for each test, so this member is constructed before
    // the test body and destroyed after it.
    cbr_test::scratch work;

    // Writes straight into the shared module variables that the allocate_cbr routines read, so it
    // has to run before them. A test may call it again to change the dimension, and the second
    // call overwrites these settings. Each entry of `degeneracies` stands for one Schroedinger
    // equation, and 0 is a legal entry.
    static void controls(int dim, std::vector<int> degeneracies, int leads = 2, int lead_points = 40) {
        sq3::module_common_masks::domain_dimension = dim;
        cc::num_sg_cbr = static_cast<int>(degeneracies.size());
        cc::num_deg_v.allocate({cc::num_sg_cbr});
        for (int k = 1; k <= cc::num_sg_cbr; ++k)
            cc::num_deg_v(k) = degeneracies[static_cast<std::size_t>(k - 1)];
        cc::num_leads = leads;
        cc::num_eigenvectors_used.allocate({3}, 6);
        cc::num_energy_gridpoints = 11;
        cc::e_min = 0.0;
        cc::e_max = 1.0;
        cc::cbr_chargec = "el";
        cm::devicegridpoints = 9;
        // The table must have its entries before the loop below reaches them through cm::lead(l).
        // Assigning also discards what an earlier call left in the leads.
        cm::cbr_leadv.assign(static_cast<std::size_t>(leads), {});
        // One entry more than there are leads, because region 1 comes before the lead regions:
        // lead l sits on region l + 1.
        sq3::gitter::dim_qrv.allocate({leads + 1}, lead_points);
        for (int l = 1; l <= leads; ++l) {
            cm::lead(l).lead_qr_num = l + 1;
            // Lead 2 gets direction 2 and the others direction 1, so that
            // BoundaryWordsOfTheMainRegion can tell which of the two words a lead changes.
            cm::lead(l).propagation_direction = l == 2 ? 2 : 1;
            // The mode count differs from lead to lead (2 for lead 1, 3 for lead 2), so an extent
            // taken from the wrong lead shows up in the sizes.
            cm::lead(l).num_modes_used.allocate({3}, l + 1);
        }
        // Sets the order of the identity matrix that allocate_cbr builds, hence the 5 x 5 check in
        // ExtentsAndZerosOfTheStep.
        cc::dim_mat = 5;
        // With this flag false, set_chemicalpotential_leads takes its "No leads are allocated"
        // branch without looking at the contacts.
        sq3::mod_poisson_regions::poisson_regions_allocated = true;
    }

    // Appends to the regions already there. ChemicalPotentialsOfTheLeads relies on this when it
    // adds a third contact to the first two.
    static void ohmic_contacts(std::vector<double> volts) {
        for (double v : volts) {
            sq3::pois_info p;
            p.typeC = "ohmic";
            p.ohmic_bc.applied_voltage = v;
            sq3::mod_poisson_regions::poisson_regions.push_back(p);
        }
    }
};

} // namespace

// Degeneracies {2, 0, 1} give 2 + 0 + 1 = 3 CBR equations: (1,1), (1,2) and (3,1) as pairs of
// Schroedinger equation and valley. Equation 2 has no valley and so drops out of the numbering,
// which is why the third CBR equation maps to equation 3.
TEST_F(CbrArrays, EquationsNumberValleysInnermost) {
    controls(1, {2, 0, 1});
    const auto r = run_captured(ac::allocate_cbr);
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_EQ(cm::total_num_sg, 3);
    EXPECT_EQ(std::vector<int>(cm::total_to_sgv.begin(), cm::total_to_sgv.end()),
              (std::vector<int>{1, 1, 3}));
    EXPECT_EQ(std::vector<int>(cm::total_to_degv.begin(), cm::total_to_degv.end()),
              (std::vector<int>{1, 2, 1}));
    EXPECT_EQ(ac::getschroedingerinfo(3), std::make_pair(3, 1));
}

TEST_F(CbrArrays, ExtentsAndZerosOfTheStep) {
    controls(2, {1, 1});
    ASSERT_FALSE(run_captured(ac::allocate_cbr).stopped());
    EXPECT_TRUE(ac::cbr_arrays_held());
    // Two equations, 9 device points, 6 eigenvectors, 11 energies, 2 leads.
    EXPECT_EQ(cm::ballisticcurrentv.size(), 3u);
    EXPECT_EQ(cm::main_eigenvaluesm.size(), 6u * 2);
    EXPECT_EQ(cm::main_eigenvectorsm.size(), 9u * 6 * 2);
    // A lead-by-lead table for each of the 2 equations and 11 energies, 88 values in all.
    EXPECT_EQ(cm::transmissionm.size(), 2u * 2 * 2 * 11);
    EXPECT_EQ(cm::cbr_densityv.size(), 9u * 2);
    EXPECT_EQ(cm::grid_to_contact.size(), 9u);
    for (int l = 1; l <= 2; ++l) {
        const auto& lead = cm::lead(l);
        // A lead region of 40 points yields 20 contact points, half of them. The mode count
        // repeats the l + 1 set in controls.
        const std::size_t nc = 20, modes = static_cast<std::size_t>(l + 1);
        EXPECT_EQ(lead.contact_to_devicev.size(), nc);
        EXPECT_EQ(lead.contact_to_leadv.size(), nc);
        EXPECT_EQ(lead.effective_massv.size(), 2u);
        EXPECT_EQ(lead.mode_energiesm.size(), modes * 2);
        // Modes times eigenvectors times equations: 2 * 6 * 2 = 24 for lead 1 and 3 * 6 * 2 = 36
        // for lead 2.
        EXPECT_EQ(lead.projectionsm.size(), modes * 6 * 2);
        EXPECT_EQ(lead.ldosm().size(), 9u * 11 * 2);
        EXPECT_EQ(lead.dosm().size(), 2u * 11);
        for (double v : lead.projectionsm)
            EXPECT_EQ(v, 0.0);
    }
    for (double v : cm::transmissionm)
        EXPECT_EQ(v, 0.0);
    // An assertion rather than an expectation, since the loops below index up to 5 and must not
    // run on a smaller matrix.
    ASSERT_EQ(cm::identitymatrixm.extent(1), 5);
    for (int i = 1; i <= 5; ++i)
        for (int j = 1; j <= 5; ++j)
            EXPECT_EQ(cm::identitymatrixm(i, j), std::complex<double>(i == j ? 1.0 : 0.0, 0.0));
}

TEST_F(CbrArrays, AllocationAndReleaseArePaired) {
    controls(1, {1});
    // The end of a step that did not allocate releases nothing.
    EXPECT_FALSE(run_captured(ac::deallocate_cbr_of_step).stopped());
    // Unlike the end-of-step release, the plain one insists on a prior allocation and stops with
    // status 1.
    const auto release = run_captured(ac::deallocate_cbr);
    EXPECT_EQ(release.status, 1);
    EXPECT_TRUE(has_line(release.out, " Error Deallocate_CBR: total_to_sgV is not allocated."))
        << release.out;

    ASSERT_FALSE(run_captured(ac::allocate_cbr).stopped());
    const auto twice = run_captured(ac::allocate_cbr);
    EXPECT_EQ(twice.status, 1);
    EXPECT_TRUE(has_line(twice.out, " Error Allocate_CBR: total_to_sgV is already allocated.")) << twice.out;

    EXPECT_FALSE(run_captured(ac::deallocate_cbr_of_step).stopped());
    EXPECT_FALSE(ac::cbr_arrays_held());
    EXPECT_FALSE(cm::energygridv.allocated());
    EXPECT_FALSE(cm::identitymatrixm.allocated());
    EXPECT_FALSE(cm::lead(1).projectionsm.allocated());
    // The lead table stays for the next step.
    EXPECT_EQ(cm::cbr_leadv.size(), 2u);
    // Releasing twice in a row is harmless through this routine, and a new allocation is then
    // accepted, so the cycle can repeat step after step.
    EXPECT_FALSE(run_captured(ac::deallocate_cbr_of_step).stopped());
    EXPECT_FALSE(run_captured(ac::allocate_cbr).stopped());
}

// Both leads have 41 points here, and the message names the first one. The stop has to come before
// anything is allocated, or a partly built set of arrays would remain.
TEST_F(CbrArrays, LeadRegionsNeedAnEvenNumberOfPoints) {
    controls(2, {1}, 2, 41);
    const auto odd = run_captured(ac::allocate_cbr);
    EXPECT_EQ(odd.status, 1);
    EXPECT_TRUE(has_line(
        odd.out,
        " Error Allocate_CBR: I expect an even number of contact grid points in a 2D or 3D simulation."));
    EXPECT_TRUE(has_line(odd.out, " lead no.            1")) << odd.out;
    EXPECT_TRUE(has_line(odd.out, " dim_qr_lead =           41")) << odd.out;
    EXPECT_FALSE(ac::cbr_arrays_held());
    EXPECT_FALSE(cm::total_to_sgv.allocated()) << "held before the check";
}

// Both end points belong to the grid, so 101 points from -0.1 to 0.9 are 1.0 / 100 = 0.01 apart.
TEST_F(CbrArrays, EnergyGrid) {
    ASSERT_FALSE(run_captured([] { ac::allocateenergygridcbr(101, -0.1, 0.9); }).stopped());
    ASSERT_EQ(cm::energygridv.size(), 101u);
    for (int i = 1; i <= 101; ++i) {
        EXPECT_NEAR(cm::energygridv(i), -0.1 + 0.01 * (i - 1), 1e-15);
        EXPECT_NEAR(cm::energygrid_de_v(i), 0.01, 1e-16);
    }
    ac::deallocateenergygridcbr();
    // A single point has no interval to divide by: the grid holds the lower energy, the upper one
    // has no effect, and the spacing is 0.
    ASSERT_FALSE(run_captured([] { ac::allocateenergygridcbr(1, 0.25, 0.9); }).stopped());
    EXPECT_EQ(cm::energygridv(1), 0.25);
    EXPECT_EQ(cm::energygrid_de_v(1), 0.0);
    ac::deallocateenergygridcbr();
    const auto none = run_captured([] { ac::allocateenergygridcbr(0, 0.0, 1.0); });
    EXPECT_EQ(none.status, 1);
    EXPECT_TRUE(has_line(none.out, " Nonsense input (if NUM_E_GridPoints <= 0).")) << none.out;
}

TEST_F(CbrArrays, ChemicalPotentialsOfTheLeads) {
    controls(1, {1});
    ohmic_contacts({0.0, 0.5});
    const auto r = run_captured(ac::set_chemicalpotential_leads);
    ASSERT_FALSE(r.stopped());
    EXPECT_EQ(cm::lead(1).chemical_potential, 0.0);
    // The potential is the negative of the applied voltage, contact by contact in lead order: 0.5
    // V on the second contact gives lead 2 -0.5 eV.
    EXPECT_EQ(cm::lead(2).chemical_potential, -0.5);
    EXPECT_TRUE(has_line(r.out, " Set the chemical potentials (Fermi levels) in the leads...")) << r.out;
    EXPECT_TRUE(has_line(r.out, " Lead  1: chemical potential =     0.00000000E+00 [eV]")) << r.out;
    // The exponent is a multiple of three, so -0.5 is printed as -500 E-03.
    EXPECT_TRUE(has_line(r.out, " Lead  2: chemical potential =  -500.00000000E-03 [eV]")) << r.out;

    // Another kind of contact holds no voltage for the lead.
    sq3::mod_poisson_regions::poisson_regions[1].typeC = "Dirichlet";
    // Entry 1 is the contact of lead 2, because this vector counts from 0 while cm::lead counts
    // from 1.
    sq3::mod_poisson_regions::poisson_regions[1].ohmic_bc.applied_voltage = 0.0;
    ASSERT_FALSE(run_captured(ac::set_chemicalpotential_leads).stopped());
    EXPECT_EQ(cm::lead(2).chemical_potential, 0.0);

    // Makes three contacts against num_leads = 2, and the mismatch stops the run.
    ohmic_contacts({0.2});
    const auto three = run_captured(ac::set_chemicalpotential_leads);
    EXPECT_EQ(three.status, 1);
    EXPECT_TRUE(has_line(three.out, " Error Set_ChemicalPotential_Leads: For a CBR simulation,"))
        << three.out;
    EXPECT_TRUE(has_line(three.out, " exactly 'num-leads =            2 ' contacts have to be present."))
        << three.out;
    EXPECT_TRUE(has_line(
        three.out, " number of poisson-clusters =            3  (should be equal to '2' in a 1D simulation)"))
        << three.out;

    // A marker value, so that the zeros checked below prove that the routine wrote them.
    for (auto& l : cm::cbr_leadv)
        l.chemical_potential = 7.0;
    sq3::mod_poisson_regions::poisson_regions.clear();
    const auto none = run_captured(ac::set_chemicalpotential_leads);
    EXPECT_TRUE(has_line(none.out, " Warning Set_ChemicalPotential_Leads: No contacts are defined."))
        << none.out;
    EXPECT_TRUE(
        has_line(none.out, " Thus the chemical potentials (Fermi levels) in the leads are set to 0 eV."));
    EXPECT_EQ(cm::lead(1).chemical_potential, 0.0);
    EXPECT_EQ(cm::lead(2).chemical_potential, 0.0);

    // The list is already empty from the step above. The different warning shows that this flag is
    // tested ahead of the contact count.
    sq3::mod_poisson_regions::poisson_regions_allocated = false;
    cm::lead(1).chemical_potential = 7.0;
    const auto unread = run_captured(ac::set_chemicalpotential_leads);
    EXPECT_TRUE(has_line(unread.out, " Warning Set_ChemicalPotential_Leads: No leads are allocated."))
        << unread.out;
    EXPECT_EQ(cm::lead(1).chemical_potential, 0.0);
}

TEST_F(CbrArrays, ContactSpaceVectorsAndIdentity) {
    ac::set_identitymatrixm(3);
    // Setting the identity again is allowed and leaves 2 x 2 = 4 elements, whereas releasing it
    // twice stops.
    ac::set_identitymatrixm(2); // replaces the first
    EXPECT_EQ(cm::identitymatrixm.size(), 4u);
    ac::deallocate_identitymatrixm();
    const auto again = run_captured(ac::deallocate_identitymatrixm);
    EXPECT_EQ(again.status, 1);
    EXPECT_TRUE(has_line(again.out, " Error Deallocate_IdentityMatrixM: IdentityMatrixM is not allocated."));

    ac::allocatepsih0_v(4, 7);
    ASSERT_EQ(cm::psih0_v.size(), 4u);
    for (const auto& r : cm::psih0_v)
        EXPECT_EQ(r.vectorv.size(), 7u);
    // These vectors, in contrast to the identity, must be released before they are allocated
    // again.
    EXPECT_EQ(run_captured([] { ac::allocatepsih0_v(4, 7); }).status, 1);
    ac::deallocatepsih0_v(4);
    EXPECT_TRUE(cm::psih0_v.empty());
}

// With degeneracies {2, 1}, the look-up for equation 1 adds CBR equations 1 and 2 (1 + 2 = 3),
// while equation 2 reads CBR equation 3 alone (3). The sum is scaled by 1e24. Asking for "hl"
// gives 0 because controls sets the CBR carrier to "el".
TEST_F(CbrArrays, DensityOfOneEquation) {
    controls(1, {2, 1});
    ASSERT_FALSE(run_captured(ac::allocate_cbr).stopped());
    for (int t = 1; t <= 3; ++t)
        cm::cbr_densityv(4, t) = t; // equation 1 holds CBR equations 1 and 2
    EXPECT_DOUBLE_EQ(ac::getcbrdensity(4, "el", 1), 3e24);
    EXPECT_DOUBLE_EQ(ac::getcbrdensity(4, "el", 2), 3e24);
    EXPECT_EQ(ac::getcbrdensity(4, "hl", 1), 0.0);
}

TEST_F(CbrArrays, BoundaryWordsOfTheMainRegion) {
    // Starts from a fresh pair of words on each call, so the returned pair shows what that one
    // call changed.
    const auto words = [](int qr, int point) {
        std::vector<std::string> w{"dir", "per"};
        auto r = run_captured([&] { ac::specialboundaryconditionscbr(qr, point, w); });
        return std::make_pair(w, r);
    };
    controls(1, {1});
    cc::main_qr_num = 1;
    // Outside a CBR run the words stay.
    EXPECT_EQ(words(1, 1).first, (std::vector<std::string>{"dir", "per"}));
    cc::calculatecbr_l = true;
    const auto first = words(1, 1);
    EXPECT_EQ(first.first, (std::vector<std::string>{"neu", "neu"}));
    EXPECT_TRUE(has_line(first.second.out, " Special boundary conditions for CBR (Schroedinger equation):"));
    EXPECT_TRUE(has_line(first.second.out, " Neumann boundary conditions at contacts, else Dirichlet."));
    // The notice is printed for point 1 and not repeated for point 2, which keeps a loop over the
    // points from flooding the output.
    EXPECT_EQ(words(1, 2).second.out, "");
    EXPECT_EQ(words(2, 1).first, (std::vector<std::string>{"dir", "per"}));

    // In 2D the words depend on grid_to_contact, which allocate_cbr provides, so the call before
    // it stops. The 1D calls above managed without it.
    controls(2, {1});
    cc::main_qr_num = 1;
    const auto early = words(1, 3);
    EXPECT_EQ(early.second.status, 1);
    EXPECT_TRUE(has_line(early.second.out,
                         " Error neighbor_points_sg: SUBROUTINE Allocate_CBR has not been called yet."));
    EXPECT_TRUE(has_line(early.second.out, " Please choose appropriate flow-scheme suited for CBR."));
    ASSERT_FALSE(run_captured(ac::allocate_cbr).stopped());
    // Has to follow allocate_cbr, which creates the array. The entry is a lead number, and that
    // lead's propagation_direction picks the word that becomes "neu". Point 5 is assigned no lead
    // and gets "dir" in both.
    cm::grid_to_contact(3) = 2; // lead 2 runs along y
    cm::grid_to_contact(4) = 1;
    EXPECT_EQ(words(1, 3).first, (std::vector<std::string>{"dir", "neu"}));
    EXPECT_EQ(words(1, 4).first, (std::vector<std::string>{"neu", "dir"}));
    EXPECT_EQ(words(1, 5).first, (std::vector<std::string>{"dir", "dir"}));

    sq3::module_common_masks::domain_dimension = 4;
    const auto bad = words(1, 2);
    EXPECT_EQ(bad.second.status, 1);
    EXPECT_EQ(bad.second.message, "Error SpecialBoundaryConditionsCBR: domain_dimension ill-defined.");
}
