// The evaluation routines of svpwm: every member of every run, in traversal order, through the
// control law. Nothing here allocates, locks or searches, except the output request look-up.
#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <type_traits>

#include "korvi/device_batch.hpp"
#include "models/svpwm/control_law.hpp"
#include "models/svpwm/streamed_copy.hpp"
#include "models/svpwm/svpwm_model.hpp"

namespace korvi {

namespace {

using batch_type = device_batch<svpwm>;
using run_type = instance_run<svpwm>;

constexpr uint32_t rows = svpwm::num_unknowns;
constexpr uint32_t node_derivative_entries = rows * svpwm::entries_per_row_of_node_derivatives;
constexpr uint32_t stride = svpwm::index_record_length;

using enum svpwm::node;

// Node voltages of one member at one point, read through a per-node accessor.
template <class Voltage>
svpwm_law_inputs law_inputs(const instance_parameters<svpwm>& parameters, Voltage v, bool with_carrier) {
    return svpwm_law_inputs{.va = v(vap) - v(vam),
                            .vb = v(vbp) - v(vbm),
                            .vc = v(vcp) - v(vcm),
                            .vdc = v(vdcp) - v(vdcm),
                            .vtr = with_carrier ? v(vtrp) - v(vtrm) : 0.0,
                            .vout_mag = parameters.vout_mag,
                            .pwm_freq = parameters.pwm_freq,
                            .dead_time_igbt = parameters.dead_time_igbt};
}

// For the lanes c < count of a block: f_k = g_k * lambda + (v(t<k>n) - v(t<k>)), its
// lambda-derivative g_k, and the twelve node derivatives of each row: the gates are piecewise
// constant, so lambda * 0 except -1 and +1 for the row's own gate pair. gate(c, k), lambda(c) and
// v(c, node) read lane c's inputs, write(slot, entry, c, value) stores one of its results; entry by
// entry, so that a host's array per entry sees its lanes' values side by side. Lanes is the most
// there are; count is an int, or a std::integral_constant for the full blocks, whose loops the
// compiler unrolls.
template <int Lanes, class Count, class Gate, class Lambda, class Voltage, class Write>
void write_full_block(Count count, Gate gate, Lambda lambda, Voltage v, Write write) {
    double flat[Lanes];
    for (int c = 0; c < count; ++c) flat[c] = lambda(c) * 0.0;
    const auto entry_of_row = [&](uint32_t entry, auto value) {
        for (int c = 0; c < count; ++c) write(2, entry, c, value(c));
    };
    const auto flat_of = [&](int c) { return flat[c]; };
    for (uint32_t k = 0; k < rows; ++k) {
        const uint32_t plus = svpwm::gate_terminal(k);
        for (int c = 0; c < count; ++c) write(0, k, c, gate(c, k) * lambda(c) + (v(c, plus + 1) - v(c, plus)));
        for (int c = 0; c < count; ++c) write(1, k, c, gate(c, k));
        const uint32_t row = k * svpwm::entries_per_row_of_node_derivatives;
        for (uint32_t n = 0; n < svpwm::num_sensed_nodes; ++n) entry_of_row(row + n, flat_of);
        entry_of_row(row + 8, [](int) { return -1.0; });
        entry_of_row(row + 9, [](int) { return 1.0; });
        entry_of_row(row + 10, flat_of);
        entry_of_row(row + 11, flat_of);
    }
}

template <class F>
void for_each_run(const batch_type& batch, F&& visit) {
    for (const auto& entry : batch.model_entries()) {
        uint32_t run_index = 0;
        for (const run_type& run : entry.runs) {
            if (run.count != 0) visit(entry, run_index, run);
            ++run_index;
        }
    }
}

// Per member and point: the values, their lambda-derivatives and the node derivatives.
constexpr uint32_t stamp_entries[3] = {rows, rows, node_derivative_entries};
constexpr uint32_t results_per_member = 2 * rows + node_derivative_entries;

// Past this many bytes of results an evaluation's arrays bypass the cache: through it, every line is
// first read from memory before it is written, and the first of them are evicted before the host
// reads them anyway. Non-temporal stores write whole lines without reading them.
constexpr uint64_t streamed_result_bytes = uint64_t{16} << 20;

// The copy that bypasses the cache when an evaluation of `points` per member writes more than
// streamed_result_bytes, else none.
streamed_copy streamed_copy_of(const batch_type& batch, uint64_t points) {
    uint64_t members = 0;
    for_each_run(batch, [&](const auto&, uint32_t, const run_type& run) { members += run.count; });
    if (members * points * results_per_member * sizeof(double) <= streamed_result_bytes) return nullptr;
    return streamed_copy_for(active_vector_build());
}

// A streamed store to a page the TLB does not hold waits for the page walk, and every store behind
// it with it. The streamed routines touch one line of each page that begins among the count values
// from `ahead` past `at`, a while before they store there, so that the walk runs while the law
// computes. Those addresses may lie past the host's arrays: they are worked out as integers and only
// prefetched, which never faults.
[[gnu::always_inline]] inline void touch_pages(const double* at, uint32_t ahead, uint32_t count) {
    constexpr uintptr_t page = 4096;
    const uintptr_t begin = reinterpret_cast<uintptr_t>(at) + sizeof(double) * ahead;
    const uintptr_t end = begin + sizeof(double) * count;
    for (uintptr_t line = (begin + page - 1) & ~(page - 1); line < end; line += page)
        __builtin_prefetch(reinterpret_cast<const void*>(line), 1, 0);
}

// One member at one point: its nodes, its lambda and where its results go.
struct member_lane {
    const uint32_t* nodes;
    double lambda;
    double* outputs[3];
};

// The single-point members gathered svpwm_law_block at a time for the law, across runs, and written
// by write_full_block. A block is evaluated when full and at the end, its empty lanes repeating its
// first member, so a member's results are the same bits wherever it stands and however many members
// there are. Write(lane, slot, entry, value) stores one result; with a streamed copy, a block's results
// are gathered instead and streamed to the host's arrays, where they lie side by side.
template <class Record, class Write>
class single_point_blocks {
public:
    single_point_blocks(const Record& record, Write write, streamed_copy stream)
        : record_(record), write_(write), stream_(stream) {}

