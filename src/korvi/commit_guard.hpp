#pragma once
// A commit never throws towards the host: an exception becomes a message at severity 4 and the
// answer KORVI_NONE, and every commit ends with the context text cleared.
#include <cstdint>
#include <exception>
#include <new>

#include "korvi/batch_records.hpp"
#include "korvi/parameters/message_path.hpp"

namespace korvi {

template <class F>
uint32_t guarded_commit(message_context& messages, F&& commit) noexcept {
    uint32_t result = none;
    // Building the message needs memory too: when even that fails, the commit still throws nothing.
    const auto report = [&messages](const char* text) noexcept {
        try {
            emit_text(messages, severity_error, text);
        } catch (...) {
        }
    };
    try {
        result = commit();
    } catch (const std::bad_alloc&) {
        report("memory allocation failed");
    } catch (const std::exception& failure) {
        report(failure.what());
    } catch (...) {
        report("unknown error");
    }
    messages.context_text.clear();
    return result;
}

}  // namespace korvi
