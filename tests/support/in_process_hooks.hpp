#pragma once
// The hook table of the hook servers linked into the test itself (tests that link the framework).
#include "boundary/hook_servers.hpp"
#include "support/hook_table.hpp"

namespace korvi_test {

inline const hook_table& in_process_hooks() {
    static const hook_table hooks(&korvi::hook_server);
    return hooks;
}

}  // namespace korvi_test
