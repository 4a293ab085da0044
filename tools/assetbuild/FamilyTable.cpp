/*
 * Reads tab-separated tables whose rows each fill in a template, and produces the expanded text of
 * a row. Loading checks the shape of the table: a header with the required columns, then rows of
 * the same width. Expansion is done by two methods that call each other: one finds the
 * placeholders in a text, the other looks up the value and may pull in a fragment file, which is
 * expanded in turn with the same row. Templates and fragments are found relative to the table's
 * folder.
 */
#include "FamilyTable.h"

#include <sstream>

namespace assetbuild {

namespace {

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// The text is trimmed first, so a "#" after leading spaces or tabs also marks a comment.
bool skipped(const std::string& line)
{
    const std::string text = trimmed(line);
    return text.empty() || text[0] == '#';
}

} // namespace

// Empty fields are kept, because position decides the column: "a", two tabs and "b" give "a", ""
// and "b". A trailing tab gives one more empty field.
std::vector<std::string> splitTabs(const std::string& line)
{
    std::vector<std::string> fields;
    std::string::size_type start = 0;
    for (;;) {
        const auto tab = line.find('\t', start);
        fields.push_back(trimmed(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start)));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}

FamilyTable FamilyTable::load(const fs::path& table, const fs::path& assetRoot)
{
    FamilyTable result;
    result.path_ = table;
    result.name_ = "assets/" + fs::relative(table, assetRoot).generic_string();

    std::istringstream in(readFile(table));
    std::string line;
    std::vector<std::string> header;
    int number = 0;
    while (std::getline(in, line)) {
        // Skipped lines are counted too, so the numbers in messages match the file as an editor
        // shows it.
        ++number;
        if (skipped(line))
            continue;
        std::vector<std::string> fields = splitTabs(line);
        if (header.empty()) {
            header = fields;
            bool hasOut = false, hasTemplate = false;
            for (const auto& column : header) {
                hasOut |= column == "out";
                hasTemplate |= column == "template";
            }
            if (!hasOut || !hasTemplate)
                throw BuildError(result.name_ + ":" + std::to_string(number) +
                                 ": the header needs the columns \"out\" and \"template\"");
            continue;
        }
        if (fields.size() != header.size())
            throw BuildError(result.name_ + ":" + std::to_string(number) + ": " + std::to_string(fields.size()) +
                             " columns, the header has " + std::to_string(header.size()));
        Row row;
        row.line = number;
        // Values are stored by column name, so the order of columns is free. If the header repeats
        // a name, the rightmost field wins.
        for (size_t i = 0; i < header.size(); ++i)
            row.values[header[i]] = fields[i];
        row.out = row.values["out"];
        result.rows_.push_back(std::move(row));
    }
    if (header.empty())
        throw BuildError(result.name_ + ":1: the table has no header line");
    return result;
}

void FamilyTable::fail(const Row& row, const std::string& message) const
{
    throw BuildError(name_ + ":" + std::to_string(row.line) + ": " + message);
}

std::string FamilyTable::expand(const Row& row) const
{
    // at() finds the column because load refuses a header without it. The value itself may still
    // be empty, which is reported below.
    const std::string templateName = row.values.at("template");
    const fs::path file = path_.parent_path() / templateName;
    std::string text;
    if (templateName.empty() || !tryReadFile(file, text))
        fail(row, "template \"" + templateName + "\" not found");
    return expandText(text, row, "template " + templateName, 0);
}

std::string FamilyTable::expandText(const std::string& text, const Row& row, const std::string& where, int depth) const
{
    std::string result;
    result.reserve(text.size());
    std::string::size_type pos = 0;
    for (;;) {
        const auto open = text.find("{{", pos);
        if (open == std::string::npos) {
            result.append(text, pos, std::string::npos);
            return result;
        }
        const auto close = text.find("}}", open + 2);
        if (close == std::string::npos)
            fail(row, "unclosed \"{{\" in " + where);
        result.append(text, pos, open - pos);
        // Blanks inside the braces are ignored, so "{{ out }}" equals "{{out}}". The inserted text
        // is not scanned again here: a plain value containing "{{" stays as it is, while a
        // fragment has already been expanded.
        result += valueText(trimmed(text.substr(open + 2, close - open - 2)), row, where, depth);
        pos = close + 2;
    }
}

std::string FamilyTable::valueText(const std::string& column, const Row& row, const std::string& where, int depth) const
{
    const auto found = row.values.find(column);
    if (found == row.values.end())
        fail(row, "placeholder {{" + column + "}} in " + where + " has no column");
    const std::string& value = found->second;
    // A leading "@" makes the value a file name: "@eyes.svg" inserts the expanded contents of
    // eyes.svg. Any other value, including an empty one, is inserted literally.
    if (value.empty() || value[0] != '@')
        return value;

    const std::string fragmentName = value.substr(1);
    // Checked before the file is read, so a fragment that includes itself, directly or through
    // another, ends in an error instead of endless recursion.
    if (depth + 1 > kMaxFragmentDepth)
        fail(row, "fragment \"" + fragmentName + "\" is nested deeper than " + std::to_string(kMaxFragmentDepth) +
                      " (a fragment including itself?)");
    std::string fragment;
    if (fragmentName.empty() || !tryReadFile(path_.parent_path() / fragmentName, fragment))
        fail(row, "fragment \"" + fragmentName + "\" (column " + column + ") not found");
    return expandText(fragment, row, "fragment " + fragmentName, depth + 1);
}

} // namespace assetbuild
