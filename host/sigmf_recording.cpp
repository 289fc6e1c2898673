#include "sigmf_recording.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "iq_timing.hpp"
#include "output_file.hpp"
#include "parameter_json.hpp"
#include "result_file_names.hpp"
#include "utf8_text.hpp"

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
    if (!(peak > 0.0) || !std::isfinite(peak))
        throw std::runtime_error("--sigmf-scale peak: the waveform of " + name + " has no finite, non-zero peak");
    return 1.0 / peak;
}

template <class Sample>
void write_samples(const vsiq_source& source, double factor, const std::filesystem::path& file) {
    const std::vector<double>& i = source.samples("I_t");
    const std::vector<double>& q = source.samples("Q_t");
    // Interleaved a block at a time: no second copy of the waveform.
    output_file out(file);
    Sample block[2 * 4096];
    for (std::size_t start = 0; start < i.size(); start += 4096) {
        std::size_t count = std::min<std::size_t>(4096, i.size() - start);
        for (std::size_t k = 0; k < count; ++k) {
            block[2 * k] = static_cast<Sample>(i[start + k] * factor);
            block[2 * k + 1] = static_cast<Sample>(q[start + k] * factor);
        }
        out.write({reinterpret_cast<const char*>(block), 2 * count * sizeof(Sample)});
    }
    out.commit();
}

void write_data(const vsiq_source& source, const sigmf_format& format, double factor,
                const std::filesystem::path& file) {
    if (format.datatype == "cf32_le")
        write_samples<float>(source, factor, file);
    else
        write_samples<double>(source, factor, file);
}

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
        std::string base = file_stem(source.element->name);
        if (created.size() > 1) base.append("_").append(std::to_string(k + 1));
        double factor = scale_factor(*created[k], format, source.element->name);
        write_data(*created[k], format, factor, out_dir / (base + ".sigmf-data"));
        write_whole_file(out_dir / (base + ".sigmf-meta"),
                         json_text(metadata(source, *created[k], netlist_name, format, factor)));
        names.push_back(base);
    }
    return names;
}

}  // namespace korvi_host
