#pragma once
// device_batch<M>: every model card and instance of model type M. Instances whose parameter records
// are equal share one run; an instance is a position inside its run. Committed instances wait in
// pending runs until the host announces the batch break-down.
#include <algorithm>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "boundary/host_interface.hpp"
#include "korvi/device_batch_base.hpp"
#include "korvi/evaluation.hpp"
#include "korvi/model_types.hpp"
#include "korvi/no_throw.hpp"
#include "korvi/parameters/message_format.hpp"
#include "korvi/parameters/message_path.hpp"
#include "korvi/parameters/parameter_modifier.hpp"
#include "korvi/parameters/parameter_reader.hpp"
#include "korvi/topology.hpp"

namespace korvi {

inline constexpr uint32_t none = 0xFFFFFFFFu;
inline constexpr int32_t free_list_end = 0x7fffffff;

template <class M>
struct instance_run {
    instance_parameters<M> parameters;
    uint32_t count;
};

struct pending_placement {
    uint32_t run_index;
    uint32_t count;
};

template <class M>
struct model_entry {
    using record = instance_parameters<M>;
    using pending_map = std::multimap<record, pending_placement, record_less<record>>;

    model_parameters<M> parameters;
    std::vector<instance_run<M>> runs;
    pending_map pending;
    // Pending runs by run index, so an instance in a pending run is found without a search.
    std::map<uint32_t, typename pending_map::iterator> pending_by_run;
    // (run index, position) of the members whose outputs the host asked for.
    std::set<std::pair<uint32_t, uint32_t>> output_requests;

    // One past every run index in use, listed or pending: new runs never share an index.
    uint32_t next_run_index() const {
        const auto listed = static_cast<uint32_t>(runs.size());
        return pending_by_run.empty() ? listed : std::max(listed, pending_by_run.rbegin()->first + 1);
    }
};

struct instance_slot {
    const void* owner = nullptr;  // the batch; null while the slot is free
    int32_t model = -1;
    int32_t run = -1;
    uint32_t position = none;  // in a free slot: the next free id
};

template <class M>
class device_batch final : public device_batch_base {
    using record = instance_parameters<M>;
    using descriptor = parameter_descriptor<record>;
    friend class model_parameter_modifier<M>;
    friend class instance_parameter_modifier<M>;

public:
    device_batch() : host_(M::name), model_modifier_(std::make_unique<model_parameter_modifier<M>>(host_, *this)) {}

    const topology_base* get_topology(uint32_t variant) const override {
        if (variant == 0) return &topology<M, 0>::instance();
        if (variant == 1) return &topology<M, 1>::instance();
        return nullptr;
    }

    uint32_t num_instances() override {
        if (count_dirty_ != 0) {
            uint32_t total = 0;
            for (const auto& entry : entries_)
                for (const auto& run : entry.runs) total += run.count;
            count_total_ = total;
            count_dirty_ = 0;
        }
        return count_total_;
    }

    uint32_t preferred_evaluation_kind(uint32_t kind_a, uint32_t kind_b) const override {
        return choose_evaluation_kind(M::evaluation().ranks, kind_a, kind_b);
    }

    parameter_modifier_base* new_model() override {
        model_modifier_->state = 0;
        model_modifier_->result = 0;
        model_modifier_->working_ = model_parameters<M>{};
        return model_modifier_.get();
    }

    parameter_modifier_base* new_instance(const uint32_t* model) override {
        return answer_or<parameter_modifier_base*>(nullptr, [&]() -> parameter_modifier_base* {
            if (!valid_model(model)) return nullptr;
            if (!instance_modifier_) instance_modifier_ = std::make_unique<instance_parameter_modifier<M>>(host_, *this);
            uint32_t id;
            if (free_head_ != free_list_end) {
                id = static_cast<uint32_t>(free_head_);
                free_head_ = static_cast<int32_t>(slots_[id].position);
            } else {
                id = static_cast<uint32_t>(slots_.size());
                slots_.emplace_back();
            }
            slots_[id] = instance_slot{};
            auto& modifier = *instance_modifier_;
            modifier.state = 1;
            modifier.result = 0;
            modifier.setup_argument_ = 0;
            modifier.working_ = record{};
            modifier.target_model_ = *model;
            modifier.id_ = id;
            count_dirty_ = 1;
            return &modifier;
        });
    }

