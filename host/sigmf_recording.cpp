#include "sigmf_recording.hpp"

#include <bit>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "iq_timing.hpp"
#include "parameter_json.hpp"

namespace korvi_host {
namespace {

static_assert(std::endian::native == std::endian::little, "cf64_le is written as the machine stores doubles");

void write_data(const vsiq_source& source, const std::filesystem::path& file) {
    const std::vector<double>& i = source.samples("I_t");
    const std::vector<double>& q = source.samples("Q_t");
    std::vector<double> interleaved(2 * i.size());
    for (std::size_t k = 0; k < i.size(); ++k) {
        interleaved[2 * k] = i[k];
        interleaved[2 * k + 1] = q[k];
    }
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(interleaved.data()),
              static_cast<std::streamsize>(interleaved.size() * sizeof(double)));
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

nlohmann::json metadata(const committed_instance& owner, const vsiq_source& source, const std::string& netlist_name) {
    const std::string& name = owner.element->name;
    const std::string& model = owner.batch->model();
    nlohmann::json global = {
        {"core:datatype", "cf64_le"},
        {"core:sample_rate", timing_of(owner).sample_rate},
        {"core:version", "1.0.0"},
        {"core:recorder", "korvi-host"},
        {"core:description", name + " (" + model + ") of " + netlist_name + ": the complex baseband it handed off"},
        {"core:extensions", nlohmann::json::array({{{"name", "korvi"}, {"version", "1.0.0"}, {"optional", true}}})},
        {"korvi:instance", name},
        {"korvi:model", model},
        {"korvi:parameters", parameter_json(*owner.batch, owner.id)},
    };
    nlohmann::json capture = {{"core:sample_start", 0}, {"core:frequency", source.real("fc", 0.0)}};
    return {
        {"global", global}, {"captures", nlohmann::json::array({capture})}, {"annotations", nlohmann::json::array()}};
}

}  // namespace

std::vector<std::string> write_sigmf_recordings(const committed_instance& source, const std::string& netlist_name,
                                                const std::filesystem::path& out_dir) {
    std::vector<std::string> names;
    const auto& created = source.scope->created;
    for (std::size_t k = 0; k < created.size(); ++k) {
        std::string base = source.element->name;
        if (created.size() > 1) base.append("_").append(std::to_string(k + 1));
        write_data(*created[k], out_dir / (base + ".sigmf-data"));
        std::ofstream meta(out_dir / (base + ".sigmf-meta"));
        meta << metadata(source, *created[k], netlist_name).dump(2) << '\n';
        if (!meta) throw std::runtime_error("cannot write " + (out_dir / (base + ".sigmf-meta")).string());
        names.push_back(base);
    }
    return names;
}

}  // namespace korvi_host
