#include <cstdio>
#include <cstdlib>
#include <string>

#include "korvi_glue.h"

extern "C" int cm_message_send(char* message);

extern "C" void korvi_stop_run(const char* instance, const char* problem) {
    std::string line = std::string("error: ") + (instance ? instance : "") + ": " + (problem ? problem : "");
    cm_message_send(line.data());
    std::fprintf(stderr, "%s\nkorvi: simulation stopped\n", line.c_str());
    std::fflush(nullptr);
    // A code model has no way to fail an analysis; the batch run must not go on with a source
    // that plays something other than what the netlist asked for.
    std::exit(EXIT_FAILURE);
}
