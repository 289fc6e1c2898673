#pragma once
// An svpwm batch in the test's own process with several runs of differing parameters, broken down
// and ready to evaluate, driven through the hook servers linked in.
#include <cstdint>
#include <vector>

#include "korvi/device_batch.hpp"
#include "models/svpwm/svpwm_model.hpp"
#include "support/batch_driver.hpp"
#include "support/fake_host.hpp"
#include "support/in_process_hooks.hpp"

namespace korvi_test {

struct svpwm_batch {
    // Runs of the given sizes, run r with vout_mag 10 + r, pwm_freq 1000 (r + 1) and dead time
    // (r + 1) us; every third instance has its outputs requested.
    explicit svpwm_batch(const std::vector<uint32_t>& run_sizes) {
        host.install(batch.batch, in_process_hooks().set_host_callback);
        const uint32_t model = batch.add_model();
        for (uint32_t r = 0; r < run_sizes.size(); ++r)
            for (uint32_t i = 0; i < run_sizes[r]; ++i)
                batch.add_instance(
                    model,
                    {{"vout_mag", 10.0 + r}, {"pwm_freq", 1000.0 * (r + 1)}, {"dead_time_igbt", 1e-6 * (r + 1)}});
        batch.break_down();
        members = batch.num_instances();
        for (uint32_t id = 0; id < members; id += 3) batch.request_output(id);
    }

    fake_host host;
    korvi::device_batch<korvi::svpwm> object;
    batch_driver batch{in_process_hooks(), static_cast<korvi::device_batch_base*>(&object)};
    uint32_t members = 0;
};

}  // namespace korvi_test
