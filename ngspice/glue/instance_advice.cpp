/*
 * Reads an instance's real parameters back from the library, joins them with the analysis settings
 * and the caller's waveform, and sends the resulting warnings to the simulator. A warning text
 * goes out once per process, however many instances raise it.
 */
#include "instance_advice.hpp"

#include <mutex>
#include <set>

#include "korvi_client/parameter_name.hpp"

// Takes a non-const pointer, which is why the caller passes data() of a string of its own.
extern "C" int cm_message_send(char* message);

namespace korvi_ngspice {
namespace {

// Only the real parameters: the checks read nothing else, and telling a text from a vector would
// take a modifier of its own.
std::vector<korvi::client::parameter_value> real_parameters(const library_access& library, void* batch, uint32_t id,
                                                            const korvi_parameter* given, std::size_t count) {
    std::vector<korvi::client::parameter_value> values;
    void* topology = library.get_topology(batch, 0);
    void* reader = library.read_instance(batch, &id);
    // An empty list is not an error here: the advice then runs without parameter values.
    if (!topology || !reader) return values;
    for (uint32_t k = 0, n = library.num_parameters(topology); k < n; ++k) {
        const char* name = library.parameter_name(topology, k);
        double value = 0.0;
        // A parameter that cannot be read as a real is skipped, which is how texts drop out.
        if (!name || !library.get_real(reader, korvi::client::parameter_key(name).c_str(), &value)) continue;
        korvi::client::parameter_value p;
        p.name = name;
        p.real = value;
        // Parameters the user did not set stay in the list with given false; one match among the
        // given names is enough to set it. A null name is compared as an empty string.
        for (std::size_t g = 0; g < count; ++g)
            p.given = p.given || korvi::client::same_parameter_name(given[g].name ? given[g].name : "", name);
        values.push_back(std::move(p));
    }
    return values;
}

}  // namespace

korvi::client::analysis_settings analysis_of(const korvi_analysis& analysis) {
    korvi::client::analysis_settings a;
    a.transient = analysis.transient != 0;
    a.stop_time = analysis.stop_time;
    a.step = analysis.step;
    a.max_step = analysis.max_step;
    a.step_name = "tmax";
    a.breaks_at_samples = true;
    a.breaks_at_gate_changes = true;  // the svpwm code model locates every gate change
    return a;
}

void print_advice(const library_access& library, void* batch, uint32_t id, const std::string& model,
                  const std::string& instance, const korvi::client::analysis_settings& analysis,
                  const korvi::client::vsiq_waveform* handed, const korvi_parameter* given, std::size_t count) {
    korvi::client::advice_input input;
    input.model = model;
    input.instance = instance;
    input.parameters = real_parameters(library, batch, id, given, count);
    input.analysis = analysis;
    input.handed = handed;
    static std::mutex lock;
    // Allocated and never deleted, so no destructor runs on it at program exit.
    static std::set<std::string>* const printed = new std::set<std::string>;
    for (const korvi::client::warning& w : korvi::client::advise(input)) {
        std::string line = "warning: " + w.text;
        // Held over both the insertion and the sending, so two threads cannot both print the same
        // line; advise itself has already run outside the lock.
        std::lock_guard guard(lock);
        if (printed->insert(line).second) cm_message_send(line.data());
    }
}

}  // namespace korvi_ngspice
