// The material records of the database. A record is one crystal class (zincblende or wurtzite: how the
// parameters form tensors, band edges and k.p sets) and one composition class (binary, bowing set, ternary,
// quaternary, quinternary: how one stored parameter is evaluated at an alloy composition), joined over one
// shared record part by virtual inheritance; MaterialRecord names the fourteen combinations. Every public
// operation reads its parameters through interpolate with a parameter getter, so the same crystal formulas
// serve binaries and alloys. Compositions are (x, y, z) alloy contents, T the lattice temperature in K; all
// values are in internal units. Nothing is cached: every call computes from the stored values.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "database/material_groups.hpp"
#include "input/group.hpp"
#include "numerics/matrix3.hpp"
#include "numerics/units.hpp"

namespace semquill {

// The densities of one point for the recombination rates (internal units).
struct RecombinationDensities {
    double n = 0;
    double p = 0;
    double ni = 0;
    double excess = 0; // n p - ni^2
};

class MaterialDb;

// One stored field of a record; the index selects the band type, the carrier or a vector element.
using ParameterGetter = double (*)(const MaterialDb& record, int index);

// Compound kind codes (bit sets) and crystal codes.
enum CompoundKind {
    KindBinary = 1,
    KindTernary = 2,
    KindTernary2 = 6,
    KindQuaternary3 = 8,
    KindQuaternary4 = 24,
    KindBowing = 32,
    KindQuinternary = 64
};
enum CrystalCode { CrystalZincblende = 0, CrystalWurtzite = 1 };

// Band types, single bits.
enum BandType { BandGamma = 1, BandX = 2, BandL = 4, BandHH = 8, BandLH = 16, BandSO = 32 };

class MaterialDb : public NamedGroup {
  public:
    MaterialDb();
    ~MaterialDb() override = default;

    virtual void print() const;
    virtual bool checkConstituents() { return true; }

    // The crystal's formulas.
    virtual std::array<double, 3> doLatticeConstants(double x, double y, double z) const = 0;
    virtual std::array<double, 3> doThermalExpansion(double x, double y, double z) const = 0;
    virtual Matrix3 doLatticeVectors(const std::array<double, 3>& constants) const = 0;
    virtual std::array<int, 3> doReducedIndices(const std::array<int, 3>& hkl) const = 0;
    virtual double doLayerSpacing(const std::array<int, 3>& hkl,
                                  const std::array<double, 3>& constants) const = 0;
    virtual Matrix3 doStaticDielectricTensor(double x, double y, double z) const = 0;
    virtual Matrix3 doOpticalDielectricTensor(double x, double y, double z) const = 0;
    virtual std::array<double, 2> doDeformationPotentialsCb(int band, double x, double y, double z) const = 0;
    virtual std::array<double, 7> doDeformationPotentialsVb(double x, double y, double z) const = 0;
    virtual std::array<double, 3> doPiezoelectricConstants(double x, double y, double z) const = 0;
    virtual std::array<double, 3> doValenceBandSplittings(double x, double y, double z) const = 0;
    virtual std::array<double, 14> doKp6Parameters(double x, double y, double z) const = 0;
    virtual std::array<double, 14> doKp8Parameters(double x, double y, double z) const = 0;
    virtual double doBandOffset(int band, double T, double x, double y, double z) const = 0;
    // The composition's rule: one parameter at (x, y, z).
    virtual double interpolate(int index, double x, double y, double z, ParameterGetter getter) const = 0;

    std::array<double, 3> latticeConstants(double T, double x, double y, double z) const;
    Matrix3 latticeVectors(double T, double x, double y, double z) const;
    double layerSpacing(const std::array<int, 3>& hkl, double T, double x, double y, double z) const;
    std::array<int, 3> reducedIndices(const std::array<int, 3>& hkl) const { return doReducedIndices(hkl); }
    Matrix3 staticDielectricTensor(double x, double y, double z) const;
    Matrix3 opticalDielectricTensor(double x, double y, double z) const;
    // c11, c12, c44, c13, c33.
    std::array<double, 5> elasticConstants(double x, double y, double z) const;
    std::array<double, 2> deformationPotentialsCb(int band, double x, double y, double z) const;
    std::array<double, 7> deformationPotentialsVb(double x, double y, double z) const;
    std::array<double, 3> piezoelectricConstants(double x, double y, double z) const;
    double pyroelectricConstant(double x, double y, double z) const;
    std::array<double, 3> valenceBandSplittings(double x, double y, double z) const;
    std::array<double, 14> kp6Parameters(double x, double y, double z) const;
    std::array<double, 14> kp8Parameters(double x, double y, double z) const;
    double bandOffset(int band, double T, double x, double y, double z) const;
    // Masses are interpolated first, then inverted: (1/m_l, 1/m_t, 1/m_t).
    std::array<double, 3> inverseMassTensor(int band, double x, double y, double z) const;
    std::array<double, 3> gFactor(int band, double x, double y, double z) const;