    parameter_modifier_base* modify_model(const uint32_t* model) override {
        if (!valid_model(model)) return nullptr;
        model_modifier_->state = 1;
        model_modifier_->working_ = entries_[*model].parameters;
        model_modifier_->target_model_ = *model;
        return model_modifier_.get();
    }

    parameter_modifier_base* modify_instance(const uint32_t* id) override {
        return answer_or<parameter_modifier_base*>(nullptr, [&]() -> parameter_modifier_base* {
            const record* stored = find_record(id);
            if (stored == nullptr) return nullptr;
            if (!instance_modifier_) instance_modifier_ = std::make_unique<instance_parameter_modifier<M>>(host_, *this);
            auto& modifier = *instance_modifier_;
            modifier.state = 2;
            modifier.working_ = *stored;
            modifier.target_model_ = static_cast<uint32_t>(slots_[*id].model);
            modifier.id_ = *id;
            return &modifier;
        });
    }

    // The readers look their record up again at every query: a reader kept past a change of the
    // batch answers from the record as it is then, or false once its card or instance is gone.
    parameter_reader_base* read_model(const uint32_t* model) override {
        model_reader_.aim(valid_model(model) ? model_locator{&model_record_at, this, *model} : model_locator{});
        return &model_reader_;
    }

    // An id that names no stored record leaves the reader answering false to everything.
    parameter_reader_base* read_instance(const uint32_t* id) override {
        instance_reader_.aim(id != nullptr ? instance_locator{&instance_record_at, this, *id} : instance_locator{});
        return &instance_reader_;
    }

    uint32_t instance_ordinal(const uint32_t* id) const override {
        const instance_slot* slot = live_slot(id);
        if (slot == nullptr) return 0;
        uint32_t ordinal = 0;
        for (int32_t m = 0; m < slot->model; ++m)
            for (const auto& run : entries_[static_cast<size_t>(m)].runs) ordinal += run.count;
        const auto& runs = entries_[static_cast<size_t>(slot->model)].runs;
        const size_t before = std::min(runs.size(), static_cast<size_t>(slot->run));
        for (size_t r = 0; r < before; ++r) ordinal += runs[r].count;
        return ordinal + slot->position;
    }

    bool detach_instance(const uint32_t* id) override {
        return answer_or<bool>(false, [&]() -> bool {
            instance_slot* slot = listed_member(id);
            if (slot == nullptr) return false;
            auto& entry = entries_[static_cast<size_t>(slot->model)];
            const auto r = static_cast<size_t>(slot->run);
            if (entry.runs[r].count == 1) return false;
            entry.runs[r].count -= 1;
            const uint32_t p = slot->position;
            close_gap(*slot, p, entry.runs[r].count - p);
            // Past any pending run index, so the pending runs keep their places in the list.
            const uint32_t new_run = entry.next_run_index();
            entry.runs.resize(new_run, instance_run<M>{record{}, 0});
            entry.runs.push_back(instance_run<M>{entry.runs[r].parameters, 1});
            slot->run = static_cast<int32_t>(new_run);
            slot->position = 0;
            return true;
        });
    }

    bool delete_instance(const uint32_t* id) override {
        instance_slot* slot = listed_member(id);
        if (slot == nullptr) return false;
        auto& entry = entries_[static_cast<size_t>(slot->model)];
        auto& run = entry.runs[static_cast<size_t>(slot->run)];
        run.count -= 1;
        const uint32_t p = slot->position;
        const instance_slot removed = *slot;
        *slot = instance_slot{};
        close_gap(removed, p, run.count - p);
        count_dirty_ = 1;
        slot->position = static_cast<uint32_t>(free_head_);
        free_head_ = static_cast<int32_t>(*id);
        return true;
    }

