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

// Waits for an earlier task; false, at once, when a task has failed, for its waiters give up. A waiter
// yields a few times and then sleeps until a task reports progress: a thread that shares its CPU with
// another of the team must not keep taking turns from the one it waits for.
class task_waits {
public:
    template <typename condition>
    bool wait_until(condition ready) {
        for (int yields = 0; !ready(); ++yields) {
            if (failed_.load()) return false;
            if (yields < yields_before_sleeping) {
                std::this_thread::yield();
                continue;
            }
            // Seen before the check, so that progress made after it ends the wait at once.
            const unsigned seen = progress_.load();
            sleepers_.fetch_add(1);
            if (!ready() && !failed_.load()) progress_.wait(seen);
            sleepers_.fetch_sub(1);
        }
        return true;
    }
    // After a task has published what others may wait for.
    void advance() {
        progress_.fetch_add(1);
        if (sleepers_.load() > 0) progress_.notify_all();
    }
    void fail() {
        failed_ = true;
        advance();
    }

private:
    static constexpr int yields_before_sleeping = 16;
    std::atomic<unsigned> progress_{0};
    std::atomic<int> sleepers_{0};
    std::atomic<bool> failed_{false};
};

// I = cos φ while Q turns from φ into sin φ, for the samples first .. first + count − 1; one argument
// reduction serves both, in the vector build the CPU runs.
void turn(sample_vector& phase, double* i, std::size_t first, std::size_t count) {
    double* angle = phase.data() + first;
    portable_sincos(angle, count, angle, i);
}

// A vector's room sized up front (sizing writes nothing) and handed to the kernel to clear in
// pieces; samples are written only where the kernel has cleared their pages.
class cleared_room {
public:
    cleared_room(sample_vector& samples, std::size_t count)
        : samples_(samples),
          pieces_(reserve_in_pieces(samples, count)),
          cleared_(std::make_unique<std::atomic<bool>[]>(pieces_.size())) {
        samples.resize(count);
    }
    std::size_t pieces() const { return pieces_.size(); }
    bool huge(std::size_t piece) const { return pieces_[piece].huge; }
    void clear(std::size_t piece) {
        first_touch(pieces_[piece]);
        cleared_[piece] = true;
    }
    // Whether the pages of samples first .. first + count − 1 are cleared.
    bool cleared(std::size_t first, std::size_t count) const {
        const auto begin = reinterpret_cast<std::uintptr_t>(samples_.data() + first);
        const std::uintptr_t end = begin + count * sizeof(double);
        auto piece = std::upper_bound(pieces_.begin(), pieces_.end(), begin,
                                      [](std::uintptr_t at, const page_piece& p) { return at < p.end; });
        for (; piece != pieces_.end() && piece->begin < end; ++piece) {
            if (!cleared_[static_cast<std::size_t>(piece - pieces_.begin())].load()) return false;
        }
        return true;
    }

private:
    const sample_vector& samples_;
    std::vector<page_piece> pieces_;
    std::unique_ptr<std::atomic<bool>[]> cleared_;
};

enum class task_kind { clear, filter, sum, time, turn };

struct task {
    task_kind kind;
    std::size_t index;  // of the piece, the vector or the block
};

// Who filters a block: its own task or the sum, whichever reaches it first.
enum block_state : int { unclaimed, claimed, filtered };

