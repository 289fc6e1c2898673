#pragma once
// The per-batch message context and the operations that send a batch's messages to the host.
#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <span>
#include <string>

#include "korvi/parameters/error_manager.hpp"
#include "korvi/parameters/value_text.hpp"

namespace korvi {

struct message_context {
    explicit message_context(std::string model_name) : category_name(std::move(model_name)) {}

    // Prefixed with " - " to every message while a named card or instance is set up.
    std::string context_text;
    // The model name until the category is registered, empty afterwards.
    std::string category_name;
    // 0 until the first message registers the batch's category; readers see 0 or the final id.
    std::atomic<uint32_t> category_id{0};
    std::once_flag registration;
};

// Registers "models" and then the batch's category under it, once per batch.
uint32_t ensure_category(message_context& context);

// A fixed text: never formatted, sent with itself as key.
void emit_text(message_context& context, uint32_t severity, const char* text);

// A template: formatted only when the host's filter wants it; the template travels as the key.
void emit_message(message_context& context, uint32_t severity, const char* template_text,
                  std::initializer_list<message_argument> arguments);
void emit_message(message_context& context, uint32_t severity, const char* template_text,
                  std::span<const message_argument> arguments);

void send_message(message_context& context, uint32_t severity, const std::string& message, const void* key);

// Messages outside any batch context: no prefix; the lock spans the filter question and the report.
void emit_through(error_manager& manager, uint32_t category, uint32_t severity, const char* template_text,
                  std::initializer_list<message_argument> arguments);

}  // namespace korvi
