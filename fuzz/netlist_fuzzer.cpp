// The reference host's netlist reader: any text either parses or fails with a netlist_error that
// names its line; any other exception, a crash or undefined behaviour is a finding.
#include <cstdint>
#include <string>

#include "netlist.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        korvi_host::parse_netlist(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const korvi_host::netlist_error&) {
    }
    return 0;
}
