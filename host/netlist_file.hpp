// Reading the netlist: only a regular file, and at most max_netlist_bytes of it, so a folder, a
// device such as /dev/zero or a FIFO is refused at once instead of running nothing or reading
// until memory runs out.
#pragma once

#include <cstddef>
#include <string>

namespace korvi_host {

// Ten times a netlist of a million resistors.
inline constexpr std::size_t max_netlist_bytes = std::size_t{256} << 20;

// The whole text; throws std::runtime_error naming the file and what is wrong with it.
std::string read_netlist_file(const std::string& path);

}  // namespace korvi_host
