/*
 * Lays the pack's pictures out as labelled grids and writes them as PNG sheets. Worker threads
 * first load and shrink the pictures; after they are joined, one thread does the rest. It groups
 * the pictures by folder, assigns each header and cell a sheet and a position, and then draws
 * sheet by sheet. Thumbnails, cells and labels are tied together by the picture's index in the
 * input list, so that list's order must stay fixed throughout.
 */
#include "ContactSheet.h"

#include "Picture.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <map>
#include <thread>

namespace assetbuild {

namespace {

// "icon/2.png" before "icon/10.png": numbers compare by value.
bool naturalLess(const std::string& a, const std::string& b)
{
    // For "icon/2.png" and "icon/10.png" the walk passes "icon/" and then compares 2 with 10.
    // Equal numbers are skipped as whole runs, even of different length, so "01" and "1" count as
    // the same.
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (std::isdigit(static_cast<unsigned char>(a[i])) && std::isdigit(static_cast<unsigned char>(b[j]))) {
            size_t ei = i, ej = j;
            while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei])))
                ++ei;
            while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej])))
                ++ej;
            const long na = std::stol(a.substr(i, ei - i)), nb = std::stol(b.substr(j, ej - j));
            if (na != nb)
                return na < nb;
            i = ei;
            j = ej;
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j];
        ++i;
        ++j;
    }
    // One text has run out here; the one with less left over sorts first, so "a" comes before
    // "a1".
    return a.size() - i < b.size() - j;
}

constexpr int kHeaderHeight = 40;
constexpr int kLabelHeight = 22;
constexpr int kPad = 6;
constexpr int kMaxSheetHeight = ContactSheet::kMaxRows * ContactSheet::kCellHeight;

// A picture scaled down (never up) to fit a cell's picture box.
Picture thumbnail(const fs::path& file)
{
    Picture full = Picture::load(file);
    if (full.empty())
        return {};
    // The box is 168 x 166 pixels: the 180 x 200 cell less 6 of padding on each side and 22 for
    // the label. A 512 x 512 picture is limited by the height and becomes 166 x 166.
    const int box = ContactSheet::kCellWidth - 2 * kPad;
    const int boxH = ContactSheet::kCellHeight - kLabelHeight - 2 * kPad;
    const double scale = std::min({1.0, double(box) / full.width(), double(boxH) / full.height()});
    // A very flat picture would round to zero: 2000 x 4 scales to a height of 0.3, which is raised
    // to 1 so the surface has an area.
    const int w = std::max(1, int(full.width() * scale)), h = std::max(1, int(full.height() * scale));
    Picture small(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
    cairo_t* cr = cairo_create(small.surface());
    // Cairo fixes the source to the scale in force when it is set, so the scaling comes first. The
    // filter belongs to that source and must follow it.
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, full.surface(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_destroy(cr);
    return small;
}

// Draws one line with its baseline at y, shrinking the font in proportion when the text is too
// wide: a label 336 wide at size 13 in a box of 168 is drawn at 6.5.
void text(cairo_t* cr, const std::string& line, double x, double y, double size, double maxWidth)
{
    cairo_set_font_size(cr, size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, line.c_str(), &extents);
    if (extents.x_advance > maxWidth)
        cairo_set_font_size(cr, size * maxWidth / extents.x_advance);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, line.c_str());
}

// Draws a grey checkerboard, against which transparent parts of a picture can be told apart. The
// 10-pixel squares overrun a side that is not a multiple of 10, so the clip cuts them at the box
// edge.
void checks(cairo_t* cr, double x, double y, double w, double h)
{
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    for (int j = 0; j * 10 < h; ++j)
        for (int i = 0; i * 10 < w; ++i) {
            const double grey = (i + j) % 2 ? 0.80 : 0.92;
            cairo_set_source_rgb(cr, grey, grey, grey);
            cairo_rectangle(cr, x + i * 10, y + j * 10, 10, 10);
            cairo_fill(cr);
        }
    cairo_restore(cr);
}

struct Placed {
    size_t index; // into the picture list; SIZE_MAX for a folder header
    std::string label;
    int x, y;
};

} // namespace

