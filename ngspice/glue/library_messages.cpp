/*
 * Routes the library's messages to the simulator: category names get ids, messages below a warning
 * are filtered out, and the sink formats the rest as one line each. All batches share one state
 * behind a mutex, through which a commit scope learns its first rejecting message and a holding
 * scope delays output. Lines are sent to the simulator with the mutex released.
 */
#include "library_messages.hpp"

#include <cstring>
#include <mutex>
#include <vector>

extern "C" int cm_message_send(char* message);

namespace korvi_ngspice {
namespace {

// Category ids start at 2: 0 means none and 1 the library's current category.
constexpr uint32_t first_category = 2;
constexpr uint32_t warning = KORVI_SEVERITY_WARNING;
constexpr uint32_t error = KORVI_SEVERITY_ERROR;

struct message_state {
    std::mutex lock;
    std::vector<std::string> categories;
    bool in_commit = false;
    std::string rejection;
    bool holding = false;
    std::vector<std::string> held;
};

message_state& state() {
    static message_state s;
    return s;
}

uint32_t register_category(const char* name, uint32_t) {
    message_state& s = state();
    std::lock_guard guard(s.lock);
    std::string text = name ? name : "";
    // A name registered again, by another batch for instance, gets its old id: the first name is
    // 2, the second 3, and the first again 2.
    for (std::size_t i = 0; i < s.categories.size(); ++i)
        if (s.categories[i] == text) return first_category + static_cast<uint32_t>(i);
    s.categories.push_back(text);
    return first_category + static_cast<uint32_t>(s.categories.size() - 1);
}

bool filter(uint32_t, uint32_t severity) { return severity >= warning; }

void sink(uint32_t category, uint32_t severity, const char* text, const void* key) {
    message_state& s = state();
    std::string line;
    {
        std::lock_guard guard(s.lock);
        // The lower bound is tested first because the subtraction is unsigned. With two names, id
        // 3 finds the second, while 0, 1 and 4 fall back to "library".
        std::string name = category >= first_category && category - first_category < s.categories.size()
                               ? s.categories[category - first_category]
                               : "library";
        line = std::string(severity >= error     ? "error"
                           : severity >= warning ? "warning"
                                                 : "info") +
               ": [" + name + "] " + (text ? text : "");
        bool fatal = severity >= error || (key && std::strcmp(static_cast<const char*>(key),
                                                              korvi::client::message_key::bit_file_not_found) == 0);
        if (s.in_commit && fatal && s.rejection.empty()) s.rejection = text ? text : "";
        // Comes after the rejection is recorded, so a message that is held back still rejects its
        // commit.
        if (s.holding) {
            s.held.push_back(std::move(line));
            return;
        }
    }
    cm_message_send(line.data());
}

}  // namespace

void install_message_callbacks(const library_access& library, void* batch) {
    korvi::client::batch_callbacks callbacks{library.set_host_callback, batch};
    callbacks.install<KORVI_CB_REGISTER_CATEGORY>(&register_category);
    callbacks.install<KORVI_CB_MESSAGE_FILTER>(&filter);
    callbacks.install<KORVI_CB_MESSAGE_SINK>(&sink);
}

// One flag serves all scopes, so they must not be nested: the inner one would clear the outer's
// rejection and end its recording.
commit_messages::commit_messages() {
    std::lock_guard guard(state().lock);
    state().in_commit = true;
    state().rejection.clear();
}

commit_messages::~commit_messages() {
    std::lock_guard guard(state().lock);
    state().in_commit = false;
}

std::string commit_messages::rejection() const {
    std::lock_guard guard(state().lock);
    return state().rejection;
}

held_messages::held_messages() {
    std::lock_guard guard(state().lock);
    state().holding = true;
}

held_messages::~held_messages() {
    std::vector<std::string> lines;
    {
        std::lock_guard guard(state().lock);
        state().holding = false;
        // Taken out under the lock and sent after it, since std::mutex is not recursive and a
        // message arriving during the send must be able to lock it.
        lines.swap(state().held);
    }
    for (std::string& line : lines) cm_message_send(line.data());
}

}  // namespace korvi_ngspice
