#pragma once
// The hook servers' C functions a host calls, every entry of every kind fetched once under the name
// of its operation and typed by the client layer (korvi_models.hpp). The same table serves the
// in-process tests (korvi::hook_server linked in) and the tests that load the library (its
// get_library_hook_server export).
#include <cstdint>

#include "korvi_models.hpp"

namespace korvi_test {

using hook_lookup = korvi_get_library_hook_server_fn;

struct hook_table : korvi::client::all_hooks {
    explicit hook_table(hook_lookup lookup) : all_hooks(lookup) {}

    // Entry `index` of kind `kind` as F, for the tests that walk entries by number; everything else
    // uses the named, typed entries.
    template <class F>
    F at(uint32_t kind, uint32_t index) const {
        return reinterpret_cast<F>(server(kind, index));
    }

    korvi_reader_no_query_fn reader_no_query[4] = {no_query_1, no_query_3, no_query_5, no_query_6};
};

// The table of the library this build made (support/loaded_library.hpp).
const hook_table& library_hooks();

}  // namespace korvi_test
