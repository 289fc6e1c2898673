// What every code model does to get one committed library instance: a batch of its own with the
// host callbacks installed, one model card, the instance's parameters and the commit.
#pragma once

#include <cstddef>
#include <string>

#include "korvi_glue.h"
#include "library_access.hpp"

namespace korvi_ngspice {

// A batch owned by one code-model instance; destroyed with it.
class owned_batch {
public:
    owned_batch(const library_access& library, void* batch) : library_(&library), batch_(batch) {}
    owned_batch(const owned_batch&) = delete;
    owned_batch& operator=(const owned_batch&) = delete;
    ~owned_batch() { library_->destroy_device_batch(batch_); }
    void* get() const { return batch_; }

private:
    const library_access* library_;
    void* batch_;
};

struct committed_instance {
    uint32_t id = KORVI_NONE;
    std::string problem;  // why the instance was refused; empty when it was committed
};

// Sets the parameters on a new instance of the batch's only model card and commits it. The
// callbacks the model needs are installed already.
committed_instance commit_instance(const library_access& library, void* batch, const std::string& model,
                                   const std::string& name, const korvi_parameter* parameters, std::size_t count);

// Holds the text a refusal hands back to C until the next refusal.
const char* refusal_text(std::string problem);

}  // namespace korvi_ngspice
