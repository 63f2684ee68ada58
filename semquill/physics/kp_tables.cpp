/*
 * Fills tables over (parameter, term, band, band) with the weights that say which material
 * parameter multiplies which product of wave vectors between which two bands. Entries translates
 * orbital and spin into band numbers, and the zincblende and wurtzite builders, the strain and the
 * antisymmetric M part add their weights through it. The finished table can then be symmetrized in
 * its operator order or differentiated into a velocity table. placeKpParameters writes the
 * material values to the grid under the same parameter numbers. The builders add to what is there,
 * so a table has to start from zero.
 */
#include "physics/kp_tables.hpp"

#include <algorithm>

namespace semquill {

namespace {

constexpr complex8 I(0, 1);
enum Orbital { X = 0, Y = 1, Z = 2 };
enum Spin { Up = 0, Down = 1 };

// Writes into a table over (parameter, term, band, band) by orbital and spin: p orbitals X, Y, Z with spin
// up and down, and the s orbital of 8 bands.
struct Entries {
    Array<complex8>& table;
    int nBand;

    // Z down is 3 + 2 + 3 = 8 with 8 bands and 1 + 2 + 3 = 6 with 6 bands.
    int p(int orbital, int spin) const { return (nBand == 8 ? 3 : 1) + orbital + 3 * spin; }
    // Meant for 8 bands; with 6 bands the numbers 1 and 2 are X up and Y up.
    int s(int spin) const { return 1 + spin; }
    void add(int param, int term, int row, int col, complex8 v) const { table(param, term, row, col) += v; }
    // Orbital pair (a, b) on both spin blocks.
    void pp(int param, int term, int a, int b, complex8 v) const {
        add(param, term, p(a, Up), p(b, Up), v);
        add(param, term, p(a, Down), p(b, Down), v);
    }
    void diagonal(int param, int term, complex8 v) const {
        for (int a : {X, Y, Z})
            pp(param, term, a, a, v);
    }
    // s to p orbital a and back, on both spin blocks.
    void sp(int param, int term, int a, complex8 v) const {
        for (int spin : {Up, Down})
            add(param, term, s(spin), p(a, spin), v);
    }
    void ps(int param, int term, int a, complex8 v) const {
        for (int spin : {Up, Down})
            add(param, term, p(a, spin), s(spin), v);
    }
    void ss(int param, int term, complex8 v) const {
        for (int spin : {Up, Down})
            add(param, term, s(spin), s(spin), v);
    }
};

// The spin-orbit coupling L.sigma of the p orbitals: the in-plane part (X, Y within each spin) scaled by
// inPlane and the spin-flip part (with Z) by flip.
void spinOrbit(const Entries& e, int param, complex8 inPlane, complex8 flip) {
    // Term 1 carries no wave vector. Each element is paired with its conjugate, which keeps the
    // matrix Hermitian for real factors.
    e.add(param, 1, e.p(X, Up), e.p(Y, Up), -I * inPlane);
    e.add(param, 1, e.p(Y, Up), e.p(X, Up), I * inPlane);
    e.add(param, 1, e.p(X, Down), e.p(Y, Down), I * inPlane);
    e.add(param, 1, e.p(Y, Down), e.p(X, Down), -I * inPlane);
    e.add(param, 1, e.p(X, Up), e.p(Z, Down), flip);
    e.add(param, 1, e.p(Z, Down), e.p(X, Up), flip);
    e.add(param, 1, e.p(Y, Up), e.p(Z, Down), -I * flip);
    e.add(param, 1, e.p(Z, Down), e.p(Y, Up), I * flip);
    e.add(param, 1, e.p(Z, Up), e.p(X, Down), -flip);
    e.add(param, 1, e.p(X, Down), e.p(Z, Up), -flip);
    e.add(param, 1, e.p(Z, Up), e.p(Y, Down), I * flip);
    e.add(param, 1, e.p(Y, Down), e.p(Z, Up), -I * flip);
}

// Second-order term numbers k_a C k_b (orbital axes 0..2) and the first-order ones k_a C and C k_a.
constexpr int TERM[3][3] = {{2, 6, 11}, {7, 5, 13}, {12, 14, 10}};
// With term 1 these tables use each number from 1 to 16 once. Swapping the indices of TERM mirrors
// the operator order: TERM[X][Y] = 6 is kx C ky and TERM[Y][X] = 7 is ky C kx.
constexpr int LEFT[3] = {3, 8, 15}, RIGHT[3] = {4, 9, 16};

void zincblendeValence(const Entries& e) {
    using namespace kp;
    e.diagonal(Ev, 1, 1);
    for (int t : {2, 5, 10})
        e.diagonal(m0, t, 1);
    for (int a : {X, Y, Z}) {
        e.pp(L, TERM[a][a], a, a, 1);
        for (int b : {X, Y, Z})
            if (b != a) {
                e.pp(M, TERM[a][a], b, b, 1);
                // X-Y: kx N+ ky + ky N- kx.
                e.pp(NP, TERM[a][b], a, b, 1);
                // When the loops reach the pair (Y, X), it gets ky N+ kx + kx N- ky, the adjoint
                // of the X-Y element.
                e.pp(NM, TERM[b][a], a, b, 1);
            }
    }
    // The matrix L.sigma has the eigenvalues 1 (four times) and -2 (twice), so the factor 1/3 puts
    // the levels at Delta/3 and -2 Delta/3, a splitting of Delta.
    spinOrbit(e, Delta, 1.0 / 3, 1.0 / 3);
}

void zincblendeConduction(const Entries& e) {
    using namespace kp;
    e.ss(Ec, 1, 1);
    for (int t : {2, 5, 10})
        e.ss(S, t, 1);
    for (int a : {X, Y, Z}) {
        // The adjoint of i k P is -i P k, so the way back needs both the opposite sign and the
        // other factor order. Changing one line alone breaks Hermiticity.
        e.sp(P, LEFT[a], a, I);
        e.ps(P, RIGHT[a], a, -I);
        // S-X: ky B kz, S-Y: kx B kz, S-Z: kx B ky.
        const int b = a == X ? Y : X, c = a == Z ? Y : Z;
        e.sp(B, TERM[b][c], a, 1);
        e.ps(B, TERM[c][b], a, 1);
    }
}

void wurtziteValence(const Entries& e) {
    using namespace kp;
    e.diagonal(Ev, 1, 1);
    for (int t : {2, 5, 10})
        e.diagonal(m0, t, 1);
    e.pp(L1, 2, X, X, 1);
    e.pp(L1, 5, Y, Y, 1);
    e.pp(L2, 10, Z, Z, 1);
    e.pp(M1, 2, Y, Y, 1);
    e.pp(M1, 5, X, X, 1);
    e.pp(M2, 10, X, X, 1);
    e.pp(M2, 10, Y, Y, 1);
    e.pp(M3, 2, Z, Z, 1);
    e.pp(M3, 5, Z, Z, 1);
    // X-Y: kx (N1 - M1) ky + ky M1 kx; X-Z and Y-Z with N2 and M2.
    auto coupling = [&](int N, int Mp, int a, int b) {
        // Where the parameters are constant, the M parts of the two orders cancel and N k_a k_b
        // remains. They matter where M varies with position.
        e.pp(N, TERM[a][b], a, b, 1);
        e.pp(N, TERM[b][a], b, a, 1);
        e.pp(Mp, TERM[a][b], a, b, -1);
        e.pp(Mp, TERM[a][b], b, a, 1);
        e.pp(Mp, TERM[b][a], a, b, 1);
        e.pp(Mp, TERM[b][a], b, a, -1);
    };
    coupling(N1, M1, X, Y);
    coupling(N2, M2, X, Z);
    coupling(N2, M2, Y, Z);
    e.pp(Delta1, 1, X, X, 1);
    e.pp(Delta1, 1, Y, Y, 1);
    // Splitting the matrix over two calls gives the in-plane and spin-flip parts their own
    // parameters. With Delta2 = Delta3 = Delta/3 the sum equals the zincblende coupling.
    spinOrbit(e, Delta2, 1, 0);
    spinOrbit(e, Delta3, 0, 1);
}

void wurtziteConduction(const Entries& e) {
    using namespace kp;
    e.ss(EcWz, 1, 1);
    e.ss(S1, 10, 1);
    e.ss(S2, 2, 1);
    e.ss(S2, 5, 1);
    e.sp(P1, LEFT[Z], Z, I);
    e.ps(P1, RIGHT[Z], Z, -I);
    for (int a : {X, Y}) {
        e.sp(P2, LEFT[a], a, I);
        e.ps(P2, RIGHT[a], a, -I);
    }
    const int params[3] = {B1, B2, B3};
    for (int a : {X, Y, Z}) {
        const int b = a == X ? Y : X, c = a == Z ? Y : Z;
        e.sp(params[a], TERM[b][c], a, 1);
        e.ps(params[a], TERM[c][b], a, 1);
    }
}

} // namespace

// A band count other than 8 gets the valence part alone, with the 6-band numbering.
void addKpHamiltonian(Array<complex8>& table, bool zincblende, int nBand) {
    const Entries e{table, nBand};
    if (zincblende) {
        zincblendeValence(e);
        if (nBand == 8) zincblendeConduction(e);
    } else {
        wurtziteValence(e);
        if (nBand == 8) wurtziteConduction(e);
    }
}

// Band 1 is the conduction and band 2 the valence state, without spin. The wave vector enters
// through kx alone: terms 2, 3 and 4 are kx C kx, kx C and C kx.
void addTwoBandHamiltonian(Array<complex8>& table) {
    using namespace kp;
    table(Ec, 1, 1, 1) += 1.0;
    table(S, 2, 1, 1) += 1.0;
    table(Ev, 1, 2, 2) += 1.0;
    table(L, 2, 2, 2) += 1.0;
    table(P, 3, 1, 2) += I;
    table(P, 4, 2, 1) += -I;
}

void addStrainEntries(Array<complex8>& table, bool zincblende, int nBand) {
    const Entries e{table, nBand};
    if (zincblende) {
        // l e_aa on orbital a, m e_bb on the two others, n e_ab on the pair.
        for (int a : {X, Y, Z}) {
            // Slots 0 to 2 hold the l parts, 3 to 5 the m parts and 6 to 8 the shear pairs. Strain
            // exx acts through slot 0 on X and through slot 3 on Y and Z.
            e.pp(kp::StrainZb + a, 1, a, a, 1);
            for (int b : {X, Y, Z})
                if (b != a) e.pp(kp::StrainZb + 3 + a, 1, b, b, 1);
        }
        const int pairs[3][2] = {{X, Y}, {X, Z}, {Y, Z}};
        for (int n = 0; n < 3; ++n) {
            e.pp(kp::StrainZb + 6 + n, 1, pairs[n][0], pairs[n][1], 1);
            e.pp(kp::StrainZb + 6 + n, 1, pairs[n][1], pairs[n][0], 1);
        }
        if (nBand == 8) e.ss(kp::StrainCbZb, 1, 1);
        return;
    }
    const int p0 = kp::StrainWz;
    e.pp(p0, 1, X, X, 1);     // l1 exx
    e.pp(p0 + 1, 1, Y, Y, 1); // l1 eyy
    e.pp(p0 + 2, 1, Z, Z, 1); // l2 ezz
    e.pp(p0 + 3, 1, Y, Y, 1); // m1 exx
    e.pp(p0 + 4, 1, Z, Z, 1); // m3 exx
    e.pp(p0 + 5, 1, X, X, 1); // m1 eyy
    e.pp(p0 + 6, 1, Z, Z, 1); // m3 eyy
    // ezz weighs X and Y alike, so both share slot 7, whereas exx and eyy need separate slots for
    // m1 and m3.
    e.pp(p0 + 7, 1, X, X, 1); // m2 ezz
    e.pp(p0 + 7, 1, Y, Y, 1);
    const int pairs[3][2] = {{X, Y}, {X, Z}, {Y, Z}};
    for (int n = 0; n < 3; ++n) {
        e.pp(p0 + 8 + n, 1, pairs[n][0], pairs[n][1], 1);
        e.pp(p0 + 8 + n, 1, pairs[n][1], pairs[n][0], 1);
    }
    if (nBand == 8) e.ss(kp::StrainCbWz, 1, 1);
}

// Adds -M to the order k_a C k_b of element (a, b) and +M to the mirrored order, so the sum
// vanishes for constant M. symmetrizeTable would average the two weights to (-1 + 1) / 2 = 0 and
// remove this part.
void addAntisymmetricM(Array<complex8>& table, int nBand) {
    const Entries e{table, nBand};
    const int pairs[3][2] = {{X, Y}, {X, Z}, {Y, Z}};
    for (const auto& pair : pairs) {
        const int a = pair[0], b = pair[1];
        e.pp(kp::M, TERM[a][b], a, b, -1);
        e.pp(kp::M, TERM[a][b], b, a, 1);
        e.pp(kp::M, TERM[b][a], a, b, 1);
        e.pp(kp::M, TERM[b][a], b, a, -1);
    }
}

void symmetrizeTable(Array<complex8>& table, bool zincblende) {
    const int nParam = table.extent(1), nBand = table.extent(3);
    static constexpr int MIRRORS[6][2] = {{3, 4}, {8, 9}, {15, 16}, {6, 7}, {11, 12}, {13, 14}};
    for (int j = 1; j <= nBand; ++j)
        for (int i = 1; i <= nBand; ++i)
            for (int p = 1; p <= nParam; ++p) {
                // The first three mirror pairs are the first-order terms. Starting at 3 leaves P1
                // and P2 of wurtzite one-sided, while zincblende P is averaged: i in term 3 and 0
                // in term 4 become i/2 in both.
                const bool kane = !zincblende && (p == kp::P1 || p == kp::P2);
                for (int m = kane ? 3 : 0; m < 6; ++m) {
                    complex8& a = table(p, MIRRORS[m][0], i, j);
                    complex8& b = table(p, MIRRORS[m][1], i, j);
                    a = b = (a + b) / 2.0;
                }
            }
}

// Builds the derivative of H along e, term by term. out must not be the same array as H, since it
// is zeroed before H is read.
void velocityTable(const Array<complex8>& H, const complex8 e[3], bool zincblende, bool interband,
                   bool envelope, Array<complex8>& out) {
    const int nParam = H.extent(1), nBand = H.extent(3);
    std::fill(out.data(), out.data() + out.size(), complex8(0));
    for (int j = 1; j <= nBand; ++j)
        for (int i = 1; i <= nBand; ++i)
            for (int p = 1; p <= nParam; ++p) {
                const bool kane = zincblende ? (p == kp::P || p == kp::B) : (p >= kp::P1 && p <= kp::B3);
                // P and B, or P1 to B3 in wurtzite, count as interband and the other parameters as
                // envelope; each group can be left out. The range test needs P1 to B3 to be
                // numbered consecutively.
                if (kane ? !interband : !envelope) continue;
                for (int K = 0; K < 3; ++K) {
                    if (e[K] == 0.0) continue;
                    out(p, 1, i, j) += e[K] * (H(p, LEFT[K], i, j) + H(p, RIGHT[K], i, j));
                    // For b = K both lines act on the same square: weight 1 on kx C kx yields C kx
                    // and kx C, which is 2 C kx for constant C.
                    for (int b = 0; b < 3; ++b) {
                        // d/dk_K (k_K C k_b) = C k_b, d/dk_K (k_a C k_K) = k_a C.
                        out(p, RIGHT[b], i, j) += e[K] * H(p, TERM[K][b], i, j);
                        out(p, LEFT[b], i, j) += e[K] * H(p, TERM[b][K], i, j);
                    }
                }
            }
}

void placeKpParameters(Array<double>& grid, bool zincblende, int nBand, double Ev, double Ec, double second,
                       const std::array<double, 14>& list, const std::array<double, 3>& splittings, int i,
                       int j, int k) {
    grid(kp::Ev, i, j, k) = Ev;
    grid(kp::m0, i, j, k) = second;
    if (zincblende) {
        grid(kp::L, i, j, k) = list[0];
        grid(kp::M, i, j, k) = list[2];
        grid(kp::NP, i, j, k) = list[5];
        grid(kp::NM, i, j, k) = list[6];
        grid(kp::Delta, i, j, k) = splittings[1];
        if (nBand != 8) return;
        grid(kp::Ec, i, j, k) = Ec;
        grid(kp::S, i, j, k) = list[7];
        grid(kp::P, i, j, k) = list[9];
        grid(kp::B, i, j, k) = list[11];
        return;
    }
    // The parameter numbers from L1 and from S1 on must follow the order of the list: entries 0 to
    // 6 are valence values and 7 to 13 belong to the conduction band and its coupling.
    for (int n = 0; n < 7; ++n)
        grid(kp::L1 + n, i, j, k) = list[std::size_t(n)];
    for (int n = 0; n < 3; ++n)
        grid(kp::Delta1 + n, i, j, k) = splittings[std::size_t(n)];
    if (nBand != 8) return;
    grid(kp::EcWz, i, j, k) = Ec;
    for (int n = 0; n < 7; ++n)
        grid(kp::S1 + n, i, j, k) = list[std::size_t(7 + n)];
}

} // namespace semquill
