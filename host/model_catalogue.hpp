// What the library offers, read from the library itself: its models, and for each its terminals
// and parameters with their kinds and the values a new instance starts with.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "korvi_library.hpp"

namespace korvi_host {

struct parameter_entry {
    std::string name;
    std::string kind;           // "real", "text" or "vector"
    std::string default_value;  // as a netlist would write it; "not given" for the marker
    std::string meaning;        // the host's own line, empty when it has none
};

struct model_entry {
    std::string name;
    std::string meaning;
    std::vector<std::string> terminals;
    std::vector<parameter_entry> parameters;
    std::vector<std::pair<std::string, std::string>> outputs;  // name and meaning, in the library's order
};

// Commits throwaway instances of `model` with no parameters given and reads them back; throws
// library_error for a model the library does not have.
model_entry describe_model(const korvi_library& library, const std::string& model);

void print_models(const korvi_library& library, std::ostream& out);
void print_parameters(const model_entry& model, std::ostream& out);

}  // namespace korvi_host
