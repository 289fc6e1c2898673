// What each output a model reports means, with its unit, for korvi-host --params.
#pragma once

#include <string>

namespace korvi_host {

// Empty when korvi-host has no description of that output.
std::string output_meaning(const std::string& model, const std::string& output);

}  // namespace korvi_host
