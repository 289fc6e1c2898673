// A ladder of N sections (a 1 ohm series resistor, then 1 kohm to ground) driven by a sine source:
// N + 1 nodes and a branch. A transient step of such a linear circuit assembles the Jacobian, finds
// it unchanged and solves with the factors it has; a circuit whose Jacobian changes factors anew.
// Both, and the bytes held, should grow about linearly with N.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "mna_system.hpp"
#include "newton_solver.hpp"

namespace {

using namespace korvi_host;

struct ladder {
    mna_system system;
    explicit ladder(std::size_t sections) {
        std::size_t previous = system.add_node("v(n0)");
        std::size_t branch = system.add_branch("i(V1)");
        system.add_voltage_source(previous, 0, branch,
                                  [](const point_context& at) { return std::sin(6283.185307179586 * at.time); });
        for (std::size_t k = 0; k < sections; ++k) {
            std::size_t next = system.add_node("v(n" + std::to_string(k + 1) + ")");
            system.add_conductance(previous, next, 1.0);
            system.add_conductance(next, 0, 1e-3);
            previous = next;
        }
    }
};

void transient_step(benchmark::State& state) {
    ladder circuit(static_cast<std::size_t>(state.range(0)));
    newton_solver newton(circuit.system);
    std::vector<double> x(circuit.system.solution_size(), 0.0);
    point_context at{.transient = true};
    for (auto _ : state) {
        at.time += 1e-5;
        benchmark::DoNotOptimize(newton.solve(x, at));
    }
    state.counters["nodes"] = static_cast<double>(state.range(0) + 1);
    state.counters["ns_per_node"] = benchmark::Counter(static_cast<double>(state.iterations() * (state.range(0) + 1)),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void factorisation(benchmark::State& state) {
    ladder circuit(static_cast<std::size_t>(state.range(0)));
    const std::size_t n = circuit.system.solution_size() - 1;
    sparse_matrix jacobian(n);
    std::vector<double> residual;
    std::vector<double> x(n + 1, 0.0);
    circuit.system.assemble(x, point_context{}, jacobian, residual);
    std::size_t bytes = 0;
    for (auto _ : state) {
        sparse_lu lu;
        benchmark::DoNotOptimize(lu.factor(jacobian));
        bytes = lu.peak_bytes();
    }
    const double nodes = static_cast<double>(state.range(0) + 1);
    state.counters["nodes"] = nodes;
    state.counters["ns_per_node"] = benchmark::Counter(static_cast<double>(state.iterations()) * nodes,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    const double matrix_bytes = static_cast<double>(jacobian.values().size() * (sizeof(double) + sizeof(int)));
    state.counters["bytes_per_node"] = (static_cast<double>(bytes) + matrix_bytes) / nodes;
}

BENCHMARK(transient_step)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(factorisation)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
