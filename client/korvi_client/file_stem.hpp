// Instance names become parts of file names (a result <stem>_iq.csv, a commit's <stem>.log). A
// name is any bytes the netlist holds, so it is mapped to a stem that stays one file name inside
// its folder: no '/', no NUL, no leading '.', no more than max_stem_bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace korvi::client {

inline constexpr std::size_t max_stem_bytes = 100;

// Letters, digits, '_', '-', '+', '.' (not leading) and UTF-8 characters from U+00A0 on stay as
// they are; every other byte becomes %HH. A longer result keeps its first bytes and ends in '~'
// and the 16 hex digits of a hash of the whole name. Distinct names give distinct stems unless
// two long ones share a hash.
std::string file_stem(std::string_view instance_name);

}  // namespace korvi::client
