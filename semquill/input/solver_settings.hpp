// Groups shared by several sections: the output options of one kind of result, and the iteration controls
// of the Newton, linear and bisection solvers. Each embedding section constructs its own instance with its
// own defaults and unit factors; tolerances that depend on the simulation dimension are stored three times
// under one key, each in the unit of its dimension.
#pragma once

#include <array>

#include "input/group.hpp"

namespace semquill {

// The sub-groups "output_..." of the sections; the group being given switches the output on.
class OutputOptionsIn : public Group {
  public:
    OutputOptionsIn();
    bool enabled() const { return isLinked(); }

    bool all_k_points = false;
    bool amplitudes = false;
    bool probabilities = true;
    bool boxes = false;
    bool averaged = true;
    int max_num = -1;
    bool crystal_system = true;
    bool simulation_system = false;
};

// Defaults and unit factors of one instance; per-dimension values ordered 1D, 2D, 3D.
struct NewtonSolverSettings {
    int iterations;
    int search_steps;
    std::array<double, 3> residual;
    std::array<double, 3> residualFactor;
};

class NewtonSolverIn : public Group {
  public:
    explicit NewtonSolverIn(const NewtonSolverSettings& settings);
    void print() const;

    int iterations = 0;
    int search_steps = 0;
    double residual_1d = 0, residual_2d = 0, residual_3d = 0;
};

struct LinearSolverSettings {
    int iterations;
    std::array<double, 3> abs_accuracy;
    std::array<double, 3> accuracyFactor;
    double rel_accuracy;
    double dkr_value;
    bool hasDkrValue; // the strain solver's instance has no "dkr_value" key
    bool use_cscg;
};

class LinearSolverIn : public Group {
  public:
    explicit LinearSolverIn(const LinearSolverSettings& settings);
    void print() const;

    int iterations = 0;
    double abs_accuracy_1d = 0, abs_accuracy_2d = 0, abs_accuracy_3d = 0;
    double rel_accuracy = 0;
    // Stays 0 in an instance without the key.
    double dkr_value = 0;
    bool use_cscg = false;
};

struct BisectionSettings {
    int iterations;
    double residual;
    double residualFactor;
    double delta;
};

class BisectionIn : public Group {
  public:
    explicit BisectionIn(const BisectionSettings& settings);
    void print() const;

    int iterations = 0;
    double residual = 0;
    double delta = 0;
};

} // namespace semquill
