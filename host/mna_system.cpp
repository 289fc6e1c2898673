/*
 * Holds the circuit as lists of conductances, voltage sources and devices, and builds the Newton
 * system from them at a trial solution. Nodes and branches are numbered in one sequence, in the
 * order they are added. assemble starts from an empty system on each call, so nothing carries over
 * between iterations.
 */
#include "mna_system.hpp"

namespace korvi_host {

std::size_t mna_system::add_node(const std::string& name) {
    // The two vectors grow together, one entry per solution index. Ground already fills index 0,
    // so the first call returns 1.
    names_.push_back(name);
    current_.push_back(false);
    return names_.size() - 1;
}

std::size_t mna_system::add_branch(const std::string& name) {
    names_.push_back(name);
    current_.push_back(true);
    return names_.size() - 1;
}

void mna_system::add_conductance(std::size_t a, std::size_t b, double siemens) {
    conductances_.push_back({a, b, siemens});
}

void mna_system::add_voltage_source(std::size_t plus, std::size_t minus, std::size_t branch,
                                    std::function<double(const point_context&)> value) {
    sources_.push_back({plus, minus, branch, std::move(value)});
}

void mna_system::assemble(const std::vector<double>& x, const point_context& at, sparse_matrix& jacobian,
                          std::vector<double>& residual) const {
    jacobian.clear();
    // Ground has no equation: four names, ground included, give three rows.
    residual.assign(solution_size() - 1, 0.0);
    system_load load(jacobian, residual);
    for (const conductance& c : conductances_) {
        // With 0.01 S between 5 V and 3 V, 0.02 A is added to the row of a and taken from that of
        // b.
        double i = c.g * (x[c.a] - x[c.b]);
        load.add_residual(c.a, i);
        load.add_residual(c.b, -i);
        load.add_jacobian(c.a, c.a, c.g);
        load.add_jacobian(c.a, c.b, -c.g);
        load.add_jacobian(c.b, c.a, -c.g);
        load.add_jacobian(c.b, c.b, c.g);
    }
    for (const source& s : sources_) {
        load.add_residual(s.plus, x[s.branch]);
        load.add_residual(s.minus, -x[s.branch]);
        load.add_jacobian(s.plus, s.branch, 1.0);
        load.add_jacobian(s.minus, s.branch, -1.0);
        // The branch row is zero once the voltage difference equals the source value: 5 V across a
        // 3 V source leaves a residual of 2. The value depends on the point but not on x, so it
        // adds no Jacobian entry.
        load.add_residual(s.branch, x[s.plus] - x[s.minus] - s.value(at));
        load.add_jacobian(s.branch, s.plus, 1.0);
        load.add_jacobian(s.branch, s.minus, -1.0);
    }
    for (nonlinear_device* device : devices_) device->load(x, at, load);
    // Comes last, after the devices have added their entries to the matrix.
    jacobian.finish();
}

void mna_system::accept(const std::vector<double>& solution, const point_context& at) const {
    for (nonlinear_device* device : devices_) device->accept(solution, at);
}

}  // namespace korvi_host
