#pragma once
// The part of a device batch that holds what the host installed: its callback table, the per-thread
// slots, the value pair and the message context.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "korvi/parameters/message_path.hpp"
#include "korvi_models.h"

namespace korvi {

struct value_pair_holder {
    void* values[2];
    void** source;  // the host's pointer; never released by the library
    bool owned;
};

class host_interface {
public:
    explicit host_interface(std::string model_name) : messages_(std::move(model_name)) {}

    host_interface(const host_interface&) = delete;
    host_interface& operator=(const host_interface&) = delete;

    void* set_host_callback(uint32_t index, void* value);

    // The value stored under a per-batch index, null when the host installed none.
    void* value(uint32_t index) const { return index < table_.size() ? table_[index] : nullptr; }

    template <class F>
    F callback(uint32_t index) const {
        return reinterpret_cast<F>(value(index));
    }

    void* host_context() const { return value(KORVI_CB_HOST_CONTEXT); }
    void* parent_handle() const { return value(KORVI_CB_PARENT_HANDLE); }

    message_context& messages() { return messages_; }

    const std::vector<void*>& per_thread_slots() const { return per_thread_slots_; }
    const std::optional<value_pair_holder>& value_pair() const { return value_pair_; }

private:
    void resize_per_thread_slots();
    void copy_value_pair();

    std::array<void*, KORVI_CB_LAST + 1> table_{};
    std::vector<void*> per_thread_slots_;
    std::optional<value_pair_holder> value_pair_;
    message_context messages_;
};

}  // namespace korvi