// The three vectors on several threads, in tasks taken in order: the kernel clears each vector's
// pages piece by piece, the frequency is filtered block by block (or at once where the filter form
// cannot be split) as soon as its pages are cleared, one task sums the phase block by block as the
// frequencies arrive, and each block's cosines and sines follow as soon as its phase is summed, its
// time grid beside them. The sum has to go one sample after the other, so it is taken right after the
// first block's filter, leaves the divisions by fs to the filter tasks, and filters a block itself
// when no thread has yet; the other vectors' pages
// are cleared while it runs. Every sample gets the bits the single-thread road gives it.
void assemble_on_threads(iq_waveform& waveform, std::size_t samples, const cpm_amplitudes& amplitudes,
                         std::span<const double> taps, const waveform_timing& timing, upsampling_method method,
                         double scale, int threads) {
    sample_vector& phase = waveform.q_samples;
    cleared_room rooms[] = {{phase, samples}, {waveform.i_samples, samples}, {waveform.times, samples}};
    cleared_room& phase_room = rooms[0];
    cleared_room& i_room = rooms[1];
    cleared_room& time_room = rooms[2];
    const std::optional<zero_stuffed_filter> pieceable =
        branch_in_pieces(samples, amplitudes.size(), 0, samples, taps, timing, method, scale);
    // A filter that cannot be split reads all amplitudes at once.
    std::vector<double> whole_storage;
    const std::span<const double> whole = pieceable ? std::span<const double>() : amplitudes.all(whole_storage);
    const std::size_t blocks = (samples + block_samples - 1) / block_samples;
    const std::size_t filter_tasks = pieceable ? blocks : 1;

    std::vector<task> tasks;
    const auto add = [&tasks](task_kind kind, std::size_t first, std::size_t end) {
        for (std::size_t n = first; n < end; ++n) tasks.push_back({kind, n});
    };
    // Small-page pieces go to any thread, the huge pages to the calling thread alone, before it takes
    // tasks: taken on several threads at once, huge pages stalled about one commit in eight for 7 to
    // 60 ms on a virtual machine (hardly ever on one thread), and several threads clear them no faster.
    std::vector<std::pair<cleared_room*, std::size_t>> piece_of;  // (room, piece) of each small-page clear
    const auto add_clears = [&](cleared_room& room) {
        for (std::size_t p = 0; p < room.pieces(); ++p) {
            if (room.huge(p)) continue;
            tasks.push_back({task_kind::clear, piece_of.size()});
            piece_of.emplace_back(&room, p);
        }
    };
    add_clears(phase_room);
    add(task_kind::filter, 0, 1);
    add(task_kind::sum, 0, 1);
    add(task_kind::filter, 1, filter_tasks);
    add_clears(i_room);
    add_clears(time_room);
    // A block's turn waits for the sum; its time grid, taken next, keeps a thread busy meanwhile.
    for (std::size_t b = 0; b < blocks; ++b) {
        tasks.push_back({task_kind::turn, b});
        tasks.push_back({task_kind::time, b});
    }

    phase_accumulator accumulator(timing.sample_rate);
    const auto state = std::make_unique<std::atomic<int>[]>(filter_tasks);
    std::atomic<std::size_t> summed{0};
    const auto block = [samples](std::size_t b) {
        const std::size_t first = b * block_samples;
        return std::pair{first, std::min(block_samples, samples - first)};
    };
    task_waits waits;
    const auto wait_cleared = [&](const cleared_room& room, std::size_t first, std::size_t count) {
        return waits.wait_until([&] { return room.cleared(first, count); });
    };
    const auto clear = [&](cleared_room& room, std::size_t piece) {
        room.clear(piece);
        waits.advance();
    };
    // Filters block b (all samples where the filter cannot be split) unless another thread has taken it.
    const auto filter = [&](std::size_t b) {
        int expected = unclaimed;
        if (!state[b].compare_exchange_strong(expected, claimed)) return;
        const auto [first, count] = pieceable ? block(b) : std::pair{std::size_t{0}, samples};
        if (!wait_cleared(phase_room, first, count)) return;
        if (pieceable) {
            const auto [begin, end] = pieceable->symbols_met(first, count);
            std::vector<double> window(end - begin);
            amplitudes.read(begin, window);
            pieceable->fill(phase.data() + first, first, count, {window, begin});
        } else {
            shape_branch(phase, whole, 0, samples, taps, timing, method, scale);
        }
        divide_by_sample_rate(std::span<double>(phase).subspan(first, count), timing.sample_rate);
        state[b] = filtered;
        waits.advance();
    };

    const auto run = [&](const task& t) {
        switch (t.kind) {
            case task_kind::clear: {
                const auto [room, piece] = piece_of[t.index];
                clear(*room, piece);
                return;
            }
            case task_kind::filter: filter(t.index); return;
            case task_kind::sum:
                for (std::size_t b = 0; b < blocks; ++b) {
                    const std::size_t filtered_by = pieceable ? b : 0;
                    filter(filtered_by);
                    if (!waits.wait_until([&] { return state[filtered_by].load() == filtered; })) return;
                    const auto [first, count] = block(b);
                    accumulator.advance_by_steps(std::span<double>(phase).subspan(first, count));
                    summed = first + count;
                    waits.advance();
                }
                return;
            case task_kind::time: {
                const auto [first, count] = block(t.index);
                if (!wait_cleared(time_room, first, count)) return;
                fill_time_grid(std::span<double>(waveform.times).subspan(first, count), first, waveform.sample_period);
                return;
            }
            case task_kind::turn: {
                const auto [first, count] = block(t.index);
                const std::size_t end = first + count;
                if (!wait_cleared(i_room, first, count) || !waits.wait_until([&] { return summed.load() >= end; }))
                    return;
                turn(phase, waveform.i_samples.data() + first, first, count);
                return;
            }
        }
    };
    // The phase's pages first: its filter and sum wait for them, the turns and time grids only later.
    const auto clear_huge_pages = [&] {
        for (cleared_room& room : rooms) {
            for (std::size_t p = 0; p < room.pieces(); ++p) {
                if (room.huge(p)) clear(room, p);
            }
        }
    };
    run_in_claim_order(
        threads, static_cast<std::ptrdiff_t>(tasks.size()),
        [&](std::ptrdiff_t n) {
            try {
                run(tasks[static_cast<std::size_t>(n)]);
            } catch (...) {
                waits.fail();
                throw;
            }
        },
        clear_huge_pages);
}

}  // namespace

iq_waveform assemble_cpm_waveform(const cpm_amplitudes& amplitudes, std::span<const double> taps,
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
    std::vector<double> storage;
    const std::span<const double> whole = amplitudes.all(storage);
    // Q carries the frequency and then the phase until both are turned into I and Q.
    sample_vector& phase = waveform.q_samples;
    shape_branch(append_unwritten(phase, samples), whole, 0, samples, taps, timing, method, scale);
    accumulate_phase(phase, timing.sample_rate);
    turn(phase, append_unwritten(waveform.i_samples, samples).data(), 0, samples);
    build_time_grid(waveform);
    return waveform;
}

iq_waveform assemble_cpm_waveform(std::span<const double> amplitudes, std::span<const double> taps,
                                  const waveform_timing& timing, upsampling_method method, double modulation_index,
                                  int threads) {
    return assemble_cpm_waveform(cpm_amplitudes(amplitudes), taps, timing, method, modulation_index, threads);
}

}  // namespace korvi::iq
