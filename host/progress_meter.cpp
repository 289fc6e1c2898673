/*
 * Prints progress at a limited rate, so update can be called at every step of a run. shown_ and
 * last_ remember whether and when a line was printed, and the destructor ends a line left open on
 * a terminal.
 */
#include "progress_meter.hpp"

#include <unistd.h>

#include <cstdio>

namespace korvi_host {

progress_meter::progress_meter(std::string label, bool enabled) : label_(std::move(label)), enabled_(enabled) {}

progress_meter::~progress_meter() {
    if (shown_ && isatty(STDERR_FILENO)) std::fputc('\n', stderr);
}

void progress_meter::update(double fraction, double time) {
    if (!enabled_) return;
    auto now = clock::now();
    if (now - start_ < std::chrono::seconds(1)) return;
    // A terminal gets one line rewritten in place; a log gets a line a second.
    bool terminal = isatty(STDERR_FILENO);
    if (shown_ && now - last_ < (terminal ? std::chrono::milliseconds(200) : std::chrono::milliseconds(1000))) return;
    shown_ = true;
    last_ = now;
    // The blanks at the end cover what a slightly longer earlier line would leave visible.
    std::fprintf(stderr, "%s%s: %3.0f%% (t = %g s)%s", terminal ? "\r" : "", label_.c_str(), 100.0 * fraction, time,
                 terminal ? "   " : "\n");
    std::fflush(stderr);
}

}  // namespace korvi_host
