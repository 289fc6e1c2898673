// The host's one-line meaning, with its unit, of every model and parameter the library offers.
// Names, kinds and defaults come from the library itself; only the meaning is kept here.
#pragma once

#include <string>

namespace korvi_host {

// Empty when the host has no meaning for the model.
std::string model_meaning(const std::string& model);
// Empty when the host has no meaning for the parameter of that model.
std::string parameter_meaning(const std::string& model, const std::string& parameter);

}  // namespace korvi_host
