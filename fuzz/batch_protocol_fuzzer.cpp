// The batch protocol: a stream of operations on one batch of svpwm or of an I/Q source, with ids and
// model indices that are live, stale (deleted, detached, rejected) or random; evaluations of every
// kind through frames sized exactly from the topology and the instance count, so that a routine
// that walks past what the batch reports writes outside the host's arrays.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "fuzz_bytes.hpp"
#include "host_calls.hpp"

namespace korvi_fuzz {
namespace {

constexpr size_t max_models = 8;
// Counts instance commits tried, refused ones included, so it also bounds how many ids a run can
// collect.
constexpr int max_commits = 48;
constexpr uint32_t max_points = 4;

// svpwm must stay first and the count at four: the entry point takes a byte modulo 4 as the index
// and treats index 0 as svpwm.
const char* const model_names[] = {"svpwm", "cpm_iq_source", "psk_iq_source", "qam_iq_source"};

const double special_values[] = {0.0,
                                 1.0,
                                 -1.0,
                                 0.5,
                                 1e-9,
                                 1e9,
                                 15.0,
                                 5e3,
                                 2e-6,
                                 1e308,
                                 -1e308,
                                 std::numeric_limits<double>::infinity(),
                                 std::numeric_limits<double>::quiet_NaN(),
                                 std::numeric_limits<double>::denorm_min()};

double value_from(fuzz_bytes& in) {
    const uint8_t pick = in.byte();
    // The table has 14 entries and 224 is 16 times 14, so each entry is picked by equally many
    // byte values; the other 32 read a number from the input.
    if (pick < 224) return special_values[pick % std::size(special_values)];
    return in.real();
}

// The host's arrays for one evaluation, sized from the topology, and the frame pointing into them.
class evaluation_arrays {
public:
    // The frame points into this object's own vectors, so the object must outlive the evaluation
    // call, and a copy's frame would still point into the original.
    evaluation_arrays(void* topology, uint32_t members, uint32_t points, fuzz_bytes& in) {
        const host_calls& c = calls();
        const uint32_t unknowns = c.num_unknowns(topology), sources = c.num_sources(topology);
        const uint32_t nodes = c.num_nodes(topology);
        // values_ holds the solutions of all members first, each with its nodes before its
        // unknowns, and then the sources of all members.
        const uint32_t solution_count = members * (unknowns + nodes), source_count = members * sources;
        for (uint32_t m = 0; m < members; ++m) {
            // With 2 nodes and 3 unknowns, member 1 gets unknown indices 7, 8, 9 and node indices
            // 5, 6. The index list itself runs unknowns, sources, nodes for each member, and
            // source indices count from the first source.
            for (uint32_t u = 0; u < unknowns; ++u) indices_.push_back(m * (unknowns + nodes) + nodes + u);
            for (uint32_t s = 0; s < sources; ++s) indices_.push_back(m * sources + s);
            for (uint32_t n = 0; n < nodes; ++n) indices_.push_back(m * (unknowns + nodes) + n);
        }
        // A single-point kind (points 0) has one value per index.
        const size_t per_index = std::max(points, 1u);
        values_.resize(static_cast<size_t>(solution_count + source_count) * per_index);
        // Once the input is used up, the remaining values are a plain 0.25.
        for (double& v : values_) v = in.empty() ? 0.25 : value_from(in);
        for (uint32_t k = 0; k < 7; ++k)
            stamps_[k].assign(c.num_entries(c.stamp_at(topology, k)) * members * per_index, 0.0);
        outputs_.assign(static_cast<size_t>(c.num_outputs(topology)) * members, 0.0);
        frame.flag = 1;
        frame.outputs = outputs_.data();
        frame.point_count = points;
        // Single-point kinds get pointers straight to the numbers. The multiple kinds get arrays
        // of pointers, each to `points` consecutive values.
        if (points == 0) {
            frame.solution = values_.data();
            frame.sources = values_.empty() ? nullptr : values_.data() + solution_count;
            for (uint32_t k = 0; k < 7; ++k) frame.stamp_cursor[k] = stamps_[k].data();
            return;
        }
        // Row i starts at i * points: with 4 points, row 2 covers values 8 to 11.
        for (uint32_t i = 0; i < solution_count + source_count; ++i) rows_.push_back(values_.data() + i * points);
        frame.solution = rows_.data();
        frame.sources = rows_.empty() ? nullptr : rows_.data() + solution_count;
        for (uint32_t k = 0; k < 7; ++k) {
            // The stamp's size is entries times members times points, so this quotient is the
            // number of rows.
            for (size_t e = 0; e < stamps_[k].size() / points; ++e)
                entries_[k].push_back(stamps_[k].data() + e * points);
            frame.stamp_cursor[k] = entries_[k].data();
        }
    }

    const uint32_t* indices() const { return indices_.data(); }

