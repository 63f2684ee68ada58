// The section "global": the dimension of the simulation, the crystal structure and its orientation against
// the simulation axes, the lattice temperature, a homogeneous magnetic field, the substrate material and a
// material database file that replaces the default one. The orientation matrix holds the unit normals of
// the planes x_hkl, y_hkl and their cross product as columns: rows index the crystal axes, columns the
// simulation axes.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "input/group.hpp"
#include "numerics/matrix3.hpp"

namespace semquill {

class MaterialDb;

// Miller indices lie within +-maxMillerIndex, so that their sums, differences and negations stay integers.
inline constexpr int maxMillerIndex = 2147483646;

class CrystalIn : public Group {
  public:
    CrystalIn();
    std::array<int, 3> x_hkl{}, y_hkl{};

  protected:
    // Indices beyond +-maxMillerIndex stop with the item's location.
    void doPrepare() override;
};

class MagneticFieldIn : public Group {
  public:
    MagneticFieldIn();
    std::array<double, 3> direction{0, 0, 1};
    double strength = 0; // internal units
};

class SubstrateIn : public Group {
  public:
    SubstrateIn();
    // Finds the substrate in materials by its exact name and checks its alloy contents against its kind.
    void setup(const std::vector<std::unique_ptr<MaterialDb>>& materials);

    std::string name;
    double alloy_x = 0, alloy_y = 0, alloy_z = 0;
    int materialIndex = -1;
};

class GlobalIn : public Group {
  public:
    GlobalIn();
    void print() const;
    // (0, 0, 0) without "magnetic_field", else direction x strength / |direction|.
    std::array<double, 3> getMagneticField() const;
    void setupSubstrate(const std::vector<std::unique_ptr<MaterialDb>>& materials);

    Group simulate1D, simulate2D, simulate3D;
    CrystalIn crystal_zb, crystal_wz;
    MagneticFieldIn magnetic_field;
    int dimension = 0;
    double temperature = 0; // K
    int crystal = -1;       // 0 zincblende, 1 wurtzite
    Matrix3 orientation{};
    std::string database;
    SubstrateIn substrate;

  protected:
    void doPrepare() override;
};

} // namespace semquill
