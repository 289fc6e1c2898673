// The library's side of the circuit: one batch per model the netlist uses, every instance
// checked before anything is committed, then committed in netlist order and broken down.
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "device_batch.hpp"
#include "host_services.hpp"
#include "korvi_library.hpp"
#include "netlist.hpp"

namespace korvi_host {

struct committed_instance {
    const model_instance* element = nullptr;
    device_batch* batch = nullptr;
    uint32_t id = KORVI_NONE;
    element_scope* scope = nullptr;
};

class elaboration {
public:
    // Creates the batches and checks models, terminal counts and printed outputs; throws
    // netlist_error naming the line of the first problem. Nothing is committed yet.
    elaboration(const korvi_library& library, const netlist& circuit);

    // Installs the callbacks, commits the model cards and every instance, checks what each
    // commit created or bound on the host's side, and breaks every batch down. With a log folder,
    // what the library writes on standard output during an instance's commit goes to
    // <log folder>/<instance>.log, and one line on standard error names the file.
    void commit_all(host_services& host, const std::filesystem::path& log_folder = {});

    const std::vector<std::unique_ptr<device_batch>>& batches() const { return batches_; }
    const std::vector<committed_instance>& instances() const { return instances_; }
    const committed_instance& instance(const std::string& name) const;  // letter case ignored

private:
    std::vector<std::unique_ptr<device_batch>> batches_;
    std::vector<committed_instance> instances_;
};

}  // namespace korvi_host
