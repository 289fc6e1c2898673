// The parameter description: its ranges as the set-ups accept values, and its coverage of every
// parameter the library lists.
#include "korvi_client/parameter_description.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "korvi_models.hpp"

namespace {

using namespace korvi::client;

// The limit for M is 2^30, so 2^31 is refused although it is a power of 2. QAM needs an even
// exponent, which rules out 2, 8 and 32 but keeps 4, 16 and 64. filtChoice 5 is accepted for CPM
// and refused for PSK, so the range depends on the model as well as on the name. Some names are
// written in another case than the library's, and the lookup must still find them.
TEST(ParameterDescription, RangesAcceptWhatTheSetUpsAccept) {
    struct {
        const char* model;
        const char* parameter;
        std::vector<double> accepted, refused;
        const char* text;
    } cases[] = {
        {"psk_iq_source",
         "M",
         {2, 4, 8, 1073741824},
         {0, 1, 3, 6, 4.5, 2147483648.0},
         "an integer power of 2, from 2 to 1073741824"},
        {"qam_iq_source", "m", {4, 16, 64}, {2, 8, 32}, "an even power of 2, from 4 to 1073741824"},
        {"cpm_iq_source", "Fb", {1e-3, 1e9}, {0, -1}, "above 0"},
        {"psk_iq_source", "upChoice", {0, 1}, {0.5, 2, -1}, "0 or 1"},
        {"qam_iq_source", "upfactor", {1, 4096}, {0, 2.5}, "an integer, at least 1"},
        {"psk_iq_source", "symFrac", {0, 0.5, 1}, {-0.1, 1.1}, "from 0 to 1"},
        {"psk_iq_source", "filtChoice", {1, 4}, {0, 5, 1.5}, "an integer, from 1 to 4"},
        {"cpm_iq_source", "filtChoice", {5}, {6}, "an integer, from 1 to 5"},
        {"cpm_iq_source", "freq_deviation", {0, 1e6}, {-1}, "at least 0"},
        {"qam_iq_source", "BT", {0.3}, {0}, "above 0"},
        {"svpwm", "pwm_freq", {1e-3, 1e3}, {0, -1}, "above 0"},
        {"svpwm", "dead_time_igbt", {0, 1e-6}, {-2e-6}, "at least 0"},
        {"psk_iq_source", "nTaps", {1, 1048576}, {0, 1048577, 2.5}, "an integer, from 1 to 1048576"},
    };
    for (const auto& c : cases) {
        const parameter_description* d = describe_parameter(c.model, c.parameter);
        // Fatal on purpose, as the lines below dereference d.
        ASSERT_NE(d, nullptr) << c.model << " " << c.parameter;
        for (double v : c.accepted) EXPECT_TRUE(d->range.contains(v)) << c.parameter << " = " << v;
        for (double v : c.refused) EXPECT_FALSE(d->range.contains(v)) << c.parameter << " = " << v;
        EXPECT_EQ(d->range.text(), c.text) << c.parameter;
    }
    // Comparisons with NaN are false, so a range that only refuses values below or above its
    // limits would let it through.
    EXPECT_FALSE(describe_parameter("svpwm", "pwm_freq")->range.contains(std::numeric_limits<double>::quiet_NaN()));
}

TEST(ParameterDescription, ModelSpecificRowsComeFirst) {
    // A null pointer is the answer for a parameter the model does not have, even though another
    // model has one of that name.
    EXPECT_EQ(describe_parameter("psk_iq_source", "freq_deviation"), nullptr);
    EXPECT_EQ(describe_parameter("qam_iq_source", "d")->unit, "V");
    EXPECT_EQ(describe_parameter("cpm_iq_source", "offset_phase"), nullptr);
    EXPECT_FALSE(describe_parameter("psk_iq_source", "noisevec")->offered_in_ngspice);
    EXPECT_EQ(describe_model("svpwm").substr(0, 11), "three-phase");
    // An undescribed model gives an empty text here, where a missing parameter gives a null
    // pointer.
    EXPECT_TRUE(describe_model("vsiq_source").empty());
}

}  // namespace

