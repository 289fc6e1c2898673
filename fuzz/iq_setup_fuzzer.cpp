// The set-up of I/Q source instances: a netlist-like script names a model, sets parameters of every
// type through the instance modifier, commits, modifies, reads back and breaks the batch down.
//
//   cpm_iq_source | psk_iq_source | qam_iq_source   begin a new instance (the first names the batch)
//   Xname                                            set_name
//   key=value                                        set_real for a number, set_text otherwise,
//                                                    resize_vector + set_vector_element for [a b ...]
//   key:i=n  key:b=0|1  key:v3=x  key:r=n  key:t2=text  key:inherit  key:has
//                                                    integer, bool, element 3, resize, text element 2,
//                                                    inherited type, has_parameter
//   .tran step stop | .stop t                        the host's transient stop time
//   .commit .modify .breakdown .read .dump .detach .delete .end
//
// The set-up's work grows with the symbol count, upfactor and nTaps; the script's values are capped
// so that one run stays in milliseconds and the fuzzer explores logic instead of allocation sizes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "host_calls.hpp"
#include "script_tokens.hpp"

namespace korvi_fuzz {
namespace {

constexpr double max_symbols = 256.0;
// Small enough that a commit stays within the fuzzer's memory limit and time-out, large enough to
// reach the polyphase kernel's long periods and the chirp-z and FFT paths of long pulses.
constexpr double max_upfactor = 4096.0;
constexpr double max_taps = 8193.0;
constexpr uint32_t max_vector_length = 64;
constexpr int max_commits = 16;
// Bit files are the bit-file target's business; here a name leads nowhere unless it names a device,
// which the set-up must refuse without reading.
constexpr const char* bit_file_folder = "/nonexistent-korvi-fuzz/";

const char* const model_names[] = {"cpm_iq_source", "psk_iq_source", "qam_iq_source"};

// The values that size a commit, as the working record holds them.
struct size_drivers {
    double bit_rate = 1228800.0;
};

double capped(const std::string& key, double value) {
    if (key == "UPFACTOR") return std::min(value, max_upfactor);
    if (key == "NTAPS") return std::min(value, max_taps);
    return value;
}

class script_run {
public:
    explicit script_run(const char* model) : batch_(model) {
        const host_calls& c = calls();
        model_ = c.commit_model(c.new_model(batch_.handle));
        begin_new();
    }

    void token(const std::vector<std::string>& tokens, size_t& i) {
        const host_calls& c = calls();
        const std::string& t = tokens[i];
        const std::string key = upper(t);
        if (std::find(std::begin(model_names), std::end(model_names), lower(t)) != std::end(model_names)) {
            commit();
            begin_new();
        } else if (key == ".TRAN" || key == ".STOP") {
            if (key == ".TRAN" && i + 1 < tokens.size()) ++i;
            if (i + 1 < tokens.size()) host().stop_time = script_number(tokens[++i]).value_or(0.0);
        } else if (key == ".COMMIT") {
            commit();
            begin_new();
        } else if (key == ".MODIFY") {
            commit();
            begin_existing();
        } else if (key == ".BREAKDOWN") {
            break_down();
        } else if (key == ".READ") {
            read_back();
        } else if (key == ".DUMP") {
            c.dump_instance(batch_.handle, &last_id_);
        } else if (key == ".DETACH") {
            c.detach_instance(batch_.handle, &last_id_);
        } else if (key == ".DELETE") {
            c.delete_instance(batch_.handle, &last_id_);
        } else if (t.find('=') != std::string::npos || t.find(':') != std::string::npos) {
            set(t);
        } else if (key.front() == 'X' && modifier_ != nullptr) {
            c.set_name(modifier_, t.c_str());
        }
    }

    // Commits what is being set up, if anything.
    void commit() {
        if (modifier_ == nullptr || commits_ >= max_commits) return;
        ++commits_;
        const double stop = host().stop_time;
        if (std::isfinite(drivers_.bit_rate) && drivers_.bit_rate > 0.0)
            host().stop_time = std::clamp(stop, -max_symbols / drivers_.bit_rate, max_symbols / drivers_.bit_rate);
        const uint32_t id = calls().commit_instance(modifier_);
        host().stop_time = stop;
        host().instances.clear();
        modifier_ = nullptr;
        if (id == KORVI_NONE) return;
        last_id_ = id;
        drivers_of_[id] = drivers_;
    }

    bool done() const { return commits_ >= max_commits; }

    void break_down() { calls().notify(batch_.handle, 1, ""); }

private:
    static std::string lower(std::string text) {
        for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        return text;
    }

    void begin_new() {
        modifier_ = calls().new_instance(batch_.handle, &model_);
        drivers_ = size_drivers{};
    }

    void begin_existing() {
        const auto known = drivers_of_.find(last_id_);
        if (known == drivers_of_.end()) return;
        modifier_ = calls().modify_instance(batch_.handle, &last_id_);
        drivers_ = known->second;
    }

