// Reading pack images: the checksum, the layout and every way a pack can be unsound.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "pak_reader.h"
#include "support/lang_test_support.h"

namespace qarn::lang {
namespace {

// Overwrites four bytes in little-endian order. The caller keeps at + 4 within the image and calls
// reseal_pak if the checksum is to match again.
void set_u32(std::vector<uint8_t>& image, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) image[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

TEST(PakCrc32, IsTheIeeeCrcAndContinuesOverPieces) {
    const char* digits = "123456789";
    // The published check value of CRC-32 for these nine digits. The next call passes the result
    // for "1234" as the start value for "56789" and must reach the same sum.
    EXPECT_EQ(lang_crc32(digits, 9, 0), 0xCBF43926u);
    EXPECT_EQ(lang_crc32(digits + 4, 5, lang_crc32(digits, 4, 0)), 0xCBF43926u);
    // A null pointer gives 0 even with a length of 9, so nothing is read through it.
    EXPECT_EQ(lang_crc32(nullptr, 9, 0), 0u);
}

TEST(PakReader, ReadsHeaderAndTableAtTheNextMultipleOf16AfterTheName) {
    pak_spec spec;
    spec.code_pages = {950};
    spec.pack_id = 3;
    spec.name = "中文（繁体）";  // 18 bytes
    spec.entries = {{603, "裝置“"}, {1, "簡體中文"}};
    pak_layout layout;
    const std::vector<uint8_t> image = write_pak(spec, &layout);
    // 12 bytes of fixed header, 4 for the one code page, 4 for its end mark and 4 for the pack id
    // make 24; the name with its zero byte brings that to 43, which is padded to 48.
    EXPECT_EQ(layout.table_start, 48u);

    std::optional<pak_contents> pak = parse_pak(image.data(), image.size());
    ASSERT_TRUE(pak);
    EXPECT_EQ(pak->code_pages, std::vector<uint32_t>{950});
    EXPECT_EQ(pak->pack_id, 3u);
    EXPECT_EQ(pak->name, "中文（繁体）");
    ASSERT_EQ(pak->texts.size(), 2u);
    EXPECT_EQ(pak->texts[603], "裝置“");
    EXPECT_EQ(pak->texts[1], "簡體中文");
}

TEST(PakReader, LaterOfTwoEqualIdsWinsAndEntriesMayShareAText) {
    pak_spec spec;
    spec.code_pages = {20127, 1252};
    spec.pack_id = 9;
    spec.name = "English";
    spec.entries = {{5, "first"}, {6, "six"}, {5, "second"}};
    pak_layout layout;
    std::vector<uint8_t> image = write_pak(spec, &layout);
    // Let id 6 point at the text of the first entry.
    uint32_t first_offset = 0;
    // A table entry is an id and an offset of 4 bytes each, so + 4 is the offset of the first
    // entry and + 12 that of the second, id 6.
    std::memcpy(&first_offset, &image[layout.table_start + 4], 4);
    set_u32(image, layout.table_start + 12, first_offset);
    reseal_pak(image);

    std::optional<pak_contents> pak = parse_pak(image.data(), image.size());
    ASSERT_TRUE(pak);
    EXPECT_EQ(pak->code_pages, (std::vector<uint32_t>{20127, 1252}));
    // Entries are taken in file order, so the second text replaces the first under id 5. The first
    // stays in the image and is still reached through id 6.
    EXPECT_EQ(pak->texts[5], "second");
    EXPECT_EQ(pak->texts[6], "first");
}

// Cases that reseal the image have a correct size and checksum, so the refusal must come from the
// check of the layout itself. The size case needs no resealing: the checksum starts at byte 8 and
// does not cover the size field.
TEST(PakReader, RefusesUnsoundPacksWhole) {
    pak_spec spec;
    spec.code_pages = {20127};
    spec.pack_id = 2;
    spec.name = "English";
    spec.entries = {{601, "Background removal"}, {603, "Device \""}};
    pak_layout layout;
    const std::vector<uint8_t> good = write_pak(spec, &layout);
    // Shows that the unspoilt image parses, so each refusal below is due to its one change.
    ASSERT_TRUE(parse_pak(good.data(), good.size()));
    const size_t table = layout.table_start;

    const struct {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> spoil;
    } cases[] = {
        {"size field one more than the length",
         [](auto& img) { set_u32(img, 0, static_cast<uint32_t>(img.size() + 1)); }},
        {"checksum off by one bit", [](auto& img) { img[4] ^= 1; }},
        {"a text byte changed without resealing", [](auto& img) { img.back() ^= 0x20; }},
        {"string offset past the end",
         [table](auto& img) {
             set_u32(img, table + 12, 0x7FFFFFF0u);
             reseal_pak(img);
         }},
        {"string offset exactly at the end",
         [table](auto& img) {
             // Offsets count from the start of the table, so this one points just behind the last
             // byte, where not even an empty string has room for its zero.
             set_u32(img, table + 12, static_cast<uint32_t>(img.size() - table));
             reseal_pak(img);
         }},
        {"last string without its zero byte",
         [](auto& img) {
             img.back() = 'x';
             reseal_pak(img);
         }},
        {"cut inside the id table",
         [table](auto& img) {
             // Leaves the first entry whole and the second with its id but no offset.
             img.resize(table + 12);
             reseal_pak(img);
         }},
        {"code page list without end mark",
         [](auto& img) {
             // Keeps the 12 header bytes and two numbers. The second number overwrites the end
             // mark at byte 16, so the list runs into the end of the image.
             img.resize(20);
             set_u32(img, 12, 20127);
             set_u32(img, 16, 1252);
             reseal_pak(img);
         }},
        {"shorter than the fixed header", [](auto& img) { img.resize(8); }},
        {"empty", [](auto& img) { img.clear(); }},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case, so that changes do not add up.
        std::vector<uint8_t> image = good;
        c.spoil(image);
        EXPECT_FALSE(parse_pak(image.data(), image.size())) << c.what;
    }

    // write_pak accepts an empty name or an empty code page list and seals the image, so these
    // refusals are the reader's own.
    pak_spec no_name = spec;
    no_name.name.clear();
    std::vector<uint8_t> image = write_pak(no_name);
    EXPECT_FALSE(parse_pak(image.data(), image.size())) << "empty name";
    pak_spec no_code_page = spec;
    no_code_page.code_pages.clear();
    image = write_pak(no_code_page);
    EXPECT_FALSE(parse_pak(image.data(), image.size())) << "no code page";
}

TEST(PakReader, ReadsFilesAndIgnoresMissingOnes) {
    test::temp_dir dir;
    test::write_file(dir.file("en.pak"), test::make_pack({20127}, 2, "English", {{601, "Text"}}));
    std::optional<pak_contents> pak = read_pak_file(dir.file("en.pak"));
    ASSERT_TRUE(pak);
    EXPECT_EQ(pak->texts[601], "Text");
    EXPECT_TRUE(pak->storage);
    EXPECT_FALSE(read_pak_file(dir.file("missing.pak")));
    EXPECT_FALSE(read_pak_file(dir.path()));  // a folder
}

}  // namespace
}  // namespace qarn::lang
