/*
 * Wraps parameter descriptions and advice in C functions that take and return JSON text. An advice
 * request is parsed into an advice_input, the checks run on it, and their warnings go back as a
 * JSON array in memory the caller must release. Exceptions from parsing or from a wrongly typed
 * field are caught at this boundary and become null, since they must not unwind into a C caller.
 */
#include "korvi_client.h"

#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>

#include "korvi_client/advice.hpp"
#include "korvi_client/parameter_description.hpp"

namespace {

using korvi::client::parameter_value;
using nlohmann::json;

// A copy the caller releases with korvi_client_free (std::free), or null.
char* answer(const json& value) {
    // With the replace handler, invalid UTF-8 in a text becomes U+FFFD instead of making dump
    // throw.
    std::string text = value.dump(-1, ' ', false, json::error_handler_t::replace);
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// The JSON type picks the kind: a number keeps the default kind real, a string becomes text, and
// the rest must be an array of numbers. A boolean therefore throws, and the whole request is
// answered with null.
parameter_value read_parameter(const std::string& name, const json& value, const json& given) {
    parameter_value p;
    p.name = name;
    if (value.is_number()) {
        p.real = value.get<double>();
    } else if (value.is_string()) {
        p.type = parameter_value::kind::text;
        p.text = value.get<std::string>();
    } else {
        p.type = parameter_value::kind::vector;
        p.elements = value.get<std::vector<double>>();  // throws for anything else
    }
    // Names are compared exactly here, so "fb" in the given list does not mark a parameter sent as
    // "Fb".
    for (const json& g : given)
        if (g.get<std::string>() == name) p.given = true;
    return p;
}

// Each absent field keeps the struct's own default, which is passed as the fallback; a field of
// the wrong type throws.
korvi::client::analysis_settings read_analysis(const json& a) {
    korvi::client::analysis_settings s;
    s.transient = a.value("transient", s.transient);
    s.stop_time = a.value("stop_time", s.stop_time);
    s.step = a.value("step", s.step);
    s.max_step = a.value("max_step", s.max_step);
    s.step_name = a.value("step_name", s.step_name);
    s.breaks_at_samples = a.value("breaks_at_samples", s.breaks_at_samples);
    return s;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) char* korvi_client_parameter_json(const char* model, const char* parameter) {
    // Checked before the std::string below is built, which must not receive null.
    if (!model || !parameter) return nullptr;
    try {
        std::string folded = model;  // model names are matched with A to Z folded to a to z
        for (char& c : folded)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        const korvi::client::parameter_description* d = korvi::client::describe_parameter(folded, parameter);
        if (!d) return nullptr;
        return answer(
            {{"unit", std::string(d->unit)}, {"meaning", std::string(d->meaning)}, {"range", d->range.text()}});
    } catch (...) {
        return nullptr;
    }
}

__attribute__((visibility("default"))) char* korvi_client_advice_json(const char* request_json, const double* times,
                                                                      const double* i, const double* q, size_t count) {
    if (!request_json) return nullptr;
    try {
        json request = json::parse(request_json);
        korvi::client::advice_input input;
        input.model = request.at("model").get<std::string>();
        input.instance = request.value("instance", std::string());
        const json given = request.value("given", json::array());
        // Held in a named object because items() only refers to it: iterating over a temporary
        // would leave the loop with dangling references.
        const json parameters = request.value("parameters", json::object());
        for (const auto& [name, value] : parameters.items())
            if (!value.is_null()) input.parameters.push_back(read_parameter(name, value, given));  // null: absent
        input.analysis = read_analysis(request.value("analysis", json::object()));
        // Declared outside the if because input keeps a pointer to it, which must stay valid until
        // advise returns.
        korvi::client::vsiq_waveform handed;
        if (request.contains("handed")) {
            const json& h = request.at("handed");
            // The three arrays count only together: if one is null, all are dropped and count is
            // 0, yet input.handed is still set and carries fc, td, V0 and V. The samples are not
            // copied, so the caller's arrays must last for the call.
            bool samples = times && i && q;
            handed.times = samples ? times : nullptr;
            handed.i = samples ? i : nullptr;
            handed.q = samples ? q : nullptr;
            handed.count = samples ? count : 0;
            handed.fc = h.value("fc", handed.fc);
            handed.td = h.value("td", handed.td);
            handed.v0 = h.value("V0", handed.v0);
            handed.v = h.value("V", handed.v);
            input.handed = &handed;
        }
        // Starting from an array makes a request without warnings answer [], distinct from the
        // null of a failure.
        json warnings = json::array();
        for (const korvi::client::warning& w : korvi::client::advise(input))
            warnings.push_back(
                {{"instance", w.instance}, {"parameter", w.parameter}, {"value", w.value}, {"text", w.text}});
        return answer(warnings);
    } catch (...) {
        return nullptr;
    }
}

__attribute__((visibility("default"))) void korvi_client_free(char* text) { std::free(text); }

}  // extern "C"