    void set(const std::string& t) {
        if (modifier_ == nullptr) return;
        const host_calls& c = calls();
        const size_t equals = std::min(t.find('='), t.size());
        const size_t colon = std::min(t.find(':'), equals);
        // The library reads names up to their first NUL; so must the caps.
        const std::string name = t.substr(0, colon).c_str();
        const std::string how = colon < equals ? t.substr(colon + 1, equals - colon - 1) : "";
        const std::string text = equals < t.size() ? unquoted(t.substr(equals + 1)) : "";
        const std::string key = upper(name);
        const std::optional<double> number = script_number(text);
        const double value = capped(key, number.value_or(0.0));
        const auto note_real = [&](double stored) {
            if (key == "FB") drivers_.bit_rate = stored;
        };
        if (how == "i") {
            const double bounded = std::isnan(value) ? 0.0 : std::clamp(value, -2147483648.0, 2147483647.0);
            const auto integer = static_cast<int32_t>(bounded);
            if (c.set_integer(modifier_, name.c_str(), integer) == 1) note_real(integer);
        } else if (how == "b") {
            if (c.set_bool(modifier_, name.c_str(), value != 0.0) == 1) note_real(value != 0.0);
        } else if (how == "r") {
            const double length = value > 0.0 ? std::min<double>(value, max_vector_length) : 0.0;
            c.resize_vector(modifier_, name.c_str(), static_cast<uint32_t>(length));
        } else if (how == "inherit") {
            c.set_inherited(modifier_, nullptr, text.c_str());
        } else if (how == "has") {
            c.has_parameter(modifier_, name.c_str());
        } else if (!how.empty() && (how[0] == 'v' || how[0] == 't')) {
            const auto index = static_cast<uint32_t>(std::strtoul(how.c_str() + 1, nullptr, 10));
            if (how[0] == 'v')
                c.set_vector_element(modifier_, name.c_str(), value, index);
            else
                c.set_text_vector_element(modifier_, name.c_str(), text.c_str(), index);
        } else if (text.size() >= 2 && text.front() == '[' && text.back() == ']') {
            std::vector<std::string> elements = script_tokens(text.substr(1, text.size() - 2));
            elements.resize(std::min<size_t>(elements.size(), max_vector_length));
            c.resize_vector(modifier_, name.c_str(), 0);
            for (uint32_t e = 0; e < elements.size(); ++e)
                c.set_vector_element(modifier_, name.c_str(), script_number(elements[e]).value_or(0.0), e);
        } else if (number && t[equals + 1] != '"') {
            if (c.set_real(modifier_, name.c_str(), value) == 1) note_real(value);
        } else {
            const std::string stored =
                key == "BITFILE" && !text.empty() && !text.starts_with("/dev/") ? bit_file_folder + text : text;
            c.set_text(modifier_, name.c_str(), stored.c_str());
        }
    }

    // Every parameter of the last committed instance, through a reader fetched for this read.
    void read_back() {
        const host_calls& c = calls();
        void* topology = batch_.topology();
        const uint32_t count = c.num_parameters(topology);
        for (uint32_t p = 0; p < count; ++p) {
            const std::string name = parameter_name(topology, p);
            const std::string key = upper(name);
            double real = 0.0;
            const char* text = nullptr;
            c.get_real(c.read_instance(batch_.handle, &last_id_), key.c_str(), &real);
            c.get_text(c.read_instance(batch_.handle, &last_id_), name.c_str(), &text);
            for (uint32_t e = 0; e < 3; ++e)
                c.get_vector_element(c.read_instance(batch_.handle, &last_id_), key.c_str(), &real, e);
        }
    }

    fuzz_batch batch_;
    uint32_t model_ = KORVI_NONE;
    uint32_t last_id_ = KORVI_NONE;
    void* modifier_ = nullptr;
    size_drivers drivers_;
    std::map<uint32_t, size_drivers> drivers_of_;
    int commits_ = 0;
};

std::string batch_model(const std::vector<std::string>& tokens) {
    for (const std::string& t : tokens)
        for (const char* model : model_names)
            if (upper(t) == upper(model)) return model;
    return model_names[0];
}

}  // namespace
}  // namespace korvi_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace korvi_fuzz;
    const std::vector<std::string> tokens = script_tokens({reinterpret_cast<const char*>(data), size});
    const std::string model = batch_model(tokens);
    script_run run(model.c_str());
    bool first_model_seen = false;
    for (size_t i = 0; i < tokens.size() && !run.done(); ++i) {
        const std::string key = upper(tokens[i]);
        if (key == ".END") break;
        // The model that names the batch also begins its first instance, which is begun already.
        if (!first_model_seen && key == upper(model)) {
            first_model_seen = true;
            continue;
        }
        run.token(tokens, i);
    }
    run.commit();
    run.break_down();
    return 0;
}
