// korvi_iq: the simulator's side of an I/Q source's commit. The library creates one
// "vsiq_source" through host callback 3, fills it with the waveform and the pass-through
// parameters, binds its terminals 0 and 1 and commits it; what it receives is played back.
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "batch_setup.hpp"
#include "instance_advice.hpp"
#include "iq_playback.hpp"
#include "korvi_client/file_stem.hpp"
#include "korvi_client/standard_output_capture.hpp"
#include "korvi_glue.h"
#include "library_messages.hpp"

// The parameter is a mutable char*, so callers pass data() of a non-const std::string.
extern "C" int cm_message_send(char* message);

using namespace korvi_ngspice;

// The callbacks reach this object by address, as the host context and through source.owner, so it
// must not move once install has run; korvi_iq_commit therefore creates it on the heap first.
struct korvi_iq_instance {
    double stop_time = 0.0;
    iq_playback playback;
    // The one host instance the library may create; its address is the handle.
    struct vsiq_source {
        korvi_iq_instance* owner = nullptr;
    } source;
    // Both must be true before playback_problem accepts the source: created is set when the handle
    // is given out, committed when the library commits that handle.
    bool created = false, committed = false;
    std::vector<uint32_t> terminals;
    std::string problem;  // what the host could not honour
};

namespace {

// A null handle gives a null owner, which turns the callbacks below into no-ops. For the one valid
// handle, create_instance sets the owner before the library sees the address.
korvi_iq_instance* owner_of(void* handle) {
    return handle ? static_cast<korvi_iq_instance::vsiq_source*>(handle)->owner : nullptr;
}

// A refusal returns null and leaves its reason in problem, which playback_problem reads once the
// commit is over.
void* create_instance(void* context, const char*, const char* model, void*) {
    auto* self = static_cast<korvi_iq_instance*>(context);
    if (std::strcmp(model ? model : "", "vsiq_source") != 0) {
        self->problem = std::string("ngspice has no host model \"") + (model ? model : "") + "\"";
        return nullptr;
    }
    // There is one slot, so a second source would overwrite the tables of the first. The recorded
    // problem fails the whole commit, even if the first source was committed properly.
    if (self->created) {
        self->problem = "the library asked for a second vsiq_source";
        return nullptr;
    }
    self->created = true;
    self->source.owner = self;
    return &self->source;
}

// ALPHA, THETA, noisefile, noisevec, fundname and tone are kept by a vsiq_source, not played.
void set_real(void* handle, const char* name, double value) {
    // Names are compared exactly, so "V" and "V0" stay apart. Other names are ignored without a
    // problem, and a setting that is not handed over keeps its default in iq_playback.
    korvi_iq_instance* self = owner_of(handle);
    if (!self || !name) return;
    iq_playback& p = self->playback;
    if (std::strcmp(name, "fc") == 0)
        p.fc = value;
    else if (std::strcmp(name, "td") == 0)
        p.td = value;
    else if (std::strcmp(name, "V0") == 0)
        p.v0 = value;
    else if (std::strcmp(name, "V") == 0)
        p.v = value;
}

// Text has no effect on the playback, so it is dropped without recording a problem.
void set_text(void*, const char*, const char*) {}

void set_real_vector(void* handle, const char* name, const double* data, uint32_t count) {
    korvi_iq_instance* self = owner_of(handle);
    if (!self || !name || !data) return;
    iq_playback& p = self->playback;
    std::vector<double>* into = std::strcmp(name, "I_t") == 0     ? &p.i
                                : std::strcmp(name, "Q_t") == 0   ? &p.q
                                : std::strcmp(name, "times") == 0 ? &p.times
                                                                  : nullptr;
    // The values are copied, so playback does not depend on the library's buffer after this call.
    // A name handed over twice keeps only the later table, and a count of 0 leaves it empty.
    if (into) into->assign(data, data + count);
}

// Terminals are kept in the order of the calls, duplicates included; playback_problem passes the
// list on to be judged.
void bind_terminal(void* handle, uint32_t terminal) {
    if (korvi_iq_instance* self = owner_of(handle)) self->terminals.push_back(terminal);
}

void commit_host_instance(void*, void* handle) {
    if (korvi_iq_instance* self = owner_of(handle)) self->committed = true;
}

// Answers with the value korvi_iq_commit stored, which must therefore be set before the commit
// starts.
void transient_stop_time(void* context, double* stop_time) {
    if (context && stop_time) *stop_time = static_cast<korvi_iq_instance*>(context)->stop_time;
}

// Empty when what the library handed over can be played.
std::string playback_problem(const korvi_iq_instance& s) {
    // The recorded reason comes first: a refused creation also leaves created false, and the
    // general message below would hide why.
    if (!s.problem.empty()) return s.problem;
    if (!s.created || !s.committed) return "the library committed no vsiq_source";
    const iq_playback& p = s.playback;
    // The sizes are passed as received, because waveform() would already have cut them to the
    // shortest and hidden a mismatch.
    return korvi::client::vsiq_problem(p.i.size(), p.q.size(), p.times.data(), p.times.size(), s.terminals);
}

// Must run before logged_commit, so that the callbacks are in place when the library starts
// creating the source.
void install(const library_access& library, void* batch, korvi_iq_instance* self) {
    korvi::client::batch_callbacks callbacks{library.set_host_callback, batch};
    callbacks.install<KORVI_CB_HOST_CONTEXT>(self);
    callbacks.install<KORVI_CB_PARENT_HANDLE>(nullptr);
    callbacks.install<KORVI_CB_CREATE_INSTANCE>(&create_instance);
    callbacks.install<KORVI_CB_SET_REAL>(&set_real);
    callbacks.install<KORVI_CB_SET_TEXT>(&set_text);
    callbacks.install<KORVI_CB_SET_REAL_VECTOR>(&set_real_vector);
    callbacks.install<KORVI_CB_BIND_TERMINAL>(&bind_terminal);
    callbacks.install<KORVI_CB_COMMIT_INSTANCE>(&commit_host_instance);
    callbacks.install<KORVI_CB_TRANSIENT_STOP_TIME>(&transient_stop_time);
}

// The library's standard output during the commit (a bit file's echo runs to a line per symbol)
// goes to <instance>.log in the run's folder, and one line names it. The library's messages wait
// until the descriptor is given back, so none of them lands in the log.
committed_instance logged_commit(const library_access& library, void* batch, const std::string& model,
                                 const std::string& instance, const korvi_parameter* parameters, size_t count) {
    // Declared before capture and so destroyed after it: the kept messages are shown only once the
    // capture is gone, even when commit_instance throws.
    held_messages held;
    const std::filesystem::path log = korvi::client::file_stem(instance) + ".log";
    std::optional<korvi::client::standard_output_capture> capture;
    std::string line;
    try {
        capture.emplace(log);
    } catch (const std::runtime_error& e) {
        // A log that cannot be opened does not stop the commit; capture stays empty and this line
        // tells the user where the output goes instead.
        line = instance + ": " + e.what() + "; the library's standard output stays on ngspice's";
    }
    committed_instance committed = commit_instance(library, batch, model, instance, parameters, count);
    // finish() comes before the line is sent, so the line cannot land in the log it names. With 0
    // captured lines nothing is announced.
    if (capture)
        if (std::size_t lines = capture->finish()) line = korvi::client::commit_log_line(instance, lines, log);
    if (!line.empty()) cm_message_send(line.data());
    return committed;
}

}  // namespace

