#pragma once
// A model that exists only for the framework's tests. Two terminals (p, n), one internal unknown,
// one source, one real parameter (gain) and two outputs; stamps 0 to 5 each carry entries, so a
// routine of kind 4 moves all six cursors. Its set-ups can be told to reject or to throw, and its
// routines write values that tell which member, stamp and entry they came from.
#include <cstdint>
#include <vector>

#include "korvi/device_batch.hpp"
#include "korvi/evaluation.hpp"
#include "korvi/parameters/model_parameter_tables.hpp"
#include "korvi/topology.hpp"
#include "support/svpwm_frames.hpp"

namespace korvi_test {

enum class setup_outcome { accept, reject, throw_bad_alloc, throw_runtime_error, throw_int };

struct probe_model {
    static constexpr const char* name = "probe";
    static constexpr uint32_t num_nodes = 2;
    static constexpr uint32_t index_record_length = 4;  // unknown, source, p, n
    static constexpr uint32_t num_outputs = 2;
    static constexpr uint32_t rejected = 2;  // the set-up result of a rejection

    static const korvi::topology_table& topology_table();
    static const korvi::evaluation_table& evaluation();
    static uint32_t setup_model(korvi::host_interface& host, korvi::model_parameters<probe_model>& parameters);
    static uint32_t setup_instance(korvi::host_interface& host, korvi::instance_parameters<probe_model>& parameters);

    // What the next set-ups do, and how many instance set-ups ran.
    static inline setup_outcome model_outcome = setup_outcome::accept;
    static inline setup_outcome instance_outcome = setup_outcome::accept;
    static inline int instance_setups = 0;
};

// Entries of stamps 0 to 7.
inline constexpr uint32_t probe_entries[8] = {1, 1, 2, 2, 1, 2, 0, 0};

// Entry e of stamp k for a member with v = gain * (v(p) - v(n)) + source.
inline double probe_value(double v, uint32_t stamp, uint32_t entry) { return v * 100.0 + 10.0 * stamp + entry; }

using probe_batch = korvi::device_batch<probe_model>;

}  // namespace korvi_test

template <>
struct korvi::instance_parameters<korvi_test::probe_model> {
    double gain = 1.0;
};

template <>
struct korvi::parameter_table<korvi::instance_parameters<korvi_test::probe_model>> {
    using R = korvi::instance_parameters<korvi_test::probe_model>;
    static constexpr std::array<real_field<R>, 1> reals{{{"GAIN", &R::gain}}};
    static constexpr std::array<text_field<R>, 0> texts{};
    static constexpr std::array<real_vector_field<R>, 0> real_vectors{};
    static constexpr std::array<text_vector_field<R>, 0> text_vectors{};
    static constexpr std::array<range_entry, 0> ranges{};
    static constexpr std::array<const char*, 1> names{"gain"};
};

namespace korvi_test {

// A host's evaluation of the probe at one point: inputs for every member in traversal order,
// one array per stamp and the outputs, all prefilled with a marker so stray writes show.
struct probe_frame : single_point_arrays {
    // Member m sees v(p) = node_voltages[m], v(n) = 0 and source value source + m.
    explicit probe_frame(const std::vector<double>& node_voltages, double source = 0.5);
};

}  // namespace korvi_test