    // An index already freed is refused: freeing it twice would hand one entry to two new cards.
    bool delete_model(const uint32_t* model) override {
        if (!valid_model(model)) return false;
        if (std::find(free_models_.begin(), free_models_.end(), *model) != free_models_.end()) return false;
        free_models_.push_back(*model);
        return true;
    }

    void notify(int32_t code, const char*) override {
        or_nothing([&] {
            if (code == 1) break_down();
        });
    }

    evaluation_routine get_evaluation_routine(uint32_t kind) const override {
        return kind < num_evaluation_kinds ? M::evaluation().routines[kind] : &no_evaluation;
    }

    bool instance_less(const uint32_t* id_a, const uint32_t* id_b) const override {
        const instance_slot* a = any_slot(id_a);
        const instance_slot* b = any_slot(id_b);
        if (a == nullptr || b == nullptr) return false;
        if (a->model != b->model) return a->model < b->model;
        if (a->run != b->run) return a->run < b->run;
        return static_cast<int32_t>(a->position) < static_cast<int32_t>(b->position);
    }

    void* set_host_callback(uint32_t index, void* value) override { return host_.set_host_callback(index, value); }

    uint32_t dump_instance(const uint32_t* id) override;

    uint32_t request_output(const uint32_t* id) override {
        return answer_or<uint32_t>(0u, [&]() -> uint32_t {
            const instance_slot* slot = listed_member(id);
            if (slot == nullptr) return 0;
            entries_[static_cast<size_t>(slot->model)].output_requests.emplace(static_cast<uint32_t>(slot->run),
                                                                               slot->position);
            return 1;
        });
    }

    uint32_t cancel_output(const uint32_t* id) override {
        const instance_slot* slot = listed_member(id);
        if (slot == nullptr) return 0;
        entries_[static_cast<size_t>(slot->model)].output_requests.erase(
            {static_cast<uint32_t>(slot->run), slot->position});
        return 1;
    }

    uint32_t clear_output_requests() override {
        for (auto& entry : entries_) entry.output_requests.clear();
        return 1;
    }

    const char* model_type_name() const override { return M::name; }

    // What the evaluation routines walk: model entries, their runs, their output requests.
    const std::vector<model_entry<M>>& model_entries() const { return entries_; }

    host_interface& host() { return host_; }

    static const device_batch& from_host(const void* batch) {
        return static_cast<const device_batch&>(*static_cast<const device_batch_base*>(batch));
    }

private:
    uint32_t commit_model(model_parameter_modifier<M>& modifier);
    uint32_t commit_instance(instance_parameter_modifier<M>& modifier);
    std::pair<uint32_t, uint32_t> place_instance(model_entry<M>& entry, const record& parameters);
    void store_modified(model_entry<M>& entry, uint32_t run_index, const record& parameters);
    void break_down();

    template <class F>
    uint32_t guarded(F&& commit);

    bool valid_model(const uint32_t* model) const { return model != nullptr && *model < entries_.size(); }

    const instance_slot* any_slot(const uint32_t* id) const {
        return id != nullptr && *id < slots_.size() ? &slots_[*id] : nullptr;
    }

    // A slot that holds a committed instance.
    const instance_slot* live_slot(const uint32_t* id) const {
        const instance_slot* slot = any_slot(id);
        if (slot == nullptr || slot->owner != this || slot->model < 0 || slot->run < 0) return nullptr;
        if (static_cast<size_t>(slot->model) >= entries_.size()) return nullptr;
        return slot;
    }

    // A committed instance that sits in a run of its entry's runs list.
    instance_slot* listed_member(const uint32_t* id) {
        const instance_slot* slot = live_slot(id);
        if (slot == nullptr || slot->position == none) return nullptr;
        const auto& runs = entries_[static_cast<size_t>(slot->model)].runs;
        if (static_cast<size_t>(slot->run) >= runs.size()) return nullptr;
        if (slot->position >= runs[static_cast<size_t>(slot->run)].count) return nullptr;
        return &slots_[*id];
    }

    using model_locator = typename parameter_reader<model_parameters<M>>::locator;
    using instance_locator = typename parameter_reader<record>::locator;

