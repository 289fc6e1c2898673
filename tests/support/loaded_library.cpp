/*
 * Opens the library on first call into a heap object that is never deleted.
 */
#include "support/loaded_library.hpp"

namespace korvi_test {

loaded_library& library() {
    static loaded_library* const the_library =
        new loaded_library(KORVI_LIBRARY_PATH, korvi::client::library_lifetime::process);
    return *the_library;
}

}  // namespace korvi_test
