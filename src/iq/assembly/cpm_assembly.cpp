#include "iq/assembly/cpm_assembly.hpp"

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

#include "iq/assembly/phase_accumulation.hpp"
#include "iq/assembly/side_by_side.hpp"
#include "iq/filters/shaped_branch.hpp"
#include "iq/first_touch.hpp"
#include "iq/sample_storage.hpp"
#include "iq/truncated_constants.hpp"
#include "portable_math/vector_math.hpp"

namespace korvi::iq {

namespace {

// The samples of a block that one thread filters, turns or times at a time: small enough to stay in
// its second-level cache between the steps, large enough that taking a block costs nothing.
constexpr std::size_t block_samples = 16384;

// Waits for an earlier task; false, at once, when a task has failed, for its waiters give up.
class task_waits {
public:
    template <typename condition>
    bool wait_until(condition ready) const {
        while (!ready()) {
            if (failed_.load()) return false;
            std::this_thread::yield();
        }
        return true;
    }
    void fail() { failed_ = true; }

private:
    std::atomic<bool> failed_{false};
};

// I = cos φ while Q turns from φ into sin φ, for the samples first .. first + count − 1; one argument
// reduction serves both, in the vector build the CPU runs.
void turn(sample_vector& phase, double* i, std::size_t first, std::size_t count) {
    double* angle = phase.data() + first;
    portable_sincos(angle, count, angle, i);
}

enum class task_kind { touch, size, filter, sum, time, turn };

struct task {
    task_kind kind;
    std::size_t index;  // of the piece, the vector or the block
};

// The three vectors on several threads, in tasks taken in order: the kernel clears the pages, each
// vector is sized, the frequency is filtered block by block (or at once where the filter form cannot
// be split), one task sums the phase block by block as the frequencies arrive, the time grid goes
// block by block, and each block's cosines and sines follow as soon as its phase is summed. The sum
// has to go one sample after the other, so Q's pages, its filter and the sum come first, and the other
// vectors' pages are cleared while it runs. Every sample gets the bits the single-thread road gives it.
void assemble_on_threads(iq_waveform& waveform, std::size_t samples, std::span<const double> amplitudes,
                         std::span<const double> taps, const waveform_timing& timing, upsampling_method method,
                         double scale, int threads) {
    sample_vector& phase = waveform.q_samples;
    sample_vector* const vectors[] = {&phase, &waveform.i_samples, &waveform.times};
    constexpr std::size_t vector_count = std::size(vectors);
    std::vector<page_piece> pieces[vector_count];
    for (std::size_t v = 0; v < vector_count; ++v) pieces[v] = reserve_in_pieces(*vectors[v], samples);
    const std::optional<zero_stuffed_filter> pieceable =
        branch_in_pieces(samples, amplitudes.size(), 0, samples, taps, timing, method, scale);
    const std::size_t blocks = (samples + block_samples - 1) / block_samples;
    const std::size_t filter_tasks = pieceable ? blocks : 1;

    std::vector<task> tasks;
    const auto add = [&tasks](task_kind kind, std::size_t count, std::size_t from = 0) {
        for (std::size_t n = from; n < from + count; ++n) tasks.push_back({kind, n});
    };
    std::vector<std::pair<std::size_t, std::size_t>> piece_of;  // (vector, piece) of each touch task
    const auto add_touches = [&](std::size_t v) {
        for (std::size_t p = 0; p < pieces[v].size(); ++p) {
            tasks.push_back({task_kind::touch, piece_of.size()});
            piece_of.emplace_back(v, p);
        }
    };
    add_touches(0);
    add(task_kind::size, 1, 0);
    add(task_kind::filter, filter_tasks);
    add(task_kind::sum, 1);
    add_touches(1);
    add_touches(2);
    add(task_kind::size, 1, 1);
    add(task_kind::size, 1, 2);
    add(task_kind::time, blocks);
    add(task_kind::turn, blocks);

    phase_accumulator accumulator(timing.sample_rate);
    std::atomic<std::size_t> touched[vector_count] = {};
    std::atomic<bool> sized[vector_count] = {};
    const auto filtered = std::make_unique<std::atomic<bool>[]>(filter_tasks);
    std::atomic<std::size_t> summed{0};
    const auto block = [samples](std::size_t b) {
        const std::size_t first = b * block_samples;
        return std::pair{first, std::min(block_samples, samples - first)};
    };
    task_waits waits;
    const auto wait_sized = [&](std::size_t v) { return waits.wait_until([&] { return sized[v].load(); }); };

    const auto run = [&](const task& t) {
        switch (t.kind) {
            case task_kind::touch: {
                const auto [v, p] = piece_of[t.index];
                first_touch(pieces[v][p]);
                ++touched[v];
                return;
            }
            case task_kind::size:
                if (!waits.wait_until([&] { return touched[t.index].load() == pieces[t.index].size(); })) return;
                vectors[t.index]->resize(samples);
                sized[t.index] = true;
                return;
            case task_kind::filter:
                if (!wait_sized(0)) return;
                if (pieceable) {
                    const auto [first, count] = block(t.index);
                    pieceable->fill(phase.data() + first, first, count, {amplitudes, 0});
                } else {
                    shape_branch(phase, amplitudes, 0, samples, taps, timing, method, scale);
                }
                filtered[t.index] = true;
                return;
            case task_kind::sum:
                for (std::size_t b = 0; b < blocks; ++b) {
                    if (!waits.wait_until([&] { return filtered[pieceable ? b : 0].load(); })) return;
                    const auto [first, count] = block(b);
                    accumulator.advance(std::span<double>(phase).subspan(first, count));
                    summed = first + count;
                }
                return;
            case task_kind::time: {
                if (!wait_sized(2)) return;
                const auto [first, count] = block(t.index);
                fill_time_grid(std::span<double>(waveform.times).subspan(first, count), first, waveform.sample_period);
                return;
            }
            case task_kind::turn: {
                const auto [first, count] = block(t.index);
                const std::size_t end = first + count;
                if (!wait_sized(1) || !waits.wait_until([&] { return summed.load() >= end; })) return;
                turn(phase, waveform.i_samples.data() + first, first, count);
                return;
            }
        }
    };
    run_in_claim_order(threads, static_cast<std::ptrdiff_t>(tasks.size()), [&](std::ptrdiff_t n) {
        try {
            run(tasks[static_cast<std::size_t>(n)]);
        } catch (...) {
            waits.fail();
            throw;
        }
    });
}

}  // namespace

iq_waveform assemble_cpm_waveform(std::span<const double> amplitudes, std::span<const double> taps,
                                  const waveform_timing& timing, upsampling_method method, double modulation_index,
                                  int threads) {
    const std::size_t samples = sample_count(amplitudes.size(), timing.upfactor);

    iq_waveform waveform;
    waveform.sample_period = timing.sample_period;
    // A held amplitude enters the filter Us times, a stuffed one once: dividing by Us gives both the
    // same phase per symbol.
    const double scale = method == upsampling_method::hold
                             ? truncated_two_pi * modulation_index / timing.upsampling_period
                             : truncated_two_pi * modulation_index;
    if (threads > 1 && samples >= side_by_side_samples) {
        assemble_on_threads(waveform, samples, amplitudes, taps, timing, method, scale, threads);
        return waveform;
    }
    // Q carries the frequency and then the phase until both are turned into I and Q.
    sample_vector& phase = waveform.q_samples;
    shape_branch(append_unwritten(phase, samples), amplitudes, 0, samples, taps, timing, method, scale);
    accumulate_phase(phase, timing.sample_rate);
    turn(phase, append_unwritten(waveform.i_samples, samples).data(), 0, samples);
    build_time_grid(waveform);
    return waveform;
}

}  // namespace korvi::iq
