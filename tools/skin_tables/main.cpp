// Writes the generated skin-tone tables below a repository root:
//     skin_tables <repository root>
// The outputs are committed; the test skin_tables_test checks that they match.

#include "skin_tables.h"

#include <cstdio>
#include <fstream>
#include <iostream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: skin_tables <repository root>\n";
        return 2;
    }
    for (const auto& file : skin_tables::generated_files()) {
        const std::string path = std::string(argv[1]) + "/" + file.path;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << file.content;
        if (!out.good()) {
            std::cerr << "cannot write " << path << "\n";
            return 1;
        }
        std::cout << path << "\n";
    }
    return 0;
}
