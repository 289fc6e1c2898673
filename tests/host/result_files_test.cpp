// What korvi-host reads and writes stays where it belongs: hostile instance names, full disks,
// symbolic links in the output folder, text that is not UTF-8 and netlists that are not files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "host_run.hpp"

namespace korvi_host_test {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Gives one I/Q source line and a 50 ohm load. The resistor is named after the node, so each call
// in a netlist needs a node of its own. The name goes in byte for byte, NULs included.
std::string psk(const std::string& name, const std::string& node) {
    return name + " " + node + " 0 psk_iq_source M=4 Fb=20k upfactor=4 fc=0\nR" + node + " " + node + " 0 50\n";
}

// A file that can't be opened gives an empty string and no error, so callers that compare contents
// should check on their own that the file exists.
std::string read_text(const fs::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Sorted because directory_iterator promises no order. It throws if the folder doesn't exist.
std::vector<std::string> files_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ResultFiles, InstanceNamesOfAnyBytesStayInsideTheOutputFolder) {
    fs::path folder = test_folder("hostile_names");
    // The relative and the absolute name aim at the same place: from the out folder,
    // X/../../outside climbs back to "outside" in the test folder, which is also what this full
    // path names.
    std::string outside = (folder / "outside").string();
    std::string netlist = "hostile names\n" + psk("X/../../outside", "a") + psk(outside, "b") + psk("XA\0evil"s, "c") +
                          psk("XA\0other"s, "d") + psk("X\xC2\xB5", "e") + psk("X" + std::string(300, 'n'), "f") +
                          ".tran 1u 200u\n";
    std::ofstream(folder / "names.cir") << netlist;
    host_run run = run_korvi_host_from(folder, "names.cir", {"--plot", "--sigmf"});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(fs::exists(folder / "outside_iq.csv"));
    EXPECT_FALSE(fs::exists(fs::path(outside + "_iq.csv")));
    for (const std::string& stem :
         {"X%2F..%2F..%2Foutside"s, "%2F" + outside.substr(1), "XA%00evil"s, "XA%00other"s, "X\xC2\xB5"s}) {
        // The absolute path still holds slashes after its first one, so they are escaped here:
        // "%2Ftmp/t/outside" becomes "%2Ftmp%2Ft%2Foutside". The replacement holds no slash, so
        // the loop ends.
        std::string slashless = stem;
        for (std::size_t at; (at = slashless.find('/')) != std::string::npos;) slashless.replace(at, 1, "%2F");
        for (const char* suffix : {"_iq.csv", "_iq.png", ".sigmf-data", ".sigmf-meta"})
            EXPECT_TRUE(fs::is_regular_file(run.out_dir / (slashless + suffix))) << slashless << suffix;
    }
    // The two NUL names are two files of their own.
    EXPECT_NE(read_text(run.out_dir / "XA%00evil.sigmf-meta"), read_text(run.out_dir / "XA%00other.sigmf-meta"));
    // Covers the instance with the 301-byte name, whose hashed stem isn't spelled out above: even
    // with its suffix the file name has to stay short.
    for (const std::string& name : files_in(run.out_dir)) EXPECT_LE(name.size(), 120u) << name;
}

TEST(ResultFiles, TextThatIsNotUtf8IsEscapedInTheJsonFiles) {
    std::string netlist = "latin-1\n" + psk("X\xE9t\xE9", "a") + ".tran 1u 200u\n";
    host_run run = run_korvi_host("latin1", netlist, {"--sigmf", "--plot"});
    ASSERT_EQ(run.status, 0) << run.output;
    // The same byte is written in two ways: %E9 in file names and a literal \xE9 in JSON text.
    // Parsing is a check in itself, since the parser throws on invalid UTF-8.
    auto meta = nlohmann::json::parse(read_text(run.out_dir / "X%E9t%E9.sigmf-meta"));
    EXPECT_EQ(meta["global"]["korvi:instance"], "X\\xE9t\\xE9");
    auto manifest = nlohmann::json::parse(read_text(run.out_dir / "plots.json"));
    // The manifest gives the stem in its file-name form, so a reader can build the path of the
    // plot from it directly.
    EXPECT_EQ(manifest["iq"][0]["stem"], "X%E9t%E9");
    EXPECT_TRUE(fs::is_regular_file(run.out_dir / "X%E9t%E9_iq.png"));
}

// One millisecond in steps of 1 us gives 1001 rows with both ends counted, far more than the 4096
// bytes that the size-limit test allows.
const char* const long_transient = "long\nV1 a 0 sin(0 1 1k)\nR1 a 0 1k\n.tran 1u 1m\n";

TEST(ResultFiles, AFileThatCannotBeWrittenWholeFailsTheRunAndLeavesNothing) {
    fs::path folder = test_folder("file_size_limit");
    std::ofstream(folder / "long.cir") << long_transient;
    // 8 blocks of 512 bytes: tran.csv needs more.
    host_run run = run_korvi_host_from(folder, "long.cir", {}, "-f 8");
    // By default the signal sent for crossing a file size limit ends the process. Status 1
    // together with the message shows that the failed write was reported as an ordinary error
    // instead.
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("korvi-host: error: cannot write out/tran.csv: File too large"), std::string::npos)
        << run.output;
    // The output folder itself remains, and files_in relies on that, but it has to be empty.
    EXPECT_EQ(files_in(run.out_dir), std::vector<std::string>{}) << "a file cut short, or its temporary, is left";
}

