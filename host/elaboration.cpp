/*
 * Turns a parsed netlist into committed library instances in two stages. The constructor groups
 * the elements into batches and checks them and the output probes, so mistakes in the netlist
 * surface before the library commits anything. commit_all then sets up the batches, commits each
 * element under its own host scope and compares what the callbacks recorded in that scope with
 * what the model should have done. The instance records hold pointers into the netlist, the
 * batches and the host, so these must outlive their use here.
 */
#include "elaboration.hpp"

#include <algorithm>
#include <iostream>

#include "korvi_client/standard_output_capture.hpp"
#include "library_device.hpp"
#include "message_log.hpp"
#include "nearest_names.hpp"
#include "result_file_names.hpp"

namespace korvi_host {
namespace {

// Runs right after an element's commit, when its scope holds the host instances it created and the
// sources it bound. The first shortfall found is thrown with the element's line.
void check_host_side(const committed_instance& committed) {
    const element_scope& scope = *committed.scope;
    const model_instance& element = *committed.element;
    for (const vsiq_source* source : scope.created) {
        // The flag is set by the host's commit callback; a source that never got there is reported
        // as such instead of being asked about its settings.
        std::string problem = source->committed ? source->problem() : "it was never committed";
        if (!problem.empty())
            throw netlist_error(element.line, element.name + ": the vsiq_source it created cannot play: " + problem);
    }
    if (scope.created.empty() && !committed.batch->evaluates())
        throw netlist_error(element.line, element.name + ": " + committed.batch->model() +
                                              " neither evaluates nor created a host instance: it would do nothing");
    const model_topology& t = committed.batch->topology();
    // The counts must match exactly, so a model with 3 sources that bound 2 is refused, and so is
    // one that bound 4.
    if (scope.bound_sources.size() != t.num_sources)
        throw netlist_error(element.line, element.name + ": bound " + std::to_string(scope.bound_sources.size()) +
                                              " of its " + std::to_string(t.num_sources) + " sources");
    for (const std::string& name : scope.bound_sources) {
        // host_source_count lies one past the valid indices and serves as the answer for a name
        // the host does not know.
        if (host_source_index(name) == host_source_count)
            throw netlist_error(element.line, element.name + ": the host has no source named " + name);
    }
}

// What is wrong with an instance line whose model is unknown. A known model name among its
// nodes means the words after it were meant as parameters and lack their "=". An element letter
// of SPICE's own (C, L, S, ...) names an element korvi-host does not simulate.
std::string unknown_model_problem(const model_instance& element, const std::vector<std::string>& known) {
    const std::vector<std::string>& words = element.words;
    // The last word is not tried, since nothing would follow it to be a parameter. Writing the
    // bound as k + 1 also keeps an empty list from wrapping around, as size() - 1 would. With
    // words "a b MOD Fb 1000" and MOD a known model, the match is at k = 2 and "Fb", "1000" are
    // passed on.
    for (std::size_t k = 0; k + 1 < words.size(); ++k) {
        auto is_model = [&](const std::string& m) { return same_name(m, words[k]); };
        if (std::none_of(known.begin(), known.end(), is_model)) continue;
        return missing_equals_problem(element.name, words[k], {words.begin() + long(k) + 1, words.end()});
    }
    std::string near = did_you_mean(element.model, known);
    // An empty name counts as a library element, which also keeps name[0] from being read on it.
    bool library_letter = element.name.empty() || element.name[0] == 'x' || element.name[0] == 'X';
    // A close model name wins over the element letter: C1 with a nearly right model name gets the
    // suggestion, while C1 without one is sent to ngspice.
    if (near.empty() && !library_letter)
        return element.name +
               ": korvi-host simulates R, V and the library's models; run this netlist in ngspice (README)";
    return element.name + ": unknown model " + element.model + near + "; korvi-host --models lists the models";
}

}  // namespace

// Works in two passes, because a probe may name an instance anywhere in the netlist: first the
// elements get their batches, then the output probes are looked up among them.
elaboration::elaboration(const korvi_library& library, const netlist& circuit) {
    std::vector<std::string> known = library.model_names();
    for (const model_instance& element : circuit.instances) {
        // Elements with the same model name share a batch. The comparison is exact, as is the one
        // against the known names below.
        auto batch =
            std::find_if(batches_.begin(), batches_.end(), [&](const auto& b) { return b->model() == element.model; });
        if (batch == batches_.end()) {
            if (std::find(known.begin(), known.end(), element.model) == known.end())
                throw netlist_error(element.line, unknown_model_problem(element, known));
            batches_.push_back(std::make_unique<device_batch>(library, element.model));
            // push_back may move the vector's storage and invalidate the iterator, so it is set
            // again to the new last entry.
            batch = batches_.end() - 1;
        }
        (*batch)->check_instance(element);
        // The batch is owned through a unique_ptr, so this raw pointer stays valid when batches_
        // grows. The id and scope are filled in by commit_all.
        instances_.push_back({&element, batch->get(), KORVI_NONE, nullptr});
    }
    for (const probe& p : circuit.probes) {
        if (p.type != probe::kind::output) continue;
        auto found = std::find_if(instances_.begin(), instances_.end(),
                                  [&](const auto& i) { return same_name(i.element->name, p.instance); });
        // Resistors and voltage sources are not among these instances, so an output probe has to
        // name a model instance.
        if (found == instances_.end()) throw netlist_error(p.line, "no model instance named " + p.instance);
        if (found->batch->find_output(p.output) == KORVI_NONE) {
            const std::vector<std::string>& outputs = found->batch->topology().output_names;
            std::string list;
            for (const std::string& o : outputs) list += (list.empty() ? "" : " ") + o;
            throw netlist_error(p.line, p.instance + " (" + found->batch->model() + ") has no output " + p.output +
                                            did_you_mean(p.output, outputs) + "; its " +
                                            std::to_string(outputs.size()) + " outputs: " + list);
        }
    }
}

const committed_instance& elaboration::instance(const std::string& name) const {
    for (const committed_instance& i : instances_) {
        if (same_name(i.element->name, name)) return i;
    }
    throw netlist_error(0, "no model instance named " + name);
}

// The batches are all set up first, as every instance needs its batch's callbacks and model card.
// An exception from any instance ends the run at once, with the later ones uncommitted and no
// batch broken down.
void elaboration::commit_all(host_services& host, const std::filesystem::path& log_folder) {
    for (const auto& batch : batches_) batch->set_up(host);
    for (committed_instance& i : instances_) {
        // The scope's address is kept here and also given to the library as the parent handle, so
        // the host must keep the scope in place.
        i.scope = &host.scope_for(*i.element);
        if (log_folder.empty()) {
            i.id = i.batch->commit_instance(*i.element, *i.scope);
        } else {
            std::filesystem::path log = log_folder / (file_stem(i.element->name) + ".log");
            // A capture exists for one pass of the loop, so the output of one commit does not end
            // up in the log of the next instance.
            korvi::client::standard_output_capture capture(log);
            // The line naming the log comes before the commit's verdict, so a refusal shows it too.
            auto say_where = [&] {
                // The capture is finished even in quiet mode; the line count it returns decides
                // whether there is a log worth naming.
                std::size_t lines = capture.finish();
                if (lines > 0 && message_log::instance().level() != verbosity::quiet)
                    std::cerr << korvi::client::commit_log_line(i.element->name, lines, log) << "\n";
            };
            try {
                i.id = i.batch->commit_instance(*i.element, *i.scope);
            } catch (...) {
                // The exception is passed on unchanged after the log has been named, so the caller
                // still sees the original error.
                say_where();
                throw;
            }
            say_where();
        }
        // Follows the naming of the log, so a failure found on the host's side also comes after
        // the line that says where to look.
        check_host_side(i);
    }
    // Comes after the last commit, because a batch may hold several instances that are spread over
    // the netlist.
    for (const auto& batch : batches_) batch->break_down();
}

}  // namespace korvi_host
