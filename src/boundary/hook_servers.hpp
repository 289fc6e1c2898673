#pragma once
// Plain C forwarding functions for every operation of the framework's interfaces, by kind and entry.
#include <cstdint>

namespace korvi {

// Null for a kind other than 0 to 4 or an entry past the kind's table.
void* hook_server(uint32_t kind, uint32_t index);

}  // namespace korvi
