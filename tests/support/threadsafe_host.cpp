/*
 * Serves a host's callbacks with functions that keep no per-call record: they add to shared atomic
 * counters or do nothing, so they take no lock. Two tables pair each callback index with its
 * value, and the install functions pass them to a batch's setter. The message hook is the one
 * shared object without synchronization, so it has to be in place before messages can arrive from
 * several threads.
 */
#include "support/threadsafe_host.hpp"

#include <cstring>
#include <utility>

namespace korvi_test::threadsafe_host {

namespace {

message_hook hook;

// A handle the library can hold; its address only has to differ from null.
thread_local char source_instance;

// The id depends on the parent alone: parent 0 gives 100, and its children all get 200. Shared ids
// do no harm, as the filter and the sink ignore the category.
uint32_t register_category(const char*, uint32_t parent) { return parent + 100; }

bool message_filter(uint32_t, uint32_t) { return true; }

// An error adds to both counters. Counting comes before the hook, so a hook that reads the
// counters finds its own message included.
void message_sink(uint32_t, uint32_t severity, const char* text, const void*) {
    ++counted().messages;
    if (severity == KORVI_SEVERITY_ERROR) ++counted().errors;
    if (hook) hook(severity, text);
}

const void* message_key(const char* template_text) { return template_text; }

// Sources created on one thread all get the same address, so the handle can't tell them apart.
void* create_instance(void*, const char*, const char*, void*) {
    ++counted().created_sources;
    return &source_instance;
}

void set_real(void*, const char*, double) {}
void set_text(void*, const char*, const char*) {}

// Adds elements, not calls: "I_t" vectors of 50 and 30 add 80. The values are never read.
void set_real_vector(void*, const char* name, const double*, uint32_t count) {
    if (std::strcmp(name, "I_t") == 0) counted().source_samples += count;
}

void bind_terminal(void*, uint32_t) {}
void bind_source(void*, const char*, void*) { ++counted().bound_sources; }
void commit_instance(void*, void*) { ++counted().committed_sources; }
void transient_stop_time(void*, double* value) { *value = stop_time; }

}  // namespace

counters& counted() {
    static counters all;
    return all;
}

void set_message_hook(message_hook next) { hook = std::move(next); }

// Every callback this host serves, by index; the process-wide ones first.
template <class F>
void* as_value(F* f) {
    return reinterpret_cast<void*>(f);
}
const std::pair<uint32_t, void*> process_wide[] = {
    {KORVI_CB_REGISTER_CATEGORY, as_value(&register_category)},
    {KORVI_CB_MESSAGE_FILTER, as_value(&message_filter)},
    {KORVI_CB_MESSAGE_SINK, as_value(&message_sink)},
    {KORVI_CB_MESSAGE_KEY, as_value(&message_key)},
};
// The first two entries are plain marker values, not functions; the callbacks here ignore the
// handles they receive.
const std::pair<uint32_t, void*> per_batch[] = {
    {KORVI_CB_HOST_CONTEXT, reinterpret_cast<void*>(0xC0)},
    {KORVI_CB_PARENT_HANDLE, reinterpret_cast<void*>(0xA0)},
    {KORVI_CB_CREATE_INSTANCE, as_value(&create_instance)},
    {KORVI_CB_SET_REAL, as_value(&set_real)},
    {KORVI_CB_SET_TEXT, as_value(&set_text)},
    {KORVI_CB_SET_REAL_VECTOR, as_value(&set_real_vector)},
    {KORVI_CB_BIND_TERMINAL, as_value(&bind_terminal)},
    {KORVI_CB_BIND_SOURCE, as_value(&bind_source)},
    {KORVI_CB_COMMIT_INSTANCE, as_value(&commit_instance)},
    {KORVI_CB_TRANSIENT_STOP_TIME, as_value(&transient_stop_time)},
};

void install_process_wide(void* batch, korvi_batch_set_host_callback_fn set) {
    for (const auto& [index, value] : process_wide) set(batch, index, value);
}

void install(void* batch, korvi_batch_set_host_callback_fn set) {
    for (const auto& [index, value] : per_batch) set(batch, index, value);
}

}  // namespace korvi_test::threadsafe_host
