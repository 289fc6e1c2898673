// The reference host's netlist reader: any text either parses or fails with a netlist_error that
// names its line; any other exception, a crash or undefined behaviour is a finding. Every instance
// name it reads is then mapped to the stem of its result files, which must stay one file name
// inside the output folder, and written into JSON text, which must not throw.
#include <cstdint>
#include <string>
#include <vector>

#include "netlist.hpp"
#include "result_file_stem.hpp"
#include "utf8_text.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    korvi_host::netlist nets;
    try {
        nets = korvi_host::parse_netlist(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const korvi_host::netlist_error&) {
        return 0;
    }
    std::vector<korvi_host::named_line> names;
    nlohmann::json json = nlohmann::json::array();
    for (const korvi_host::model_instance& i : nets.instances) {
        checked_stem(i.name);
        names.push_back({i.name, i.line});
        json.push_back({{"name", i.name}, {"model", i.model}});
        for (const korvi_host::instance_parameter& p : i.parameters)
            if (p.value.type == korvi_host::parameter_value::kind::text) json.push_back(p.value.text);
    }
    try {
        korvi_host::refuse_colliding_stems(names);
    } catch (const korvi_host::netlist_error&) {
    }
    (void)korvi_host::json_text(json);
    return 0;
}