// Commits into a local batch and returns only the playback object, whose tables are copies. The
// caller owns the result and gives it back through korvi_iq_release; every null answer comes with
// a reason in *problem.
extern "C" korvi_iq_instance* korvi_iq_commit(const char* instance, const char* model,
                                              const korvi_parameter* parameters, size_t count, double stop_time,
                                              const korvi_analysis* analysis, const char** problem) {
    try {
        std::string why;
        const library_access* library = korvi_library(why);
        if (!library) {
            *problem = refusal_text(why);
            return nullptr;
        }
        std::string model_name = model ? model : "";
        // Checked before a batch is requested. A null model has become "" and is refused here as
        // well.
        if (model_name != "psk_iq_source" && model_name != "qam_iq_source" && model_name != "cpm_iq_source") {
            *problem =
                refusal_text("model must be psk_iq_source, qam_iq_source or cpm_iq_source, not \"" + model_name + "\"");
            return nullptr;
        }
        owned_batch batch(*library, library->get_device_batch(model_name.c_str()));
        auto self = std::make_unique<korvi_iq_instance>();
        self->stop_time = stop_time;
        install(*library, batch.get(), self.get());
        committed_instance committed =
            logged_commit(*library, batch.get(), model_name, instance ? instance : "", parameters, count);
        // The host's side is examined only when the library reported no problem, so the library's
        // own reason takes precedence.
        std::string host_side = committed.problem.empty() ? playback_problem(*self) : std::string();
        if (!committed.problem.empty() || !host_side.empty()) {
            *problem = refusal_text(committed.problem.empty() ? host_side : committed.problem);
            return nullptr;
        }
        if (analysis) {
            // Points into self->playback, which must stay unchanged until print_advice returns.
            korvi::client::vsiq_waveform handed = self->playback.waveform();
            print_advice(*library, batch.get(), committed.id, model_name, instance, analysis_of(*analysis), &handed,
                         parameters, count);
        }
        return self.release();
    } catch (const std::bad_alloc&) {
        *problem = "out of memory while committing the instance";
        // The reason is a string literal, so reporting it needs no further memory.
        return nullptr;
    }
}

// The source must not be null; it is dereferenced unchecked, here and in korvi_iq_next_sample.
extern "C" double korvi_iq_value(const korvi_iq_instance* source, double t) { return source->playback.value(t); }

extern "C" double korvi_iq_next_sample(const korvi_iq_instance* source, double t) {
    return source->playback.next_sample(t);
}

// Null is allowed, so the answer of a refused commit may be passed in.
extern "C" void korvi_iq_release(korvi_iq_instance* source) { delete source; }
