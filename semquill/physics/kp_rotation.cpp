/*
 * Turns a filled bulk table in place by copying its orbital parts into work arrays, rotating them
 * there and writing them back. rotateBulkTable drives the sequence: the p blocks of each spin
 * pair, then the S-p couplings for 8 bands, and last the wave-vector terms of the whole table. The
 * orbital steps mix bands at a fixed term and the last step turns the terms, so the Hamiltonian is
 * consistent only after both. A second call on the same table would turn it again.
 */
#include "physics/kp_rotation.hpp"

#include "driver/fatal.hpp"
#include "physics/operator_rotations.hpp"

namespace semquill {

void rotateOperators(Array<complex8>& table, const double R[3][3]) {
    Matrix3 M{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            M(r, c) = R[r][c];
    rotateOperators<complex8>(table, M);
}

void rotateOrbitalBlocks(Array<complex8>& blocks, const double R[3][3]) {
    for (int n = blocks.lower(1); n <= blocks.upper(1); ++n) {
        // A copy is needed because the sums still read old elements after new ones are stored. If
        // region x lies along crystal y, R[1][0] is 1 and a lone Y-Y element moves to X-X.
        complex8 B[3][3];
        for (int c = 0; c < 3; ++c)
            for (int d = 0; d < 3; ++d)
                B[c][d] = blocks(n, c + 1, d + 1);
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) {
                complex8 v = 0;
                for (int c = 0; c < 3; ++c)
                    for (int d = 0; d < 3; ++d)
                        v += R[c][a] * B[c][d] * R[d][b];
                blocks(n, a + 1, b + 1) = v;
            }
    }
}

void rotateCouplingVectors(Array<complex8>& vectors, const double R[3][3]) {
    for (int n = vectors.lower(1); n <= vectors.upper(1); ++n) {
        complex8 C[3];
        for (int c = 0; c < 3; ++c)
            C[c] = vectors(n, c + 1);
        for (int a = 0; a < 3; ++a) {
            complex8 v = 0;
            for (int c = 0; c < 3; ++c)
                v += R[c][a] * C[c];
            vectors(n, a + 1) = v;
        }
    }
}

void rotateBulkTable(Array<complex8>& table, int nBand, const double R[3][3]) {
    if (nBand != 6 && nBand != 8) fatalMessage("rotateBulk(): number of bands not implemented!");
    if (!table.hasData())
        fatalMessage(
            "rotateBulk(): bulk Hamiltonian not defined, probably setupBulk() has to be called first!");
    const int nParam = table.extent(1);
    const int v0 = nBand == 8 ? 3 : 1; // X up; X down is v0 + 3
    // One block per spin pair (row spin, column spin: up-up, down-up, up-down, down-down), parameter and
    // term; for 8 bands one p-to-S column and one S-to-p row per spin, parameter and term.
    const int spins[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    // Packs spin pair, parameter and term into 1 .. 64 nParam without gaps: with nParam = 10, s =
    // 1, p = 2 and t = 3 give 1 + 1 + 4 * (1 + 20) = 86.
    auto index = [&](int s, int p, int t) { return 1 + s + 4 * ((p - 1) + nParam * (t - 1)); };
    Array<complex8> blocks(1, 4 * nParam * 16, 1, 3, 1, 3);
    auto copyBlocks = [&](bool back) {
        for (int t = 1; t <= 16; ++t)
            for (int p = 1; p <= nParam; ++p)
                for (int s = 0; s < 4; ++s)
                    for (int a = 0; a < 3; ++a)
                        for (int b = 0; b < 3; ++b) {
                            complex8& entry = table(p, t, v0 + a + 3 * spins[s][0], v0 + b + 3 * spins[s][1]);
                            complex8& work = blocks(index(s, p, t), a + 1, b + 1);
                            if (back)
                                entry = work;
                            else
                                work = entry;
                        }
    };
    copyBlocks(false);
    rotateOrbitalBlocks(blocks, R);
    copyBlocks(true);
    blocks.undefine();
    if (nBand == 8) {
        Array<complex8> column(1, 2 * nParam * 16, 1, 3), row(1, 2 * nParam * 16, 1, 3);
        auto copyVectors = [&](bool back) {
            for (int t = 1; t <= 16; ++t)
                for (int p = 1; p <= nParam; ++p)
                    for (int s = 0; s < 2; ++s) {
                        const int n = 1 + s + 2 * ((p - 1) + nParam * (t - 1));
                        for (int a = 0; a < 3; ++a) {
                            // Covers S and p states of equal spin, which is where kp_tables.cpp
                            // places these couplings. R is real, so the column and the row both
                            // turn with its plain transpose, without a conjugate.
                            complex8& toS = table(p, t, v0 + a + 3 * s, 1 + s);
                            complex8& fromS = table(p, t, 1 + s, v0 + a + 3 * s);
                            if (back) {
                                toS = column(n, a + 1);
                                fromS = row(n, a + 1);
                            } else {
                                column(n, a + 1) = toS;
                                row(n, a + 1) = fromS;
                            }
                        }
                    }
        };
        copyVectors(false);
        rotateCouplingVectors(column, R);
        rotateCouplingVectors(row, R);
        copyVectors(true);
        column.undefine();
        row.undefine();
    }
    // Runs on the full table, so the S-S entries, which the orbital steps leave alone, get their
    // wave vectors turned too.
    rotateOperators(table, R);
}

} // namespace semquill