    // aim(lane) fills the member's lane in place: a lane built aside and copied in was stored field by
    // field and loaded back in wider pieces, which stalls store-to-load forwarding on every member.
    template <class Aim>
    void add(const svpwm_law_inputs& in, const svpwm_period& period, Aim aim) {
        inputs_[filled_] = in;
        periods_[filled_] = period;
        aim(lanes_[filled_]);
        if (++filled_ == svpwm_law_block) flush();
    }

    void flush() {
        if (filled_ == 0) return;
        for (int k = filled_; k < svpwm_law_block; ++k) {
            inputs_[k] = inputs_[0];
            periods_[k] = periods_[0];
        }
        svpwm_law_results law[svpwm_law_block];
        evaluate_svpwm_law_block<svpwm_law::results_read::gates>(inputs_, periods_, law);
        if (stream_ != nullptr) {
            stream_block(law);
        } else {
            // Member by member: each member's stamps are contiguous in the host's arrays.
            for (int c = 0; c < filled_; ++c)
                write_lane(law, c,
                           [&](int slot, uint32_t entry, double value) { write_(lanes_[c], slot, entry, value); });
        }
        filled_ = 0;
    }

    // The last block, then the lines held back, through the cache.
    void finish() {
        flush();
        for (held_line& held : held_) write_held(held);
    }

private:
    template <class Store>
    void write_lane(const svpwm_law_results (&law)[svpwm_law_block], int c, Store store) const {
        const member_lane& lane = lanes_[c];
        write_full_block<1>(
            std::integral_constant<int, 1>{}, [&](int, uint32_t k) { return law[c].gate[k]; },
            [&](int) { return lane.lambda; }, [&](int, uint32_t n) { return record_.solution[lane.nodes[n]]; },
            [&](int slot, uint32_t entry, int, double value) { store(slot, entry, value); });
    }

