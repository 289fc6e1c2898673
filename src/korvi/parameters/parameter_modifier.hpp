#pragma once
// How the host creates and changes model cards and instances: it names the card or instance, sets
// parameters one call at a time, and commits. Setters answer a status code:
//   1 accepted, 0 an instance parameter a model card ignores, -1 refused, -2 a text for a real.
#include <cstdint>
#include <string>
#include <string_view>

#include "korvi/host_interface.hpp"
#include "korvi/model_types.hpp"
#include "korvi/parameters/message_path.hpp"
#include "korvi/parameters/parameter_descriptor.hpp"
#include "korvi/parameters/record_commits.hpp"
#include "korvi/parameters/value_text.hpp"
#include "korvi_models.h"

namespace korvi {

class device_batch_base;

inline constexpr int32_t status_accepted = KORVI_STATUS_ACCEPTED;
inline constexpr int32_t status_ignored = KORVI_STATUS_IGNORED;
inline constexpr int32_t status_refused = KORVI_STATUS_REFUSED;
inline constexpr int32_t status_not_valid = KORVI_STATUS_NOT_VALID;

// The virtual operations stand in the order hosts call them by position.
class parameter_modifier_base {
public:
    virtual ~parameter_modifier_base();
    virtual int32_t set_real(const char* name, double value) = 0;
    virtual int32_t set_integer(const char* name, int32_t value) = 0;
    virtual int32_t set_text(const char* name, const char* value) = 0;
    virtual int32_t set_inherited(void* unused, const char* type_name) = 0;
    virtual int32_t set_bool(const char* name, bool value) = 0;
    virtual int32_t set_vector_element(const char* name, double value, uint32_t index) = 0;
    virtual bool no_operation();
    virtual int32_t set_text_vector_element(const char* name, const char* value, uint32_t index) = 0;
    virtual int32_t resize_vector(const char* name, uint32_t length) = 0;
    virtual int32_t set_unsupported_kind(const char* name, void* value, uint32_t index);
    virtual uint32_t commit_model();
    virtual uint32_t commit_instance();
    virtual uint32_t is_instance_modifier() const = 0;
    virtual bool is_modifying_existing() const = 0;
    virtual bool set_setup_argument(uint32_t argument);
    virtual uint32_t has_parameter(const char* name) const;
    virtual void set_name(const char* name) = 0;
    virtual uint32_t last_result() const;
    virtual device_batch_base* batch() const = 0;

protected:
    // The outcome of the last instance set-up (1 on success); 0 when a new card or instance begins.
    uint32_t result_ = 0;
};

// What the batch began on its model modifier.
enum class card_state : uint32_t { new_card = 0, existing_card = 1 };

// What the batch began on its instance modifier; committed from its commit until the next begin.
enum class instance_state : uint32_t { committed = 0, new_instance = 1, existing_instance = 2 };

// The setters common to both modifiers, over the record R the modifier works on. Derived supplies
// the answer for a name that R does not hold (unknown_answer) and for set_bool (unknown_bool_answer).
template <class R, class Derived>
class record_modifier : public parameter_modifier_base {
protected:
    using descriptor = parameter_descriptor<R>;

public:
    explicit record_modifier(host_interface& host) : host_(host) {}

    int32_t set_real(const char* name, double value) override {
        if (name == nullptr) return status_refused;
        const int stored = descriptor::store_real(working_, name, value);
        if (stored == 2) range_message(name, value);
        if (stored != 0) return status_accepted;
        switch (descriptor::kind_of(name)) {
            case parameter_kind::scalar: return set_text(name, real_to_text(value).c_str());
            case parameter_kind::vector: return status_refused;
            case parameter_kind::none: break;
        }
        return derived().unknown_answer(name);
    }

    int32_t set_integer(const char* name, int32_t value) override {
        if (name == nullptr) return status_refused;
        const int stored = descriptor::store_real(working_, name, static_cast<double>(value));
        if (stored == 2) range_message(name, value);
        if (stored != 0) return status_accepted;
        // Integers are never turned into text.
        return derived().unknown_answer(name);
    }

