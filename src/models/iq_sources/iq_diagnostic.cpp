/*
 * Carries a synthesis diagnostic over to the framework's messages: each stored argument is
 * converted to the framework's argument type and goes out with the template. Sending and
 * formatting share that conversion, so both see the same argument list.
 */
#include "models/iq_sources/iq_diagnostic.hpp"

#include <string_view>
#include <variant>
#include <vector>

#include "korvi/parameters/message_format.hpp"

namespace korvi {

namespace {

// Texts become views of the diagnostic's own strings, which outlive the message.
struct framework_argument {
    message_argument operator()(const std::string& text) const { return std::string_view(text); }
    message_argument operator()(std::int64_t value) const { return value; }
    message_argument operator()(double value) const { return value; }
};

// Keeps the arguments in order, since placeholders such as $1 refer to them by position. Text
// entries point into the diagnostic, so the result must not outlive it.
std::vector<message_argument> framework_arguments(const iq::diagnostic& message) {
    std::vector<message_argument> arguments;
    arguments.reserve(message.arguments.size());
    for (const iq::diagnostic_argument& argument : message.arguments)
        arguments.push_back(std::visit(framework_argument{}, argument));
    return arguments;
}

}  // namespace

void emit_diagnostic(message_context& messages, uint32_t severity, const iq::diagnostic& message) {
    emit_message(messages, severity, message.template_text, framework_arguments(message));
}

std::string format_diagnostic(const iq::diagnostic& message) {
    return format_message(message.template_text, framework_arguments(message));
}

}  // namespace korvi
