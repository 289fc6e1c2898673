// Modified nodal analysis: node voltages and branch currents, resistors as conductances, voltage
// sources and devices as branches with equations of their own.
//
// A solution vector holds ground at index 0 (always 0 V) followed by the unknowns; matrix row and
// column s - 1 belong to solution index s. Row s of a node holds the sum of the currents that
// leave that node; a branch current flows into its first node's row with + and its second's
// with -, that is from the first node through the branch to the second.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "sparse_matrix.hpp"

namespace korvi_host {

struct point_context {
    bool transient = false;
    double time = 0.0;
    double lambda = 1.0;  // the continuation factor handed to the library's devices
    double step = 0.0;    // the step just taken; 0 at an operating point and at the first instant
};

// Where a device adds its part of the Newton system; contributions to ground are dropped.
class system_load {
public:
    system_load(sparse_matrix& jacobian, std::vector<double>& residual) : jacobian_(jacobian), residual_(residual) {}
    void add_jacobian(std::size_t row, std::size_t column, double value) {
        if (row != 0 && column != 0) jacobian_.add(row - 1, column - 1, value);
    }
    void add_residual(std::size_t row, double value) {
        if (row != 0) residual_[row - 1] += value;
    }

private:
    sparse_matrix& jacobian_;
    std::vector<double>& residual_;
};

class nonlinear_device {
public:
    virtual ~nonlinear_device() = default;
    // Adds the residual and Jacobian at `solution`.
    virtual void load(const std::vector<double>& solution, const point_context& at, system_load& into) = 0;
    // Called once the point has converged.
    virtual void accept(const std::vector<double>& solution, const point_context& at) = 0;
};

class mna_system {
public:
    std::size_t add_node(const std::string& name);    // a solution index
    std::size_t add_branch(const std::string& name);  // a solution index
    void add_conductance(std::size_t a, std::size_t b, double siemens);
    // v(plus) - v(minus) = value(at), carried by `branch`.
    void add_voltage_source(std::size_t plus, std::size_t minus, std::size_t branch,
                            std::function<double(const point_context&)> value);
    void add_device(nonlinear_device* device) { devices_.push_back(device); }

    std::size_t solution_size() const { return names_.size(); }
    const std::string& name(std::size_t index) const { return names_[index]; }
    bool is_current(std::size_t index) const { return current_[index]; }

    // Newton residual F(x) and Jacobian dF/dx at `solution`.
    void assemble(const std::vector<double>& solution, const point_context& at, sparse_matrix& jacobian,
                  std::vector<double>& residual) const;
    void accept(const std::vector<double>& solution, const point_context& at) const;

private:
    struct conductance {
        std::size_t a, b;
        double g;
    };
    struct source {
        std::size_t plus, minus, branch;
        std::function<double(const point_context&)> value;
    };

    std::vector<std::string> names_{"0"};
    std::vector<bool> current_{false};
    std::vector<conductance> conductances_;
    std::vector<source> sources_;
    std::vector<nonlinear_device*> devices_;
};

}  // namespace korvi_host