    int32_t set_bool(const char* name, bool value) override {
        if (name == nullptr) return status_refused;
        const int stored = descriptor::store_real(working_, name, value ? 1.0 : 0.0);
        if (stored == 2) range_message(name, value);
        if (stored != 0) return status_accepted;
        return derived().unknown_bool_answer(name);
    }

    int32_t set_text(const char* name, const char* value) override {
        if (name == nullptr || value == nullptr) return status_refused;
        if (descriptor::store_text(working_, name, value)) return status_accepted;
        switch (descriptor::kind_of(name)) {
            case parameter_kind::scalar:
                emit_message(host_.messages(), severity_error, "$1=$2 not valid",
                             {std::string_view(name), std::string_view(value)});
                return status_not_valid;
            case parameter_kind::vector: return status_refused;
            case parameter_kind::none: break;
        }
        return derived().unknown_answer(name);
    }

    int32_t set_inherited(void*, const char* type_name) override {
        emit_message(host_.messages(), severity_error, "inherited parameter type $1 not recognized",
                     {std::string_view(type_name ? type_name : "")});
        return status_refused;
    }

    int32_t set_vector_element(const char* name, double value, uint32_t index) override {
        if (name == nullptr) return status_refused;
        return set_element(name, descriptor::find_real_vector(working_, name), value, index);
    }

    int32_t set_text_vector_element(const char* name, const char* value, uint32_t index) override {
        if (name == nullptr || value == nullptr) return status_refused;
        return set_element(name, descriptor::find_text_vector(working_, name), value, index);
    }

    void set_name(const char* name) override {
        if (name == nullptr) return;
        name_ = name;
        host_.messages().context_text = name_;
    }

    const R& working() const { return working_; }
    R& working() { return working_; }
    const std::string& name() const { return name_; }

protected:
    // An index at or past the end appends exactly one element.
    template <class E, class V>
    int32_t set_element(const char* name, std::vector<E>* vector, const V& value, uint32_t index) {
        if (vector == nullptr) return derived().unknown_answer(name);
        if (index < vector->size())
            (*vector)[index] = value;
        else
            vector->emplace_back(value);
        return status_accepted;
    }

    template <class V>
    void range_message(const char* name, V value) {
        const std::string range = descriptor::range_text(name);
        emit_message(host_.messages(), severity_warning, "parameter $1 (=$2) is outside the range $3.",
                     {std::string_view(name), value, std::string_view(range)});
    }

    Derived& derived() { return static_cast<Derived&>(*this); }

    R working_{};
    host_interface& host_;
    std::string name_;
};

template <class M>
class model_parameter_modifier final : public record_modifier<model_parameters<M>, model_parameter_modifier<M>> {
    using base = record_modifier<model_parameters<M>, model_parameter_modifier<M>>;
    using instance_descriptor = parameter_descriptor<instance_parameters<M>>;

public:
    model_parameter_modifier(host_interface& host, record_commits<M>& commits) : base(host), commits_(commits) {}

    // A new card starts from the default record.
    void begin_new() {
        state_ = card_state::new_card;
        this->result_ = 0;
        this->working_ = model_parameters<M>{};
    }

    // An existing card starts from its stored record.
    void begin_existing(uint32_t model, const model_parameters<M>& stored) {
        state_ = card_state::existing_card;
        this->working_ = stored;
        target_model_ = model;
    }

    card_state state() const { return state_; }
    uint32_t target_model() const { return target_model_; }

    int32_t resize_vector(const char* name, uint32_t) override {
        if (name == nullptr) return status_refused;
        if (is_instance_parameter(name)) return status_ignored;
        emit_message(this->host_.messages(), severity_warning, "$1 is not a vector.", {std::string_view(name)});
        return status_refused;
    }

    uint32_t commit_model() override { return commits_.commit_card(*this); }
    uint32_t is_instance_modifier() const override { return 0; }
    bool is_modifying_existing() const override { return state_ == card_state::existing_card; }
    device_batch_base* batch() const override { return &commits_.owner(); }