namespace {

using korvi::client::library;

// Internal to this file through the unnamed namespace, with its own library object that stays
// loaded until the process ends.
library& loaded() {
    static library* lib = new library(KORVI_LIBRARY_PATH, korvi::client::library_lifetime::process);
    return *lib;
}

// The instance parameter names a model's topology lists, in its order.
std::vector<std::string> library_parameters(const std::string& model) {
    library& lib = loaded();
    korvi::client::batch b(lib, model);
    // The topology is reached through the batch, which closes when this function returns. The
    // names are therefore copied into strings and no pointer from the library leaves the function.
    void* topology = lib.hooks.batch.get_topology(b.get(), 0);
    std::vector<std::string> names;
    for (uint32_t k = 0, n = lib.hooks.topology.num_parameters(topology); k < n; ++k)
        names.emplace_back(lib.hooks.topology.parameter_name(topology, k));
    return names;
}

std::string lower(std::string text) {
    // The cast to unsigned char is required: tolower is undefined for negative values other than
    // EOF, which a plain char may hold.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A file that cannot be opened gives an empty string and no error. The tests notice it later, as
// an empty set of names or a sentence not found.
std::string file_text(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every name of the interface file's PARAMETER_TABLE rows "Parameter_Name: a b c".
std::set<std::string> ifs_parameters(const std::string& path) {
    std::istringstream in(file_text(path));
    std::set<std::string> names;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string word;
        // Only a row whose first word is exactly the label counts; blank lines and other rows are
        // skipped. One row may carry several names, and the inner loop takes them all.
        if (!(words >> word) || word != "Parameter_Name:") continue;
        while (words >> word) names.insert(word);
    }
    return names;
}

TEST(ParameterDescription, DescribesEveryParameterTheLibraryLists) {
    for (const std::string& model : loaded().model_names()) {
        EXPECT_FALSE(korvi::client::describe_model(model).empty()) << model;
        for (const std::string& name : library_parameters(model)) {
            const korvi::client::parameter_description* d = korvi::client::describe_parameter(model, name);
            ASSERT_NE(d, nullptr) << model << " " << name;
            // The lookup ignores case, so finding an entry does not prove its spelling; this
            // comparison does.
            EXPECT_EQ(d->name, name) << "the description spells it as the library does";
        }
    }
}

// ngspice lower-cases .model parameters: each code model offers its models' parameters in lower
// case, its own settings besides, and leaves out only those the docs name as not offered.
TEST(ParameterDescription, NgspiceInterfacesOfferTheLibraryParameters) {
    const std::string docs = file_text(KORVI_SOURCE_DIR "/README.md") + file_text(KORVI_SOURCE_DIR "/docs/ngspice.md");
    struct {
        const char* code_model;
        std::vector<std::string> models, own;
    } cases[] = {
        {"korvi_iq", {"psk_iq_source", "qam_iq_source", "cpm_iq_source"}, {"model", "tstop"}},
        {"korvi_svpwm", {"svpwm"}, {"ttol", "tedge"}},
    };
    for (const auto& c : cases) {
        // Starts from the settings the code model adds itself. Being a set, it also merges the
        // names that the three I/Q models share.
        std::set<std::string> expected(c.own.begin(), c.own.end());
        for (const std::string& model : c.models) {
            for (const std::string& name : library_parameters(model)) {
                const korvi::client::parameter_description* d = korvi::client::describe_parameter(model, name);
                // A parameter without a description is not skipped: it stays expected here, and
                // the test above reports the missing entry.
                if (d && !d->offered_in_ngspice) {
                    // The docs must hold this sentence word for word, with the name in the
                    // library's own spelling. Rewording it in the docs fails the test.
                    EXPECT_NE(docs.find("`" + name + "` is not offered"), std::string::npos) << name;
                    continue;
                }
                expected.insert(lower(name));
            }
        }
        std::string path = std::string(KORVI_SOURCE_DIR "/ngspice/") + c.code_model + "/interface.ifs";
        // Equality works both ways: a parameter missing from the interface fails, and so does one
        // that is offered but marked as not offered or unknown to the library.
        EXPECT_EQ(ifs_parameters(path), expected) << path;
    }
}

}  // namespace