    // Transport: model is a MobilityModel bit, carrier 0 electrons and 1 holes, N the doping density.
    double mobility(int model, int carrier, double T, double N, double x, double y, double z) const;
    double mobilityConstant(int carrier, double T, double x, double y, double z) const;
    double mobilityMasetti(int carrier, double T, double N, double x, double y, double z) const;
    double mobilityArora(int carrier, double T, double N, double x, double y, double z) const;
    double mobilityMinimos(int carrier, double T, double N, double x, double y, double z) const;
    // Net recombination rates, cut to 0 where they would generate. The densities' n, p and ni set the
    // model's coefficient (the SRH denominator, the Auger prefactor); their excess is the n p - ni^2 that
    // drives the rate. A caller that raises small densities to a floor for the coefficient passes the excess
    // of the unfloored ones, so that equilibrium (n p = ni^2) stays free of recombination.
    double recombinationSrh(double N, const RecombinationDensities& d, double x, double y, double z) const;
    // The SRH lifetimes and their reference densities at alloy content (x, y, z), for a caller that asks
    // many rates of one content; the rate from them is the rate above bit for bit.
    struct SrhParameters {
        double tauN = 0, nrefN = 0, tauP = 0, nrefP = 0;
    };
    SrhParameters srhParameters(double x, double y, double z) const;
    // Inline, so that a caller asking the rates of many points gets them without a call each.
    static double recombinationSrh(double N, const RecombinationDensities& d, const SrhParameters& s) {
        const double floor = 1e-40 / Units::cm3;
        const auto reference = [floor](double value) { return value > floor ? value : floor; };
        const double tn = s.tauN / (1 + N / reference(s.nrefN));
        const double tp = s.tauP / (1 + N / reference(s.nrefP));
        const double den = tp * (d.n + d.ni) + tn * (d.p + d.ni);
        if (!(den > 1e-40)) return 0;
        const double r = d.excess / den;
        return r < 0 ? 0 : r;
    }
    double recombinationAuger(const RecombinationDensities& d, double x, double y, double z) const;
    double recombinationRadiative(const RecombinationDensities& d, double x, double y, double z) const;
    // The same with the excess of n and p themselves.
    double recombinationSrh(double N, double n, double p, double ni, double x, double y, double z) const;
    double recombinationAuger(double n, double p, double ni, double x, double y, double z) const;
    double recombinationRadiative(double n, double p, double ni, double x, double y, double z) const;
    double recombination(int models, double N, double n, double p, double ni, double x, double y,
                         double z) const;

    // The Varshni gap of a conduction band at T: bandgap - bandgap_alpha T^2 / (T + bandgap_beta).
    double varshniGapAt(int band, double T, double x, double y, double z) const;

    // One stored value of a record, for messages: its group, the item's name and its value.
    struct StoredValue {
        const Group* group;
        std::string item;
        double value;
        bool given = true; // false: the record does not give the item, which then holds 0
    };
    // Whether every binary record behind this material gives the value (an alloy takes its value from them).
    bool givesValue(StoredValue (*stored)(const MaterialDb& record, int index), int index) const;
    // Stops for a value of this material at (x, y, z) that must be positive and is not (what: "the Gamma
    // mass_t"), naming where the database gives it: the item of the record for a binary; for an alloy the
    // items of its binary constituents that are not positive, else the alloy's own record, whose bowing
    // takes the value there. stored gives the value in one record. With zeroAllowed the value must not be
    // negative instead, and the records whose value is negative are named.
    [[noreturn]] void refuseNonPositive(const std::string& what, double value, double x, double y, double z,
                                        StoredValue (*stored)(const MaterialDb& record, int index), int index,
                                        const std::string& caller, bool zeroAllowed = false) const;