    // The answers record_modifier asks for a name the card's record lacks.
    int32_t unknown_answer(const char* name) const {
        return is_instance_parameter(name) ? status_ignored : status_refused;
    }

    int32_t unknown_bool_answer(const char* name) {
        if (is_instance_parameter(name)) return status_ignored;
        emit_message(this->host_.messages(), severity_warning, "parameter $1 not recognized", {std::string_view(name)});
        return status_refused;
    }

private:
    static bool is_instance_parameter(const char* name) {
        return instance_descriptor::kind_of(name) != parameter_kind::none;
    }

    record_commits<M>& commits_;
    card_state state_ = card_state::new_card;
    uint32_t target_model_ = 0;
};

template <class M>
class instance_parameter_modifier final
    : public record_modifier<instance_parameters<M>, instance_parameter_modifier<M>> {
    using base = record_modifier<instance_parameters<M>, instance_parameter_modifier<M>>;
    using descriptor = parameter_descriptor<instance_parameters<M>>;

public:
    instance_parameter_modifier(host_interface& host, record_commits<M>& commits) : base(host), commits_(commits) {}

    // A new instance `id` of model entry `model` starts from the default record.
    void begin_new(uint32_t model, uint32_t id) {
        state_ = instance_state::new_instance;
        this->result_ = 0;
        setup_argument_ = 0;
        this->working_ = instance_parameters<M>{};
        target_model_ = model;
        id_ = id;
    }

    // An existing instance starts from the record of its run.
    void begin_existing(uint32_t model, uint32_t id, const instance_parameters<M>& stored) {
        state_ = instance_state::existing_instance;
        this->working_ = stored;
        target_model_ = model;
        id_ = id;
    }

    // Ends what the batch began and answers it; the modifier stands committed until the next begin,
    // so a second commit without a begin finds nothing to do, even when the set-up threw.
    instance_state finish_commit() {
        const instance_state begun = state_;
        state_ = instance_state::committed;
        return begun;
    }

    void record_result(uint32_t setup_result) { this->result_ = setup_result; }

    instance_state state() const { return state_; }
    uint32_t target_model() const { return target_model_; }
    uint32_t id() const { return id_; }

    int32_t resize_vector(const char* name, uint32_t length) override {
        if (name == nullptr) return status_refused;
        if (std::vector<double>* vector = descriptor::find_real_vector(this->working_, name)) {
            vector->resize(length, 0.0);
            return status_accepted;
        }
        const std::string description = not_a_vector_description(name);
        emit_message(this->host_.messages(), severity_warning, "$1 is not a vector.", {std::string_view(description)});
        return status_refused;
    }

    uint32_t commit_instance() override { return commits_.commit_instance(*this); }
    uint32_t is_instance_modifier() const override { return 1; }
    bool is_modifying_existing() const override { return state_ == instance_state::existing_instance; }

    bool set_setup_argument(uint32_t argument) override {
        setup_argument_ = argument;
        return true;
    }

    uint32_t has_parameter(const char* name) const override {
        return name != nullptr && descriptor::kind_of(name) != parameter_kind::none ? 1 : 0;
    }

    device_batch_base* batch() const override { return &commits_.owner(); }

    // The answers record_modifier asks for a name the instance's record lacks.
    static int32_t unknown_answer(const char*) { return status_refused; }
    static int32_t unknown_bool_answer(const char*) { return status_refused; }

private:
    static std::string not_a_vector_description(std::string_view name) {
        const bool positional = name.find("VALUE") == std::string_view::npos && !name.empty() && name.back() == '_';
        return positional ? std::string("positional parameter") : "parameter " + std::string(name);
    }

    record_commits<M>& commits_;
    instance_state state_ = instance_state::committed;
    uint32_t target_model_ = 0;
    uint32_t id_ = 0;
    uint32_t setup_argument_ = 0;
};

}  // namespace korvi
