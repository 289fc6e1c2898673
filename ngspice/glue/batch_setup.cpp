/*
 * Builds one library instance on the caller's batch and reports either its id or a text saying why
 * it was refused. The order is fixed: callbacks first, then the model card, whose committed index
 * the instance modifier is made from, then the parameters, then the instance commit. The first
 * refusal ends the work with the id still KORVI_NONE.
 */
#include "batch_setup.hpp"

#include <cstring>

#include "library_messages.hpp"

namespace korvi_ngspice {
namespace {

// An unknown name outranks the status code, so -2 is read as a type mismatch only for a parameter
// the model has.
std::string status_problem(int32_t status, const std::string& model, const std::string& name, bool text, bool known) {
    if (!known) return "model " + model + " has no parameter " + name;
    if (status == -2) return "parameter " + name + " of " + model + " takes a number, not a text";
    return "parameter " + name + " of " + model + " does not take " + (text ? "a text" : "a number");
}

// Names other than num_threads leave *value as the caller set it.
void query(const char* name, double* value) {
    // ngspice calls a code model from one thread.
    if (value && name && std::strcmp(name, "num_threads") == 0) *value = 1.0;
}

}  // namespace

committed_instance commit_instance(const library_access& library, void* batch, const std::string& model,
                                   const std::string& name, const korvi_parameter* parameters, std::size_t count) {
    committed_instance result;
    install_message_callbacks(library, batch);
    korvi::client::install_callback<KORVI_CB_QUERY>(library.set_host_callback, batch, &query);
    void* card = library.new_model(batch);
    library.set_name(card, model.c_str());
    uint32_t model_index = library.commit_model(card);
    if (model_index == KORVI_NONE) {
        result.problem = "the library refused the model card of " + model;
        return result;
    }
    void* modifier = library.new_instance(batch, &model_index);
    library.set_name(modifier, name.c_str());
    for (std::size_t k = 0; k < count; ++k) {
        const korvi_parameter& p = parameters[k];
        int32_t status =
            p.text ? library.set_text(modifier, p.name, p.text) : library.set_real(modifier, p.name, p.real);
        if (status != 1) {
            // Asked only after a failed set, to tell a misspelt name from a value of the wrong
            // kind.
            bool known = library.has_parameter(modifier, p.name) == 1;
            result.problem = status_problem(status, model, p.name, p.text != nullptr, known);
            return result;
        }
    }
    commit_messages messages;
    result.id = library.commit_instance(modifier);
    // With name "q1", the text "q1 - bad value" is cut to "bad value"; the 3 covers " - ".
    std::string rejection = messages.rejection();
    // The library prefixes its messages with the instance it is setting up.
    if (rejection.starts_with(name + " - ")) rejection.erase(0, name.size() + 3);
    if (result.id == KORVI_NONE)
        result.problem = "the library refused the instance" + (rejection.empty() ? std::string() : ": " + rejection);
    else if (!rejection.empty())
        result.problem = rejection;
    // A rejection message counts as a refusal even when the commit returned an id, so a non-empty
    // problem always goes with KORVI_NONE.
    if (!result.problem.empty()) result.id = KORVI_NONE;
    return result;
}

const char* refusal_text(std::string problem) {
    // Static, so the returned pointer outlives the call.
    static std::string held;
    held = std::move(problem);
    return held.c_str();
}

}  // namespace korvi_ngspice
