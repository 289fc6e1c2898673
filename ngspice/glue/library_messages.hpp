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

}  // namespace korvi_ngspice