    // The block's members follow each other in every stamp's array, from its first member's place.
    // Each array's whole lines are streamed; its last, partial line is held back and streamed with the
    // next block, which goes on where this one stopped, so that every line is streamed whole: a line
    // stored in part goes through the cache, and is first read from memory.
    void stream_block(const svpwm_law_results (&law)[svpwm_law_block]) {
        double staged[3][held_room + svpwm_law_block * node_derivative_entries];
        for (int c = 0; c < filled_; ++c)
            write_lane(law, c, [&](int slot, uint32_t entry, double value) {
                staged[slot][held_room + stamp_entries[slot] * static_cast<uint32_t>(c) + entry] = value;
            });
        for (int slot = 0; slot < 3; ++slot) {
            const uint32_t count = stamp_entries[slot] * static_cast<uint32_t>(filled_);
            touch_pages(lanes_[0].outputs[slot], stamp_entries[slot] * pages_touched_members_ahead, count);
            held_line& held = held_[slot];
            double* to = lanes_[0].outputs[slot];
            const double* from = staged[slot] + held_room;
            int n = static_cast<int>(count);
            if (held.to + held.count == to) {
                std::copy_n(held.values, held.count, staged[slot] + held_room - held.count);
                to -= held.count, from -= held.count, n += held.count;
            } else {
                write_held(held);
            }
            const int tail = stream_whole_lines(stream_, to, from, n);
            held.to = to + tail;
            held.count = n - tail;
            std::copy_n(from + tail, held.count, held.values);
        }
    }

    // The values of a partial line at the end of the last block streamed, and where they go.
    struct held_line {
        double* to = nullptr;
        int count = 0;
        double values[8];
    };
    // Room in front of a block's staged values for the line held back before it.
    static constexpr int held_room = 8;

    static void write_held(held_line& held) {
        std::copy_n(held.values, held.count, held.to);
        held.count = 0;
    }

    // Each block touches the pages of the block two after it.
    static constexpr uint32_t pages_touched_members_ahead = 2 * svpwm_law_block;

