#pragma once
// The built shared library loaded the way a host loads it, reached only through its exports and the
// hook servers' C functions, typed by the client layer (korvi_models.hpp).
#include "korvi_models.hpp"

namespace korvi_test {

using loaded_library = korvi::client::library;

// The library this build made, loaded on first use and kept until the process ends, as a host keeps
// it: unloading would take the library's never-destroyed objects and the OpenMP runtime's start-up
// allocation with it, which a leak check then reports.
loaded_library& library();

}  // namespace korvi_test
