#pragma once
// All that a parameter modifier sees of the batch that handed it out: where its commit takes the
// finished record, and the batch it names to the host.
#include <cstdint>

namespace korvi {

class device_batch_base;
template <class M>
class model_parameter_modifier;
template <class M>
class instance_parameter_modifier;

template <class M>
class record_commits {
public:
    // Each runs the set-up of the card or instance and stores its record; KORVI_NONE when rejected.
    virtual uint32_t commit_card(model_parameter_modifier<M>& modifier) = 0;
    virtual uint32_t commit_instance(instance_parameter_modifier<M>& modifier) = 0;
    virtual device_batch_base& owner() = 0;

protected:
    ~record_commits() = default;
};

}  // namespace korvi
