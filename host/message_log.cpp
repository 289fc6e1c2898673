/*
 * Registers the library's message categories, answers which severities it should send and receives
 * the messages. Outside a commit sink prints a shown message at once. Between begin_commit and
 * end_commit it collects messages instead, and end_commit hands them to the caller, who decides
 * what to print. The callbacks are static and reach their state through instance, under the same
 * lock as the commit calls.
 */
#include "message_log.hpp"

#include <iostream>

namespace korvi_host {
namespace {

// Category ids handed to the library start here: 0 means none and 1 stands for the library's
// "current category", so neither may name a registered one.
constexpr uint32_t first_category = 2;

constexpr uint32_t warning_severity = 3;
constexpr uint32_t error_severity = 4;

}  // namespace

message_log& message_log::instance() {
    static message_log log;
    return log;
}

void message_log::begin_commit(int line) {
    std::lock_guard guard(lock_);
    commit_line_ = line;
    commit_messages_.clear();
}

std::vector<library_message> message_log::end_commit() {
    std::lock_guard guard(lock_);
    commit_line_ = 0;
    return std::move(commit_messages_);
}

const char* message_log::severity_name(uint32_t severity) {
    // Severities grow with their number, so values above 4 count as errors too.
    if (severity >= error_severity) return "error";
    if (severity >= warning_severity) return "warning";
    return "info";
}

bool message_log::shown(uint32_t severity) const {
    switch (level_) {
        case verbosity::quiet: return severity >= error_severity;
        case verbosity::normal: return severity >= warning_severity;
        case verbosity::verbose: return true;
    }
    return true;
}

std::string message_log::category_name(uint32_t id) const {
    // Id 2 is the first registered name; 0, 1 and ids never handed out read as "library".
    if (id >= first_category && id - first_category < categories_.size()) return categories_[id - first_category];
    return "library";
}

uint32_t message_log::register_category(const char* name, uint32_t) {
    message_log& log = instance();
    std::lock_guard guard(log.lock_);
    std::string text = name ? name : "";
    // A name registered twice keeps its id: the first name gets 2, the next one 3, and the first
    // again 2. A null name is treated as an empty one.
    for (std::size_t i = 0; i < log.categories_.size(); ++i) {
        if (log.categories_[i] == text) return first_category + static_cast<uint32_t>(i);
    }
    log.categories_.push_back(text);
    return first_category + static_cast<uint32_t>(log.categories_.size() - 1);
}

bool message_log::filter(uint32_t, uint32_t severity) {
    message_log& log = instance();
    std::lock_guard guard(log.lock_);
    return log.shown(severity) || (log.commit_line_ != 0 && severity >= warning_severity);
}

void message_log::print(const library_message& message) {
    std::lock_guard guard(lock_);
    std::ostream& out = out_ ? *out_ : std::cerr;
    out << severity_name(message.severity) << ": [" << message.category << "] " << message.text;
    if (message.line != 0) out << " (netlist line " << message.line << ")";
    out << '\n';
}

void message_log::sink(uint32_t category, uint32_t severity, const char* text, const void* key) {
    message_log& log = instance();
    library_message message;
    {
        // Held for this block only, because print takes the same mutex and std::mutex must not be
        // locked twice by one thread.
        std::lock_guard guard(log.lock_);
        message = {severity,
                   log.category_name(category),
                   text ? text : "",
                   key ? static_cast<const char*>(key) : "",
                   log.shown(severity),
                   log.commit_line_};
        if (log.commit_line_ != 0) {
            // A message neither shown nor at least a warning is dropped. The return that follows
            // also matters because the message may have been moved from.
            if (message.shown || severity >= warning_severity) log.commit_messages_.push_back(std::move(message));
            return;
        }
    }
    if (message.shown) log.print(message);
}

}  // namespace korvi_host
