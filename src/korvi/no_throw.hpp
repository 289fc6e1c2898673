#pragma once
// Nothing is thrown across the boundary: an operation that runs out of memory (or meets any other
// exception) gives the host its refusal instead of terminating the host process.
#include <utility>

namespace korvi {

template <class R, class F>
R answer_or(R refusal, F&& operation) noexcept {
    try {
        return std::forward<F>(operation)();
    } catch (...) {
        return refusal;
    }
}

template <class F>
void or_nothing(F&& operation) noexcept {
    try {
        std::forward<F>(operation)();
    } catch (...) {
    }
}

}  // namespace korvi
