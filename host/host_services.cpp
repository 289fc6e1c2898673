/*
 * Supplies the functions the library calls back into while it commits instances, and records what
 * it asks for. The handles passed through the library are host_handle pointers whose role tells an
 * element's scope from a host source, and each callback tests the role before casting down. A
 * misuse is not thrown from inside a callback; it is noted in the element's problems, which
 * device_batch::commit_instance turns into a netlist_error once the library has returned. The
 * sources and bindings recorded on a scope are checked afterwards by the elaboration.
 */
#include "host_services.hpp"

#include <cstring>

#include "memory_budget.hpp"
#include "message_log.hpp"

namespace korvi_host {
namespace {

// Valid for pointers that were converted to host_handle* before they became void*, which is why
// the code that hands one out casts to the base first.
host_handle* as_handle(void* pointer) { return static_cast<host_handle*>(pointer); }

}  // namespace

// Must be done for each batch before its model card is created. The library receives this object's
// address as context, so the object has to stay where it is while the batches are in use.
void host_services::install(const korvi_library& library, void* batch) {
    korvi::client::batch_callbacks callbacks{library.batch.set_host_callback, batch};
    callbacks.install<KORVI_CB_HOST_CONTEXT>(this);
    // Stands in as the parent until commit_instance of a device batch installs the scope of the
    // element being committed.
    callbacks.install<KORVI_CB_PARENT_HANDLE>(static_cast<host_handle*>(&root_));
    callbacks.install<KORVI_CB_CREATE_INSTANCE>(&create_instance);
    callbacks.install<KORVI_CB_SET_REAL>(&set_real);
    callbacks.install<KORVI_CB_SET_TEXT>(&set_text);
    callbacks.install<KORVI_CB_SET_REAL_VECTOR>(&set_real_vector);
    callbacks.install<KORVI_CB_BIND_TERMINAL>(&bind_terminal);
    callbacks.install<KORVI_CB_BIND_SOURCE>(&bind_source);
    callbacks.install<KORVI_CB_COMMIT_INSTANCE>(&commit_instance);
    callbacks.install<KORVI_CB_REGISTER_CATEGORY>(&message_log::register_category);
    callbacks.install<KORVI_CB_MESSAGE_FILTER>(&message_log::filter);
    callbacks.install<KORVI_CB_MESSAGE_SINK>(&message_log::sink);
    callbacks.install<KORVI_CB_QUERY>(&query);
    callbacks.install<KORVI_CB_TRANSIENT_STOP_TIME>(&transient_stop_time);
}

// Adds a fresh scope and returns a reference that outlives this call: the elaboration stores its
// address and the library gets it as a handle, so scopes_ must not move its elements when it
// grows.
element_scope& host_services::scope_for(const model_instance& instance) {
    element_scope& scope = scopes_.emplace_back();
    scope.instance = &instance;
    return scope;
}

// Creates a host source under the element whose scope is the parent handle. A null result tells
// the library there is none; where a scope is known, the reason is noted on it.
void* host_services::create_instance(void* context, const char* name, const char* model, void* parent) {
    auto* self = static_cast<host_services*>(context);
    host_handle* handle = parent ? as_handle(parent) : nullptr;
    // The role is tested before the cast, because a handle of another role is not an
    // element_scope; such a parent ends in the null result below.
    auto* scope = handle && handle->what == host_handle::role::element ? static_cast<element_scope*>(handle) : nullptr;
    if (!self || !scope || !scope->instance) {
        if (scope) scope->problems.push_back("a host instance was requested outside any commit");
        return nullptr;
    }
    // A null model name is compared as an empty text, so it is refused like any other unknown
    // name.
    if (std::strcmp(model ? model : "", "vsiq_source") != 0) {
        scope->problems.push_back(std::string("the host has no model \"") + (model ? model : "") + "\"");
        return nullptr;
    }
    source_handle& created = self->sources_.emplace_back();
    // The owner and services links let later callbacks, which receive just this handle, reach the
    // element's problem list and the shared memory count.
    created.owner = scope;
    created.services = self;
    created.source.owner = scope->instance->name;
    (void)name;  // always "iq_signaling"; the parent handle names the owner
    // The elaboration reads this pointer after the commit, so sources_ must keep its elements in
    // place while it grows.
    scope->created.push_back(&created.source);
    return static_cast<host_handle*>(&created);
}

namespace {

// The host instance behind a handle, or null after noting the misuse on the element.
template <class Handle>
auto* host_instance(void* handle, const char* what) {
    // A null handle yields null without a note, as there is no element to note it on. The callers
    // test the result and do nothing when it is null.
    host_handle* h = handle ? as_handle(handle) : nullptr;
    if (h && h->what == host_handle::role::element)
        static_cast<element_scope*>(h)->problems.push_back(std::string(what) + " was called on the parent handle");
    return h && h->what == host_handle::role::source ? &static_cast<Handle*>(h)->source : nullptr;
}

}  // namespace

void host_services::set_real(void* handle, const char* name, double value) {
    // Setting the same name again replaces the earlier value.
    if (auto* source = host_instance<source_handle>(handle, "set real parameter")) source->reals[name] = value;
}

void host_services::set_text(void* handle, const char* name, const char* value) {
    if (auto* source = host_instance<source_handle>(handle, "set text parameter"))
        source->texts[name] = value ? value : "";
}

// Copies the waveform, because the data belongs to the library, and counts the bytes held over all
// sources. The budget is tested before the copy, so too large a waveform becomes a problem on the
// element instead of a failed allocation inside a callback.
void host_services::set_real_vector(void* handle, const char* name, const double* data, uint32_t count) {
    auto* source = host_instance<source_handle>(handle, "set vector parameter");
    if (!source) return;
    auto* h = static_cast<source_handle*>(as_handle(handle));
    // The library still holds the waveform it hands (its three vectors of this length) while the
    // host copies it; the host's copies of every waveform so far stay until the run ends.
    const std::uint64_t copy = std::uint64_t{count} * sizeof(double);
    // With 8-byte doubles, 1,000,000 samples make copy 8,000,000 bytes; if 16,000,000 are already
    // held, 16 + 8 + 24 million gives 48,000,000 needed.
    const std::uint64_t needed = h->services->held_bytes_ + copy + 3 * copy;
    const std::uint64_t budget = process_memory_bytes();
    if (needed > budget) {
        // Noted on the owning element, which makes its commit fail later; the vector is left as it
        // was.
        h->owner->problems.push_back("the host's copy of its waveform (" + byte_text(copy) + " for " + name +
                                     ") beside the library's own and the " + byte_text(h->services->held_bytes_) +
                                     " the host already holds needs " + byte_text(needed) + ", more than the " +
                                     byte_text(budget) + " this process can have");
        return;
    }
    std::vector<double>& kept = source->vectors[name];
    // A name set before gives back its old bytes first, while kept still has the old size; a new
    // name starts empty and gives back 0. Replacing 1000 samples by 500 changes the count by -8000
    // + 4000.
    h->services->held_bytes_ -= kept.size() * sizeof(double);
    kept.assign(data, data + count);
    h->services->held_bytes_ += copy;
}

void host_services::bind_terminal(void* handle, uint32_t terminal) {
    // The terminals are kept in the order in which the library binds them.
    if (auto* source = host_instance<source_handle>(handle, "bind terminal")) source->terminals.push_back(terminal);
}

// Bindings belong to the element, whose list is later compared with the model's number of sources.
// A binding to a host source is noted as a problem of the element that owns it.
void host_services::bind_source(void* handle, const char* name, void*) {
    host_handle* h = handle ? as_handle(handle) : nullptr;
    if (h && h->what == host_handle::role::element)
        static_cast<element_scope*>(h)->bound_sources.emplace_back(name ? name : "");
    if (h && h->what == host_handle::role::source)
        static_cast<source_handle*>(h)->owner->problems.push_back("a source was bound to a vsiq_source instance");
}

void host_services::commit_instance(void*, void* handle) {
    // Without this mark the elaboration rejects the source as never committed.
    if (auto* source = host_instance<source_handle>(handle, "commit host instance")) source->committed = true;
}

// A name other than num_threads leaves the value untouched, so the library keeps what it had put
// there.
void host_services::query(const char* name, double* value) {
    // The host evaluates every batch on the calling thread.
    if (value && name && std::strcmp(name, "num_threads") == 0) *value = 1.0;
}

// Writes when a stop time has been set; otherwise the library's own value stays as it was.
void host_services::transient_stop_time(void* context, double* stop_time) {
    auto* self = static_cast<host_services*>(context);
    if (self && stop_time && self->transient_stop_) *stop_time = *self->transient_stop_;
}

}  // namespace korvi_host
