#include "korvi/parameters/parameter_descriptor.hpp"

namespace korvi {

uint32_t storage_code_of(size_t variant_index) {
    // The order of real_member's alternatives: double, signed byte, 32-bit integer, unsigned byte.
    static constexpr uint32_t codes[] = {0, 1, 2, 3};
    return codes[variant_index];
}

std::string fold_key(std::string_view name) {
    std::string key(name);
    for (char& c : key)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return key;
}

}  // namespace korvi
