/*
 * Turns the parameter readings of one instance into a JSON object, with each reading's type tag
 * choosing the field that is copied.
 */
#include "parameter_json.hpp"

namespace korvi_host {

nlohmann::json parameter_json(const device_batch& batch, uint32_t id) {
    // Made an object explicitly, so that no parameters gives {} and not null.
    nlohmann::json parameters = nlohmann::json::object();
    for (const parameter_reading& p : batch.read_parameters(id)) {
        switch (p.type) {
            case parameter_reading::kind::real: parameters[p.name] = p.real; break;
            case parameter_reading::kind::text: parameters[p.name] = p.text; break;
            case parameter_reading::kind::vector: parameters[p.name] = p.elements; break;
        }
    }
    return parameters;
}

}  // namespace korvi_host