    // Where the database gives E_P and S of the 8-band group behind this material at (x, y, z): the two
    // items of every binary record and, for an alloy, its composition and its own record, whose bowing
    // enters too. For the stop of a rescaled Kane parameter that has no real value.
    std::string kaneItemsLocation(double x, double y, double z) const;
    // How far the split-off band lies above the heavy and light holes at (x, y, z): -delta_SO where a
    // zincblende material's spin-orbit splitting is negative, else 0 (a wurtzite split-off band lies below
    // the others).
    double splitOffRise(double x, double y, double z) const;
    // Where the database gives delta_SO of every binary record behind this material at (x, y, z) and, for
    // an alloy, its composition and its own record, whose bowing enters too.
    std::string splitOffItemsLocation(double x, double y, double z) const;
    // Where the database gives the mobility of the carrier (0 electrons, 1 holes) of a model behind this
    // material at (x, y, z): the mumax item of every binary record for the constant (model 1) and Masetti
    // (model 2) models, the carrier's group of the model for the others, and for an alloy its composition
    // and its own record.
    std::string mobilityItemsLocation(int model, int carrier, double x, double y, double z) const;
    // " at alloy content (x, y, z)" for an alloy, empty for a binary: the words that place a message.
    std::string alloyText(double x, double y, double z) const;

    // Stops when the mumax of the carrier (0 electrons, 1 holes) of the constant (model 1) or Masetti (model
    // 2) mobility model at (x, y, z) is not positive, naming the database item that gives it; other models
    // are not checked.
    void checkMobilityScale(int model, int carrier, double x, double y, double z, const char* caller) const;
    // Stops when an SRH lifetime (tau_n, tau_p) at (x, y, z) is not positive, naming the database item that
    // gives it: a lifetime of 0 or below takes the rate's denominator to 0 or below, where the rate is 0.
    void checkSrhLifetimes(const SrhParameters& s, double x, double y, double z, const char* caller) const;
    // Stops when the mobility mu of the carrier of a model at temperature T, dopant density N and (x, y, z)
    // is not a finite number: the temperature laws of the models, powers of T / 300 K, leave the range of a
    // double near 0 K. Names the temperature's item (temperatureLocation) and, when the mobility is finite
    // at 300 K, the temperature above which it is finite.
    void checkMobilityIsFinite(double mu, int model, int carrier, double T, double N, double x, double y,
                               double z, const std::string& temperatureLocation, const char* caller) const;

    // Stops when a diagonal element of the static (optical false) or high-frequency dielectric tensor eps of
    // this material at (x, y, z) is not positive, naming the database item that gives it.
    void checkDielectricTensor(const Matrix3& eps, bool optical, double x, double y, double z,
                               const std::string& caller) const;

    // Stops when an elastic constant c (of elasticConstants at (x, y, z)) that must be positive is not: c11,
    // c44 and, for a wurtzite crystal, c33; names the database item that gives it.
    void checkElasticConstants(const std::array<double, 5>& c, double x, double y, double z,
                               const std::string& caller) const;

    // The band group of a band type ("Delta" for type 2 when the record gives that valley).
    const BandG& band(int bandType) const;
    const CbBandG& conductionValley(int bandType) const;

    int crystal = -1;
    int kind = 0;
    int valence = 0;
    LatticeConstsG lattice_consts;
    DielectricConstsG dielectric_consts;
    ElasticConstsG elastic_consts;
    PiezoelectricConstsG piezoelectric_consts;
    double pyroelectric_const = 0;
    ValenceBandsG valence_bands;
    ConductionBandsG conduction_bands;
    Kp6G kp_6_bands;
    Kp8G kp_8_bands;
    int mobilityModels = 0;
    MobilityConstantG mobility_constant{"mobility_constant"};
    MobilityMasettiG mobility_masetti{"mobility_masetti"};
    MobilityAroraG mobility_arora{"mobility_arora"};
    MobilityMinimosG mobility_minimos{"mobility_minimos"};
    int recombinationModels = 0;
    RecombinationG recombination_params;

  protected:
    void doPrepare() override;
};

// A record with constituents: the names its keys hold, in slot order, and after resolution the records of
// the database they name (not owned).
class CompMaterialDb : public MaterialDb {
  public:
    // Finds the constituents in materials, checks that they fit this alloy and narrows its model sets.
    void setDependencies(const std::vector<std::unique_ptr<MaterialDb>>& materials);

    std::vector<std::string> constituentNames;
    std::vector<const CompMaterialDb*> constituents;

