/*
 * Supplies an I/Q source with its symbols and timing, and later passes the finished waveform to
 * the host. obtain_symbols derives a symbol count from the host's stop time, then decodes a bit
 * text or turns to the seeded random source, checking memory before the large steps. Its failures
 * are reported through the host's messages and give an empty result, on which the caller ends the
 * set-up with 0. The caller designs taps and assembles the waveform in between, finishing with
 * reject_design or hand_off.
 */
#include "models/iq_sources/iq_source_setup.hpp"

#include <algorithm>
#include <iostream>
#include <string_view>

#include "iq/assembly/synthesis_memory.hpp"
#include "iq/bits/bit_file.hpp"
#include "iq/bits/bit_source_diagnostics.hpp"
#include "iq/bits/bit_text.hpp"
#include "iq/bits/random_symbols.hpp"
#include "iq/bits/symbol_count.hpp"
#include "iq/bits/symbol_indices.hpp"
#include "korvi/parameters/message_path.hpp"
#include "models/iq_sources/iq_diagnostic.hpp"
#include "models/iq_sources/waveform_hand_off.hpp"

namespace korvi {

namespace {

// The bit sources speak through the instance's message path; their trace goes to standard output.
class instance_bit_diagnostics final : public iq::bit_source_diagnostics {
public:
    explicit instance_bit_diagnostics(message_context& messages) : messages_(messages) {}

    void emit_text(std::uint32_t severity, const char* text) override { korvi::emit_text(messages_, severity, text); }

    void emit(std::uint32_t severity, const iq::diagnostic& message) override {
        emit_diagnostic(messages_, severity, message);
    }

