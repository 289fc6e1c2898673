// One device batch of the library: every instance of one model type in the netlist.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host_services.hpp"
#include "korvi_client/advice.hpp"
#include "korvi_library.hpp"
#include "model_topology.hpp"
#include "netlist.hpp"

namespace korvi_host {

// One parameter of a committed instance as the library's reader gives it back.
using parameter_reading = korvi::client::parameter_value;

class device_batch {
public:
    // Creates the batch and reads its topology; throws library_error for an unknown model.
    device_batch(const korvi_library& library, const std::string& model);
    ~device_batch();
    device_batch(const device_batch&) = delete;
    device_batch& operator=(const device_batch&) = delete;

    const std::string& model() const { return model_; }
    const model_topology& topology() const { return topology_; }
    void* handle() const { return batch_; }

    // Throws netlist_error when the instance does not fit the model's terminals.
    void check_instance(const model_instance& instance) const;
    // Installs the host's callbacks and commits the batch's one model card.
    void set_up(host_services& host);
    // Creates, fills and commits one instance; throws netlist_error naming its line when the
    // library refuses a parameter or the instance, or reports an error while committing it.
    uint32_t commit_instance(const model_instance& instance, element_scope& scope);
    void break_down();

    // The committed instances in the order the evaluation routines walk them; the library's
    // ordinals and its ordering must agree on it.
    std::vector<uint32_t> traversal_order() const;
    bool offers(uint32_t kind) const;
    // Whether the model has electrical behaviour of its own, rather than through host instances.
    bool evaluates() const;
    korvi_routine routine(uint32_t kind) const;
    void request_output(uint32_t id) const;
    uint32_t find_output(const std::string& name) const;  // KORVI_NONE when absent
    // A real parameter read back by its upper-case key; empty when the library has none.
    std::optional<double> read_real(uint32_t id, const char* key) const;
    // Every parameter of a committed instance, in the topology's order.
    std::vector<parameter_reading> read_parameters(uint32_t id) const;

private:
    void set_parameter(void* modifier, const model_instance& instance, const instance_parameter& p) const;
    void learn_parameter_kinds(uint32_t id);

    const korvi_library& library_;
    std::string model_;
    void* batch_ = nullptr;
    model_topology topology_;
    uint32_t model_card_ = KORVI_NONE;
    std::vector<uint32_t> instances_;
    std::vector<parameter_reading::kind> parameter_kinds_;  // learnt at the first commit
};

}  // namespace korvi_host
