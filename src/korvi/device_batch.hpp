/*
 * Answers the host's calls for one model type. The new and modify calls hand out a modifier; its
 * commit comes back through commit_card or commit_instance, which run the model's set-up first and
 * write entries_ and slots_ only if that succeeds. An id resolves through slots_ to a model, run
 * and position, and the record itself belongs to the run in entries_. Reads also reach instances
 * in pending runs, while detaching, deleting and output requests need a listed one, so they follow
 * the break-down that notify starts.
 */
#pragma once
// device_batch<M>: every model card and instance of model type M. Instances whose parameter records
// are equal share one run; an instance is a position inside its run. Committed instances wait in
// pending runs until the host announces the batch break-down.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "korvi/batch_records.hpp"
#include "korvi/commit_guard.hpp"
#include "korvi/device_batch_base.hpp"
#include "korvi/evaluation.hpp"
#include "korvi/host_interface.hpp"
#include "korvi/instance_table.hpp"
#include "korvi/model_types.hpp"
#include "korvi/parameter_dump.hpp"
#include "korvi/parameters/parameter_modifier.hpp"
#include "korvi/parameters/parameter_reader.hpp"
#include "korvi/run_bookkeeping.hpp"
#include "korvi/topology.hpp"

namespace korvi {

// The public base is what the host calls; the private base carries the commit calls that the
// modifiers make back into the batch.
template <class M>
class device_batch final : public device_batch_base, private record_commits<M> {
    using record = instance_parameters<M>;

public:
    // host_ is declared before model_modifier_, so it is already constructed when the modifier
    // receives it. Swapping the two members would hand over an object whose lifetime has not
    // begun.
    device_batch() : host_(M::name), model_modifier_(std::make_unique<model_parameter_modifier<M>>(host_, commits())) {}

    const topology_base* get_topology(uint32_t variant) const override {
        if (variant == 0) return &topology<M, 0>::instance();
        if (variant == 1) return &topology<M, 1>::instance();
        return nullptr;
    }

    // The runs are counted again only after new_instance, delete_instance or a break-down has set
    // count_dirty_. detach_instance leaves it alone, because moving a member to another run keeps
    // the total.
    uint32_t num_instances() override {
        if (count_dirty_ != 0) {
            count_total_ = listed_members(entries_);
            count_dirty_ = 0;
        }
        return count_total_;
    }

    uint32_t preferred_evaluation_kind(uint32_t kind_a, uint32_t kind_b) const override {
        return choose_evaluation_kind(M::evaluation().ranks, kind_a, kind_b);
    }

    // The batch owns the one model modifier and returns it for new and existing cards alike, so a
    // further new_model or modify_model call restarts the one handed out before. The caller must
    // not delete it.
    parameter_modifier_base* new_model() override {
        model_modifier_->begin_new();
        return model_modifier_.get();
    }

    parameter_modifier_base* new_instance(const uint32_t* model) override {
        if (!valid_model(model)) return nullptr;
        instance_parameter_modifier<M>& modifier = instance_modifier();
        // The id is taken now, but its slot receives a model, run and position only when
        // commit_instance succeeds.
        modifier.begin_new(*model, slots_.take());
        count_dirty_ = 1;
        return &modifier;
    }

    parameter_modifier_base* modify_model(const uint32_t* model) override {
        if (!valid_model(model)) return nullptr;
        model_modifier_->begin_existing(*model, entries_[*model].parameters);
        return model_modifier_.get();
    }

    // The commit stores the changed record by run index, without a position, so it applies to the
    // run as a whole. To change one member of a shared run alone, call detach_instance first.
    parameter_modifier_base* modify_instance(const uint32_t* id) override {
        const record* stored = find_record(id);
        if (stored == nullptr) return nullptr;
        instance_parameter_modifier<M>& modifier = instance_modifier();
        modifier.begin_existing(static_cast<uint32_t>(slots_[*id].model), *id, *stored);
        return &modifier;
    }

    // The readers look their record up again at every query: a reader kept past a change of the
    // batch answers from the record as it is then, or false once its card or instance is gone.
    parameter_reader_base* read_model(const uint32_t* model) override {
        // A null or out-of-range index still yields a reader, aimed at an empty locator, so the
        // host never receives null here. There is one model reader per batch: the next read_model
        // call aims the same object elsewhere.
        model_reader_.aim(valid_model(model) ? model_locator{.find = &model_record_at, .owner = this, .key = *model}
                                             : model_locator{});
        return &model_reader_;
    }

    // An id that names no stored record leaves the reader answering false to everything.
    parameter_reader_base* read_instance(const uint32_t* id) override {
        instance_reader_.aim(id != nullptr ? instance_locator{.find = &instance_record_at, .owner = this, .key = *id}
                                           : instance_locator{});
        return &instance_reader_;
    }