    const Record& record_;
    Write write_;
    streamed_copy stream_;
    int filled_ = 0;
    svpwm_law_inputs inputs_[svpwm_law_block];
    svpwm_period periods_[svpwm_law_block];
    member_lane lanes_[svpwm_law_block];
    held_line held_[3];
};

// The members of every run through the blocks; with_derivatives also aims the two derivative stamps.
template <bool with_derivatives, class Record, class Write>
void walk_single_point(const batch_type& batch, Record& record, const uint32_t* indices, Write write) {
    // The values alone stay well below the streamed size in any batch that fits in memory.
    const streamed_copy stream = with_derivatives ? streamed_copy_of(batch, 1) : nullptr;
    single_point_blocks<Record, Write> blocks(record, write, stream);
    for_each_run(batch, [&](const auto&, uint32_t, const run_type& run) {
        const svpwm_period period = svpwm_period_of(run.parameters.pwm_freq);
        for (uint32_t m = 0; m < run.count; ++m, indices += stride) {
            const uint32_t* nodes = indices + svpwm::first_node_index;
            const auto v = [&](uint32_t n) { return record.solution[nodes[n]]; };
            blocks.add(law_inputs(run.parameters, v, true), period, [&](member_lane& lane) {
                lane.nodes = nodes;
                lane.lambda = record.sources[indices[svpwm::lambda_index]];
                lane.outputs[0] = record.values + rows * m;
                if constexpr (with_derivatives) {
                    lane.outputs[1] = record.unknown_derivatives + rows * m;
                    lane.outputs[2] = record.node_derivatives + node_derivative_entries * m;
                }
            });
        }
        record.values += rows * run.count;
        if constexpr (with_derivatives) {
            record.unknown_derivatives += rows * run.count;
            record.node_derivatives += node_derivative_entries * run.count;
        }
    });
    blocks.finish();
    // The streamed stores are weakly ordered: all of them before whatever the host does next.
    if (stream != nullptr) _mm_sfence();
}

template <class Record>
void single_point_full(const batch_type& batch, Record& record, const uint32_t* indices) {
    walk_single_point<true>(
        batch, record, indices,
        [](const member_lane& lane, int slot, uint32_t entry, double value) { lane.outputs[slot][entry] = value; });
}

// The right-hand side alone: the derivative stamps are neither computed nor written.
template <class Record>
void single_point_rhs(const batch_type& batch, Record& record, const uint32_t* indices) {
    walk_single_point<false>(batch, record, indices,
                             [](const member_lane& lane, int slot, uint32_t entry, double value) {
                                 if (slot == 0) lane.outputs[0][entry] = value;
                             });
}

// The input arrays a member's law reads: its nodes' and its lambda.
constexpr uint32_t input_arrays_per_member = svpwm::num_nodes + 1;

// Asks for the cache lines of points [first, first + count) of input array `array` of the member
// whose index record is `member`. Always inlined: the compiler counts a prefetch as no side effect,
// finds a function of nothing else pure and drops its calls.
[[gnu::always_inline]] inline void prefetch_member_inputs(const multiple_time_domain_evaluation& record,
                                                          const uint32_t* member, uint32_t array, uint32_t first,
                                                          int count) {
    const double* values = array < svpwm::num_nodes ? record.solution[member[svpwm::first_node_index + array]]
                                                    : record.sources[member[svpwm::lambda_index]];
    const uintptr_t begin = reinterpret_cast<uintptr_t>(values + first);
    const uintptr_t end = begin + sizeof(double) * static_cast<uint32_t>(count);
    constexpr uintptr_t line = 64;
    for (uintptr_t at = begin & ~(line - 1); at < end; at += line)
        __builtin_prefetch(reinterpret_cast<const void*>(at));
}

// One pass of one member: points [first, first + count) of its entry arrays.
struct member_pass {
    const uint32_t* member;    // its index record
    bool next_member_follows;  // in the same run
    uint32_t first;
    int count;
    const double* lambda;       // at the pass's first point
    double* const* outputs[3];  // the member's entry arrays of the three stamps
};

// The law's gates of every point of a pass, svpwm_law_block points at a time with the last block
// padded with its first point.
template <uint32_t Points, bool streamed>
void gates_of_pass(const multiple_time_domain_evaluation& record, const instance_parameters<svpwm>& parameters,
                   const svpwm_period (&periods)[svpwm_law_block], const member_pass& pass,
                   double (&gates)[rows][Points]) {
    const uint32_t* nodes = pass.member + svpwm::first_node_index;
    const int blocks = (pass.count + svpwm_law_block - 1) / svpwm_law_block;
    for (int block = 0; block < pass.count; block += svpwm_law_block) {
        const int filled = std::min(svpwm_law_block, pass.count - block);
        // Past the cache, the next member's inputs at these points, a share per block while the law
        // computes: its 23 arrays start at unrelated places, where the hardware prefetcher would only
        // catch on after a few misses in each. And the pages of its entry arrays at these points:
        // streamed stores wait for their page walks, and every store behind them with them, so the
        // walks run beside the law instead of in a burst ahead of the stores. Cached passes find
        // their inputs in cache, where the prefetches measured slower on 10 members.
        if (streamed && pass.next_member_follows) {
            const int share = block / svpwm_law_block;
            for (uint32_t a = input_arrays_per_member * share / blocks;
                 a < input_arrays_per_member * (share + 1) / blocks; ++a)
                prefetch_member_inputs(record, pass.member + stride, a, pass.first, pass.count);
            for (uint32_t a = results_per_member * share / blocks; a < results_per_member * (share + 1) / blocks; ++a) {
                // Entries 0 .. rows − 1 are the values, then as many lambda-derivatives, then the node ones.
                const uint32_t slot = std::min(a / rows, 2u);
                const uint32_t entry = a - rows * slot;
                touch_pages(pass.outputs[slot][stamp_entries[slot] + entry], pass.first,
                            static_cast<uint32_t>(pass.count));
            }
        }
        svpwm_law_inputs in[svpwm_law_block];
        for (int c = 0; c < svpwm_law_block; ++c) {
            const int point = block + (c < filled ? c : 0);
            in[c] = law_inputs(
                parameters, [&](uint32_t n) { return record.solution[nodes[n]][pass.first + point]; }, true);
        }
        svpwm_law_results law[svpwm_law_block];
        evaluate_svpwm_law_block<svpwm_law::results_read::gates>(in, periods, law);
        for (uint32_t k = 0; k < rows; ++k)
            for (int c = 0; c < filled; ++c) gates[k][block + c] = law[c].gate[k];
    }
}

// Every member's points through the law a pass of Points at a time, each pass's arrays written by
// write_pass(pass, gates).
template <uint32_t Points, bool streamed, class WritePass>
void walk_multi_point(const batch_type& batch, multiple_time_domain_evaluation& record, const uint32_t* indices,
                      WritePass write_pass) {
    const uint32_t points = record.point_count;
    for_each_run(batch, [&](const auto&, uint32_t, const run_type& run) {
        svpwm_period periods[svpwm_law_block];
        for (svpwm_period& period : periods) period = svpwm_period_of(run.parameters.pwm_freq);
        for (uint32_t m = 0; m < run.count; ++m, indices += stride) {
            const double* lambda = record.sources[indices[svpwm::lambda_index]];
            for (uint32_t first = 0; first < points; first += Points) {
                const member_pass pass{.member = indices,
                                       .next_member_follows = m + 1 < run.count,
                                       .first = first,
                                       .count = static_cast<int>(std::min(Points, points - first)),
                                       .lambda = lambda + first,
                                       .outputs = {record.values + rows * m, record.unknown_derivatives + rows * m,
                                                   record.node_derivatives + node_derivative_entries * m}};
                double gates[rows][Points];
                gates_of_pass<Points, streamed>(record, run.parameters, periods, pass, gates);
                write_pass(pass, gates);
            }
        }
        record.values += rows * run.count;
        record.unknown_derivatives += rows * run.count;
        record.node_derivatives += node_derivative_entries * run.count;
    });
}

// A pass's arrays through the cache, each entry array written along the pass, so the host's arrays
// fill front to back instead of a cache line of each of the 84 at a time. 32 points measured faster
// than 64 on 10 members and as fast on 1000.
constexpr uint32_t cached_points_per_pass = 4 * svpwm_law_block;

void write_cached_pass(const multiple_time_domain_evaluation& record, const member_pass& pass,
                       const double (&gates)[rows][cached_points_per_pass]) {
    const uint32_t* nodes = pass.member + svpwm::first_node_index;
    const auto write = [&](auto count) {
        write_full_block<cached_points_per_pass>(
            count, [&](int c, uint32_t k) { return gates[k][c]; }, [&](int c) { return pass.lambda[c]; },
            [&](int c, uint32_t n) { return (record.solution[nodes[n]] + pass.first)[c]; },
            [&](int slot, uint32_t entry, int c, double value) {
                (pass.outputs[slot][entry] + pass.first)[c] = value;
            });
    };
    if (pass.count == static_cast<int>(cached_points_per_pass)) {
        write(std::integral_constant<int, cached_points_per_pass>{});
    } else {
        write(pass.count);
    }
}

// The streamed passes hold 64 points: a member's arrays are whole, and written in the order they lie
// in, for the write-combining buffers to fill whole lines.
constexpr uint32_t streamed_points_per_pass = 8 * svpwm_law_block;

// The values, their lambda-derivatives and the node derivatives of a pass, array by array.
void write_streamed_pass(const multiple_time_domain_evaluation& record, const member_pass& pass,
                         const double (&gates)[rows][streamed_points_per_pass], streamed_copy copy) {
    constexpr auto filled = [](double x) {
        std::array<double, streamed_points_per_pass> a{};
        a.fill(x);
        return a;
    };
    static constexpr std::array<double, streamed_points_per_pass> minus_one = filled(-1.0), plus_one = filled(1.0);
    const uint32_t* nodes = pass.member + svpwm::first_node_index;
    const int count = pass.count;
    double values[streamed_points_per_pass];
    for (uint32_t k = 0; k < rows; ++k) {
        const uint32_t plus = svpwm::gate_terminal(k);
        const double* v_plus = record.solution[nodes[plus]] + pass.first;
        const double* v_minus = record.solution[nodes[plus + 1]] + pass.first;
        for (int c = 0; c < count; ++c) values[c] = gates[k][c] * pass.lambda[c] + (v_minus[c] - v_plus[c]);
        copy(pass.outputs[0][k] + pass.first, values, count);
    }
    for (uint32_t k = 0; k < rows; ++k) copy(pass.outputs[1][k] + pass.first, gates[k], count);
    double flat[streamed_points_per_pass];
    for (int c = 0; c < count; ++c) flat[c] = pass.lambda[c] * 0.0;
    for (uint32_t entry = 0; entry < node_derivative_entries; ++entry) {
        const uint32_t column = entry % svpwm::entries_per_row_of_node_derivatives;
        const double* from = column == svpwm::num_sensed_nodes       ? minus_one.data()
                             : column == svpwm::num_sensed_nodes + 1 ? plus_one.data()
                                                                     : flat;
        copy(pass.outputs[2][entry] + pass.first, from, count);
    }
}

void multi_point_full(const batch_type& batch, multiple_time_domain_evaluation& record, const uint32_t* indices) {
    const streamed_copy copy = streamed_copy_of(batch, record.point_count);
    if (copy == nullptr) {
        walk_multi_point<cached_points_per_pass, false>(
            batch, record, indices,
            [&](const member_pass& pass, const auto& gates) { write_cached_pass(record, pass, gates); });
    } else {
        walk_multi_point<streamed_points_per_pass, true>(
            batch, record, indices,
            [&](const member_pass& pass, const auto& gates) { write_streamed_pass(record, pass, gates, copy); });
        _mm_sfence();  // as after the single-point members
    }
}

// Only the members the host asked for write their eighteen outputs; the others leave the cursor.
template <class Record>
void outputs(const batch_type& batch, Record& record, const uint32_t* indices) {
    for_each_run(batch, [&](const auto& entry, uint32_t run_index, const run_type& run) {
        const auto& requests = entry.output_requests;
        for (auto it = requests.lower_bound({run_index, 0}); it != requests.end() && it->first == run_index; ++it) {
            const uint32_t position = it->second;
            if (position >= run.count) break;
            const uint32_t* member = indices + stride * position;
            const uint32_t* nodes = member + svpwm::first_node_index;
            const auto v = [&](uint32_t n) { return record.solution[nodes[n]]; };
            const svpwm_law_results law = evaluate_svpwm_law(law_inputs(run.parameters, v, false));
            double* out = record.outputs;
            using enum svpwm::output;
            out[T1_OUT] = 0.0;
            out[time_out] = record.sources[member[svpwm::time_index]];
            out[delay_out] = 0.0;
            out[t1_internq] = law.threshold[0];
            out[t2_internq] = law.threshold[1];
            out[t3_internq] = law.threshold[2];
            out[t4_internq] = law.threshold[3];
            out[t5_internq] = law.threshold[4];
            out[t6_internq] = law.threshold[5];
            out[alpha_out] = law.alpha;
            out[beta_out] = law.beta;
            out[sector_out] = law.sector;
            out[t_a_out] = law.ta;
            out[t_b_out] = law.tb;
            out[t_0_out] = law.t0;
            out[mag_out] = law.mag;
            out[angle_out] = law.angle_degrees;
            out[tz_out] = law.period;
            record.outputs += svpwm::num_outputs;
        }
        indices += stride * run.count;
    });
}

template <class Record, class Frame, void (*Walk)(const batch_type&, Record&, const uint32_t*)>
void routine(void* batch, void* frame, const uint32_t* indices) {
    Record record(*static_cast<Frame*>(frame));
    Walk(batch_type::from_host(batch), record, indices);
}

// The pseudo-transient record holds the time-domain record first; the full routine works on it.
void pseudo_transient(void* batch, void* frame, const uint32_t* indices) {
    pseudo_transient_evaluation record(single_point(frame));
    single_point_full<single_time_domain_evaluation>(batch_type::from_host(batch), record, indices);
}

// svpwm contributes nothing to the jn kinds: nothing is read or written.
void jn_contributes_nothing(void*, void*, const uint32_t*) {}

// Every kind svpwm offers ranks alike, except the time-domain outputs: they rank behind the
// operating-point outputs, so a host offered both takes kind 13.
constexpr int32_t svpwm_rank = 137;
constexpr int32_t time_domain_output_rank = 418;

template <class Record>
constexpr evaluation_routine full_routine = &routine<Record, single_point_frame, &single_point_full<Record>>;
template <class Record>
constexpr evaluation_routine rhs_routine = &routine<Record, single_point_frame, &single_point_rhs<Record>>;
template <class Record>
constexpr evaluation_routine output_routine = &routine<Record, single_point_frame, &outputs<Record>>;

constexpr evaluation_table table = [] {
    evaluation_table t = evaluation_table::none_offered();
    t.offer(KORVI_EVAL_OP_NO_DIFF_T, full_routine<op_no_diff_t_evaluation>, svpwm_rank);
    t.offer(KORVI_EVAL_NO_DIFF_T_RHS, rhs_routine<no_diff_t_rhs_evaluation>, svpwm_rank);
    t.offer(KORVI_EVAL_NO_DIFF_T, full_routine<no_diff_t_evaluation>, svpwm_rank);
    t.offer(KORVI_EVAL_SINGLE_TIME_DOMAIN_RHS, rhs_routine<single_time_domain_rhs_evaluation>, svpwm_rank);
    t.offer(KORVI_EVAL_SINGLE_TIME_DOMAIN, full_routine<single_time_domain_evaluation>, svpwm_rank);
    t.serve_unranked(KORVI_EVAL_PSEUDO_TRANSIENT, &pseudo_transient);
    t.offer(KORVI_EVAL_MULTIPLE_TIME_DOMAIN,
            &routine<multiple_time_domain_evaluation, multi_point_frame, &multi_point_full>, svpwm_rank);
    t.offer(KORVI_EVAL_SINGLE_JN, &jn_contributes_nothing, svpwm_rank);
    t.offer(KORVI_EVAL_MULTIPLE_JN, &jn_contributes_nothing, svpwm_rank);
    t.offer(KORVI_EVAL_NO_DIFF_T_OUTPUT, output_routine<no_diff_t_output_evaluation>, svpwm_rank);
    t.offer(KORVI_EVAL_TIME_DOMAIN_OUTPUT, output_routine<time_domain_output_evaluation>, time_domain_output_rank);
    return t;
}();

}  // namespace

const evaluation_table& svpwm::evaluation() { return table; }

}  // namespace korvi
