// The members of one device batch as a part of the circuit's Newton system: each load calls the
// batch's evaluation routine and adds the stamps it wrote to the residual and the Jacobian.
//
// Row r of a stamp is the equation of internal unknown r. Stamp 0 gives the static equation
// values, stamps 2 and 3 their derivatives by unknowns and nodes (columns by derivatives by
// sources carry no unknown and are skipped). Stamps 1, 4 and 5 hold the dynamic parts q, which a
// transient step adds by backward Euler, (q - q_previous) / step. An internal unknown with a
// terminal pair is a branch current flowing from the first terminal to the second.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "device_batch.hpp"
#include "mna_system.hpp"

namespace korvi_host {

// Indices into the source array the library's devices read.
enum host_source : uint32_t { continuation_source = 0, time_source = 1, host_source_count = 2 };
inline constexpr const char* host_source_names[host_source_count] = {"korvi_continuation_source", "korvi_time_source"};
// The index of a host source by name, host_source_count when the host has none of that name.
uint32_t host_source_index(const std::string& name);

class library_device : public nonlinear_device {
public:
    // `records` holds the member index records in traversal order, back to back.
    library_device(const device_batch& batch, std::vector<uint32_t> records, uint32_t members,
                   uint32_t requested_outputs);

    void load(const std::vector<double>& solution, const point_context& at, system_load& into) override;
    void accept(const std::vector<double>& solution, const point_context& at) override;

    // Outputs of the k-th requested member (in traversal order) at the last accepted point.
    const double* outputs(uint32_t requested) const {
        return outputs_.data() + requested * batch_.topology().num_outputs;
    }

private:
    struct target {
        std::size_t row, column;  // solution indices; column 0 marks a residual entry or nothing
    };

    void evaluate(uint32_t kind, const std::vector<double>& solution, const point_context& at);
    void build_targets();

    const device_batch& batch_;
    std::vector<uint32_t> records_;
    uint32_t members_;
    uint32_t requested_;
    uint32_t static_kind_ = KORVI_EVAL_NONE, transient_kind_ = KORVI_EVAL_NONE;
    std::array<std::vector<double>, stamp_count> values_;
    std::array<std::vector<target>, stamp_count> targets_;
    std::vector<double> previous_charges_;
    std::vector<double> outputs_;
    std::array<double, host_source_count> sources_{};
};

}  // namespace korvi_host
