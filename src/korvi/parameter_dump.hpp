#pragma once
// An instance's parameters written into the message stream at severity 0: a header, the model card's
// real parameters, a second header, then the instance's real parameters in key order, one message a
// line. Text and vector parameters are not dumped.
#include <cstdint>
#include <string>

#include "korvi/model_types.hpp"
#include "korvi/parameters/message_format.hpp"
#include "korvi/parameters/message_path.hpp"
#include "korvi/parameters/parameter_descriptor.hpp"

namespace korvi {

// One message per real parameter of the record, "KEY = value"; the template is the message's key.
template <class R>
void dump_real_parameters(message_context& messages, const R& record) {
    error_manager_proxy& manager = the_error_manager();
    for (const auto& [key, field] : parameter_descriptor<R>::real_keys()) {
        const std::string template_text = key + " = $1";
        if (!manager.is_enabled(ensure_category(messages), severity_information)) continue;
        const void* message_key = manager.message_key(template_text);
        const double value = parameter_descriptor<R>::field_value(record, field);
        send_message(messages, severity_information, format_message(template_text, {value}), message_key);
    }
}

// `card` and `stored` are null when the instance has no record; answers 1 when it has one.
template <class M>
uint32_t dump_parameters(message_context& messages, const model_parameters<M>* card,
                         const instance_parameters<M>* stored) {
    emit_text(messages, severity_information, "\nmodel parameters");
    if (card != nullptr) dump_real_parameters(messages, *card);
    emit_text(messages, severity_information, "\ninstance parameters");
    if (stored == nullptr) {
        emit_text(messages, severity_information, "\nNOT FOUND");
        return 0;
    }
    dump_real_parameters(messages, *stored);
    return 1;
}

}  // namespace korvi
