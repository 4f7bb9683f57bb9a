#pragma once
// A colour lookup table of any edge length with float nodes: the form in
// which LUT files of other programs come in, before they are resampled onto
// the 17 x 17 x 17 lattice of the LUT store.

#include "kv/lut.h"

#include <QString>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace kv {

struct lut_rgba_variable {
    // Edge length n of the lattice; the LUT has n^3 nodes.
    uint32_t edge = 0;
    // Node (r, g, b) at r * n^2 + g * n + b (blue fastest, red slowest);
    // channels blue, green, red, alpha, normally 0..1.
    std::vector<bgra<float>> values;

    // The complete 2^24-entry table of a LUT of edge 256, for formats that
    // carry one: a block from the C allocator, full_values at its first
    // 16-byte boundary, full_count 0 or 16,777,216 entries.
    struct c_allocator_release {
        void operator()(unsigned char* block) const { std::free(block); }
    };
    std::unique_ptr<unsigned char, c_allocator_release> full_block;
    uint32_t* full_values = nullptr;
    uint64_t full_count = 0;

    // UTF-8.
    std::string title;

    // Reads a 3DL file of any edge length 2..256. Replaces edge and values
    // and empties title; on any error (a file that cannot be opened, a bad
    // edge length, too few or out-of-range values) throws kv::exception and
    // leaves the record as it was. Values above the grid line's maximum
    // raise a Qt warning and are scaled by the next power of two instead.
    void load_3dl(QString path);

    // Writes the LUT as a kvlut file: a JSON object with the name, a new
    // UUID, the title, the program and author names, the edge length and
    // either "values" (one [red, green, blue, alpha] cell per node) or, for
    // edge 256 with a full table, "values_full" (the table as a Base64 PNG
    // of 4096 x 4096 pixels). The file is replaced only when all of it was
    // written; false, and the file untouched, when the record cannot be
    // written so that it reads back (edge outside 2..256, not edge^3 nodes
    // without a full table), the PNG cannot be made or the write fails.
    bool save_as_kvlut(const QString& path, const QString& name, const QString& program_name,
                       const QString& author_name) const;

    // Reads a kvlut file. Only a wholly usable file changes the record
    // (title, edge, and the nodes or the full table); any other leaves it as
    // it was and writes one line naming the file and the reason on standard
    // error. A file without "edge_length" means the record's current edge.
    void load_kvlut(QString path);

    // The LUT's value at node (r, g, b) of the 17 lattice, each 0..16: the
    // node itself for edge 17, else trilinear interpolation (red, then green,
    // then blue). Needs edge >= 2 and edge^3 values.
    bgra<float> sample_grid_17(int r, int g, int b) const;
};

}  // namespace kv
