#pragma once
// A batch of the built library with a fake host installed on it, destroyed with the object. A model
// the library does not carry throws: a lost model fails the test instead of passing it by.
#include <stdexcept>
#include <string>

#include "support/batch_driver.hpp"
#include "support/fake_host.hpp"
#include "support/loaded_library.hpp"

namespace korvi_test {

class library_batch {
public:
    explicit library_batch(const char* model)
        : handle(library().get_device_batch(model)), batch(library_hooks(), handle) {
        if (handle == nullptr) throw std::runtime_error(std::string("the library carries no model ") + model);
        host.install(handle, library_hooks().set_host_callback);
    }
    ~library_batch() { library().destroy_device_batch(handle); }
    library_batch(const library_batch&) = delete;
    library_batch& operator=(const library_batch&) = delete;

    fake_host host;
    void* handle;
    batch_driver batch;
};

}  // namespace korvi_test
