/*
 * Forwards each diagnostic operation to a function pointer the host installed, or gives a fixed
 * answer when there is none. One switch maps a callback index to its atomic cell; installing
 * stores into that cell and every operation loads from it, so a callback can be replaced while
 * other threads report. Categories pass through current_category() before they reach the host. The
 * proxy and the message lock are single process-wide objects, created on first use.
 */
#include "korvi/parameters/error_manager.hpp"

#include "korvi_models.h"

namespace korvi {

error_manager::~error_manager() = default;

// Default for managers without keys of their own; the proxy overrides it and asks the host.
const void* error_manager::message_key(const std::string&) { return nullptr; }

uint32_t error_manager::current_category(uint32_t category) const {
    if (category != 1) return category;
    return category_stack_.empty() ? 0 : category_stack_.back();
}

// install() and callback() both go through this switch, so they agree on the cell. Null means the
// index is not process-wide.
std::atomic<void*>* error_manager_proxy::cell(uint32_t index) {
    switch (index) {
        case KORVI_CB_STORED_27: return &stored_27_;
        case KORVI_CB_REGISTER_CATEGORY: return &register_category_;
        case KORVI_CB_CATEGORY_NOTIFY: return &category_notify_;
        case KORVI_CB_CATEGORY_QUERY: return &category_query_;
        case KORVI_CB_MESSAGE_FILTER: return &message_filter_;
        case KORVI_CB_MESSAGE_SINK: return &message_sink_;
        case KORVI_CB_MESSAGE_KEY: return &message_key_;
        case KORVI_CB_CATEGORY_TEXT: return &category_text_;
        case KORVI_CB_VALUE_NOTIFY: return &value_notify_;
        case KORVI_CB_INT_NOTIFY_A: return &int_notify_a_;
        case KORVI_CB_INT_NOTIFY_B: return &int_notify_b_;
        default: return nullptr;
    }
}

// A false answer makes host_interface::set_host_callback keep the value in the batch's own table.
// A null value is stored too, which returns the operation to its answer without a callback.
bool error_manager_proxy::install(uint32_t index, void* value) {
    std::atomic<void*>* target = cell(index);
    if (target == nullptr) return false;
    // Pairs with the acquire load in callback(): a thread that sees the pointer also sees what the
    // installing thread wrote before it.
    target->store(value, std::memory_order_release);
    return true;
}

// The index must have a case in cell(), because the result is dereferenced unchecked, and F must
// be the type the host installed there.
template <class F>
F error_manager_proxy::callback(uint32_t index) const {
    auto* self = const_cast<error_manager_proxy*>(this);
    return reinterpret_cast<F>(self->cell(index)->load(std::memory_order_acquire));
}

korvi_cb_register_category error_manager_proxy::host_register_category() const {
    return callback<korvi_cb_register_category>(KORVI_CB_REGISTER_CATEGORY);
}

korvi_cb_message_sink error_manager_proxy::host_message_sink() const {
    return callback<korvi_cb_message_sink>(KORVI_CB_MESSAGE_SINK);
}

// Takes no lock itself; send_message() and emit_through() hold message_lock() around it. Without a
// sink the message is dropped.
void error_manager_proxy::report(uint32_t category, uint32_t severity, const std::string& text, const void* key) {
    if (auto sink = callback<korvi_cb_message_sink>(KORVI_CB_MESSAGE_SINK))
        sink(current_category(category), severity, text.c_str(), key);
}

int32_t error_manager_proxy::register_category(const std::string& name, uint32_t parent) {
    auto registrar = callback<korvi_cb_register_category>(KORVI_CB_REGISTER_CATEGORY);
    if (!registrar) return -1;
    return static_cast<int32_t>(registrar(name.c_str(), current_category(parent)));
}

int32_t error_manager_proxy::category_notify(uint32_t category, uint32_t number) {
    auto notify = callback<korvi_cb_category_notify>(KORVI_CB_CATEGORY_NOTIFY);
    return notify ? notify(current_category(category), number) : 0;
}

int32_t error_manager_proxy::category_query(uint32_t category) {
    auto query = callback<korvi_cb_category_query>(KORVI_CB_CATEGORY_QUERY);
    return query ? query(current_category(category)) : 5;
}

// Without a filter nothing is enabled, so the emit functions stop before formatting even when a
// sink is installed.
bool error_manager_proxy::is_enabled(uint32_t category, uint32_t severity) {
    auto filter = callback<korvi_cb_message_filter>(KORVI_CB_MESSAGE_FILTER);
    return filter ? filter(current_category(category), severity) : false;
}

const void* error_manager_proxy::message_key(const std::string& template_text) {
    auto key = callback<korvi_cb_message_key>(KORVI_CB_MESSAGE_KEY);
    return key ? key(template_text.c_str()) : nullptr;
}

std::string error_manager_proxy::category_text(uint32_t category) {
    auto text = callback<korvi_cb_category_text>(KORVI_CB_CATEGORY_TEXT);
    if (!text) return {};
    // The answer may be null, which std::string must not be built from; it becomes an empty text.
    const char* answer = text(current_category(category));
    return answer ? std::string(answer) : std::string();
}

// The result is false whether or not the host was notified.
bool error_manager_proxy::value_notify(double value, bool flag) {
    if (auto notify = callback<korvi_cb_value_notify>(KORVI_CB_VALUE_NOTIFY)) notify(value, flag);
    return false;
}

int32_t error_manager_proxy::int_notify_a(int32_t value) {
    auto notify = callback<korvi_cb_int_notify>(KORVI_CB_INT_NOTIFY_A);
    return notify ? notify(value) : 0;
}

int32_t error_manager_proxy::int_notify_b(int32_t value) {
    auto notify = callback<korvi_cb_int_notify>(KORVI_CB_INT_NOTIFY_B);
    return notify ? notify(value) : 0;
}

error_manager_proxy& the_error_manager() {
    static error_manager_proxy proxy;
    return proxy;
}

std::recursive_mutex& message_lock() {
    // Never destroyed, so the lock stays usable while the library's statics are torn down.
    static std::recursive_mutex* const lock = new std::recursive_mutex;
    return *lock;
}

}  // namespace korvi