    std::ostream& trace() override { return std::cout; }

private:
    // Borrowed, so this object must not outlive the message context; obtain_symbols keeps it as a
    // local.
    message_context& messages_;
};

// The samples of N_sym symbols, with room for a quadrature delay of up to one more symbol.
bool samples_fit(int32_t symbol_count, double upfactor) {
    // Computed in double so that the product cannot wrap before the comparison. At an upfactor of
    // 16, 134217726 symbols give 2147483632 samples and fit; one symbol more gives 2147483648 and
    // does not.
    return (static_cast<double>(symbol_count) + 1.0) * upfactor <= 2147483647.0;
}

// A refusal arrives as a text, which is reported here, so callers only need to return when the
// answer is false.
bool memory_suffices(host_interface& host, std::uint64_t bytes) {
    const auto refused = iq::memory_refusal(bytes, iq::machine_memory_bytes());
    if (refused) emit_text(host.messages(), severity_error, refused->c_str());
    return !refused;
}

// Estimates the whole synthesis rather than one buffer. The last field of the extent is true for
// zero stuffing, where upChoice is not 0.
bool memory_suffices(host_interface& host, int32_t symbol_count, int32_t bits_per_symbol,
                     const iq_shaping_parameters& shaping) {
    const iq::synthesis_extent extent{symbol_count, bits_per_symbol, shaping.upfactor, shaping.nTaps,
                                      shaping.upChoice != 0};
    return memory_suffices(host, iq::synthesis_bytes(extent));
}

// The stop time stays 0 when the host offers no such callback, and that 0 goes into the symbol
// count.
double transient_stop_time(host_interface& host) {
    double stop_time = 0.0;
    if (auto query = host.callback<korvi_cb_transient_stop_time>(KORVI_CB_TRANSIENT_STOP_TIME))
        query(host.host_context(), &stop_time);
    return stop_time;
}

}  // namespace

// A bit file takes precedence over a bit list, and the random source serves only when both are
// empty. The parameters are taken by mutable reference because loading a file fills bitlist and
// drawing works on the seed.
std::optional<iq_symbol_source> obtain_symbols(host_interface& host, iq_bit_parameters& bits,
                                               const iq_shaping_parameters& shaping, bool draw_lazily) {
    const double upfactor = shaping.upfactor;
    const iq::symbol_count count = iq::count_symbols(bits.M, bits.Fb, transient_stop_time(host), upfactor);
    if (count.error) {
        emit_diagnostic(host.messages(), severity_error, *count.error);
        return std::nullopt;
    }
    iq_symbol_source source;
    // The timing depends on the rates and not on the number of symbols, so it stays valid when a
    // longer bit text raises the count below.
    source.timing = iq::make_waveform_timing(bits.Fb, count.bits_per_symbol, upfactor);
    instance_bit_diagnostics diagnostics(host.messages());
    if (!bits.bitfile.empty() || !bits.bitlist.empty()) {
        const bool from_file = !bits.bitfile.empty();
        // Widened before multiplying: 1500000000 symbols of 2 bits need 3000000000 bits, more than
        // 32 signed bits hold.
        const std::int64_t needed_bits = std::int64_t{count.symbol_count} * count.bits_per_symbol;
        if (from_file) {
            // The stop time's count is the least a bit text can leave, so the file need not be read
            // for a waveform that cannot fit anyway.
            if (!memory_suffices(host, count.symbol_count, count.bits_per_symbol, shaping)) return std::nullopt;
            const auto refused =
                iq::load_bit_text(bits.bitfile, bits.bitlist, iq::bit_file_byte_limit(needed_bits), diagnostics);
            if (refused) {
                emit_text(host.messages(), severity_error, refused->c_str());
                return std::nullopt;
            }
        }
        // From here on file and list share one path, because the file's text was loaded into
        // bitlist.
        const std::string& text = bits.bitlist;
        // The bit stream holds every needed bit, or every bit of a longer text.
        const auto stream_bits = std::max<std::uint64_t>(static_cast<std::uint64_t>(needed_bits), text.size());
        // Each bit is budgeted as a 32-bit word, so 1000000 bits ask for 4000000 bytes. This has
        // to come before decoding, which builds the stream.
        if (!memory_suffices(host, stream_bits * sizeof(std::uint32_t))) return std::nullopt;
        const iq::decoded_bits decoded =
            iq::decode_bit_text(text, count.bits_per_symbol, count.symbol_count,
                                from_file ? iq::bit_origin::file : iq::bit_origin::list, diagnostics);
        // A bit text longer than the stop time needs sets the symbol count itself, past the limits
        // that count_symbols checked for the stop time's count.
        if (!samples_fit(decoded.symbol_count, upfactor)) {
            emit_message(host.messages(), severity_error,
                         "the bit text's $1 symbols need more samples than a 32-bit count holds",
                         {decoded.symbol_count});
            return std::nullopt;
        }
        // Uses the decoded count, which may exceed the stop time's count. For a bit list this is
        // the first check of the full synthesis; for a file it repeats the earlier one with the
        // final number.
        if (!memory_suffices(host, decoded.symbol_count, count.bits_per_symbol, shaping)) return std::nullopt;
        source.indices = iq::symbol_indices_from_bits(decoded.bits, count.bits_per_symbol, decoded.symbol_count);
        source.symbol_count = source.indices.size();
    } else {
        if (!memory_suffices(host, count.symbol_count, count.bits_per_symbol, shaping)) return std::nullopt;
        if (draw_lazily) {
            // Only the draw is set up and indices stays empty. The caller tells the two forms
            // apart by whether draw holds a value, and takes the length from symbol_count in both.
            source.draw.emplace(bits.seed, bits.M);
        } else {
            source.indices = iq::draw_symbols(bits.seed, bits.M, count.symbol_count);
        }
        // Clamped at 0 because a negative count would turn into a huge value when converted to
        // size_t.
        source.symbol_count = static_cast<std::size_t>(std::max(count.symbol_count, 0));
    }
    return source;
}

// Answers 0 so that a set-up routine can report the reason and return in one statement.
uint32_t reject_design(host_interface& host, const iq::diagnostic& reason) {
    emit_diagnostic(host.messages(), severity_error, reason);
    return 0;
}

// Gathers the host's callbacks and the untouched pass-through parameters into plain structures, so
// the synthesis side needs no framework types. The parameters must stay alive during the call,
// since fundname is passed as a pointer into its string.
uint32_t hand_off(host_interface& host, const iq_pass_through_parameters& p, const iq::iq_waveform& waveform) {
    iq::host_source_callbacks callbacks;
    callbacks.context = host.host_context();
    callbacks.parent = host.parent_handle();
    callbacks.create = host.callback<korvi_cb_create_instance>(KORVI_CB_CREATE_INSTANCE);
    callbacks.set_real = host.callback<korvi_cb_set_real>(KORVI_CB_SET_REAL);
    callbacks.set_text = host.callback<korvi_cb_set_text>(KORVI_CB_SET_TEXT);
    callbacks.set_real_vector = host.callback<korvi_cb_set_real_vector>(KORVI_CB_SET_REAL_VECTOR);
    callbacks.bind_terminal = host.callback<korvi_cb_bind_terminal>(KORVI_CB_BIND_TERMINAL);
    callbacks.commit = host.callback<korvi_cb_commit_instance>(KORVI_CB_COMMIT_INSTANCE);
    // These two come from the error manager, unlike the entries above, which the host interface
    // supplies.
    callbacks.register_category = the_error_manager().host_register_category();
    callbacks.message_sink = the_error_manager().host_message_sink();
    const iq::source_pass_through pass_through{.fc = p.fc,
                                               .td = p.td,
                                               .V0 = p.V0,
                                               .V = p.V,
                                               .ALPHA = p.ALPHA,
                                               .THETA = p.THETA,
                                               .noisefile = p.noisefile,
                                               .noisevec = p.noisevec,
                                               .fundname = p.fundname.c_str(),
                                               .tone = p.tone};
    iq::hand_off_waveform(callbacks, pass_through, waveform);
    return 1;
}

}  // namespace korvi
