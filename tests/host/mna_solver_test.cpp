// The MNA system and its Newton solver, without the model library.
#include <gtest/gtest.h>

#include <cmath>

#include "mna_system.hpp"
#include "newton_solver.hpp"
#include "sparse_matrix.hpp"

namespace korvi_host {
namespace {

// i = k * v^3 from a node to ground: converges only when the Jacobian is used as given.
class cubic_conductor : public nonlinear_device {
public:
    cubic_conductor(std::size_t node, double k) : node_(node), k_(k) {}
    void load(const std::vector<double>& x, const point_context&, system_load& into) override {
        double v = x[node_];
        into.add_residual(node_, k_ * v * v * v);
        into.add_jacobian(node_, node_, 3.0 * k_ * v * v);
    }
    void accept(const std::vector<double>&, const point_context&) override { ++accepted; }
    int accepted = 0;

private:
    std::size_t node_;
    double k_;
};

// Pulls its node to 1 V while the node is below 0.5 V and to 0 V otherwise: no point can satisfy it.
class contrary_source : public nonlinear_device {
public:
    contrary_source(std::size_t node, std::size_t branch) : node_(node), branch_(branch) {}
    void load(const std::vector<double>& x, const point_context&, system_load& into) override {
        double target = x[node_] < 0.5 ? 1.0 : 0.0;
        into.add_residual(node_, x[branch_]);
        into.add_jacobian(node_, branch_, 1.0);
        into.add_residual(branch_, x[node_] - target);
        into.add_jacobian(branch_, node_, 1.0);
    }
    void accept(const std::vector<double>&, const point_context&) override {}

private:
    std::size_t node_, branch_;
};

struct divider {
    mna_system system;
    std::size_t in = system.add_node("v(in)");
    std::size_t mid = system.add_node("v(mid)");
    std::size_t branch = system.add_branch("i(V1)");
    divider() {
        system.add_voltage_source(in, 0, branch, [](const point_context& at) { return 10.0 * at.lambda; });
        system.add_conductance(in, mid, 1.0 / 1000.0);
        system.add_conductance(mid, 0, 1.0 / 3000.0);
    }
};

TEST(MnaSolver, SolvesAResistorDivider) {
    divider d;
    newton_solver newton(d.system);
    std::vector<double> x(d.system.solution_size(), 0.0);
    point_context at;
    EXPECT_LE(newton.solve(x, at), 2);  // a linear circuit needs one step and one to confirm it
    EXPECT_EQ(x[0], 0.0);
    EXPECT_NEAR(x[d.in], 10.0, 1e-12);
    EXPECT_NEAR(x[d.mid], 7.5, 1e-12);
    // The source current flows from its + node through the source: 2.5 mA leave it into R1.
    EXPECT_NEAR(x[d.branch], -2.5e-3, 1e-15);
    at.lambda = 0.5;
    newton.solve(x, at);
    EXPECT_NEAR(x[d.mid], 3.75, 1e-12);
}

TEST(MnaSolver, NewtonFollowsADeviceJacobian) {
    divider d;
    cubic_conductor cubic(d.mid, 1e-3);
    d.system.add_device(&cubic);
    newton_solver newton(d.system);
    std::vector<double> x(d.system.solution_size(), 0.0);
    newton.solve(x, point_context{});
    double v = x[d.mid];
    // KCL at mid: (10 - v)/1k = v/3k + 1e-3 v^3
    EXPECT_NEAR((10.0 - v) / 1000.0, v / 3000.0 + 1e-3 * v * v * v, 1e-12);
    d.system.accept(x, point_context{});
    EXPECT_EQ(cubic.accepted, 1);
}

TEST(MnaSolver, ReportsFailuresWithTheAnalysisPoint) {
    mna_system system;
    std::size_t a = system.add_node("v(a)");
    std::size_t branch = system.add_branch("i(X1)");
    system.add_conductance(a, 0, 1e-3);
    contrary_source contrary(a, branch);
    system.add_device(&contrary);
    newton_solver newton(system, newton_settings{.max_iterations = 20});
    std::vector<double> x(system.solution_size(), 0.0);
    point_context at{.transient = true, .time = 2.5e-3};
    try {
        newton.solve(x, at);
        FAIL() << "converged";
    } catch (const analysis_error& e) {
        EXPECT_NE(std::string(e.what()).find("did not converge at t = 0.0025 s"), std::string::npos) << e.what();
    }

    mna_system floating;
    std::size_t b = floating.add_node("v(b)");
    std::size_t c = floating.add_node("v(c)");
    floating.add_conductance(b, c, 1.0);
    newton_solver singular(floating);
    std::vector<double> y(floating.solution_size(), 0.0);
    try {
        singular.solve(y, point_context{});
        FAIL() << "solved a floating pair of nodes";
    } catch (const analysis_error& e) {
        EXPECT_NE(std::string(e.what()).find("v(c) is not determined"), std::string::npos) << e.what();
    }
}

// A ladder of 1 ohm series and 1 kohm shunt resistors: each node's voltage is its predecessor's
// divided by the series resistor and the resistance seen beyond it.
TEST(MnaSolver, SolvesALongLadderAsItsDividersGive) {
    const std::size_t sections = 100000;  // a dense matrix of this many unknowns would take 80 GB
    mna_system system;
    std::vector<std::size_t> nodes{system.add_node("v(n0)")};
    std::size_t branch = system.add_branch("i(V1)");
    system.add_voltage_source(nodes[0], 0, branch, [](const point_context&) { return 1.0; });
    for (std::size_t k = 0; k < sections; ++k) {
        nodes.push_back(system.add_node("v(n" + std::to_string(k + 1) + ")"));
        system.add_conductance(nodes[k], nodes[k + 1], 1.0);
        system.add_conductance(nodes[k + 1], 0, 1e-3);
    }
    newton_solver newton(system);
    std::vector<double> x(system.solution_size(), 0.0);
    newton.solve(x, point_context{});
    std::vector<double> beyond(sections + 1, 1000.0);  // resistance from node k to ground, node k's own shunt included
    for (std::size_t k = sections; k-- > 1;) beyond[k] = 1.0 / (1e-3 + 1.0 / (1.0 + beyond[k + 1]));
    double v = 1.0;
    for (std::size_t k = 1; k <= sections; ++k) {
        v *= beyond[k] / (1.0 + beyond[k]);
        ASSERT_NEAR(x[nodes[k]], v, 1e-12 * std::fabs(v) + 1e-300) << "node " << k;
    }
}

// Devices may add their entries in another order, or new ones, from one assembly to the next.
TEST(SparseMatrix, KeepsEveryValueWhenTheAssemblyChanges) {
    sparse_matrix m(2);
    auto dense = [&] {
        std::vector<std::vector<double>> d(2, std::vector<double>(2, 0.0));
        for (std::size_t c = 0; c < 2; ++c)
            for (int p = m.column_start()[c]; p < m.column_start()[c + 1]; ++p)
                d[static_cast<std::size_t>(m.row_index()[static_cast<std::size_t>(p)])][c] +=
                    m.values()[static_cast<std::size_t>(p)];
        return d;
    };
    using grid = std::vector<std::vector<double>>;
    m.add(0, 0, 1.0);
    m.add(1, 1, 2.0);
    m.add(0, 1, 3.0);
    m.finish();
    EXPECT_EQ(dense(), (grid{{1.0, 3.0}, {0.0, 2.0}}));
    const auto first = m.pattern_version();
    for (int assembly = 0; assembly < 2; ++assembly) {
        m.clear();
        m.add(1, 1, 2.0);
        m.add(0, 0, 1.0);
        m.add(1, 0, 4.0);
        m.add(0, 1, 3.0);
        m.add(0, 0, 1.0);
        m.finish();
        EXPECT_EQ(dense(), (grid{{2.0, 3.0}, {4.0, 2.0}})) << "assembly " << assembly;
        EXPECT_EQ(m.pattern_version(), first + 1) << "the same entries again are no new pattern";
        EXPECT_EQ(m.values().size(), 4u);
    }
}

}  // namespace
}  // namespace korvi_host