TEST(ResultFiles, ASymbolicLinkInTheOutputFolderIsReplacedNotFollowed) {
    fs::path folder = test_folder("symlink_out");
    std::ofstream(folder / "long.cir") << long_transient;
    std::ofstream(folder / "victim.txt") << "keep";
    fs::create_directories(folder / "out");
    // Opening out/tran.csv for writing would follow this link and truncate victim.txt, so the
    // result has to take the place of the link itself.
    fs::create_symlink(folder / "victim.txt", folder / "out" / "tran.csv");
    host_run run = run_korvi_host_from(folder, "long.cir");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(read_text(folder / "victim.txt"), "keep");
    EXPECT_FALSE(fs::is_symlink(run.out_dir / "tran.csv"));
    // Reading all 1001 rows back shows that the link gave way to a complete file, and was not
    // merely removed.
    EXPECT_EQ(run.csv("tran.csv")["time"].size(), 1001u);
}

TEST(ResultFiles, ANetlistThatIsNotARegularFileIsRefused) {
    fs::path folder = test_folder("not_a_file");
    fs::create_directories(folder / "folder.cir");
    // Opening a FIFO for reading blocks until a writer appears, and none ever does here, so a host
    // that simply opened its netlist would hang this test.
    ASSERT_EQ(::mkfifo((folder / "fifo.cir").c_str(), 0600), 0);
    std::ofstream(folder / "huge.cir").close();
    // 257 MiB is 269484032 bytes, one MiB above the limit. The file has to exist before it can be
    // resized, hence the empty one made just before.
    fs::resize_file(folder / "huge.cir", std::uintmax_t{257} << 20);  // sparse: no disk space
    const struct {
        const char* netlist;
        const char* says;
    } cases[] = {
        {"folder.cir", "cannot read folder.cir: a folder, not a netlist file"},
        {"fifo.cir", "cannot read fifo.cir: a FIFO, not a netlist file"},
        {"/dev/zero", "cannot read /dev/zero: a device, not a netlist file"},
        {"huge.cir", "cannot read huge.cir: larger than the 256 MiB a netlist may have"},
        {"missing.cir", "cannot read missing.cir: No such file or directory"},
    };
    for (const auto& c : cases) {
        host_run run = run_korvi_host_from(folder, c.netlist);
        EXPECT_EQ(run.status, 1) << c.netlist << ": " << run.output;
        EXPECT_NE(run.output.find(std::string("korvi-host: error: ") + c.says), std::string::npos) << run.output;
        // The folder is shared by the cases, so an output folder made by one refused netlist would
        // also fail the cases after it.
        EXPECT_FALSE(fs::exists(run.out_dir)) << c.netlist;
    }
}

}  // namespace
}  // namespace korvi_host_test
