/*
 * Turns lists of settings into the C calls of a device batch and reads values back. A new or
 * existing instance is first opened as a modifier, then takes its settings in list order, and is
 * committed last, which yields the id returned to the test. Both ways of writing share one setter,
 * which throws on a refused value before the commit is reached.
 */
#include "support/batch_driver.hpp"

#include <stdexcept>

namespace korvi_test {

uint32_t batch_driver::add_instance(uint32_t model, const settings& parameters, const char* name) {
    void* modifier = c.new_instance(batch, &model);
    if (name != nullptr) c.set_name(modifier, name);
    for (const setting& s : parameters) set(modifier, s);
    return c.commit_instance(modifier);
}

uint32_t batch_driver::modify(uint32_t id, const settings& parameters) {
    void* modifier = c.modify_instance(batch, &id);
    for (const setting& s : parameters) set(modifier, s);
    return c.commit_instance(modifier);
}

double batch_driver::real(uint32_t id, const char* key) const {
    double value = 0.0;
    if (!read(id, key, value)) throw std::runtime_error(std::string("no real ") + key);
    return value;
}

std::string batch_driver::text(uint32_t id, const char* name) const {
    const char* value = nullptr;
    return c.get_text(c.read_instance(batch, &id), name, &value) ? value : "";
}

void batch_driver::set(void* modifier, const setting& s) const {
    int32_t status = 1;
    if (const double* real = std::get_if<double>(&s.value)) {
        status = c.set_real(modifier, s.name.c_str(), *real);
    } else if (const std::string* text = std::get_if<std::string>(&s.value)) {
        status = c.set_text(modifier, s.name.c_str(), text->c_str());
    } else {
        const auto& elements = std::get<std::vector<double>>(s.value);
        // Elements go in by index and the loop ends at the first refusal. An empty vector makes no
        // call and counts as accepted.
        for (uint32_t i = 0; i < elements.size() && status == 1; ++i)
            status = c.set_vector_element(modifier, s.name.c_str(), elements[i], i);
    }
    if (status != 1) throw std::runtime_error("parameter " + s.name + " refused");
}

}  // namespace korvi_test
