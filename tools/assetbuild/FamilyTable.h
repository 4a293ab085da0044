// A family table (*.family.tsv): one template drawing per row, filled from the row's columns.
// `{{name}}` takes the row's value of column name; a value "@file" inserts that fragment, expanded too.
#pragma once

#include "Files.h"

#include <map>
#include <string>
#include <vector>

namespace assetbuild {

class FamilyTable {
public:
    struct Row {
        std::string out;                           // the pack path this row produces
        int line = 0;                              // line number in the table, for messages
        std::map<std::string, std::string> values; // every column, out and template included
    };

    // Reads and checks the table's shape (header, column counts); throws BuildError "table:line: ...".
    static FamilyTable load(const fs::path& table, const fs::path& assetRoot);

    const std::vector<Row>& rows() const { return rows_; }
    const fs::path& path() const { return path_; }
    // The table's path as written in messages (relative to the asset root).
    const std::string& name() const { return name_; }

    // The drawing of one row: its template with every placeholder replaced; throws BuildError.
    std::string expand(const Row& row) const;

    static constexpr int kMaxFragmentDepth = 8;

private:
    std::string expandText(const std::string& text, const Row& row, const std::string& where, int depth) const;
    std::string valueText(const std::string& column, const Row& row, const std::string& where, int depth) const;
    [[noreturn]] void fail(const Row& row, const std::string& message) const;

    fs::path path_;
    std::string name_;
    std::vector<Row> rows_;
};

// Splits a line at tabs (empty fields kept).
std::vector<std::string> splitTabs(const std::string& line);

} // namespace assetbuild