    static const model_parameters<M>* model_record_at(const void* batch, uint32_t model) {
        const auto& self = *static_cast<const device_batch*>(batch);
        return self.valid_model(&model) ? &self.entries_[model].parameters : nullptr;
    }

    static const record* instance_record_at(const void* batch, uint32_t id) {
        return static_cast<const device_batch*>(batch)->find_record(&id);
    }

    // The record of an instance's run, in the runs list or still pending.
    const record* find_record(const uint32_t* id) const {
        const instance_slot* slot = live_slot(id);
        if (slot == nullptr) return nullptr;
        const auto& entry = entries_[static_cast<size_t>(slot->model)];
        const auto run = static_cast<uint32_t>(slot->run);
        if (const auto pending = entry.pending_by_run.find(run); pending != entry.pending_by_run.end())
            return &pending->second->first;
        return run < entry.runs.size() ? &entry.runs[run].parameters : nullptr;
    }

    // Members behind a removed position move up by one.
    void close_gap(const instance_slot& removed, uint32_t position, uint32_t followers) {
        for (auto& other : slots_) {
            if (followers == 0) break;
            if (other.owner == this && other.model == removed.model && other.run == removed.run &&
                other.position != none && other.position > position) {
                other.position -= 1;
                --followers;
            }
        }
    }

