// The parameter groups of a material record of the database: lattice, dielectric, elastic and piezoelectric
// constants, the conduction valleys and valence bands, the 6- and 8-band k.p sets, and the groups of the
// mobility and recombination models. Every value is stored in internal units (lengths nm, energies eV,
// masses m0, charges e; see numerics/units.hpp) as soon as it is bound. A group that the file does not give
// keeps its defaults and is not prepared. Each group writes its lines of the record dump.
#pragma once

#include <array>

#include "input/group.hpp"

namespace semquill {

class LatticeConstsG : public Group {
  public:
    LatticeConstsG();
    void print() const;
    double a = 0, a_expansion = 0, c = 0, c_expansion = 0;
};

class DielectricConstsG : public Group {
  public:
    DielectricConstsG();
    void print() const;
    double static_a = 0, static_c = 0, optical_a = 0, optical_c = 0;
};

class ElasticConstsG : public Group {
  public:
    ElasticConstsG();
    void print() const;
    double c11 = 0, c12 = 0, c13 = 0, c33 = 0, c44 = 0;
};

class PiezoelectricConstsG : public Group {
  public:
    PiezoelectricConstsG();
    void print() const;
    double e14 = 0, e15 = 0, e31 = 0, e33 = 0;
};

// A valence band; a given "mass" or "g" sets both of its directional values when prepared.
class BandG : public Group {
  public:
    BandG();
    void print() const;

    int mass_given = 0, mass_l_given = 0, mass_t_given = 0, g_given = 0;
    double mass = 0, g = 0, mass_l = 0, mass_t = 0, bandgap = 0, bandgap_alpha = 0, bandgap_beta = 0;
    double defpot_absolute = 0, defpot_absolute_l = 0, defpot_absolute_t = 0, defpot_uniaxial = 0;
    double g_l = 0, g_t = 0;

  protected:
    void doPrepare() override;
};

// A conduction valley: a band with its deformation potentials.
class CbBandG : public BandG {
  public:
    CbBandG();
    void print() const;
};

class ConductionBandsG : public Group {
  public:
    ConductionBandsG();
    void print() const;

    CbBandG Gamma, L, X, Delta;
    bool delta_given = false;

  protected:
    void doPrepare() override;
};

class ValenceBandsG : public Group {
  public:
    ValenceBandsG();
    void print() const;

    double bandoffset = 0;
    BandG HH, LH, SO;
    double defpot_absolute = 0, defpot_uniaxial_b = 0, defpot_uniaxial_d = 0;
    std::array<double, 6> defpotentials{};
    double delta_SO = 0;
    std::array<double, 3> delta{};
};

// The 6-band k.p set. Given Luttinger parameters replace L, M and N; kappa is derived when not given.
class Kp6G : public Group {
  public:
    Kp6G();
    void print() const;

    int gamma1_given = 0, kappa_given = 0;
    double L = 0, M = 0, N = 0, gamma1 = 0, gamma2 = 0, gamma3 = 0, kappa = 0;
    double A1 = 0, A2 = 0, A3 = 0, A4 = 0, A5 = 0, A6 = 0;

  protected:
    void doPrepare() override;
};

class Kp8G : public Group {
  public:
    Kp8G();
    void print() const;

    int gamma1_given = 0, kappa_given = 0;
    double S = 0, B = 0, E_P = 0, L = 0, M = 0, N = 0, gamma1 = 0, gamma2 = 0, gamma3 = 0, kappa = 0;
    double S1 = 0, S2 = 0, E_P1 = 0, E_P2 = 0, B1 = 0, B2 = 0, B3 = 0;
    double A1 = 0, A2 = 0, A3 = 0, A4 = 0, A5 = 0, A6 = 0;

  protected:
    void doPrepare() override;
};

// Per-carrier parameters of the four mobility models.
class MobilityConstantParamsG : public Group {
  public:
    MobilityConstantParamsG();
    void print() const;
    double mumax = 0, exponent = 0;
};

class MobilityMasettiParamsG : public Group {
  public:
    MobilityMasettiParamsG();
    void print() const;
    double mumax = 0, exponent = 0, mumin1 = 0, mumin2 = 0, mu1 = 0, pc = 0, cr = 0, cs = 0, alpha = 0,
           beta = 0;
};

class MobilityAroraParamsG : public Group {
  public:
    MobilityAroraParamsG();
    void print() const;
    double mumin = 0, alm = 0, mud = 0, ald = 0, n0 = 0, aln = 0, a = 0, ala = 0;
};

class MobilityMinimosParamsG : public Group {
  public:
    MobilityMinimosParamsG();
    void print() const;
    double muL300 = 0, muLexpT = 0, muLImin300 = 0, muLIexpTabove = 0, muLIexpTbelow = 0, TSwitch = 0,
           Cref300 = 0, CrefexpT = 0, alpha300 = 0, alphaexpT = 0;
};

// A mobility model group: the parameters of electrons (carrier 0) and holes (carrier 1).
template <class Params> class MobilityG : public Group {
  public:
    explicit MobilityG(const char* title);
    void print() const;
    std::array<Params, 2> carrier;

  private:
    const char* title_;
};

using MobilityConstantG = MobilityG<MobilityConstantParamsG>;
using MobilityMasettiG = MobilityG<MobilityMasettiParamsG>;
using MobilityAroraG = MobilityG<MobilityAroraParamsG>;
using MobilityMinimosG = MobilityG<MobilityMinimosParamsG>;

extern template class MobilityG<MobilityConstantParamsG>;
extern template class MobilityG<MobilityMasettiParamsG>;
extern template class MobilityG<MobilityAroraParamsG>;
extern template class MobilityG<MobilityMinimosParamsG>;

class SrhG : public Group {
  public:
    SrhG();
    double tau_n = 0, nref_n = 0, tau_p = 0, nref_p = 0;
};

class AugerG : public Group {
  public:
    AugerG();
    double c_n = 0, c_p = 0;
};

class RadiativeG : public Group {
  public:
    RadiativeG();
    double c = 0;
};

class RecombinationG : public Group {
  public:
    RecombinationG();
    void print() const;
    SrhG SRH;
    AugerG Auger;
    RadiativeG radiative;
};

} // namespace semquill
