#include "korvi/host_interface.hpp"

#include <omp.h>

namespace korvi {

namespace {
constexpr uint32_t max_per_thread_slots = 65536;
}

void* host_interface::set_host_callback(uint32_t index, void* value) {
    if (index > KORVI_CB_LAST) return nullptr;
    switch (index) {
        case KORVI_CB_NOT_STORED_22:
        case KORVI_CB_NOT_STORED_23:
        case KORVI_CB_NOT_STORED_24:
        case KORVI_CB_NOT_STORED_32: return nullptr;
        case KORVI_CB_PARENT_HANDLE: {
            void* previous = table_[index];
            table_[index] = value;
            return previous;
        }
        case KORVI_CB_PER_THREAD_VALUE: {
            // Several host threads may install at once, each into its own slot only.
            const int thread = omp_get_thread_num();
            if (thread >= 0 && static_cast<size_t>(thread) < per_thread_slots_.size())
                per_thread_slots_[static_cast<size_t>(thread)] = value;
            return nullptr;
        }
        case KORVI_CB_QUERY:
            table_[index] = value;
            resize_per_thread_slots();
            return nullptr;
        case KORVI_CB_VALUE_PAIR_INSTALL: copy_value_pair(); return nullptr;
        default:
            if (!the_error_manager().install(index, value)) table_[index] = value;
            return nullptr;
    }
}

void host_interface::resize_per_thread_slots() {
    auto query = callback<korvi_cb_query>(KORVI_CB_QUERY);
    if (!query) return;
    double threads = 1.0;
    query("num_threads", &threads);
    // Truncated toward zero to 64 bits; the low 32 bits give the count. An answer that is no count
    // of threads (NaN, negative, absurdly large) would allocate gigabytes: the slots stay as they are.
    if (!(threads > -9.2e18 && threads < 9.2e18)) return;
    const auto whole = static_cast<int64_t>(threads);
    // Checked before the low 32 bits are taken: 2^32 + 1 threads is no answer of one thread.
    if (whole > max_per_thread_slots) return;
    const auto count = static_cast<uint32_t>(whole);
    if (count > max_per_thread_slots) return;
    per_thread_slots_.resize(count, nullptr);
}

void host_interface::copy_value_pair() {
    auto source = callback<korvi_cb_value_pair_source>(KORVI_CB_VALUE_PAIR_SOURCE);
    void** pair = source ? source(host_context()) : nullptr;
    if (pair == nullptr) {
        value_pair_.reset();
        return;
    }
    value_pair_ = value_pair_holder{.values = {pair[0], pair[1]}, .source = pair, .owned = true};
}

}  // namespace korvi