    korvi_evaluation_frame frame{};

private:
    std::vector<uint32_t> indices_;
    std::vector<double> values_;
    std::vector<const double*> rows_;
    std::vector<double> stamps_[7];
    std::vector<double*> entries_[7];
    std::vector<double> outputs_;
};

// Carries the run's state from one operation to the next. ids_ keeps an id after its instance is
// detached or deleted, which is how later picks hand stale ids to the batch; models_ drops an
// index once delete_model reports success.
class protocol_run {
public:
    protocol_run(const char* model, bool is_svpwm) : batch_(model), svpwm_(is_svpwm) {}

    void step(fuzz_bytes& in) {
        const host_calls& c = calls();
        void* const b = batch_.handle;
        // The modulus has to match the number of cases: a case 19 added without raising it would
        // not be reached.
        switch (in.byte() % 19) {
            case 0:
                if (in.byte() & 1) {
                    uint32_t model = pick(in, models_);
                    // A refused modification answers null, and then there is nothing to commit.
                    if (void* modifier = c.modify_model(b, &model)) c.commit_model(modifier);
                } else if (models_.size() < max_models) {
                    const uint32_t model = c.commit_model(c.new_model(b));
                    if (model != KORVI_NONE) models_.push_back(model);
                }
                break;
            case 1: {
                uint32_t model = pick(in, models_);
                commit(c.new_instance(b, &model), in);
                break;
            }
            case 2: {
                uint32_t id = pick(in, ids_);
                commit(c.modify_instance(b, &id), in);
                break;
            }
            case 3: {
                uint32_t id = pick(in, ids_);
                c.detach_instance(b, &id);
                break;
            }
            case 4: {
                uint32_t id = pick(in, ids_);
                c.delete_instance(b, &id);
                break;
            }
            case 5: {
                uint32_t model = pick(in, models_);
                if (c.delete_model(b, &model))
                    models_.erase(std::remove(models_.begin(), models_.end(), model), models_.end());
                break;
            }
            case 6: c.notify(b, 1, ""); break;
            case 7: {
                // The list is built before the pick, so its last entry takes input even when
                // another code is chosen.
                const int32_t codes[] = {2, 3, 7, 0, -1, static_cast<int32_t>(in.u32())};
                c.notify(b, codes[in.byte() % std::size(codes)], "text");
                break;
            }
            case 8: {
                uint32_t id = pick(in, ids_);
                const uint8_t which = in.byte() % 3;
                if (which == 0) c.request_output(b, &id);
                if (which == 1) c.cancel_output(b, &id);
                if (which == 2) c.clear_output_requests(b);
                break;
            }
            case 9: {
                // The two picks are separate initialisers and so run in a fixed order; as
                // arguments of one call their order would be open, and the same input could mean
                // different operations.
                uint32_t a = pick(in, ids_), z = pick(in, ids_);
                c.instance_ordinal(b, &a);
                c.instance_less(b, &a, &z);
                c.num_instances(b);
                break;
            }
            case 10: read_instance(pick(in, ids_)); break;
            case 11: {
                uint32_t model = pick(in, models_);
                double value = 0.0;
                c.get_real(c.read_model(b, &model), "M", &value);
                break;
            }
            case 12: {
                uint32_t id = pick(in, ids_);
                c.dump_instance(b, &id);
                break;
            }
            case 13: evaluate(in); break;
            case 14: {
                const uint32_t kind_a = in.byte(), kind_b = in.byte();
                c.preferred_evaluation_kind(b, kind_a, kind_b);
                // The number can be anything, so the routine is only looked up here and not
                // called; evaluate() does the calling with a kind in range.
                c.evaluation_routine(b, in.u32());
                break;
            }
            case 15: {
                // A begun instance that is never committed, then a model modifier misused.
                uint32_t model = pick(in, models_);
                if (void* modifier = c.new_instance(b, &model)) set_parameters(modifier, in);
                c.commit_instance(c.new_model(b));
                break;
            }
            case 16: {
                // A host that takes a callback away, answers another thread count or installs the
                // value pair; the next input's batch installs the whole host again.
                const uint8_t which = in.byte();
                if (which % 3 == 0) c.set_host_callback(b, in.byte(), nullptr);
                if (which % 3 == 1) {
                    // The count comes from the same values as parameters do, so it can be
                    // negative, infinite or NaN.
                    host().num_threads = value_from(in);
                    host().install(b, c.set_host_callback);
                }
                if (which % 3 == 2) {
                    host().install_value_pair(b, c.set_host_callback);
                    c.set_host_callback(b, KORVI_CB_VALUE_PAIR_INSTALL, nullptr);
                }
                break;
            }
            // A reader kept across whatever the stream does next: break-down, detach, delete, commits.
            case 17: {
                uint32_t id = pick(in, ids_);
                // Replaces the reader kept before; it may be null, which the next case tests.
                kept_reader_ = c.read_instance(b, &id);
                break;
            }
            case 18: {
                if (kept_reader_ == nullptr) break;
                double real = 0.0;
                const char* text = nullptr;
                // Keys are given in upper case, as readers look them up. BITLIST is also asked of
                // svpwm, which has no such parameter.
                c.get_real(kept_reader_, svpwm_ ? "PWM_FREQ" : "UPFACTOR", &real);
                c.get_text(kept_reader_, "BITLIST", &text);
                break;
            }
        }
    }

private:
    // A known number most of the time, else any number.
    static uint32_t pick(fuzz_bytes& in, const std::vector<uint32_t>& known) {
        const uint8_t choice = in.byte();
        // With three known numbers a choice of 100 picks entry 1. Choices from 240 on, or any but
        // 255 while nothing is known, draw a number: below 64 for an even choice, nearly the whole
        // 32-bit range for an odd one.
        if (choice < 240 && !known.empty()) return known[choice % known.size()];
        if (choice == 255) return KORVI_NONE;
        return in.u32() % (choice % 2 == 0 ? 64u : 0xFFFFFFFFu);
    }

