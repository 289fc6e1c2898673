/*
 * Builds one hook table from the loaded library's export, on first call, for all callers.
 */
#include "support/hook_table.hpp"

#include "support/loaded_library.hpp"

namespace korvi_test {

const hook_table& library_hooks() {
    static const hook_table hooks(library().get_library_hook_server);
    return hooks;
}

}  // namespace korvi_test
