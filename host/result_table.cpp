#include "result_table.hpp"

#include <charconv>
#include <fstream>
#include <stdexcept>

namespace korvi_host {

std::string csv_field(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

result_table::result_table(std::vector<std::string> names) : header(std::move(names)), columns(header.size()) {}

void result_table::add_row(const std::vector<double>& row) {
    for (std::size_t c = 0; c < columns.size(); ++c) columns[c].push_back(row[c]);
}

void result_table::write_csv(const std::filesystem::path& file) const {
    std::ofstream out(file);
    if (!out) throw std::runtime_error("cannot write " + file.string());
    for (std::size_t c = 0; c < header.size(); ++c) out << (c ? "," : "") << csv_field(header[c]);
    out << '\n';
    char text[32];
    for (std::size_t r = 0; r < rows(); ++r) {
        for (std::size_t c = 0; c < columns.size(); ++c) {
            auto end = std::to_chars(text, text + sizeof text, columns[c][r]).ptr;
            if (c) out << ',';
            out.write(text, end - text);
        }
        out << '\n';
    }
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace korvi_host
