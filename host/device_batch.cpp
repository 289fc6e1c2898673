/*
 * Takes one model's batch through its life in the library: obtained and cross-checked by name,
 * given the host's callbacks and one model card, filled with committed instances, then broken down
 * and read back. The order matters, because instances refer to the committed model card and the
 * parameter kinds used for reading back are learnt from the first instance. Errors reach the
 * caller by two routes that meet in commit_instance: messages gathered by the process-wide message
 * log, and problems the host's callbacks noted on the element's scope. Refusals tied to the
 * netlist become netlist_error with a line; disagreements with the library itself become
 * library_error.
 */
#include "device_batch.hpp"

#include <algorithm>

#include "korvi_client/parameter_description.hpp"
#include "korvi_client/parameter_name.hpp"
#include "message_log.hpp"
#include "nearest_names.hpp"
#include "number_text.hpp"

namespace korvi_host {
namespace {

// The parameter each of the I/Q sources' validation messages is about, so the host can show the
// value that was refused next to the library's text.
const std::pair<const char*, const char*> refused_parameters[] = {
    {"M is either negative or 0", "M"},
    {"Choice of M is invalid", "M"},
    {"M is not an integer power of 2", "M"},
    {"Bitrate,Fb, is either negative or 0 ", "Fb"},
    {"Choice of d is invalid", "d"},
    {"Choice of Upsampling type is invalid", "upChoice"},
    {"Upsampling factor is either negative or 0", "upfactor"},
    {"Choice of Upsampling factor is invalid", "upfactor"},
    {"Fractional symbol Offset is negative,invalid choice", "symFrac"},
    {"Fractional symbol offset is greater than 1 symbol, 0<=symFrac<=1", "symFrac"},
    {"Filter Choice is invalid", "filtChoice"},
    {"Requested filter choice does not exist", "filtChoice"},
    {"Number of filter taps is either negative or 0", "nTaps"},
    {"Number of filter taps cannot be Fractional!!", "nTaps"},
    {"Invalid choice of frequecy deviation", "freq_deviation"},
    {"Roll off cannot be negative", "rollOff"},
    {" Roll Off cannot be greater than 1", "rollOff"},
    {"Bandwidth time product cannot be negative or zero", "BT"},
};

// " (Fb = -20000; valid: above 0)" when the message is about a parameter the netlist gave, else
// empty.
std::string refused_value(const library_message& message, const model_instance& instance, const std::string& model) {
    // The first entry with the message's key supplies the parameter name. A message whose key has
    // no entry passes through the loop and gets no addition.
    for (const auto& [key, parameter] : refused_parameters) {
        if (message.key != key) continue;
        // A parameter without a description gives a null pointer here, which leaves the range
        // empty and drops the "; valid: ..." part from the text.
        const korvi::client::parameter_description* described = korvi::client::describe_parameter(model, parameter);
        std::string range = described ? described->range.text() : "";
        for (const instance_parameter& p : instance.parameters) {
            // A value given as a text or a vector is passed over, since the text below prints a
            // number. The name is shown as the netlist spells it, not as the table does.
            if (same_name(p.name, parameter) && p.value.type == parameter_value::kind::number)
                return " (" + p.name + " = " + number_text(p.value.number) +
                       (range.empty() ? "" : "; valid: " + range) + ")";
        }
    }
    return "";
}

// The order of the tests decides the wording. An unknown name comes first, so a misspelt parameter
// gets suggestions whatever status the library answered; a status without a sentence of its own
// falls through to the last line, which names the kind of value given.
std::string status_problem(int32_t status, const std::string& model, const std::string& name, const char* given,
                           bool known, const std::vector<std::string>& parameters) {
    if (!known) return "model " + model + " has no parameter " + name + did_you_mean(name, parameters);
    if (status == KORVI_STATUS_NOT_VALID) return "parameter " + name + " of " + model + " takes a number, not a text";
    if (status == KORVI_STATUS_IGNORED) return "parameter " + name + " was ignored by " + model;
    return "parameter " + name + " of " + model + " does not take " + given;
}

// Ends the message log's commit scope on every way out.
class commit_messages {
public:
    // Opens the scope under the netlist line of the instance, so it must exist before the library
    // is asked to do anything for that instance.
    explicit commit_messages(int line) { message_log::instance().begin_commit(line); }
    // When a parameter is refused, the exception leaves before take() has run; the scope is then
    // ended here and its messages are dropped, as the exception already carries the reason.
    ~commit_messages() {
        if (!taken_) message_log::instance().end_commit();
    }
    // Ends the scope and hands over its messages. The flag is set first so that the destructor
    // does not end the scope a second time; call it once per object.
    std::vector<library_message> take() {
        taken_ = true;
        return message_log::instance().end_commit();
    }

private:
    bool taken_ = false;
};

}  // namespace

// Obtains the batch, confirms that it answers to the requested name, and reads the topology
// straight away, because check_instance needs the terminal count before anything is set up or
// committed.
device_batch::device_batch(const korvi_library& library, const std::string& model)
    : library_(library), model_(model), batch_(library.get_device_batch(model)) {
    if (!batch_) throw library_error("unknown model " + model);
    const char* type = library.batch.model_type_name(batch_);
    // The null test has to come first: comparing a std::string with a null character pointer is
    // undefined.
    if (!type || model != type)
        throw library_error("the batch of " + model + " calls itself " + (type ? type : "nothing"));
    topology_ = read_topology(library, library.batch.get_topology(batch_, 0));
}

// The library is held by reference, so it must outlive this object.
device_batch::~device_batch() { library_.destroy_device_batch(batch_); }

// Relies on the topology alone, so it can run before set_up. The terminal names are joined with
// spaces: for a model with terminals a, b and c and an instance x1 with two nodes, the text ends
// "has 3 terminals (a b c), 2 nodes given".
void device_batch::check_instance(const model_instance& instance) const {
    if (instance.nodes.size() == topology_.num_nodes) return;
    std::string terminals;
    for (const std::string& name : topology_.node_names) terminals += (terminals.empty() ? "" : " ") + name;
    throw netlist_error(instance.line, instance.name + ": model " + model_ + " has " +
                                           std::to_string(topology_.num_nodes) + " terminals (" + terminals + "), " +
                                           std::to_string(instance.nodes.size()) + " nodes given");
}

// Must run before the first commit_instance, which passes the address of model_card_ to the
// library for the new instance.
void device_batch::set_up(host_services& host) {
    // The callbacks go in before the card is made, so whatever the library calls while it handles
    // the card already reaches the host.
    host.install(library_, batch_);
    void* card = library_.batch.new_model(batch_);
    library_.modifier.set_name(card, model_.c_str());
    model_card_ = library_.modifier.commit_model(card);
    if (model_card_ == KORVI_NONE) throw library_error("the library refused the model card of " + model_);
}

// Hands one netlist value to the library through the setter for its kind and turns a status other
// than accepted into a netlist_error. The modifier is not yet committed at that point, so the
// throw abandons the instance.
void device_batch::set_parameter(void* modifier, const model_instance& instance, const instance_parameter& p) const {
    const modifier_hooks& m = library_.modifier;
    const char* name = p.name.c_str();
    auto check = [&](int32_t status, const char* given) {
        if (status == KORVI_STATUS_ACCEPTED) return;
        // The library is asked about the name after a refusal, to tell a misspelt parameter from
        // one that exists but does not take this value.
        bool known = m.has_parameter(modifier, name) == 1;
        std::string problem = status_problem(status, model_, p.name, given, known, topology_.parameter_names);
        throw netlist_error(instance.line, instance.name + ": " + problem);
    };
    switch (p.value.type) {
        case parameter_value::kind::number: check(m.set_real(modifier, name, p.value.number), "a number"); break;
        case parameter_value::kind::text: check(m.set_text(modifier, name, p.value.text.c_str()), "a text"); break;
        case parameter_value::kind::vector: {
            const auto& elements = p.value.elements;
            // The size is set before the elements so that each index written below lies inside the
            // vector. An empty vector ends here, with its size set to 0 and no elements to write.
            check(m.resize_vector(modifier, name, static_cast<uint32_t>(elements.size())), "a vector");
            for (uint32_t i = 0; i < elements.size(); ++i)
                check(m.set_vector_element(modifier, name, elements[i], i), "a vector");
            break;
        }
    }
}

// Opens the message scope, points the library at this element's scope, fills a modifier and
// commits it, then weighs three results together: the id, the library's messages and the problems
// noted by the host's callbacks. An instance is recorded and its id returned when none of them
// shows a failure.
uint32_t device_batch::commit_instance(const model_instance& instance, element_scope& scope) {
    commit_messages messages(instance.line);
    // The parent handle scopes what the library creates and binds during this commit.
    korvi::client::install_callback<KORVI_CB_PARENT_HANDLE>(library_.batch.set_host_callback, batch_,
                                                            static_cast<host_handle*>(&scope));
    // The instance is tied to the batch's model card by address, so set_up must have stored a
    // valid id there.
    void* modifier = library_.batch.new_instance(batch_, &model_card_);
    library_.modifier.set_name(modifier, instance.name.c_str());
    for (const instance_parameter& p : instance.parameters) set_parameter(modifier, instance, p);
    uint32_t id = library_.modifier.commit_instance(modifier);
    std::string problem;
    std::string prefix = instance.name + " - ";  // the library names the instance it is setting up
    // Taking the messages closes the scope, so it follows the commit; those logged while
    // parameters were being set are included.
    for (const library_message& message : messages.take()) {
        // The library warns about a bit file it cannot open and goes on with the bit list; the host
        // treats it as the netlist error it is.
        bool fatal = message.severity >= 4 || message.key == korvi::client::message_key::bit_file_not_found;
        if (!fatal) continue;
        // The exceptions below begin with the instance name themselves, so the library's prefix is
        // cut: for instance x1, "x1 - Choice of d is invalid" becomes "Choice of d is invalid".
        std::string text = message.text.starts_with(prefix) ? message.text.substr(prefix.size()) : message.text;
        problem += (problem.empty() ? "" : "; ") + text + refused_value(message, instance, model_);
    }
    // A problem noted by a host callback replaces the library's messages, and the first one is
    // taken, as later ones may merely follow from it.
    if (!scope.problems.empty()) problem = scope.problems.front();
    if (id == KORVI_NONE)
        throw netlist_error(instance.line, "the library refused instance " + instance.name +
                                               (problem.empty() ? std::string() : ": " + problem));
    // A valid id is not enough: an error reported during the commit, or a host-side problem, fails
    // the instance too.
    if (!problem.empty()) throw netlist_error(instance.line, instance.name + ": " + problem);
    // Has to come before the push_back, because an empty list is what marks the first commit.
    if (instances_.empty()) learn_parameter_kinds(id);
    instances_.push_back(id);
    return id;
}

void device_batch::break_down() { library_.batch.notify(batch_, KORVI_EVENT_BREAK_DOWN, ""); }

// Sorts a copy, so instances_ keeps the order of the commits, and then checks the result against
// two other answers of the library before anyone relies on it.
std::vector<uint32_t> device_batch::traversal_order() const {
    std::vector<uint32_t> order = instances_;
    std::sort(order.begin(), order.end(),
              [&](uint32_t a, uint32_t b) { return library_.batch.instance_less(batch_, &a, &b); });
    for (uint32_t position = 0; position < order.size(); ++position) {
        // After sorting, ordinals must run 0, 1, 2 and so on without gaps; three instances
        // answering 0, 2, 1 would be rejected at position 1.
        if (library_.batch.instance_ordinal(batch_, &order[position]) != position)
            throw library_error(model_ + ": instance ordinals disagree with the instance order");
    }
    // The ordinals can agree while the batch holds an instance not recorded here: two recorded
    // instances with ordinals 0 and 1 pass the loop, but a count of 3 fails.
    if (library_.batch.num_instances(batch_) != order.size())
        throw library_error(model_ + ": the batch counts another number of instances than were committed");
    return order;
}

bool device_batch::offers(uint32_t kind) const {
    // The kind is passed for both arguments, so getting the same kind back is read as support for
    // it and another answer as a lack of it.
    return library_.batch.preferred_evaluation_kind(batch_, kind, kind) == kind;
}

bool device_batch::evaluates() const {
    // One of the three kinds is enough. Elaboration uses the answer to reject an element that
    // neither evaluates nor creates a host instance.
    return offers(KORVI_EVAL_OP_NO_DIFF_T) || offers(KORVI_EVAL_NO_DIFF_T) || offers(KORVI_EVAL_SINGLE_TIME_DOMAIN);
}

korvi_routine device_batch::routine(uint32_t kind) const {
    korvi_routine r = library_.batch.evaluation_routine(batch_, kind);
    // A null routine is stopped here, so callers can call the result without testing it.
    if (!r) throw library_error(model_ + " gave no routine for evaluation kind " + std::to_string(kind));
    return r;
}

uint32_t device_batch::find_output(const std::string& name) const {
    return library_.topology.find_output(library_.batch.get_topology(batch_, 0), name.c_str());
}

std::optional<double> device_batch::read_real(uint32_t id, const char* key) const {
    void* reader = library_.batch.read_instance(batch_, &id);
    double value = 0.0;
    // A missing reader and a refused key both give an empty result, which keeps them apart from a
    // parameter whose value really is 0.
    if (!reader || !library_.reader.get_real(reader, key, &value)) return std::nullopt;
    return value;
}

// A reader tells a real by its answer; an empty text and an empty vector both answer nothing, so a
// new instance's modifier, never committed, is asked whether the name takes a text. A vector
// refuses a text without a message.
void device_batch::learn_parameter_kinds(uint32_t id) {
    using kind = parameter_reading::kind;
    // Each pass adds exactly one kind, so parameter_kinds_ lines up index by index with the
    // topology's parameter names; read_parameters depends on that.
    for (const std::string& name : topology_.parameter_names) {
        if (read_real(id, korvi::client::parameter_key(name).c_str())) {
            parameter_kinds_.push_back(kind::real);
            continue;
        }
        void* modifier = library_.batch.new_instance(batch_, &model_card_);
        bool text = modifier && library_.modifier.set_text(modifier, name.c_str(), "") == 1;
        parameter_kinds_.push_back(text ? kind::text : kind::vector);
    }
}

// Walks the learnt kinds, so before the first commit the result is empty.
std::vector<parameter_reading> device_batch::read_parameters(uint32_t id) const {
    std::vector<parameter_reading> readings;
    for (std::size_t k = 0; k < parameter_kinds_.size(); ++k) {
        const std::string& name = topology_.parameter_names[k];
        parameter_reading p{name, parameter_kinds_[k], 0.0, {}, {}, false};
        void* reader = library_.batch.read_instance(batch_, &id);
        // Without a reader the readings gathered so far are dropped too, so the caller gets a full
        // list or an empty one.
        if (!reader) return {};
        const char* text = nullptr;
        double value = 0.0;
        switch (p.type) {
            case parameter_reading::kind::real:
                // The kind was learnt from the first committed instance; should this one not
                // answer, 0 is reported.
                p.real = read_real(id, korvi::client::parameter_key(name).c_str()).value_or(0.0);
                break;
            case parameter_reading::kind::text:
                if (library_.reader.get_text(reader, name.c_str(), &text) && text) p.text = text;
                break;
            case parameter_reading::kind::vector:
                // The number of elements read so far is the next index to ask for. A vector of
                // three is asked for 0, 1 and 2, and the refusal of 3 ends the loop.
                while (library_.reader.get_vector_element(reader, name.c_str(), &value,
                                                          static_cast<uint32_t>(p.elements.size())))
                    p.elements.push_back(value);
                break;
        }
        readings.push_back(std::move(p));
    }
    return readings;
}

void device_batch::request_output(uint32_t id) const {
    if (library_.batch.request_output(batch_, &id) != 1) throw library_error(model_ + ": output request refused");
}

}  // namespace korvi_host
