#pragma once
// The models this library carries, by lower-cased name, and the batches handed out.
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace korvi {

class device_batch_base;

using model_factory = device_batch_base* (*)();
using model_registry_map = std::map<std::string, model_factory>;

// Holds the four models of this library from its first use on; register_model adds to them.
model_registry_map& model_registry();

// Batches handed out and not yet destroyed; it owns nothing.
std::set<device_batch_base*>& live_batch_set();

// ASCII A to Z become a to z; every other byte stays.
std::string fold_model_name(std::string_view name);

bool register_model(std::string_view name, model_factory factory);

}  // namespace korvi
