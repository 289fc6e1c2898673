// Bit-file contents: the input's first two bytes choose the model, M, the stop time and whether a
// bit list is given as well; the rest is written to a file that the instance names as its bitfile.
// The remaining parameters are cheap ones, so the run time goes into reading and decoding.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host_calls.hpp"

namespace korvi_fuzz {
namespace {

const char* const model_names[] = {"cpm_iq_source", "psk_iq_source", "qam_iq_source"};
constexpr double bit_rate = 1000.0;

// One file for the whole run, removed at exit.
const std::string& bit_file_path() {
    static const std::string path = [] {
        char name[] = "/tmp/korvi-fuzz-bits-XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0) std::abort();
        close(fd);
        std::atexit([] { std::remove(bit_file_path().c_str()); });
        return std::string(name);
    }();
    return path;
}

void write_bit_file(const uint8_t* data, size_t size) {
    FILE* file = std::fopen(bit_file_path().c_str(), "wb");
    if (file == nullptr || std::fwrite(data, 1, size, file) != size) std::abort();
    std::fclose(file);
}

}  // namespace
}  // namespace korvi_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace korvi_fuzz;
    if (size < 2) return 0;
    const uint8_t choice = data[0];
    const uint8_t symbols = data[1];
    write_bit_file(data + 2, size - 2);

    const char* model = model_names[choice % 3];
    const double alphabet = 1 << (1 + (choice >> 2) % 4);  // 2, 4, 8 or 16
    const double bits_per_symbol = std::log2(alphabet);
    fuzz_batch batch(model);
    const host_calls& c = calls();
    uint32_t card = c.commit_model(c.new_model(batch.handle));
    void* modifier = c.new_instance(batch.handle, &card);
    c.set_real(modifier, "M", alphabet);
    c.set_real(modifier, "Fb", bit_rate);
    c.set_real(modifier, "upfactor", 2);
    c.set_real(modifier, "nTaps", 5);
    c.set_real(modifier, "filtChoice", 4);
    c.set_text(modifier, "bitfile", bit_file_path().c_str());
    if (choice & 0x40) c.set_text(modifier, "bitlist", "#0110");
    host().stop_time = symbols * bits_per_symbol / bit_rate;
    const uint32_t id = c.commit_instance(modifier);
    host().instances.clear();
    c.notify(batch.handle, 1, "");
    const char* text = nullptr;
    c.get_text(c.read_instance(batch.handle, &id), "bitlist", &text);
    return 0;
}
