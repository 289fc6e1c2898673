/*
 * Writes each source that an instance created as a pair of SigMF files, raw samples and JSON
 * metadata. For each source the scale factor is found first, then applied to the samples and also
 * recorded in the metadata, so that a reader can undo it. The data file comes before its metadata,
 * and an error stops the run of files but leaves those already written.
 */
#include "sigmf_recording.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "iq_timing.hpp"
#include "parameter_json.hpp"

namespace korvi_host {
namespace {

static_assert(std::endian::native == std::endian::little, "cf32_le and cf64_le are written as the machine stores them");

// 1, or 1 / max |I + jQ| for the peak scale.
double scale_factor(const vsiq_source& source, const sigmf_format& format, const std::string& name) {
    if (!format.peak_scale) return 1.0;
    const std::vector<double>& i = source.samples("I_t");
    const std::vector<double>& q = source.samples("Q_t");
    double peak = 0.0;
    for (std::size_t k = 0; k < i.size(); ++k) peak = std::max(peak, std::hypot(i[k], q[k]));
    // An empty or all-zero waveform leaves the peak at 0 and an infinite sample makes it infinite.
    // Both are refused here, before the division.
    if (!(peak > 0.0) || !std::isfinite(peak))
        throw std::runtime_error("--sigmf-scale peak: the waveform of " + name + " has no finite, non-zero peak");
    return 1.0 / peak;
}

// Sample sets the stored precision. The scaling is done in double and rounded once, on conversion.
// Q_t must hold as many samples as I_t, whose length sets the count.
template <class Sample>
void write_samples(const vsiq_source& source, double factor, const std::filesystem::path& file) {
    const std::vector<double>& i = source.samples("I_t");
    const std::vector<double>& q = source.samples("Q_t");
    std::vector<Sample> interleaved(2 * i.size());
    for (std::size_t k = 0; k < i.size(); ++k) {
        interleaved[2 * k] = static_cast<Sample>(i[k] * factor);
        interleaved[2 * k + 1] = static_cast<Sample>(q[k] * factor);
    }
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(interleaved.data()),
              static_cast<std::streamsize>(interleaved.size() * sizeof(Sample)));
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

void write_data(const vsiq_source& source, const sigmf_format& format, double factor,
                const std::filesystem::path& file) {
    // Every datatype other than cf32_le is written as double, so a further format needs its own
    // branch here, or the metadata would not match the bytes.
    if (format.datatype == "cf32_le")
        write_samples<float>(source, factor, file);
    else
        write_samples<double>(source, factor, file);
}

// Describes the data file written with the same format and factor. Both must be the ones given to
// write_data, since the file itself holds only bare numbers.
nlohmann::json metadata(const committed_instance& owner, const vsiq_source& source, const std::string& netlist_name,
                        const sigmf_format& format, double factor) {
    const std::string& name = owner.element->name;
    const std::string& model = owner.batch->model();
    nlohmann::json global = {
        {"core:datatype", format.datatype},
        {"core:sample_rate", timing_of(owner).sample_rate},
        {"core:version", "1.0.0"},
        {"core:recorder", "korvi-host"},
        {"core:description", name + " (" + model + ") of " + netlist_name + ": the complex baseband it handed off"},
        {"core:extensions", nlohmann::json::array({{{"name", "korvi"}, {"version", "1.0.0"}, {"optional", true}}})},
        {"korvi:instance", name},
        {"korvi:model", model},
        {"korvi:parameters", parameter_json(*owner.batch, owner.id)},
        {"korvi:scale", format.peak_scale ? "peak" : "none"},
        {"korvi:scale_factor", factor},
    };
    // A single capture starting at sample 0 covers the whole recording, and its frequency is taken
    // from the source's fc.
    nlohmann::json capture = {{"core:sample_start", 0}, {"core:frequency", source.real("fc", 0.0)}};
    return {
        {"global", global}, {"captures", nlohmann::json::array({capture})}, {"annotations", nlohmann::json::array()}};
}

}  // namespace

std::vector<std::string> write_sigmf_recordings(const committed_instance& source, const std::string& netlist_name,
                                                const std::filesystem::path& out_dir, const sigmf_format& format) {
    std::vector<std::string> names;
    const auto& created = source.scope->created;
    for (std::size_t k = 0; k < created.size(); ++k) {
        std::string base = source.element->name;
        // A number is added only when there are several sources: one source of X1 gives X1, two
        // give X1_1 and X1_2.
        if (created.size() > 1) base.append("_").append(std::to_string(k + 1));
        // Found for each source on its own, so with the peak scale two recordings of one instance
        // can have different factors.
        double factor = scale_factor(*created[k], format, source.element->name);
        write_data(*created[k], format, factor, out_dir / (base + ".sigmf-data"));
        std::ofstream meta(out_dir / (base + ".sigmf-meta"));
        meta << metadata(source, *created[k], netlist_name, format, factor).dump(2) << '\n';
        if (!meta) throw std::runtime_error("cannot write " + (out_dir / (base + ".sigmf-meta")).string());
        // Names are returned without folder or ending, in the order of creation; an instance
        // without sources gives an empty list and no files.
        names.push_back(base);
    }
    return names;
}

}  // namespace korvi_host
