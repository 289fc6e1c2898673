// The whole circuit as one MNA system: the netlist's resistors and sources, the vsiq_source
// instances the I/Q sources created, and the evaluating batches as library devices.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "elaboration.hpp"
#include "library_device.hpp"
#include "mna_system.hpp"

namespace korvi_host {

// Reads one result column from a converged solution.
using column_reader = std::function<double(const std::vector<double>& solution)>;

class circuit {
public:
    // `output_instances` are the instances whose outputs are read; their outputs are requested.
    circuit(const netlist& nets, const elaboration& devices, const std::vector<std::string>& output_instances);

    const mna_system& system() const { return system_; }
    std::vector<double> initial_solution() const { return std::vector<double>(system_.solution_size(), 0.0); }

    // Every node but ground, in the order the netlist first names them.
    const std::vector<std::string>& node_names() const { return node_order_; }
    // Throws netlist_error for a node the netlist does not have.
    std::size_t node(const std::string& name, int line) const;
    column_reader voltage(const std::string& a, const std::string& b, int line) const;
    // Output `output` of a model instance named in `output_instances`.
    column_reader output(const std::string& instance, const std::string& output) const;

private:
    void add_batch(const device_batch& batch, const std::vector<std::string>& output_instances);

    const elaboration& devices_;
    mna_system system_;
    std::map<std::string, std::size_t> nodes_;
    std::vector<std::string> node_order_;
    std::vector<std::unique_ptr<library_device>> library_devices_;
    // Instance -> its device and its place among the requested members.
    std::map<const model_instance*, std::pair<const library_device*, uint32_t>> output_slots_;
};

}  // namespace korvi_host
