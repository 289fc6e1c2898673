#pragma once
// An svpwm batch in the test's own process. The fake host installs its callbacks through the batch's
// C entry for set_host_callback, as a host does; the process-wide cells start and end empty, so no
// callback outlives the fake host it points into.
#include <gtest/gtest.h>

#include "korvi/device_batch.hpp"
#include "models/svpwm/svpwm_model.hpp"
#include "support/fake_host.hpp"
#include "support/in_process_hooks.hpp"

namespace korvi_test {

// What a host holds: the batch as a pointer to its base.
inline void* as_host_handle(korvi::device_batch_base& batch) { return &batch; }

class svpwm_batch_test : public ::testing::Test {
protected:
    svpwm_batch_test() { fake_host::uninstall_process_wide(handle(), set); }
    ~svpwm_batch_test() override { fake_host::uninstall_process_wide(handle(), set); }

    void* handle() { return as_host_handle(batch); }
    void* install(uint32_t index, void* value) { return set(handle(), index, value); }

    // A committed model card and a new instance modifier on it.
    korvi::parameter_modifier_base& begin_instance() {
        model = batch.new_model()->commit_model();
        return *batch.new_instance(&model);
    }

    korvi_batch_set_host_callback_fn set = in_process_hooks().set_host_callback;
    korvi::device_batch<korvi::svpwm> batch;
    fake_host host;
    uint32_t model = KORVI_NONE;
};

}  // namespace korvi_test
