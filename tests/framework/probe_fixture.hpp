#pragma once
// A probe batch with one model card, a fake host installed on it, driven through the hook servers'
// C functions as a host would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/in_process.hpp"
#include "framework/probe_model.hpp"

namespace korvi_test {

class probe_test : public ::testing::Test {
protected:
    void SetUp() override {
        probe_model::model_outcome = setup_outcome::accept;
        probe_model::instance_outcome = setup_outcome::accept;
        probe_model::instance_setups = 0;
        host.install(batch.batch, in_process_hooks().set_host_callback);
        model = batch.add_model();
        ASSERT_EQ(model, 0u);
    }

    // The texts the break-down's second message reports.
    static std::string shape(size_t entries, size_t runs, size_t total) {
        return "number of model entries = " + std::to_string(entries) +
               ", number of inst runs = " + std::to_string(runs) + ", total inst = " + std::to_string(total);
    }

    // Commits one instance per gain, in order.
    std::vector<uint32_t> add(const std::vector<double>& gains) {
        std::vector<uint32_t> ids;
        for (double gain : gains) ids.push_back(batch.add_instance(model, {{"gain", gain}}));
        return ids;
    }

    const korvi::model_entry<probe_model>& entry(uint32_t index = 0) const { return object.model_entries()[index]; }

    fake_host host;
    probe_batch object;
    batch_driver batch{in_process_hooks(), static_cast<korvi::device_batch_base*>(&object)};
    uint32_t model = KORVI_NONE;
};

}  // namespace korvi_test
