#pragma once
// Synthesis messages (src/iq says what to report, not how) on the framework's template path.
#include <cstdint>
#include <string>

#include "iq/diagnostic.hpp"
#include "korvi/parameters/message_path.hpp"

namespace korvi {

// Formatted only when the host's filter wants it; the template travels as the key.
void emit_diagnostic(message_context& messages, uint32_t severity, const iq::diagnostic& message);

// The text the host receives, without the context prefix.
std::string format_diagnostic(const iq::diagnostic& message);

}  // namespace korvi