    // An id without a live slot answers 0.
    uint32_t instance_ordinal(const uint32_t* id) const override {
        const instance_slot* slot = live_slot(id);
        if (slot == nullptr) return 0;
        return member_ordinal(entries_, static_cast<size_t>(slot->model), static_cast<size_t>(slot->run),
                              slot->position);
    }

    // Gives one member of a shared run a run of its own, where it takes position 0. An instance
    // that is already alone is refused, since there is nothing to split off.
    bool detach_instance(const uint32_t* id) override {
        instance_slot* slot = listed_member(id);
        if (slot == nullptr) return false;
        auto& entry = entries_[static_cast<size_t>(slot->model)];
        const auto r = static_cast<size_t>(slot->run);
        if (entry.runs[r].count == 1) return false;
        const uint32_t p = slot->position;
        const uint32_t new_run = split_off_member(entry, r);
        // The run is reached by index again, not through a reference kept across the split,
        // because adding a run can reallocate the vector. This call must also come before
        // slot->run changes, as it needs the old run's index.
        slots_.close_gap(this, slot->model, slot->run, p, entry.runs[r].count - p);
        slot->run = static_cast<int32_t>(new_run);
        slot->position = 0;
        return true;
    }

    bool delete_instance(const uint32_t* id) override {
        const instance_slot* slot = listed_member(id);
        if (slot == nullptr) return false;
        // A copy is needed: releasing the id reuses the slot's position as a free-list link, while
        // the old run and position are still wanted below.
        const instance_slot removed = *slot;
        auto& run = entries_[static_cast<size_t>(removed.model)].runs[static_cast<size_t>(removed.run)];
        run.count -= 1;
        slots_.release(*id);
        // After the decrement, count minus position is the number of members behind the gap.
        // Removing position 2 from a run of 5 leaves a count of 4, so 4 - 2 = 2 members, at
        // positions 3 and 4, move down.
        slots_.close_gap(this, removed.model, removed.run, removed.position, run.count - removed.position);
        count_dirty_ = 1;
        return true;
    }

    // An index already freed is refused: freeing it twice would hand one entry to two new cards.
    bool delete_model(const uint32_t* model) override {
        if (!valid_model(model)) return false;
        if (std::find(free_models_.begin(), free_models_.end(), *model) != free_models_.end()) return false;
        // Only the index is filed. Erasing the entry would shift every later model index, and both
        // the slots and the host hold such indices.
        free_models_.push_back(*model);
        return true;
    }

    // Codes other than the break-down are ignored. The break-down changes which runs are listed,
    // so the cached total has to be counted again.
    void notify(int32_t code, const char*) override {
        if (code != KORVI_EVENT_BREAK_DOWN) return;
        break_down(M::name, entries_);
        count_dirty_ = 1;
    }

    // An out-of-range kind gets the routine that touches nothing, so the caller can call the
    // result without a null check.
    evaluation_routine get_evaluation_routine(uint32_t kind) const override {
        return kind < num_evaluation_kinds ? M::evaluation().routines[kind] : &no_evaluation;
    }

    // Orders by model, then run, then position; an id compared with itself gives false, as a
    // strict ordering requires. Positions are compared as signed numbers, so one with the top bit
    // set sorts before 0.
    bool instance_less(const uint32_t* id_a, const uint32_t* id_b) const override {
        const instance_slot* a = slots_.find(id_a);
        const instance_slot* b = slots_.find(id_b);
        if (a == nullptr || b == nullptr) return false;
        if (a->model != b->model) return a->model < b->model;
        if (a->run != b->run) return a->run < b->run;
        return static_cast<int32_t>(a->position) < static_cast<int32_t>(b->position);
    }

    void* set_host_callback(uint32_t index, void* value) override { return host_.set_host_callback(index, value); }

    uint32_t dump_instance(const uint32_t* id) override {
        const record* stored = find_record(id);
        // live_slot cannot return null on this path, because find_record found a record through
        // the same lookup. Without a record, both the card and the record are passed as null.
        const model_parameters<M>* card =
            stored != nullptr ? &entries_[static_cast<size_t>(live_slot(id)->model)].parameters : nullptr;
        return dump_parameters<M>(host_.messages(), card, stored);
    }

    // Requests are kept in a set of run and position pairs, so asking twice stores one entry and
    // still answers 1. An id that is not a listed member answers 0.
    uint32_t request_output(const uint32_t* id) override {
        const instance_slot* slot = listed_member(id);
        if (slot == nullptr) return 0;
        entries_[static_cast<size_t>(slot->model)].output_requests.emplace(static_cast<uint32_t>(slot->run),
                                                                           slot->position);
        return 1;
    }

    // Answers 1 for any listed member, whether or not a request was stored for it.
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

