/*
 * Passes a finished waveform to the host through its callbacks. A short-lived host_source creates
 * the host instance in its constructor, and its methods check for a missing instance or a null
 * callback before each call. The sample tables and parameters go first, then the terminals, and
 * the commit comes last. Nothing is returned, so a failed creation shows only in the messages sent
 * to the host.
 */
#include "models/iq_sources/waveform_hand_off.hpp"

#include <cstdint>

namespace korvi::iq {

namespace {

constexpr const char* no_instance_for_parameter = "Trying to set parameter on non-existing instance";
constexpr const char* no_instance_for_commit = "Trying to commit modifications on non-existing instance";

class host_source {
public:
    // A missing create callback leaves the handle null, which the other methods treat just like a
    // creation that returned null.
    explicit host_source(const host_source_callbacks& host)
        : host_(host),
          handle_(host.create ? host.create(host.context, host_source_instance, host_source_model, host.parent)
                              : nullptr) {}

    void set_vector(const char* name, std::span<const double> values) {
        // An empty table is not sent; neither is any table without an instance.
        if (handle_ == nullptr || values.empty() || host_.set_real_vector == nullptr) return;
        host_.set_real_vector(handle_, name, values.data(), static_cast<uint32_t>(values.size()));
    }

    void set_real(const char* name, double value) {
        // Each setter reports for itself, so a hand-off without an instance sends nine parameter
        // messages and one for the commit.
        if (handle_ == nullptr) return complain(no_instance_for_parameter);
        if (host_.set_real) host_.set_real(handle_, name, value);
    }

    void set_text(const char* name, const char* value) {
        if (handle_ == nullptr) return complain(no_instance_for_parameter);
        if (host_.set_text) host_.set_text(handle_, name, value);
    }

    void bind_terminals() {
        // Returns silently without an instance; the commit that follows still reports it.
        if (handle_ == nullptr || host_.bind_terminal == nullptr) return;
        host_.bind_terminal(handle_, 0);
        host_.bind_terminal(handle_, 1);
    }

    void commit() {
        if (handle_ == nullptr) return complain(no_instance_for_commit);
        if (host_.commit) host_.commit(host_.context, handle_);
    }

private:
    void complain(const char* text) const {
        const uint32_t category = host_.register_category ? host_.register_category("models", 0) : 0;
        if (host_.message_sink) host_.message_sink(category, 4, text, text);
    }

    // Held by reference, so the callbacks must outlive this object. The handle is never released
    // here.
    const host_source_callbacks& host_;
    void* handle_;
};

}  // namespace

void hand_off_waveform(const host_source_callbacks& host, const source_pass_through& parameters,
                       const iq_waveform& waveform) {
    host_source source(host);
    source.set_vector("I_t", waveform.i_samples);
    source.set_vector("Q_t", waveform.q_samples);
    source.set_vector("times", waveform.times);
    source.set_real("fc", parameters.fc);
    source.set_real("td", parameters.td);
    source.set_real("V0", parameters.V0);
    source.set_real("V", parameters.V);
    source.set_real("ALPHA", parameters.ALPHA);
    source.set_real("THETA", parameters.THETA);
    source.set_real("noisefile", parameters.noisefile);
    // An empty noisevec is skipped without a message, whereas fundname below is passed on
    // unchecked, even when null.
    source.set_vector("noisevec", parameters.noisevec);
    source.set_text("fundname", parameters.fundname);
    source.set_real("tone", parameters.tone);
    source.bind_terminals();
    source.commit();
}

}  // namespace korvi::iq
