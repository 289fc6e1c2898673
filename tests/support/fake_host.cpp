/*
 * Plays the host for the library under test: plain callback functions record what they are called
 * with and give back the answers a test has chosen. They carry no pointer to the test's object, so
 * they find it through one process-wide pointer, which the newest fake_host takes over and hands
 * back when destroyed. A test creates the host, installs the callbacks on a batch, runs the
 * library and then reads the records. The host must therefore outlive every call the library can
 * make.
 */
#include "support/fake_host.hpp"

#include <cstdio>
#include <cstdlib>

#include "korvi_models.hpp"

namespace korvi_test {

namespace {

fake_host* current_host = nullptr;

host_instance* as_instance(void* handle) { return static_cast<host_instance*>(handle); }

void* create_instance(void* context, const char* instance_name, const char* model_name, void* parent) {
    fake_host& host = fake_host::current();
    // A wrong context is counted and not refused, so the run goes on and the test can check the
    // number afterwards.
    if (context != host.context) ++host.wrong_contexts;
    host.source_calls.push_back("create");
    // The call is already in the log at this point, so a test can see that creation was tried
    // although no instance was kept.
    if (host.null_handles) return nullptr;
    auto instance = std::make_unique<host_instance>();
    instance->instance_name = instance_name;
    instance->model_name = model_name;
    instance->parent = parent;
    host.instances.push_back(std::move(instance));
    // Each instance has its own allocation, so this handle stays valid while the vector grows,
    // until clear() or the host's end destroys it.
    return host.instances.back().get();
}

// Every call on a host source goes into the call log; a call without an instance is counted there
// too, so a library that forgets the null-handle check fails a test instead of crashing it.
host_instance* log_source_call(void* handle, std::string call) {
    fake_host& host = fake_host::current();
    host.source_calls.push_back(std::move(call));
    if (handle == nullptr) ++host.calls_without_instance;
    return as_instance(handle);
}

void set_real(void* handle, const char* name, double value) {
    if (auto* instance = log_source_call(handle, std::string("real ") + name))
        instance->calls.push_back({parameter_call::kind::real, name, value, {}, {}});
}

void set_text(void* handle, const char* name, const char* value) {
    if (auto* instance = log_source_call(handle, std::string("text ") + name))
        instance->calls.push_back({parameter_call::kind::text, name, 0.0, value, {}});
}

void set_real_vector(void* handle, const char* name, const double* data, uint32_t count) {
    // With copy_vectors off only the element count is kept, which spares the memory of a large
    // waveform.
    if (auto* instance = log_source_call(handle, std::string("vector ") + name))
        instance->calls.push_back(
            {parameter_call::kind::vector,
             name,
             0.0,
             {},
             fake_host::current().copy_vectors ? std::vector<double>(data, data + count) : std::vector<double>{},
             count});
}

void bind_terminal(void* handle, uint32_t terminal) {
    if (auto* instance = log_source_call(handle, "bind " + std::to_string(terminal)))
        instance->terminals.push_back(terminal);
}

void bind_source(void* handle, const char* source_name, void* third) {
    // Goes to a list of its own, null handles included, and leaves source_calls as it is.
    fake_host::current().source_bindings.push_back({handle, source_name, third});
}

void commit_instance(void*, void* handle) {
    fake_host::current().source_calls.push_back("commit");
    if (handle == nullptr)
        ++fake_host::current().commits_without_instance;
    else
        as_instance(handle)->committed = true;
}

uint32_t register_category(const char* name, uint32_t parent) {
    fake_host& host = fake_host::current();
    host.category_registrations.emplace_back(name, parent);
    // A fixed answer, when set, is given to each registration and leaves the counter alone;
    // otherwise the numbers run upwards.
    return host.category_answer ? *host.category_answer : host.next_category++;
}

bool message_filter(uint32_t category, uint32_t severity) { return fake_host::current().filter(category, severity); }

void message_sink(uint32_t category, uint32_t severity, const char* text, const void* key) {
    // The key's text is copied during the call, so a test can read it later without following the
    // pointer. A null key gives an empty text.
    fake_host::current().messages.push_back(
        {category, severity, text, key, key ? std::string(static_cast<const char*>(key)) : std::string()});
}

void query(const char* name, double* value) {
    fake_host& host = fake_host::current();
    host.queries.emplace_back(name);
    // The caller's value is saved before it can be overwritten. Without an answer it stays in
    // place, which is how a test sees the library's own default at work.
    host.query_defaults.push_back(*value);
    if (host.answer_num_threads) *value = host.num_threads;
}

void transient_stop_time(void*, double* value) {
    fake_host& host = fake_host::current();
    ++host.stop_time_queries;
    // What the library had put there before asking, saved ahead of the answer.
    host.stop_time_presets.push_back(*value);
    if (host.answer_stop_time) *value = host.stop_time;
}

const void* message_key(const char* template_text) {
    ++fake_host::current().message_key_calls;
    // The template doubles as its own key, which is what lets message_sink read a key as text.
    return template_text;
}

void** value_pair_source(void* context) {
    fake_host& host = fake_host::current();
    host.value_pair_contexts.push_back(context);
    return host.null_value_pair ? nullptr : host.value_pair;
}

}  // namespace

std::vector<uint32_t> unused_callback_indices() {
    std::vector<uint32_t> unused{1, 4, 8, 10, 12, 25, 26, 33, 34, 35, 89, 90, 91};
    // Both ends of a range belong to it: 14 to 21 adds eight indices.
    for (const auto& [first, last] : {std::pair{14u, 21u}, {37u, 45u}, {47u, 50u}, {57u, 75u}, {78u, 87u}})
        for (uint32_t index = first; index <= last; ++index) unused.push_back(index);
    return unused;
}

const parameter_call* host_instance::find(const std::string& name) const {
    // The first call of that name wins, so a parameter set twice shows its earlier value. The
    // pointer holds only until another call is recorded.
    for (const auto& call : calls)
        if (call.name == name) return &call;
    return nullptr;
}

// Hosts nest like a stack: each remembers the one before it, so they have to be destroyed in
// reverse order of creation.
fake_host::fake_host() : previous_(current_host) { current_host = this; }

fake_host::~fake_host() { current_host = previous_; }

fake_host& fake_host::current() {
    // Ends the process with a readable reason where a null dereference would give none.
    if (current_host == nullptr) {
        std::fputs("a host callback ran without a current fake host\n", stderr);
        std::abort();
    }
    return *current_host;
}

void fake_host::install_messages(void* batch, korvi_batch_set_host_callback_fn set) {
    const korvi::client::batch_callbacks callbacks{set, batch};
    callbacks.install<KORVI_CB_REGISTER_CATEGORY>(&register_category);
    callbacks.install<KORVI_CB_MESSAGE_FILTER>(&message_filter);
    callbacks.install<KORVI_CB_MESSAGE_SINK>(&message_sink);
}

// Not part of install(), so a test that needs the value pair has to ask for it separately.
void fake_host::install_value_pair(void* batch, korvi_batch_set_host_callback_fn set) {
    const korvi::client::batch_callbacks callbacks{set, batch};
    callbacks.install<KORVI_CB_VALUE_PAIR_SOURCE>(&value_pair_source);
}

void fake_host::uninstall_process_wide(void* batch, korvi_batch_set_host_callback_fn set) {
    // A null pointer empties each slot, passed straight to set because these slots are given by
    // number.
    for (uint32_t index : {27u, 28u, 29u, 30u, 51u, 52u, 53u, 54u, 55u, 56u, 88u}) set(batch, index, nullptr);
}

void fake_host::install(void* batch, korvi_batch_set_host_callback_fn set) {
    const korvi::client::batch_callbacks callbacks{set, batch};
    callbacks.install<KORVI_CB_HOST_CONTEXT>(context);
    callbacks.install<KORVI_CB_PARENT_HANDLE>(parent);
    callbacks.install<KORVI_CB_CREATE_INSTANCE>(&create_instance);
    callbacks.install<KORVI_CB_SET_REAL>(&set_real);
    callbacks.install<KORVI_CB_SET_TEXT>(&set_text);
    callbacks.install<KORVI_CB_SET_REAL_VECTOR>(&set_real_vector);
    callbacks.install<KORVI_CB_BIND_TERMINAL>(&bind_terminal);
    callbacks.install<KORVI_CB_BIND_SOURCE>(&bind_source);
    callbacks.install<KORVI_CB_COMMIT_INSTANCE>(&commit_instance);
    callbacks.install<KORVI_CB_QUERY>(&query);
    callbacks.install<KORVI_CB_TRANSIENT_STOP_TIME>(&transient_stop_time);
    callbacks.install<KORVI_CB_MESSAGE_KEY>(&message_key);
    // The three message callbacks are shared with tests that install nothing else.
    install_messages(batch, set);
}

std::vector<std::string> fake_host::texts() const {
    std::vector<std::string> all;
    for (const auto& message : messages) all.push_back(message.text);
    return all;
}

std::vector<std::string> fake_host::texts(uint32_t severity) const {
    std::vector<std::string> some;
    for (const auto& message : messages)
        if (message.severity == severity) some.push_back(message.text);
    return some;
}

// Drops the records but keeps the chosen answers, such as stop_time, and the running category
// number, so the same host can serve another commit. Instance handles given out earlier are dead
// after this.
void fake_host::clear() {
    messages.clear();
    category_registrations.clear();
    instances.clear();
    source_bindings.clear();
    queries.clear();
    query_defaults.clear();
    value_pair_contexts.clear();
    message_key_calls = 0;
    stop_time_queries = 0;
    stop_time_presets.clear();
    source_calls.clear();
    calls_without_instance = 0;
    commits_without_instance = 0;
}

}  // namespace korvi_test