  protected:
    // Sizes the names and declares one required text key per slot.
    void declareConstituents(const std::vector<const char*>& keys);
    void printConstituents(const std::vector<const char*>& labels) const;
};

class ZincblendeDb : public virtual CompMaterialDb {
  public:
    ZincblendeDb() { crystal = CrystalZincblende; }
    std::array<double, 3> doLatticeConstants(double x, double y, double z) const override;
    std::array<double, 3> doThermalExpansion(double x, double y, double z) const override;
    Matrix3 doLatticeVectors(const std::array<double, 3>& constants) const override;
    std::array<int, 3> doReducedIndices(const std::array<int, 3>& hkl) const override;
    double doLayerSpacing(const std::array<int, 3>& hkl,
                          const std::array<double, 3>& constants) const override;
    Matrix3 doStaticDielectricTensor(double x, double y, double z) const override;
    Matrix3 doOpticalDielectricTensor(double x, double y, double z) const override;
    std::array<double, 2> doDeformationPotentialsCb(int band, double x, double y, double z) const override;
    std::array<double, 7> doDeformationPotentialsVb(double x, double y, double z) const override;
    std::array<double, 3> doPiezoelectricConstants(double x, double y, double z) const override;
    std::array<double, 3> doValenceBandSplittings(double x, double y, double z) const override;
    std::array<double, 14> doKp6Parameters(double x, double y, double z) const override;
    std::array<double, 14> doKp8Parameters(double x, double y, double z) const override;
    double doBandOffset(int band, double T, double x, double y, double z) const override;
};

class WurtziteDb : public virtual CompMaterialDb {
  public:
    WurtziteDb() { crystal = CrystalWurtzite; }
    std::array<double, 3> doLatticeConstants(double x, double y, double z) const override;
    std::array<double, 3> doThermalExpansion(double x, double y, double z) const override;
    Matrix3 doLatticeVectors(const std::array<double, 3>& constants) const override;
    std::array<int, 3> doReducedIndices(const std::array<int, 3>& hkl) const override;
    double doLayerSpacing(const std::array<int, 3>& hkl,
                          const std::array<double, 3>& constants) const override;
    Matrix3 doStaticDielectricTensor(double x, double y, double z) const override;
    Matrix3 doOpticalDielectricTensor(double x, double y, double z) const override;
    std::array<double, 2> doDeformationPotentialsCb(int band, double x, double y, double z) const override;
    std::array<double, 7> doDeformationPotentialsVb(double x, double y, double z) const override;
    std::array<double, 3> doPiezoelectricConstants(double x, double y, double z) const override;
    std::array<double, 3> doValenceBandSplittings(double x, double y, double z) const override;
    std::array<double, 14> doKp6Parameters(double x, double y, double z) const override;
    std::array<double, 14> doKp8Parameters(double x, double y, double z) const override;
    double doBandOffset(int band, double T, double x, double y, double z) const override;
};

class BinaryDb : public virtual CompMaterialDb {
  public:
    BinaryDb() { kind = KindBinary; }
    double interpolate(int index, double x, double y, double z, ParameterGetter getter) const override;
};

class BowingDb : public virtual CompMaterialDb {
  public:
    BowingDb() { kind = KindBowing; }
    double interpolate(int index, double x, double y, double z, ParameterGetter getter) const override;
};

class TernaryBaseDb : public virtual CompMaterialDb {
  public:
    bool checkConstituents() override;

  protected:
    int binaryCount = 2;
    int bowingCount = 0;
};

class TernaryDb : public TernaryBaseDb {
  public:
    TernaryDb();
    void print() const override;
    double interpolate(int index, double x, double y, double z, ParameterGetter getter) const override;
};

class Ternary2Db : public TernaryBaseDb {
  public:
    Ternary2Db();
    void print() const override;
    double interpolate(int index, double x, double y, double z, ParameterGetter getter) const override;
};

class QuaternaryDb : public virtual CompMaterialDb {
  public:
    bool checkConstituents() override;

  protected:
    // The bowing of the ternary in slot on the edge from binary slot i (fraction fi in the quaternary) to
    // the next binary (fraction fj).
    double edgeBowing(int slot, int i, double fi, double fj, int index, ParameterGetter getter) const;

    int binaryCount = 0;
    int ternaryCount = 0;
};

class Quaternary3Db : public QuaternaryDb {
  public:
    Quaternary3Db();
    void print() const override;
    double interpolate(int index, double x, double y, double z, ParameterGetter getter) const override;
};

class Quaternary4Db : public QuaternaryDb {
  public:
    Quaternary4Db();
    void print() const override;
    double interpolate(int index, double x, double y, double z, ParameterGetter getter) const override;
};

class QuinternaryBaseDb : public virtual CompMaterialDb {
  public:
    bool checkConstituents() override;

  protected:
    int binaryCount = 0;
    int ternaryCount = 0;
    int bowingCount = 0;
};

// Read, named and printed; its use as an alloy is not defined, so every parameter asked of it stops.
class Quinternary32Db : public QuinternaryBaseDb {
  public:
    Quinternary32Db();
    double interpolate(int index, double x, double y, double z, ParameterGetter getter) const override;
};

template <class Crystal, class Composition>
class MaterialRecord final : public Crystal, public Composition {};

} // namespace semquill
