#pragma once
// The built library reached as a host reaches it: dlopen, the exports and the hook servers' C
// functions, and a fake host that installs its callbacks by index. The process-wide cells outlive
// every batch, so each test starts and ends with them empty.
#include <gtest/gtest.h>

#include <vector>

#include "support/fake_host.hpp"
#include "support/hook_table.hpp"
#include "support/loaded_library.hpp"

namespace korvi_test {

class library_test : public ::testing::Test {
protected:
    library_test() { clear_process_wide(); }
    ~library_test() override {
        clear_process_wide();
        for (void* batch : batches_) library().destroy_device_batch(batch);
    }

    // A new batch, destroyed with the test; null when no model of that name is registered.
    void* make_batch(const char* model) {
        void* batch = library().get_device_batch(model);
        if (batch != nullptr) batches_.push_back(batch);
        return batch;
    }

    // Destroys a batch before the end of the test.
    void destroy(void* batch) {
        std::erase(batches_, batch);
        library().destroy_device_batch(batch);
    }

    void* install(void* batch, uint32_t index, void* value) {
        return library_hooks().set_host_callback(batch, index, value);
    }
    void install_host(void* batch) { host.install(batch, library_hooks().set_host_callback); }

    // A committed model card of the batch.
    uint32_t commit_card(void* batch) { return library_hooks().commit_model(library_hooks().new_model(batch)); }

    fake_host host;

private:
    void clear_process_wide() {
        void* any = library().get_device_batch("svpwm");
        fake_host::uninstall_process_wide(any, library_hooks().set_host_callback);
        library().destroy_device_batch(any);
    }

    std::vector<void*> batches_;
};

}  // namespace korvi_test
