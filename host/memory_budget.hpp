// What this process can hold: the bound an I/Q commit in the library is checked against, which
// korvi-host applies to the copies of the handed waveforms it keeps besides the library's own.
#pragma once

#include <cstdint>
#include <string>

namespace korvi_host {

// Physical memory, lowered to RLIMIT_AS or RLIMIT_DATA where the process has such a limit.
std::uint64_t process_memory_bytes();

// 1536 -> "1.5 KiB"; below 1 KiB in bytes.
std::string byte_text(std::uint64_t bytes);

}  // namespace korvi_host
