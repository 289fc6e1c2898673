#pragma once
// One device batch driven the way a host drives it, through the C functions of a hook table only:
// model cards, instances named, set and committed, and everything a host asks of the batch after.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "support/hook_table.hpp"

namespace korvi_test {

// One parameter as the host sets it: a real, a text, or the elements of a real vector.
struct setting {
    std::string name;
    std::variant<double, std::string, std::vector<double>> value;
};
using settings = std::vector<setting>;

class batch_driver {
public:
    batch_driver(const hook_table& hooks, void* handle) : c(hooks), batch(handle) {}

    uint32_t add_model() { return c.commit_model(c.new_model(batch)); }

    // A new instance with these parameters, named when a name is given; answers the commit. A refused
    // setting throws: the test meant every value to be taken.
    uint32_t add_instance(uint32_t model, const settings& parameters = {}, const char* name = nullptr);

    // Commits the new values over the instance's run: every member of that run sees them.
    uint32_t modify(uint32_t id, const settings& parameters);

    void break_down() { c.notify(batch, KORVI_EVENT_BREAK_DOWN, ""); }
    uint32_t num_instances() { return c.num_instances(batch); }
    bool detach(uint32_t id) { return c.detach_instance(batch, &id); }
    bool remove(uint32_t id) { return c.delete_instance(batch, &id); }
    bool remove_model(uint32_t model) { return c.delete_model(batch, &model); }
    uint32_t ordinal(uint32_t id) { return c.instance_ordinal(batch, &id); }
    bool less(uint32_t a, uint32_t b) { return c.instance_less(batch, &a, &b); }
    uint32_t request_output(uint32_t id) { return c.request_output(batch, &id); }
    uint32_t cancel_output(uint32_t id) { return c.cancel_output(batch, &id); }
    korvi_routine routine(uint32_t kind) { return c.evaluation_routine(batch, kind); }

    // The instance's value of a real parameter by key; false when the reader answers false.
    bool read(uint32_t id, const char* key, double& value) const {
        return c.get_real(c.read_instance(batch, &id), key, &value);
    }
    // The same, or -1 when the reader answers false.
    double read(uint32_t id, const char* key) const {
        double value = -1.0;
        read(id, key, value);
        return value;
    }
    // The same, throwing when the reader answers false.
    double real(uint32_t id, const char* key) const;
    // The reader answers false for an empty text, which reads back as "".
    std::string text(uint32_t id, const char* name) const;

    const hook_table& c;
    void* batch;

private:
    void set(void* modifier, const setting& s) const;
};

}  // namespace korvi_test
