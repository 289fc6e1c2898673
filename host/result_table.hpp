// Columns of numbers written as CSV.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace korvi_host {

// A header name as one CSV field: quoted, with its quotes doubled, when it holds a comma, a quote
// or a line break (v(t1,t1n) is one column).
std::string csv_field(const std::string& text);

struct result_table {
    std::vector<std::string> header;
    std::vector<std::vector<double>> columns;  // one vector per header entry

    explicit result_table(std::vector<std::string> names = {});
    void add_row(const std::vector<double>& row);
    std::size_t rows() const { return columns.empty() ? 0 : columns.front().size(); }
    // Writes every value in its shortest form that reads back to the same double.
    void write_csv(const std::filesystem::path& file) const;
};

// The same for columns of equal length held elsewhere, without copying them.
void write_csv_columns(const std::filesystem::path& file, const std::vector<std::string>& header,
                       const std::vector<const std::vector<double>*>& columns);

}  // namespace korvi_host
