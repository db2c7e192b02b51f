// Build step: turns the string-table data file into the built-in pack, a C++ source file that
// holds the complete .pak image as a byte array.
//   make_builtin_pack <builtin_strings.tsv> <output.cpp>
#include <cstdio>
#include <exception>
#include <fstream>

#include "pak_writer.h"

// Returns 2 for a wrong call, 1 when reading or writing fails and 0 on success, so a build can
// stop on any nonzero result.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <strings.tsv> <output.cpp>\n", argv[0]);
        return 2;
    }
    try {
        qarn::lang::pak_spec spec;
        spec.code_pages = {936};
        spec.pack_id = 1;
        spec.name = "中文（简体）";
        spec.entries = qarn::lang::read_string_table(argv[1]);
        // The image is complete before the output is opened and truncated. A bad line in the table
        // throws earlier and leaves an existing output file as it was.
        const std::vector<uint8_t> image = qarn::lang::write_pak(spec);

        std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
        out << "// Generated from lang/data/builtin_strings.tsv by make_builtin_pack; do not "
               "edit.\n"
               "#include \"builtin_pack.h\"\n\n"
               "namespace qarn::lang {\nnamespace {\n"
               "alignas(16) const unsigned char kBuiltinPack[] = {";
        for (size_t i = 0; i < image.size(); ++i) {
            if (i % 16 == 0) out << "\n   ";
            // Without the cast a byte would be streamed as a character instead of a decimal
            // number. The comma after the last byte is allowed in an initializer list.
            out << ' ' << static_cast<unsigned>(image[i]) << ',';
        }
        out << "\n};\n}  // namespace\n\n"
               "const unsigned char* builtin_pack_data() { return kBuiltinPack; }\n"
               "size_t builtin_pack_size() { return sizeof kBuiltinPack; }\n\n"
               "}  // namespace qarn::lang\n";
        out.close();
        // Stream errors stick, so this one test after close covers a failed open, any failed write
        // and the final flush.
        if (!out) {
            std::fprintf(stderr, "%s: cannot be written\n", argv[2]);
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_builtin_pack: %s\n", e.what());
        return 1;
    }
    return 0;
}