std::vector<fs::path> ContactSheet::write(const fs::path& packDir, const std::vector<std::string>& pictures,
                                          int threads)
{
    std::vector<Picture> thumbs(pictures.size());
    std::atomic<size_t> next{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < std::max(1, threads); ++t)
        pool.emplace_back([&] {
            // The atomic counter gives each index to one thread, and each thread writes only that
            // slot of a vector that is already full size, so no lock is needed.
            for (size_t i = next++; i < pictures.size(); i = next++)
                thumbs[i] = thumbnail(packDir / pictures[i]);
        });
    for (auto& thread : pool)
        thread.join();

    // Folders in order, each starting on a fresh row under its header.
    std::map<std::string, std::vector<size_t>> folders;
    for (size_t i = 0; i < pictures.size(); ++i)
        folders[fs::path(pictures[i]).parent_path().generic_string()].push_back(i);
    for (auto& [folder, members] : folders)
        std::sort(members.begin(), members.end(),
                  [&](size_t a, size_t b) { return naturalLess(pictures[a], pictures[b]); });

    std::vector<std::vector<Placed>> sheets(1);
    int y = 0;
    for (const auto& [folder, members] : folders) {
        const int rows = int((members.size() + kColumns - 1) / kColumns);
        // Asks for room for the header and up to two rows, so a folder does not start with its
        // header stranded at the bottom. With two rows or more that is 440 pixels: a folder
        // starting below 3560 moves to a new sheet. The y > 0 test avoids leaving an empty sheet
        // behind.
        const int needed = kHeaderHeight + std::min(rows, 2) * kCellHeight;
        if (y > 0 && y + needed > kMaxSheetHeight) {
            sheets.emplace_back();
            y = 0;
        }
        sheets.back().push_back({SIZE_MAX, folder + "/", 0, y});
        y += kHeaderHeight;
        for (size_t k = 0; k < members.size(); ++k) {
            if (k % kColumns == 0 && k > 0)
                y += kCellHeight;
            // y changes only at the start of a row, so a break cannot split one. A folder starting
            // at the top fits 19 rows, or 418 pictures; the next row would end at 4040, past the
            // limit of 4000, and opens a continued sheet.
            if (y + kCellHeight > kMaxSheetHeight) {
                sheets.emplace_back();
                y = 0;
                sheets.back().push_back({SIZE_MAX, folder + "/ (continued)", 0, y});
                y += kHeaderHeight;
            }
            sheets.back().push_back({members[k], pictures[members[k]], int(k % kColumns) * kCellWidth, y});
        }
        // The loop leaves y at the top of the folder's last row; this steps past it, full or not.
        y += kCellHeight;
    }

    std::vector<fs::path> written;
    for (size_t s = 0; s < sheets.size(); ++s) {
        int height = 0;
        // The sheet is cropped to its lowest header or cell. With no pictures at all, one sheet of
        // height 1 is still written.
        for (const auto& placed : sheets[s])
            height = std::max(height, placed.y + (placed.index == SIZE_MAX ? kHeaderHeight : kCellHeight));
        Picture sheet(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kColumns * kCellWidth, std::max(height, 1)));
        cairo_t* cr = cairo_create(sheet.surface());
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        for (const auto& placed : sheets[s]) {
            if (placed.index == SIZE_MAX) {
                cairo_set_source_rgb(cr, 0.2, 0.2, 0.35);
                cairo_rectangle(cr, 0, placed.y + 4, kColumns * kCellWidth, kHeaderHeight - 8);
                cairo_fill(cr);
                cairo_set_source_rgb(cr, 1, 1, 1);
                text(cr, placed.label, 12, placed.y + kHeaderHeight - 13, 22, kColumns * kCellWidth);
                continue;
            }
            const int boxW = kCellWidth - 2 * kPad, boxH = kCellHeight - kLabelHeight - 2 * kPad;
            checks(cr, placed.x + kPad, placed.y + kPad, boxW, boxH);
            const Picture& thumb = thumbs[placed.index];
            // An empty thumbnail leaves just the checkerboard and the label, so the picture keeps
            // its place in the grid.
            if (!thumb.empty()) {
                cairo_set_source_surface(cr, thumb.surface(), placed.x + kPad + (boxW - thumb.width()) / 2,
                                         placed.y + kPad + (boxH - thumb.height()) / 2);
                cairo_paint(cr);
            }
            cairo_set_source_rgb(cr, 0, 0, 0);
            text(cr, placed.label, placed.x + kPad, placed.y + kCellHeight - 9, 13, boxW);
        }
        cairo_destroy(cr);
        const fs::path file =
            packDir / (s == 0 ? "contact-sheet.png" : "contact-sheet-" + std::to_string(s + 1) + ".png");
        sheet.write(file);
        written.push_back(file);
    }
    return written;
}

} // namespace assetbuild
