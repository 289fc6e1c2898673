// The host side's description of every model and parameter the library offers: unit, meaning and
// the range the model's set-up accepts, written once. Names, kinds and defaults still come from
// the library itself (its topology and readers); this adds what a user needs to choose a value.
//
// How a host uses it: describe_parameter(model, name) for a listing such as korvi-host --params;
// range.contains(value) and range.text() to show the accepted range next to a refusal; the ngspice
// build checks its interface lists against the library's names and offered_in_ngspice.
#pragma once

#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace korvi::client {

// The values a real parameter's set-up accepts. The default accepts every finite number.
struct value_range {
    double min = -std::numeric_limits<double>::infinity();
    double max = std::numeric_limits<double>::infinity();
    bool min_inclusive = true, max_inclusive = true;
    bool integer = false;
    bool power_of_two = false;
    bool power_of_four = false;   // an even power of 2: 4, 16, 64, ...
    std::vector<double> choices;  // when not empty, the value must be one of these

    bool contains(double value) const;
    // For messages: "an integer power of 2, at least 2", "0 or 1", "from 0 to 1"; empty when any
    // finite number is accepted.
    std::string text() const;
};

struct parameter_description {
    std::string_view name;     // as the library lists it
    std::string_view unit;     // "Hz", "s", "V", "rad", "bit/s", or empty for a pure number
    std::string_view meaning;  // one line
    value_range range;         // for real parameters; text and vector parameters have none
    bool offered_in_ngspice = true;

    // "bit rate; symbol rate Fb/k, sample rate Fb*upfactor/k [bit/s]; valid: above 0"
    std::string text() const;
};

// Null when the host has no description of that parameter (name letter case ignored).
const parameter_description* describe_parameter(std::string_view model, std::string_view parameter);
// The model's one-line meaning; empty for an unknown model.
std::string_view describe_model(std::string_view model);

}  // namespace korvi::client