    std::vector<model_entry<M>> entries_;
    uint32_t count_dirty_ = 0;
    uint32_t count_total_ = 0;
    host_interface host_;
    std::unique_ptr<model_parameter_modifier<M>> model_modifier_;
    std::unique_ptr<instance_parameter_modifier<M>> instance_modifier_;
    parameter_reader<model_parameters<M>> model_reader_;
    parameter_reader<record> instance_reader_;
    std::vector<instance_slot> slots_;
    int32_t free_head_ = free_list_end;
    std::vector<uint32_t> free_models_;
};

template <class M>
template <class F>
uint32_t device_batch<M>::guarded(F&& commit) {
    uint32_t result = none;
    message_context& messages = host_.messages();
    // Building the message needs memory too: when even that fails, the commit still throws nothing.
    const auto report = [&messages](const char* text) noexcept {
        try {
            emit_text(messages, severity_error, text);
        } catch (...) {
        }
    };
    try {
        result = commit();
    } catch (const std::bad_alloc&) {
        report("memory allocation failed");
    } catch (const std::exception& failure) {
        report(failure.what());
    } catch (...) {
        report("unknown error");
    }
    messages.context_text.clear();
    return result;
}

template <class M>
uint32_t device_batch<M>::commit_model(model_parameter_modifier<M>& modifier) {
    return guarded([&]() -> uint32_t {
        if (M::setup_model(host_, modifier.working_) != 1) return none;
        if (modifier.state == 1) {
            entries_[modifier.target_model_].parameters = modifier.working_;
            return modifier.target_model_;
        }
        if (!free_models_.empty()) {
            const uint32_t reused = free_models_.back();
            free_models_.pop_back();
            entries_[reused].parameters = modifier.working_;
            return reused;
        }
        entries_.emplace_back();
        entries_.back().parameters = modifier.working_;
        return static_cast<uint32_t>(entries_.size() - 1);
    });
}

template <class M>
uint32_t device_batch<M>::commit_instance(instance_parameter_modifier<M>& modifier) {
    return guarded([&]() -> uint32_t {
        // Nothing was begun since the last commit.
        if (modifier.state == 0) return none;
        const uint32_t mode = modifier.state;
        modifier.state = 0;
        const uint32_t id = modifier.id_;
        modifier.result = M::setup_instance(host_, modifier.working_);
        if (modifier.result != 1) return none;
        auto& entry = entries_[modifier.target_model_];
        if (mode == 1) {
            const auto [run, position] = place_instance(entry, modifier.working_);
            slots_[id] = instance_slot{this, static_cast<int32_t>(modifier.target_model_), static_cast<int32_t>(run),
                                       position};
        } else {
            store_modified(entry, static_cast<uint32_t>(slots_[id].run), modifier.working_);
        }
        return id;
    });
}

template <class M>
std::pair<uint32_t, uint32_t> device_batch<M>::place_instance(model_entry<M>& entry, const record& parameters) {
    // Trailing empty runs go only while nothing is pending, so a pending run index is never reissued.
    if (entry.pending.empty())
        while (!entry.runs.empty() && entry.runs.back().count == 0) entry.runs.pop_back();
    auto found = entry.pending.lower_bound(parameters);
    if (found != entry.pending.end() && descriptor::equal(found->first, parameters)) {
        const uint32_t position = found->second.count;
        found->second.count += 1;
        return {found->second.run_index, position};
    }
    const uint32_t run_index = entry.next_run_index();
    const auto inserted = entry.pending.emplace_hint(found, parameters, pending_placement{run_index, 1});
    // A new run index lies past every pending one: it goes last, without a search.
    entry.pending_by_run.emplace_hint(entry.pending_by_run.end(), run_index, inserted);
    return {run_index, 0};
}

// Every member of the run sees the change; a pending run is filed again under its new record.
template <class M>
void device_batch<M>::store_modified(model_entry<M>& entry, uint32_t run_index, const record& parameters) {
    if (const auto pending = entry.pending_by_run.find(run_index); pending != entry.pending_by_run.end()) {
        auto node = entry.pending.extract(pending->second);
        node.key() = parameters;
        pending->second = entry.pending.insert(std::move(node));
        return;
    }
    if (run_index < entry.runs.size()) entry.runs[run_index].parameters = parameters;
}

template <class M>
void device_batch<M>::break_down() {
    uint32_t run_total = 0;
    for (auto& entry : entries_) {
        const uint32_t length = entry.next_run_index();
        entry.runs.resize(length, instance_run<M>{record{}, 0});
        for (const auto& [parameters, placement] : entry.pending)
            entry.runs[placement.run_index] = instance_run<M>{parameters, placement.count};
        entry.pending_by_run.clear();
        entry.pending.clear();
        run_total += static_cast<uint32_t>(entry.runs.size());
    }
    count_dirty_ = 1;
    error_manager_proxy& manager = the_error_manager();
    const auto category = static_cast<uint32_t>(manager.register_category("device_batch", 0));
    emit_through(manager, category, severity_information, "$1 batch break down...", {std::string_view(M::name)});
    emit_through(manager, category, severity_information,
                 "number of model entries = $1, number of inst runs = $2, total inst = $3",
                 {static_cast<uint64_t>(entries_.size()), run_total, num_instances()});
}

template <class M>
uint32_t device_batch<M>::dump_instance(const uint32_t* id) {
    return answer_or<uint32_t>(0u, [&]() -> uint32_t {
        message_context& messages = host_.messages();
        error_manager_proxy& manager = the_error_manager();
        const auto dump_lines = [&](const auto& record_value) {
            using R = std::decay_t<decltype(record_value)>;
            for (const auto& [key, field] : parameter_descriptor<R>::real_keys()) {
                const std::string template_text = key + " = $1";
                if (!manager.is_enabled(ensure_category(messages), severity_information)) continue;
                const void* message_key = manager.message_key(template_text);
                const double value = parameter_descriptor<R>::field_value(record_value, field);
                send_message(messages, severity_information, format_message(template_text, {value}), message_key);
            }
        };
        emit_text(messages, severity_information, "\nmodel parameters");
        const instance_slot* slot = live_slot(id);
        const record* stored = find_record(id);
        if (slot != nullptr && stored != nullptr) dump_lines(entries_[static_cast<size_t>(slot->model)].parameters);
        emit_text(messages, severity_information, "\ninstance parameters");
        if (stored == nullptr) {
            emit_text(messages, severity_information, "\nNOT FOUND");
            return 0;
        }
        dump_lines(*stored);
        return 1;
    });
}

template <class M>
device_batch_base* model_parameter_modifier<M>::batch() const {
    return &batch_;
}

template <class M>
device_batch_base* instance_parameter_modifier<M>::batch() const {
    return &batch_;
}

// Creates the batch of model M for the registry.
template <class M>
device_batch_base* make_device_batch() {
    return new device_batch<M>();
}

}  // namespace korvi
