// The library's messages on the simulator's output: categories, the severity filter and the sink
// (host callbacks 28, 29 and 30, shared by every batch), and the scope of one commit, which keeps
// the first message that rejects the instance.
#pragma once

#include <string>

#include "library_access.hpp"

namespace korvi_ngspice {

void install_message_callbacks(const library_access& library, void* batch);

class commit_messages {
public:
    commit_messages();
    ~commit_messages();
    commit_messages(const commit_messages&) = delete;
    commit_messages& operator=(const commit_messages&) = delete;

    // The first error, or a missing bit file (the library goes on with the bit list, which plays
    // something other than what the netlist asked for); empty when there was none.
    std::string rejection() const;
};

// While one lives, the library's messages are kept rather than shown: a commit's standard output
// goes to a log then, and the simulator's message path may write to that same descriptor.
class held_messages {
public:
    held_messages();
    ~held_messages();  // shows what was kept
    held_messages(const held_messages&) = delete;
    held_messages& operator=(const held_messages&) = delete;
};

}  // namespace korvi_ngspice
