#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "iq/diagnostic.hpp"

namespace korvi::iq {

inline constexpr std::uint32_t severity_warning = 3;
inline constexpr std::uint32_t severity_error = 4;

// Everything the bit sources say goes through this: the model forwards messages to its message
// path and points trace() at standard output, tests capture both.
class bit_source_diagnostics {
public:
    virtual ~bit_source_diagnostics() = default;
    // A fixed message text.
    virtual void emit_text(std::uint32_t severity, const char* text) = 0;
    // A template with its arguments.
    virtual void emit(std::uint32_t severity, const diagnostic& message) = 0;
    // Receives the echo of a bit file's text and the positions of cyclic repetition.
    virtual std::ostream& trace() = 0;

    // A template whose "$1" the receiver replaces by argument.
    void emit_message(std::uint32_t severity, const char* template_text, const std::string& argument) {
        emit(severity, diagnostic{template_text, {argument}});
    }
};

}  // namespace korvi::iq
