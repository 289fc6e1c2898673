// A progress line on standard error, shown only once a run has taken more than a second.
#pragma once

#include <chrono>
#include <string>

namespace korvi_host {

class progress_meter {
public:
    progress_meter(std::string label, bool enabled);
    ~progress_meter();
    void update(double fraction, double time);

private:
    using clock = std::chrono::steady_clock;
    std::string label_;
    bool enabled_;
    bool shown_ = false;
    clock::time_point start_ = clock::now();
    clock::time_point last_ = start_;
};

}  // namespace korvi_host