    // The pointer must go back to device_batch_base first, the type the host holds. With two base
    // classes, a direct cast from void to device_batch would be right only if both addresses
    // happened to coincide.
    static const device_batch& from_host(const void* batch) {
        return static_cast<const device_batch&>(*static_cast<const device_batch_base*>(batch));
    }

private:
    // The commit of the model modifier: the card's set-up, then its record stored. A new card reuses
    // the last freed model index, or appends an entry.
    uint32_t commit_card(model_parameter_modifier<M>& modifier) override {
        return guarded_commit(host_.messages(), [&]() -> uint32_t {
            // A failed set-up returns before anything is stored, so an existing card keeps its old
            // record and no index is used up.
            if (M::setup_model(host_, modifier.working()) != 1) return none;
            if (modifier.state() == card_state::existing_card) {
                entries_[modifier.target_model()].parameters = modifier.working();
                return modifier.target_model();
            }
            if (!free_models_.empty()) {
                // The free list works as a stack: after models 3 and then 5 are deleted, the next
                // new card gets 5 and the one after it 3.
                const uint32_t reused = free_models_.back();
                free_models_.pop_back();
                entries_[reused].parameters = modifier.working();
                return reused;
            }
            // Growing the vector may move every entry, so a pointer to a card's record must not be
            // kept across this; an index stays good.
            entries_.emplace_back();
            entries_.back().parameters = modifier.working();
            return static_cast<uint32_t>(entries_.size() - 1);
        });
    }

    // The commit of the instance modifier: the instance's set-up, then a new instance filed into a
    // pending run, or an existing one's run record replaced.
    uint32_t commit_instance(instance_parameter_modifier<M>& modifier) override {
        return guarded_commit(host_.messages(), [&]() -> uint32_t {
            // Nothing was begun since the last commit.
            if (modifier.state() == instance_state::committed) return none;
            const uint32_t id = modifier.id();
            // The state from before finish_commit is kept, because the code below still has to
            // tell a new instance from an existing one.
            const instance_state begun = modifier.finish_commit();
            // The set-up may still change the record, so this hash only aims a prefetch: the index
            // slot of a large batch misses the cache, and the load overlaps the set-up.
            if (const record_hash_index& index = entries_[modifier.target_model()].pending_index;
                begun == instance_state::new_instance && index.misses_cache())
                index.prefetch(parameter_descriptor<record>::hash(modifier.working()));
            const uint32_t result = M::setup_instance(host_, modifier.working());
            // The result is recorded before the failure check, so the modifier also learns of a
            // set-up that failed.
            modifier.record_result(result);
            if (result != 1) return none;
            auto& entry = entries_[modifier.target_model()];
            if (begun == instance_state::new_instance) {
                const auto [run, position] = place_instance(entry, modifier.working());
                // The slot is written only after the placement has succeeded. If place_instance
                // throws, the slot stays as it was and guarded_commit answers none.
                slots_[id] = instance_slot{.owner = this,
                                           .model = static_cast<int32_t>(modifier.target_model()),
                                           .run = static_cast<int32_t>(run),
                                           .position = position};
            } else {
                store_modified(entry, static_cast<uint32_t>(slots_[id].run), modifier.working());
            }
            return id;
        });
    }

    device_batch_base& owner() override { return *this; }
    // The conversion to the private base is accessible only inside the class, so this names it for
    // handing to the modifiers.
    record_commits<M>& commits() { return *this; }

    // Created at the first new_instance or modify_instance call, then reused, so a batch that
    // holds only cards never allocates it.
    instance_parameter_modifier<M>& instance_modifier() {
        if (!instance_modifier_)
            instance_modifier_ = std::make_unique<instance_parameter_modifier<M>>(host_, commits());
        return *instance_modifier_;
    }

    bool valid_model(const uint32_t* model) const { return model != nullptr && *model < entries_.size(); }

    const instance_slot* live_slot(const uint32_t* id) const { return slots_.live(id, this, entries_); }
    instance_slot* listed_member(const uint32_t* id) { return slots_.listed(id, this, entries_); }

    using model_locator = typename parameter_reader<model_parameters<M>>::locator;
    using instance_locator = typename parameter_reader<record>::locator;

    // A plain function, so that a locator can hold its address. The owner was set from this, a
    // device_batch pointer, so a single cast back is right here, unlike in from_host.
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
        return run_record(entries_[static_cast<size_t>(slot->model)], static_cast<uint32_t>(slot->run));
    }

    // Indexed by the model index the host holds.
    std::vector<model_entry<M>> entries_;
    uint32_t count_dirty_ = 0;
    uint32_t count_total_ = 0;
    host_interface host_;
    std::unique_ptr<model_parameter_modifier<M>> model_modifier_;
    std::unique_ptr<instance_parameter_modifier<M>> instance_modifier_;
    parameter_reader<model_parameters<M>> model_reader_;
    parameter_reader<record> instance_reader_;
    // Lookups that must concern this batch pass its address, which is matched to the owner in each
    // slot.
    instance_table slots_;
    std::vector<uint32_t> free_models_;
};

}  // namespace korvi
