#pragma once
// The built library, loaded once as a host loads it, and batches made from it with a fake host
// installed.
#include "batch_abi/batch_calls.hpp"
#include "support/fake_host.hpp"
#include "support/library_loader.hpp"

namespace korvi_test {

// Kept loaded until the process ends, as a host keeps it: the library's process-wide objects are
// never torn down under the tests.
inline loaded_library& library() {
    static loaded_library* const the_library = new loaded_library;
    return *the_library;
}

inline const batch_calls& library_calls() {
    static const batch_calls calls(library().get_library_hook_server);
    return calls;
}

// A batch of the named model, or none when the library does not carry that model.
class library_batch {
public:
    explicit library_batch(const char* model) : handle(library().get_device_batch(model)), batch(library_calls(), handle) {
        if (handle != nullptr) host.install(handle, library_calls().set_host_callback);
    }
    ~library_batch() { library().destroy_device_batch(handle); }
    library_batch(const library_batch&) = delete;
    library_batch& operator=(const library_batch&) = delete;

    fake_host host;
    void* handle;
    batch_driver batch;
};

}  // namespace korvi_test
