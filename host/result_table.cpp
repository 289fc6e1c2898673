/*
 * Collects numbers by column and writes them as CSV, one row per index. The table's own writer
 * only gathers pointers to its columns, so both ways of writing share one routine and one format.
 * The file is committed after the last row, so an error before that leaves the target as it was.
 */
#include "result_table.hpp"

#include <charconv>

#include "output_file.hpp"

namespace korvi_host {

std::string csv_field(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    // The name a"b becomes "a""b" in the file.
    for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

result_table::result_table(std::vector<std::string> names) : header(std::move(names)), columns(header.size()) {}

void result_table::add_row(const std::vector<double>& row) {
    // The row needs at least one value per column; further values are ignored.
    for (std::size_t c = 0; c < columns.size(); ++c) columns[c].push_back(row[c]);
}

void result_table::write_csv(const std::filesystem::path& file) const {
    std::vector<const std::vector<double>*> shown;
    for (const std::vector<double>& column : columns) shown.push_back(&column);
    write_csv_columns(file, header, shown);
}

void write_csv_columns(const std::filesystem::path& file, const std::vector<std::string>& header,
                       const std::vector<const std::vector<double>*>& columns) {
    output_file out(file);
    for (std::size_t c = 0; c < header.size(); ++c) {
        if (c) out.write(",");
        out.write(csv_field(header[c]));
    }
    out.write("\n");
    // The first column sets the row count, so a shorter one would be read past its end.
    const std::size_t rows = columns.empty() ? 0 : columns.front()->size();
    // The shortest form of a double takes at most 24 characters, as in -2.2250738585072014e-308,
    // which leaves room for the separator.
    char text[32];
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t c = 0; c < columns.size(); ++c) {
            char* end = std::to_chars(text, text + sizeof text - 1, (*columns[c])[r]).ptr;
            *end++ = c + 1 == columns.size() ? '\n' : ',';
            out.write({text, static_cast<std::size_t>(end - text)});
        }
    }
    out.commit();
}

}  // namespace korvi_host
