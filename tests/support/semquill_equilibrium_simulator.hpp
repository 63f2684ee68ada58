// The simulation object of the second program with the quasi-Fermi levels
// held at the equilibrium values the drift-diffusion solver starts from: -e
// times the contacts' Dirichlet values (the mean contact bias at free
// points). Runs that use it see the Poisson solve alone.
#pragma once

#include "driver/simulator.hpp"
#include "numerics/units.hpp"

#include <algorithm>

namespace test_support {

class EquilibriumSimulator : public semquill::Simulator {
  public:
    explicit EquilibriumSimulator(bool writeResume) : Simulator(false, writeResume) {}
    ~EquilibriumSimulator() noexcept(false) override {
        for (semquill::Array<double>* a : {&values_, &electrons_, &holes_})
            if (a->hasData()) a->undefine();
        if (grid_.hasData()) grid_.undefine();
    }

  protected:
    void setupCurrents() override {
        for (semquill::Array<double>* a : {&values_, &electrons_, &holes_}) {
            a->allocate(global.pointRange);
            std::fill(a->data(), a->data() + a->size(), 0.0);
        }
        grid_.allocate(global.pointRange);
    }
    semquill::Array<int>& fermiDirichletGrid() override { return grid_; }
    semquill::Array<double>& fermiDirichletValues() override { return values_; }
    semquill::Array<double>& electronFermi() override { return electrons_; }
    semquill::Array<double>& holeFermi() override { return holes_; }
    void initFermiLevels() override {
        for (int k = 0; k < values_.size(); ++k)
            electrons_[k] = holes_[k] = -semquill::Units::e * values_[k];
    }
    void outputCurrents() override {}

  private:
    semquill::Array<int> grid_;
    semquill::Array<double> values_, electrons_, holes_;
};

} // namespace test_support
