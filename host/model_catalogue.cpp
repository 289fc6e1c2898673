/*
 * Lists the library's models and, for one model, its terminals and parameters. The defaults are
 * not kept in a table here: describe_model commits instances with nothing or only a bit list set
 * and reads their parameters back from the library. The meanings come from the client layer's
 * descriptions, and the print functions lay the result out in columns.
 */
#include "model_catalogue.hpp"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <charconv>
#include <iomanip>

#include "device_batch.hpp"
#include "korvi_client/parameter_description.hpp"
#include "message_log.hpp"
#include "nearest_names.hpp"

namespace korvi_host {
namespace {

// DBL_MAX marks a parameter that was not given. For other values to_chars writes the shortest text
// that reads back as the same double, 0.1 as "0.1"; it adds no terminator, so the end pointer sets
// the string's length.
std::string shortest(double value) {
    if (value == DBL_MAX) return "not given";
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

std::string vector_text(const std::vector<double>& elements) {
    std::string text = "[";
    // The separator goes before each element but the first, so 1 and 2.5 become "[1 2.5]" and an
    // empty vector "[]".
    for (std::size_t i = 0; i < elements.size(); ++i) text += (i ? " " : "") + shortest(elements[i]);
    return text + "]";
}

}  // namespace

model_entry describe_model(const korvi_library& library, const std::string& name) {
    std::string model = name;  // model names are matched in lower case
    for (char& c : model) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::vector<std::string> known = library.model_names();
    // Checked before a batch is made, so a mistyped name gets a suggestion from the known ones.
    if (std::find(known.begin(), known.end(), model) == known.end())
        throw library_error("the library has no model " + model + did_you_mean(model, known) +
                            "; korvi-host --models lists the models");
    // The throwaway commits' own messages (the bit list against no transient) are no news here.
    message_log::instance().set_verbosity(verbosity::quiet);
    // Declared ahead of the batch and so destroyed after it: the parent handles passed to the
    // commits live in this object.
    host_services host(std::nullopt);
    device_batch batch(library, model);
    batch.set_up(host);
    const model_topology& t = batch.topology();

    model_instance plain{"defaults", {}, model, {}, {}, 0};
    uint32_t plain_id = batch.commit_instance(plain, host.scope_for(plain));
    // Random bits write the clock's seed back into the record; a second instance with a bit list
    // keeps the seed's default for the reals.
    uint32_t reals_id = plain_id;
    // Without such a parameter reals_id stays equal to plain_id, and both readings below come from
    // the same instance.
    bool has_bit_list = std::any_of(t.parameter_names.begin(), t.parameter_names.end(),
                                    [](const std::string& n) { return same_name(n, "bitlist"); });
    model_instance listed{"defaults_with_bits", {}, model, {}, {}, 0};
    if (has_bit_list) {
        listed.parameters.push_back({"bitlist", {parameter_value::kind::text, 0.0, "#0", {}}});
        reals_id = batch.commit_instance(listed, host.scope_for(listed));
    }

    model_entry entry{model, std::string(korvi::client::describe_model(model)), t.node_names, {}};
    std::vector<parameter_reading> plain_values = batch.read_parameters(plain_id);
    std::vector<parameter_reading> real_values = batch.read_parameters(reals_id);
    // One index serves both readings, which relies on the two instances of the model listing the
    // same parameters in the same order.
    for (std::size_t k = 0; k < plain_values.size(); ++k) {
        const parameter_reading& p = plain_values[k];
        const korvi::client::parameter_description* described = korvi::client::describe_parameter(model, p.name);
        parameter_entry row{p.name, "real", "", described ? described->text() : ""};
        switch (p.type) {
            // Reals come from the instance with the bit list, where the seed is still at its
            // default. Text and vectors come from the plain one, so the bit list shows its own
            // default and not the "#0" set above.
            case parameter_reading::kind::real: row.default_value = shortest(real_values[k].real); break;
            case parameter_reading::kind::text:
                row.kind = "text";
                row.default_value = "\"" + p.text + "\"";
                break;
            case parameter_reading::kind::vector:
                row.kind = "vector";
                row.default_value = vector_text(p.elements);
                break;
        }
        entry.parameters.push_back(std::move(row));
    }
    return entry;
}

void print_models(const korvi_library& library, std::ostream& out) {
    for (const std::string& name : library.model_names()) {
        std::string meaning(korvi::client::describe_model(name));
        // setw pads the next item only and never cuts it, so a name longer than 16 characters just
        // pushes its description to the right.
        out << std::left << std::setw(16) << name;
        out << (meaning.empty() ? "(no description in korvi-host)" : meaning) << '\n';
    }
    out << "\nkorvi-host --params MODEL lists a model's terminals and parameters.\n";
}

void print_parameters(const model_entry& model, std::ostream& out) {
    out << model.name << (model.meaning.empty() ? "" : ": " + model.meaning);
    out << "\n\nterminals (" << model.terminals.size() << "):";
    for (const std::string& t : model.terminals) out << ' ' << t;
    // The heading and the parameters go through the same function, which keeps their columns in
    // line.
    auto row = [&](const std::string& name, const std::string& kind, const std::string& value,
                   const std::string& meaning) {
        out << std::left << std::setw(16) << name << ' ' << std::setw(6) << kind << ' ' << std::setw(11) << value << ' '
            << meaning << '\n';
    };
    out << "\n\n";
    row("parameter", "kind", "default", "meaning");
    for (const parameter_entry& p : model.parameters)
        row(p.name, p.kind, p.default_value, p.meaning.empty() ? "(no description in korvi-host)" : p.meaning);
}

}  // namespace korvi_host
