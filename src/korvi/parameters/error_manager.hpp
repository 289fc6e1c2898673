#pragma once
// The one road of every diagnostic to the host: the error manager interface, the process-wide proxy
// that forwards to the host's message callbacks, and the one process-wide message lock.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "korvi_models.h"

namespace korvi {

enum severity : uint32_t {
    severity_information = KORVI_SEVERITY_INFORMATION,
    severity_warning = KORVI_SEVERITY_WARNING,
    severity_error = KORVI_SEVERITY_ERROR,
};

// The virtual operations stand in the order a host compiled against these headers relies on:
// report first, then the destructor.
class error_manager {
public:
    virtual void report(uint32_t category, uint32_t severity, const std::string& text, const void* key) = 0;
    virtual ~error_manager();
    virtual int32_t register_category(const std::string& name, uint32_t parent) = 0;
    virtual int32_t category_notify(uint32_t category, uint32_t number) = 0;
    virtual int32_t category_query(uint32_t category) = 0;
    virtual bool is_enabled(uint32_t category, uint32_t severity) = 0;
    virtual const void* message_key(const std::string& template_text);
    virtual std::string category_text(uint32_t category) = 0;
    virtual bool value_notify(double value, bool flag) = 0;
    virtual int32_t int_notify_a(int32_t value) = 0;
    virtual int32_t int_notify_b(int32_t value) = 0;

protected:
    // Category 1 stands for "the current category": the top of the stack, or 0 when it is empty.
    // Nothing pushes onto the stack here, so a 1 always reaches the host as 0.
    uint32_t current_category(uint32_t category) const;

private:
    std::vector<uint32_t> category_stack_;
};

// Forwards every operation to the host callback installed under its index. Process-wide: a callback
// installed through any batch serves every batch.
class error_manager_proxy final : public error_manager {
public:
    void report(uint32_t category, uint32_t severity, const std::string& text, const void* key) override;
    int32_t register_category(const std::string& name, uint32_t parent) override;
    int32_t category_notify(uint32_t category, uint32_t number) override;
    int32_t category_query(uint32_t category) override;
    bool is_enabled(uint32_t category, uint32_t severity) override;
    const void* message_key(const std::string& template_text) override;
    std::string category_text(uint32_t category) override;
    bool value_notify(double value, bool flag) override;
    int32_t int_notify_a(int32_t value) override;
    int32_t int_notify_b(int32_t value) override;

    // True when the index is one of the eleven process-wide callbacks; the value is then stored.
    bool install(uint32_t index, void* value);

    // The raw host callbacks, for the one path that reports to the host without the message path.
    korvi_cb_register_category host_register_category() const;
    korvi_cb_message_sink host_message_sink() const;

private:
    template <class F>
    F callback(uint32_t index) const;

    // Written by the host's callback setter, read by message paths on any thread.
    std::atomic<void*> stored_27_{nullptr};
    std::atomic<void*> register_category_{nullptr};
    std::atomic<void*> category_notify_{nullptr};
    std::atomic<void*> category_query_{nullptr};
    std::atomic<void*> message_filter_{nullptr};
    std::atomic<void*> message_sink_{nullptr};
    std::atomic<void*> message_key_{nullptr};
    std::atomic<void*> category_text_{nullptr};
    std::atomic<void*> value_notify_{nullptr};
    std::atomic<void*> int_notify_a_{nullptr};
    std::atomic<void*> int_notify_b_{nullptr};

    std::atomic<void*>* cell(uint32_t index);
};

error_manager_proxy& the_error_manager();

// Serialises every hand-over of a finished message to the host: the host sees one message at a time.
// Recursive, because a host's message sink may call back into the library (commit another batch's
// instance, break it down) and the messages of that call are handed over inside the first one on
// the same thread; other threads wait until the outermost hand-over returns.
std::recursive_mutex& message_lock();

}  // namespace korvi
