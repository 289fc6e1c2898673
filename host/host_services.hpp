// The host's side of the callback table: its context (index 0), the parent handles (index 2),
// the "vsiq_source" instances the I/Q sources create (3, 5, 6, 7, 9, 13), source bindings (11),
// the thread-count query (36) and the transient stop time (46).
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "korvi_library.hpp"
#include "netlist.hpp"
#include "vsiq_source.hpp"

namespace korvi_host {

// Every handle the host gives the library starts with its role, so a callback can tell a parent
// handle from a host instance.
struct host_handle {
    enum class role { element, source };
    explicit host_handle(role r) : what(r) {}
    role what;
};

// Parent handle of one netlist instance while it is committed. Every I/Q instance asks for a host
// instance of the same name, "iq_signaling"; the parent handle tells whose it is.
struct element_scope : host_handle {
    element_scope() : host_handle(role::element) {}
    const model_instance* instance = nullptr;  // null for the handle installed before any commit
    std::vector<std::string> bound_sources;    // host source names, in binding order
    std::vector<const vsiq_source*> created;
    std::vector<std::string> problems;  // callbacks the host could not honour
};

class host_services {
public:
    explicit host_services(std::optional<double> transient_stop) : transient_stop_(transient_stop) {}
    host_services(const host_services&) = delete;
    host_services& operator=(const host_services&) = delete;

    // Installs every callback of the table above, and 28, 29, 30 of the message log, on a batch.
    void install(const korvi_library& library, void* batch);
    // The parent handle for the commit of `instance`; stays valid as long as this object.
    element_scope& scope_for(const model_instance& instance);

private:
    struct source_handle : host_handle {
        source_handle() : host_handle(role::source) {}
        vsiq_source source;
        element_scope* owner = nullptr;
        host_services* services = nullptr;
    };

    static void* create_instance(void* context, const char* name, const char* model, void* parent);
    static void set_real(void* handle, const char* name, double value);
    static void set_text(void* handle, const char* name, const char* value);
    static void set_real_vector(void* handle, const char* name, const double* data, uint32_t count);
    static void bind_terminal(void* handle, uint32_t terminal);
    static void bind_source(void* handle, const char* name, void* zero);
    static void commit_instance(void* context, void* handle);
    static void query(const char* name, double* value);
    static void transient_stop_time(void* context, double* stop_time);

    std::optional<double> transient_stop_;
    element_scope root_;
    std::deque<element_scope> scopes_;  // a deque keeps the handles' addresses stable
    std::deque<source_handle> sources_;
    std::uint64_t held_bytes_ = 0;  // of the waveforms copied from the library
};

}  // namespace korvi_host
