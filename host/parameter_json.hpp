// A committed instance's parameters as one JSON object, name -> number, text or array, for the
// files other tools read (SigMF metadata, the figures' manifest).
#pragma once

#include <nlohmann/json.hpp>

#include "device_batch.hpp"

namespace korvi_host {

nlohmann::json parameter_json(const device_batch& batch, uint32_t id);

}  // namespace korvi_host
