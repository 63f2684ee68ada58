#include "input/global_in.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <utility>

#include "database/material_db.hpp"
#include "driver/fatal.hpp"
#include "driver/output.hpp"
#include "input/trim_and_split.hpp"
#include "numerics/units.hpp"

namespace semquill {

namespace {

std::string millerText(const std::array<int, 3>& m) {
    std::string text = "[";
    for (std::size_t k = 0; k < m.size(); ++k) {
        if (k > 0) text += ", ";
        text += std::to_string(m[k]);
    }
    text += ']';
    return text;
}

} // namespace

CrystalIn::CrystalIn() {
    addIntVector<3>("x_hkl", x_hkl, nullptr);
    addIntVector<3>("y_hkl", y_hkl, nullptr);
}

void CrystalIn::doPrepare() {
    const std::pair<const char*, const std::array<int, 3>*> axes[] = {{"x_hkl", &x_hkl}, {"y_hkl", &y_hkl}};
    for (const auto& [name, hkl] : axes) {
        const auto& m = *hkl;
        if (std::all_of(m.begin(), m.end(),
                        [](int i) { return i >= -maxMillerIndex && i <= maxMillerIndex; }))
            continue;
        fatalError("ERROR: Miller indices must lie within -" + std::to_string(maxMillerIndex) + " and " +
                   std::to_string(maxMillerIndex) + ": " + itemLocation(name, millerText(m)) +
                   " (CrystalIn::doPrepare)!");
    }
}

MagneticFieldIn::MagneticFieldIn() {
    addRealVector<3>("direction", direction, 1.0, nullptr).setDefault({0, 0, 1});
    addReal("strength", strength, Units::T).setDefault(0.0);
}

SubstrateIn::SubstrateIn() {
    addString("name", name);
    addReal("alloy_x", alloy_x).setDefault(0.0);
    addReal("alloy_y", alloy_y).setDefault(0.0);
    addReal("alloy_z", alloy_z).setDefault(0.0);
}

void SubstrateIn::setup(const std::vector<std::unique_ptr<MaterialDb>>& materials) {
    if (materialIndex != -1) fatalError("ERROR: Index already initialized (SubstrateIn::setup)!");
    for (std::size_t i = 0; i < materials.size(); ++i)
        if (materials[i]->getName() == name) {
            materialIndex = static_cast<int>(i);
            break;
        }
    if (materialIndex == -1)
        fatalError(
            "ERROR: Substrate material not found in database!\nThe substrate's " +
            itemLocation("name", "\"" + name + "\"") +
            " is the name of no material of the database (names are compared with their letter case).");
    const int kind = materials[static_cast<std::size_t>(materialIndex)]->kind;
    if ((kind & KindBinary) && (alloy_x > 0 || alloy_y > 0))
        fatalError("ERROR: Binary substrate material may not have an alloy constant x or y!");
    if ((kind & KindTernary) && alloy_y > 0)
        fatalError("ERROR: Ternary substrate material may not have an alloy constant y!");
    if (kind == KindQuaternary3 && alloy_x + alloy_y > 1)
        fatalError("ERROR: This quaternary substrate material requires alloy_x + alloy_y <= 1!");
}

GlobalIn::GlobalIn() {
    addGroup("simulate1D", simulate1D);
    addGroup("simulate2D", simulate2D);
    addGroup("simulate3D", simulate3D);
    addGroup("crystal_zb", crystal_zb);
    addGroup("crystal_wz", crystal_wz);
    addGroup("magnetic_field", magnetic_field);
    addGroup("substrate", substrate);
    addReal("temperature", temperature);
    addString("database", database).setDefault("");
}

void GlobalIn::doPrepare() {
    // The validator refuses negative temperatures; at 0 K every Fermi function is a step and every
    // density not a number.
    if (!(temperature > 0))
        fatalError("ERROR: The temperature must be above 0 K: " +
                   itemLocation("temperature", formatG(temperature)) + " (GlobalIn::doPrepare)!");
    // Near 0 K a density, an effective density of states that vanishes as T^1.5 times a Fermi integral that
    // grows as (E/kT)^1.5, leaves the range of a double where the device is degenerate. How near depends on
    // its masses and energies and on the potential the solution reaches, so the Poisson solution checks the
    // densities it takes (ClassicalDensity::refuseTemperatureOfNonFiniteTerms).

    const Group* dimensions[] = {&simulate1D, &simulate2D, &simulate3D};
    for (int i = 1; i <= 3; ++i)
        if (dimensions[i - 1]->isLinked()) dimension = i;

    if (crystal_zb.isLinked())
        crystal = 0;
    else if (crystal_wz.isLinked())
        crystal = 1;
    else
        fatalError("ERROR: Undefined crystal structure (GlobalIn::doPrepare)!");

    const CrystalIn& c = crystal == 0 ? crystal_zb : crystal_wz;
    const auto cartesian = [this](const std::array<int, 3>& m) -> std::array<double, 3> {
        if (crystal == 0) return {double(m[0]), double(m[1]), double(m[2])};
        return {(2.0 * m[0] + m[1]) / std::sqrt(3.0), double(m[1]), m[2] * std::sqrt(0.375)};
    };
    const std::array<double, 3> x = cartesian(c.x_hkl), y = cartesian(c.y_hkl);
    if (std::abs(x[0] * y[0] + x[1] * y[1] + x[2] * y[2]) > 1e-10)
        fatalError("ERROR: Normals to crystallographic planes x_hkl and y_hkl are not perpendicular "
                   "(GlobalIn::doPrepare)!\nThe Miller indices " +
                   c.itemLocation("x_hkl", millerText(c.x_hkl)) + " and " +
                   c.itemLocation("y_hkl", millerText(c.y_hkl)) + " give normals whose scalar product is " +
                   formatG(x[0] * y[0] + x[1] * y[1] + x[2] * y[2]) + ", not 0.");
    const std::array<double, 3> z = {x[1] * y[2] - x[2] * y[1], x[2] * y[0] - x[0] * y[2],
                                     x[0] * y[1] - x[1] * y[0]};
    const std::array<double, 3>* columns[] = {&x, &y, &z};
    for (int col = 0; col < 3; ++col) {
        const std::array<double, 3>& v = *columns[col];
        const double norm = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        if (norm < 1e-10) {
            // x and y are perpendicular, so z vanishes only with one of them.
            const char* name = col == 0 ? "x_hkl" : "y_hkl";
            const std::array<int, 3>& m = col == 0 ? c.x_hkl : c.y_hkl;
            fatalError("ERROR: Vector with norm zero (GlobalIn::doPrepare)\nThe Miller indices " +
                       c.itemLocation(name, millerText(m)) + " give no direction.");
        }
        for (int row = 0; row < 3; ++row)
            orientation(row, col) = v[static_cast<std::size_t>(row)] / norm;
    }

    // A field along a direction of length zero has no direction; it would turn into not-a-number values.
    if (magnetic_field.isLinked()) {
        const auto& d = magnetic_field.direction;
        if (d[0] * d[0] + d[1] * d[1] + d[2] * d[2] == 0)
            fatalError("ERROR: Direction of the magnetic field has length zero (GlobalIn::doPrepare)!\nThe "
                       "field's " +
                       magnetic_field.itemLocation("direction", "[" + formatG(d[0]) + ", " + formatG(d[1]) +
                                                                    ", " + formatG(d[2]) + "]") +
                       " gives no direction.");
    }
}

std::array<double, 3> GlobalIn::getMagneticField() const {
    if (!magnetic_field.isLinked()) return {0, 0, 0};
    const auto& d = magnetic_field.direction;
    const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    const double scale = magnetic_field.strength / length;
    return {d[0] * scale, d[1] * scale, d[2] * scale};
}

void GlobalIn::setupSubstrate(const std::vector<std::unique_ptr<MaterialDb>>& materials) {
    if (substrate.isLinked()) substrate.setup(materials);
}

void GlobalIn::print() const {
    std::ostream& os = out::stream();
    os << "-----------------------" << std::endl
       << " Domain Specifications " << std::endl
       << "-----------------------" << std::endl;
    os << "Temperature: " << temperature << std::endl;
    const auto triple = [&os](const char* label, const std::array<int, 3>& m) {
        os << label << "(" << m[0] << "," << m[1] << "," << m[2] << ")" << std::endl;
    };
    if (crystal_zb.isLinked()) {
        os << "Crystal orientation zincblende" << std::endl;
        triple("x_hkl = ", crystal_zb.x_hkl);
        triple("y_hkl = ", crystal_zb.y_hkl);
    }
    if (crystal_wz.isLinked()) {
        os << "Crystal orientation wurtzite" << std::endl;
        triple("x_hkl = ", crystal_wz.x_hkl);
        triple("y_hkl = ", crystal_wz.y_hkl);
    }
    if (substrate.isLinked())
        os << "substrate: " << substrate.name << " x: " << substrate.alloy_x << " y: " << substrate.alloy_y
           << std::endl;
}

} // namespace semquill
