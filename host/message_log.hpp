// The library's messages: categories, the severity filter and the sink (host callbacks 28, 29
// and 30). These callbacks carry no context, so the log is one process-wide object.
#pragma once

#include <cstdint>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace korvi_host {

enum class verbosity { quiet, normal, verbose };

struct library_message {
    uint32_t severity;
    std::string category;
    std::string text;
    std::string key;     // the message's template
    bool shown = false;  // the verbosity shows it
    int line = 0;        // the netlist line of the element being committed, 0 outside a commit
};

class message_log {
public:
    static message_log& instance();

    void set_verbosity(verbosity level) { level_ = level; }
    verbosity level() const { return level_; }
    void set_stream(std::ostream& out) { out_ = &out; }

    // While a netlist element is committed every warning and error is asked for, whatever the
    // verbosity, and kept back, so the host can judge them before it shows them (print): a missing
    // bit file's consequences are no news beside the missing file itself.
    void begin_commit(int line);
    std::vector<library_message> end_commit();
    // Shows a message as the sink shows one outside a commit, with its netlist line.
    void print(const library_message& message);

    static const char* severity_name(uint32_t severity);

    static uint32_t register_category(const char* name, uint32_t parent);
    static bool filter(uint32_t category, uint32_t severity);
    static void sink(uint32_t category, uint32_t severity, const char* text, const void* key);

private:
    bool shown(uint32_t severity) const;
    std::string category_name(uint32_t id) const;

    std::mutex lock_;
    verbosity level_ = verbosity::normal;
    std::ostream* out_ = nullptr;
    std::vector<std::string> categories_;
    int commit_line_ = 0;
    std::vector<library_message> commit_messages_;
};

}  // namespace korvi_host
