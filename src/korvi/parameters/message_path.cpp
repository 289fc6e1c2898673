/*
 * Carries a batch's messages to the host: the category is registered on first use, the host's
 * filter is asked, the text is formatted, and send_message() adds the context prefix and reports
 * under the process-wide lock. emit_through() takes a shorter way, with a manager and category
 * given by the caller.
 */
#include "korvi/parameters/message_path.hpp"

#include "korvi/parameters/message_format.hpp"

namespace korvi {

uint32_t ensure_category(message_context& context) {
    // Evaluation threads of one batch may emit their first message together: register once.
    std::call_once(context.registration, [&context] {
        if (context.category_id.load(std::memory_order_acquire) != 0) return;
        error_manager_proxy& manager = the_error_manager();
        const auto parent = static_cast<uint32_t>(manager.register_category("models", 0));
        // Without a registrar the answer is -1, stored as 4294967295. That is not 0, so the batch
        // counts as registered.
        const auto id = static_cast<uint32_t>(manager.register_category(context.category_name, parent));
        context.category_name.clear();
        // Stored last, so a reader that sees the id finds registration finished.
        context.category_id.store(id, std::memory_order_release);
    });
    return context.category_id.load(std::memory_order_acquire);
}

void emit_text(message_context& context, uint32_t severity, const char* text) {
    const uint32_t category = ensure_category(context);
    if (!the_error_manager().is_enabled(category, severity)) return;
    // The pointer itself is the key, while the message is a std::string copy of the text.
    send_message(context, severity, text, text);
}

void emit_message(message_context& context, uint32_t severity, const char* template_text,
                  std::initializer_list<message_argument> arguments) {
    emit_message(context, severity, template_text,
                 std::span<const message_argument>(arguments.begin(), arguments.size()));
}

void emit_message(message_context& context, uint32_t severity, const char* template_text,
                  std::span<const message_argument> arguments) {
    const uint32_t category = ensure_category(context);
    if (!the_error_manager().is_enabled(category, severity)) return;
    send_message(context, severity, format_message(template_text, arguments), template_text);
}

// Does not ask the filter; callers such as emit_text() have done so already.
void send_message(message_context& context, uint32_t severity, const std::string& message, const void* key) {
    const uint32_t category = ensure_category(context);
    std::string delivered;
    if (context.context_text.empty()) {
        delivered = message;
    } else {
        // The 3 is the length of " - ": context "a" and message "b" give "a - b", 5 bytes.
        delivered.reserve(context.context_text.size() + 3 + message.size());
        delivered.append(context.context_text).append(" - ").append(message);
    }
    // Taken only after the text is built, so other threads wait for the host's sink and not for
    // string work.
    std::lock_guard<std::recursive_mutex> hold(message_lock());
    the_error_manager().report(category, severity, delivered, key);
}

void emit_through(error_manager& manager, uint32_t category, uint32_t severity, const char* template_text,
                  std::initializer_list<message_argument> arguments) {
    std::lock_guard<std::recursive_mutex> hold(message_lock());
    if (manager.is_enabled(category, severity))
        manager.report(category, severity, format_message(template_text, arguments), template_text);
}

}  // namespace korvi