    void set_parameters(void* modifier, fuzz_bytes& in) {
        const host_calls& c = calls();
        if (svpwm_) {
            for (const char* name : {"vout_mag", "pwm_freq", "dead_time_igbt"})
                if (in.byte() & 1) c.set_real(modifier, name, value_from(in));
            return;
        }
        // Small I/Q set-ups whose records differ, so that runs split and merge.
        const uint8_t variant = in.byte();
        // One byte sets everything: 0x93 gives M 2, upfactor 2, filtChoice 4, nTaps 7 and the bits
        // 0110. Some set-ups fall outside the described ranges, such as M 2 for QAM or filtChoice
        // 5 for PSK and QAM.
        c.set_real(modifier, "M", variant & 1 ? 2.0 : 4.0);
        c.set_real(modifier, "upfactor", 1 + (variant >> 1) % 4);
        c.set_real(modifier, "filtChoice", 1 + (variant >> 3) % 5);
        c.set_real(modifier, "nTaps", 3 + 2 * ((variant >> 6) % 3));
        c.set_text(modifier, "bitlist", variant & 0x80 ? "#0110" : "#1");
    }

    void commit(void* modifier, fuzz_bytes& in) {
        // Beyond the limit a begun modifier is simply left uncommitted, so the batch stops growing
        // while the other operations go on.
        if (modifier == nullptr || commits_ >= max_commits) return;
        ++commits_;
        const host_calls& c = calls();
        if (in.byte() & 1) c.set_name(modifier, "Xfuzz");
        set_parameters(modifier, in);
        const uint32_t id = c.commit_instance(modifier);
        // Empties what the host gathered, so that it does not pile up over the commits of a run.
        host().instances.clear();
        host().messages.clear();
        // Committing a modification may answer an id already listed; listing it once keeps the
        // picks even.
        if (id != KORVI_NONE && std::find(ids_.begin(), ids_.end(), id) == ids_.end()) ids_.push_back(id);
    }

    // Every parameter, each through a reader fetched for that read.
    void read_instance(uint32_t id) {
        const host_calls& c = calls();
        void* topology = batch_.topology();
        for (uint32_t p = 0; p < c.num_parameters(topology); ++p) {
            std::string name = parameter_name(topology, p);
            for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            double real = 0.0;
            const char* text = nullptr;
            // Each name is asked for as a real, a text and a vector element whatever its kind, so
            // the readers also meet requests of the wrong kind.
            c.get_real(c.read_instance(batch_.handle, &id), name.c_str(), &real);
            c.get_text(c.read_instance(batch_.handle, &id), name.c_str(), &text);
            c.get_vector_element(c.read_instance(batch_.handle, &id), name.c_str(), &real, 0);
        }
    }

    void evaluate(fuzz_bytes& in) {
        const host_calls& c = calls();
        // The modulo keeps the kind in range, which the direct call of the routine below relies
        // on.
        const uint32_t kind = in.byte() % KORVI_EVAL_KIND_COUNT;
        const bool multiple = kind == KORVI_EVAL_MULTIPLE_TIME_DOMAIN || kind == KORVI_EVAL_MULTIPLE_JN;
        // One to four points for the multiple kinds. The others get 0, which selects the
        // single-point layout, and read no byte for it.
        const uint32_t points = multiple ? 1 + in.byte() % max_points : 0;
        // The instance count is read right before the call, so the arrays fit the batch as the
        // earlier operations left it.
        evaluation_arrays arrays(batch_.topology(), c.num_instances(batch_.handle), points, in);
        c.evaluation_routine(batch_.handle, kind)(batch_.handle, &arrays.frame, arrays.indices());
    }

    fuzz_batch batch_;
    const bool svpwm_;
    std::vector<uint32_t> models_;
    std::vector<uint32_t> ids_;
    int commits_ = 0;
    void* kept_reader_ = nullptr;
};

}  // namespace
}  // namespace korvi_fuzz

// The first byte fixes the model for the whole run, and the rest is used up by operations. Batch,
// ids and kept reader belong to `run` and start afresh with each input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace korvi_fuzz;
    fuzz_bytes in(data, size);
    const uint8_t model = in.byte() % 4;
    protocol_run run(model_names[model], model == 0);
    while (!in.empty()) run.step(in);
    return 0;
}
