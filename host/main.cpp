// korvi-host: the reference host of libkorvi_models.so.
#include <csignal>
#include <iostream>

#include "command_line.hpp"
#include "korvi_library.hpp"
#include "model_catalogue.hpp"
#include "netlist.hpp"
#include "simulation.hpp"

// Chooses between the usage text, the model listings and a simulation. The exit status is 2 for a
// command line that cannot be parsed, 1 for a failure after that and 0 otherwise.
int main(int argc, char** argv) {
    using namespace korvi_host;
    options o;
    try {
        o = parse_command_line(argc, argv);
    } catch (const usage_error& e) {
        std::cerr << "korvi-host: " << e.what() << "\n\n" << usage_text();
        return 2;
    }
    if (o.help) {
        std::cout << usage_text();
        return 0;
    }
    // A file-size limit then fails the write that meets it, which names the file, instead of
    // killing the process.
    std::signal(SIGXFSZ, SIG_IGN);
    try {
        // Both listings may be asked for in one call and share one loaded library; the netlist is
        // not simulated then.
        if (o.list_models || !o.params_model.empty()) {
            korvi_library library(o.library.empty() ? default_library_path() : o.library);
            if (o.list_models) print_models(library, std::cout);
            if (!o.params_model.empty()) print_parameters(describe_model(library, o.params_model), std::cout);
            return 0;
        }
        run_simulation(o);
    } catch (const netlist_error& e) {
        // Gives the form "file:12: error: text", which many editors can jump to; without a
        // positive line number that part is left out.
        std::cerr << o.netlist;
        if (e.line() > 0) std::cerr << ":" << e.line();
        std::cerr << ": error: " << e.what() << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "korvi-host: error: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
