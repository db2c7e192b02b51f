/*
 * Checks buffers that keep their bytes in memory, in an adopted block or in a mapped file, and
 * then the decoding and completion of whole frames. The helpers write and read through data(), so
 * one computed byte pattern can be compared across the storage modes. Decode tests follow a fixed
 * order: put the bytes, set the header, decode, and for a dumped frame complete. In a frame of
 * several packets the first buffer owns the dump file and the next one appends to it. Tests that
 * need files work in a temp_folder of their own and look on disk for what should be there or gone.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/magic.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstring>

#include "api/util/driver_status.h"
#include "api/util/driver_utils.h"
#include "api/util/tiny_buffer.h"
#include "support/util_test_support.h"

using namespace qarn;
using namespace qarn::test;

namespace {

// Sizes and view limits are given in multiples of this unit, so window borders fall at known
// offsets and edge cases such as g - 1 or 2 * g + 1 hold whatever its value is.
const uint64_t g = mapped_file::granularity();

// The product is 64 bits wide; bits 13 to 20 of it form the byte, so offset 0 gives 0 and offset 1
// gives 187. The pattern repeats only after 2 MiB, so a window mapped a few pages off shows up as
// wrong bytes.
uint8_t pattern_byte(uint64_t i) { return static_cast<uint8_t>((i * 2654435761u) >> 13); }

// Fills the buffer the way a writer does: through data(), a piece at a time.
void fill(tiny_buffer& b) {
    // A fatal assertion needs a function returning void and leaves only this helper; the test that
    // called it runs on.
    for (uint64_t off = 0; off < b.size();) {
        // n goes in as the wish and comes back as what one window grants, so off advances by the
        // granted count. With 3 * g + 123 bytes and windows of g the pieces are g, g, g and 123.
        uint64_t n = b.size() - off;
        uint8_t* p = b.data(off, &n);
        ASSERT_NE(p, nullptr) << off;
        ASSERT_GT(n, 0u);
        for (uint64_t i = 0; i < n; ++i) p[i] = pattern_byte(off + i);
        off += n;
    }
}

// Reads everything back in chunks of `chunk` bytes, as a caller copying out does.
std::vector<uint8_t> read_all(tiny_buffer& b, uint64_t chunk) {
    std::vector<uint8_t> out;
    out.reserve(b.size());
    for (uint64_t off = 0; off < b.size();) {
        uint64_t want = std::min<uint64_t>(chunk, b.size() - off);
        uint64_t got_total = 0;
        // A chunk may straddle a window border: 7 bytes wanted 3 before the border arrive as 3 and
        // then 4. The loop asks again until the chunk is whole.
        while (got_total < want) {
            uint64_t n = want - got_total;
            const uint8_t* p = b.data(off + got_total, &n);
            // An empty result marks failure; it differs from the expected bytes of any buffer that
            // holds data, so the caller's comparison fails.
            if (!p || n == 0) return {};
            out.insert(out.end(), p, p + n);
            got_total += n;
        }
        off += want;
    }
    return out;
}

// Computed without a buffer, so a mistake in data() cannot appear on both sides of a comparison.
std::vector<uint8_t> expected_bytes(uint64_t size) {
    std::vector<uint8_t> v(size);
    for (uint64_t i = 0; i < size; ++i) v[i] = pattern_byte(i);
    return v;
}

TEST(TinyBuffer, NamesFromFolderPrefixThreadIndexAndExtension) {
    const std::string tid = std::to_string(current_thread_id());
    // Size 0 allocates nothing, so names can be checked for folders that do not exist. A null
    // prefix becomes "mapf", a null extension "tmp", and the index is padded to five digits.
    tiny_buffer plain(0, "/imgs", nullptr, nullptr, 7);
    EXPECT_EQ(plain.name(), "/imgs/mapf_" + tid + "_00007.tmp");
    // Backslashes turn into slashes and the trailing one is not doubled. Five digits are a minimum
    // width, so 123456 appears in full.
    tiny_buffer usb(0, "C:\\imgs\\", "usb", "jpg", 123456);
    EXPECT_EQ(usb.name(), "C:/imgs/usb_" + tid + "_123456.jpg");
    EXPECT_EQ(usb.image_header()->image_index(), 123456u);
    tiny_buffer big(0, "/f", "final", "dat", 0x123456);
    // The header keeps the low 20 bits of the index: 0x123456 & 0xFFFFF is 0x23456.
    EXPECT_EQ(big.image_header()->index, 0x23456u);
}

TEST(TinyBuffer, EmptyBufferHasNoStorage) {
    tiny_buffer end(0, "/imgs", "usb", "jpg", 1);
    uint64_t n = 10;
    // Offset 0 already lies at the end of a buffer of size 0, so there is nothing to hand out.
    EXPECT_EQ(end.data(0, &n), nullptr);
    EXPECT_EQ(end.size(), 0u);
    // 97 is 1 + (3 << 5): bit 0 is the header flag and the field from bit 5 on holds type 3.
    EXPECT_EQ(end.image_header()->format, 97u);
    EXPECT_TRUE(end.header_flag());
    EXPECT_EQ(end.image_type(), 3u);
    EXPECT_EQ(end.color_type(), 1u);
    // The end-of-scan packet: bit 0 clear, all index bits set, the final status in the header.
    packet_header h{};
    h.index = packet_header::end_of_scan_index;
    h.status = 0xDE05;
    end.set_image_header(&h);
    EXPECT_FALSE(end.header_flag());
    EXPECT_EQ(end.result(), 0xDE05u);
    EXPECT_EQ(end.image_header()->image_index(), 0xFFFFFu);
    // A null header restores the initial format and index 0 but leaves the result alone, so the
    // final status can still be read afterwards.
    end.set_image_header(nullptr);
    EXPECT_EQ(end.image_header()->format, 97u);
    EXPECT_EQ(end.image_header()->index, 0u);
    EXPECT_EQ(end.result(), 0xDE05u);
    // With neither storage nor a dump file there is nothing to complete.
    EXPECT_EQ(end.complete(), drv_status::invalid_parameter);
}

TEST(TinyBuffer, MemoryReadsClipAndEndAtSize) {
    tiny_buffer b(100, "", "p", "dat", 1);
    ASSERT_FALSE(b.file_backed());
    uint64_t n = 1000;
    ASSERT_NE(b.data(0, &n), nullptr);
    EXPECT_EQ(n, 100u);
    // n is passed on from call to call and shrinks with the rest of the buffer, from 100 at offset
    // 0 to 1 at offset 99.
    for (uint64_t i = 0; i < 100; ++i) EXPECT_EQ(b.data(i, &n)[0], 0);  // zero-filled
    n = 50;
    EXPECT_NE(b.data(60, &n), nullptr);
    // 50 bytes are wanted at offset 60, but only 100 - 60 = 40 remain.
    EXPECT_EQ(n, 40u);
    n = 1;
    EXPECT_EQ(b.data(100, &n), nullptr);
    EXPECT_EQ(b.last_error(), drv_status::out_of_range);
}

// A finished image is handed on: the buffer reads the very block it was given, which lives as
// long as the buffer, whatever owner (a vector, the pipeline's image) carries it.
TEST(TinyBuffer, AdoptedBlockIsReadWhereItLiesAndKeptAlive) {
    const uint64_t size = 3 * 4096 + 17;
    std::vector<uint8_t> bytes = expected_bytes(size);
    // Taken before the move: moving a vector hands over its heap block, so the address must stay
    // the same through adopt_block() and the buffer.
    const uint8_t* where = bytes.data();
    std::shared_ptr<uint8_t> block = adopt_block(std::move(bytes));
    ASSERT_EQ(block.get(), where);
    // A weak pointer watches the block without owning it. The shared pointer is moved into the
    // buffer, which makes the buffer the last owner, so the block must be gone once the inner
    // scope ends.
    std::weak_ptr<uint8_t> watch = block;
    {
        tiny_buffer b(std::move(block), size, "", "final", "dat", 3);
        uint64_t length = size + 100;
        EXPECT_EQ(b.data(0, &length), where);
        EXPECT_EQ(length, size);
        EXPECT_EQ(b.size(), size);
        EXPECT_FALSE(b.file_backed());
        // Memory has no window to move, so reload() succeeds and changes nothing.
        EXPECT_TRUE(b.reload());
        EXPECT_EQ(read_all(b, 1000), expected_bytes(size));
        EXPECT_FALSE(watch.expired());
    }
    EXPECT_TRUE(watch.expired());
}

TEST(TinyBuffer, FileModeWithTinyWindowReadsExactBytesInChunksOfEverySize) {
    temp_folder tmp;
    const uint64_t size = 3 * g + 123;
    // File mode with a window of a single unit: the data spans three full windows and a fourth of
    // 123 bytes.
    tiny_buffer b(size, tmp.path().c_str(), "final", "dat", 3, true, false, g);
    ASSERT_TRUE(b.file_backed());
    fill(b);
    const std::vector<uint8_t> expected = expected_bytes(size);
    // Every chunk size moves the border crossings to other places; the last one, size + 1, is cut
    // to the size by read_all(). Each pass reads the whole file, so the time grows with the square
    // of the size.
    for (uint64_t chunk = 1; chunk <= size + 1; ++chunk)
        ASSERT_EQ(read_all(b, chunk), expected) << "chunk " << chunk;
    // A read that starts in one window and wants more is cut at the window's end.
    uint64_t n = 100;
    ASSERT_NE(b.data(g - 10, &n), nullptr);
    // The window ends at g, so 10 of the 100 bytes are granted; near the end of the file 5 of 1000
    // are.
    EXPECT_EQ(n, 10u);
    n = 1000;
    ASSERT_NE(b.data(size - 5, &n), nullptr);
    EXPECT_EQ(n, 5u);
    n = 1;
    EXPECT_EQ(b.data(size, &n), nullptr);
}

TEST(TinyBuffer, MemoryAndFileModesReadTheSame) {
    temp_folder tmp;
    // One byte, one short of a unit, exactly a unit, one byte past the two-unit window used below,
    // and a larger round size.
    for (uint64_t size : {uint64_t{1}, g - 1, g, 2 * g + 1, uint64_t{100000}}) {
        tiny_buffer mem(size, tmp.path().c_str(), "m", "dat", 1);
        tiny_buffer file(size, tmp.path().c_str(), "f", "dat", 2, true, false, 2 * g);
        ASSERT_FALSE(mem.file_backed());
        ASSERT_TRUE(file.file_backed());
        fill(mem);
        fill(file);
        // Goes back to the first window, so the bytes are read through a new mapping and not the
        // one they were written through.
        ASSERT_TRUE(file.reload());
        for (uint64_t chunk : {uint64_t{1}, uint64_t{7}, g - 1, g + 1, size})
            ASSERT_EQ(read_all(mem, chunk), read_all(file, chunk)) << size << " " << chunk;
        EXPECT_EQ(read_all(file, 4096), expected_bytes(size));
    }
}

TEST(TinyBuffer, BackingFileIsPrivateUniqueAndRemoved) {
    temp_folder tmp;
    std::string path;
    {
        log_capture log;
        tiny_buffer b(10, tmp.path().c_str(), "usb", "jpg", 5, true);
        // Kept outside the scope, because the check for removal runs after the buffer is
        // destroyed.
        path = b.file_path();
        ASSERT_FALSE(path.empty());
        // rfind() with position 0 looks only at the start of the string, which makes this a
        // "starts with" test: the file is called after the buffer, followed by a dot and a further
        // part.
        EXPECT_EQ(path.rfind(b.name() + ".", 0), 0u) << path;
        struct stat st;
        ASSERT_EQ(::lstat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(static_cast<uint64_t>(st.st_size), 10u);
        EXPECT_TRUE(log.contains("map([new]" + path + ") = 0"));
        // A second buffer of the same name gets a file of its own.
        tiny_buffer twin(10, tmp.path().c_str(), "usb", "jpg", 5, true);
        // Both buffers live in the same thread and share prefix and index, so their names are
        // equal and only the file's own ending can tell them apart.
        EXPECT_NE(twin.file_path(), path);
    }
    EXPECT_FALSE(file_exists(path));
}

TEST(TinyBuffer, FileModeWithoutFolderUsesMemory) {
    // File mode is asked for, but without a folder there is no place for the file and the bytes go
    // to memory.
    tiny_buffer b(10, "", "usb", "jpg", 5, true);
    EXPECT_FALSE(b.file_backed());
    uint64_t n = 10;
    EXPECT_NE(b.data(0, &n), nullptr);
}

TEST(TinyBuffer, ReloadRemapsFromTheStart) {
    temp_folder tmp;
    tiny_buffer b(5 * g, tmp.path().c_str(), "f", "dat", 1, true, false, g);
    fill(b);
    uint64_t n = 1;
    // Moves the window to the last unit first, so that reload() has something to undo.
    ASSERT_NE(b.data(4 * g, &n), nullptr);
    ASSERT_TRUE(b.reload());
    n = 5 * g;
    const uint8_t* p = b.data(0, &n);
    ASSERT_NE(p, nullptr);
    // The whole file is wanted and one window is granted, beginning at offset 0 again.
    EXPECT_EQ(n, g);
    // Byte 1 is compared because byte 0 of the pattern is 0, which an unwritten page would hold as
    // well.
    EXPECT_EQ(p[1], pattern_byte(1));
    tiny_buffer mem(4, "", "m", "dat", 1);
    EXPECT_TRUE(mem.reload());
}

// A disk without room must give an error at creation, never a fault on a later write.
TEST(TinyBuffer, NoRoomForTheFileIsAnErrorNotAFault) {
    temp_folder tmp;
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Growing a file past the limit raises SIGXFSZ, which ends the process by default; while it is
    // ignored, the call fails with an error instead.
    auto old_handler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit drops, to 1 MiB, so it can be raised again without privileges. The 8 MiB
    // files below cannot fit under it.
    small.rlim_cur = 1 << 20;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    {
        mapped_file m;
        EXPECT_EQ(m.map(tmp.path(), "big", 8u << 20), drv_status::insufficient_memory);
        tiny_buffer b(8u << 20, tmp.path().c_str(), "usb", "jpg", 1, true);
        uint64_t n = 1;
        // A buffer told to use a file does not fall back to memory when the file fails; it stays
        // without storage and data() returns null.
        EXPECT_EQ(b.data(0, &n), nullptr);
        EXPECT_FALSE(b.file_backed());
    }
    // The limit and the signal handling belong to the whole process, so they must be put back or
    // later tests would fail to write their files.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, old_handler);
    std::vector<std::string> left;
    for_each_file(tmp.path().c_str(), left, false);
    // A failed creation must not leave a partial file in the folder.
    EXPECT_TRUE(left.empty());
}

TEST(MappedFile, ViewsOutsideTheFileAreRefused) {
    temp_folder tmp;
    mapped_file m;
    // Before map() the file has size 0, so even offset 0 lies outside.
    EXPECT_EQ(m.map_view(0), drv_status::out_of_range);
    ASSERT_EQ(m.map(tmp.path(), "m", 3 * g), 0u);
    EXPECT_EQ(m.map_view(3 * g), drv_status::out_of_range);
    uint64_t n = 1;
    EXPECT_EQ(m.view_at(3 * g, &n), nullptr);
    // An offset inside a unit is accepted too; the caller need not align it.
    EXPECT_EQ(m.map_view(g + 5), 0u);
    n = 10 * g;
    EXPECT_NE(m.view_at(g + 5, &n), nullptr);
    // From g + 5 to the end at 3 * g there are 2 * g - 5 bytes, and they come as one piece because
    // no view limit was set.
    EXPECT_EQ(n, 2 * g - 5);
    const std::string path = m.path();
    m.unmap();
    EXPECT_FALSE(file_exists(path));
    EXPECT_EQ(m.size(), 0u);
}

// Room for a file of `bytes` on a disk that can reserve it without writing it.
bool can_reserve(const std::string& folder, uint64_t bytes) {
    struct statfs fs;
    // On a memory file system the reservation would take that much memory.
    if (statfs(folder.c_str(), &fs) != 0 || fs.f_type == TMPFS_MAGIC) return false;
    struct statvfs vfs;
    if (statvfs(folder.c_str(), &vfs) != 0) return false;
    // f_bavail counts blocks of f_frsize bytes. The extra 1 GiB keeps the disk from filling up: a
    // 6 GiB file needs 7 GiB free.
    if (static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize < bytes + (1ull << 30)) return false;
    const std::string probe = folder + "/probe";
    const int fd = ::open(probe.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    if (fd < 0) return false;
    // fallocate() fails on file systems that cannot reserve space, where posix_fallocate() might
    // write the whole file instead. The probe is deleted before returning, so its space is free
    // for the buffer.
    const bool ok = ::fallocate(fd, 0, 0, static_cast<off_t>(bytes)) == 0;
    ::close(fd);
    ::unlink(probe.c_str());
    return ok;
}

TEST(TinyBuffer, SixGibibyteMappedBufferIsAddressedIn64Bits) {
    temp_folder tmp;
    const uint64_t size = 6ull << 30;
    if (!can_reserve(tmp.path(), size)) GTEST_SKIP() << "no room to reserve 6 GiB quickly";
    tiny_buffer b(size, tmp.path().c_str(), "final", "dat", 1, true, false, 1 << 20);
    ASSERT_TRUE(b.file_backed());
    EXPECT_EQ(b.size(), size);
    // Offsets on both sides of 4 GiB: cut to 32 bits, 4 GiB would become 0 and 4 GiB + 1 would
    // become 1.
    const uint64_t offsets[] = {0, (4ull << 30) - 1, 4ull << 30, (4ull << 30) + 1, size - 1};
    // The stored values are 1, 123, 124, 125 and 59. They differ, so one write landing on
    // another's place is noticed, and none is 0, which unwritten bytes read as.
    for (uint64_t off : offsets) {
        uint64_t n = 1;
        uint8_t* p = b.data(off, &n);
        ASSERT_NE(p, nullptr) << off;
        *p = static_cast<uint8_t>(off % 251 + 1);
    }
    ASSERT_TRUE(b.reload());
    for (uint64_t off : offsets) {
        uint64_t n = 8;
        const uint8_t* p = b.data(off, &n);
        ASSERT_NE(p, nullptr) << off;
        EXPECT_EQ(*p, static_cast<uint8_t>(off % 251 + 1)) << off;
        // At the last offset 8 bytes are wanted and at most 1 may be granted.
        EXPECT_LE(n, size - off);
    }
    uint64_t n = 1;
    EXPECT_EQ(b.data(size, &n), nullptr);
}

// Packs the fields as the decoder reads them: bit 0 from `last`, type from bit 5, compression from
// bit 10, bits from 14, channels from 20, and the width from bit 8 of its own word. header(4, 0,
// 8, 1, 3) gives format 1 + 128 + 131072 + 1048576 = 1179777 and width_word 768. Values are not
// masked, so a type above 31 would spill into the compression field.
packet_header header(uint32_t type, uint32_t compression, uint32_t bits, uint32_t channels,
                     uint32_t width, bool last = true) {
    packet_header h{};
    h.format =
        (last ? 1u : 0u) | (type << 5) | (compression << 10) | (bits << 14) | (channels << 20);
    h.width_word = width << 8;
    return h;
}

// Suits only buffers whose bytes fit in one window, since the text is copied in a single piece.
void put_bytes(tiny_buffer& b, const std::string& bytes) {
    uint64_t n = bytes.size();
    uint8_t* p = b.data(0, &n);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(n, bytes.size());
    std::memcpy(p, bytes.data(), bytes.size());
}

std::string contents(tiny_buffer& b) {
    const auto v = read_all(b, 1 << 20);
    return std::string(v.begin(), v.end());
}

// Doubles every byte, as a converter that widens the data does.
const pixel_converter doubling = [](const uint8_t* p, uint64_t n, uint32_t, uint32_t,
                                    const pixel_sink& sink) {
    std::string out;
    for (uint64_t i = 0; i < n; ++i) out += std::string(2, static_cast<char>(p[i]));
    sink(out.data(), out.size(), 0);
};
// "Expands" by writing each chunk twice.
const chunk_decompressor twice = [](const uint8_t* p, uint64_t n, uint32_t code,
                                    const block_sink& sink) {
    sink(p, n);
    // The second copy depends on the code, so a decode() that passed another value than the
    // header's 5 would give output of half the length.
    if (code == 5) sink(p, n);
};

TEST(TinyBufferDecode, ConvertsInPlaceAndMarksPixelRows) {
    tiny_buffer b(3, "", "imgp", "dat", 1);
    put_bytes(b, "abc");
    // Type 4 is neither pixel rows (2) nor device data (31), so the converter runs; 3 bytes become
    // 6 and the type changes to 2.
    const packet_header h = header(4, 0, 8, 1, 3);
    b.set_image_header(&h);
    EXPECT_EQ(b.decode(doubling, twice, false, nullptr), 0u);
    EXPECT_EQ(contents(b), "aabbcc");
    EXPECT_EQ(b.image_type(), 2u);
    // Already pixel rows or device data: nothing changes.
    for (uint32_t type : {2u, 31u}) {
        tiny_buffer same(3, "", "imgp", "dat", 1);
        put_bytes(same, "xyz");
        const packet_header k = header(type, 0, 8, 1, 3);
        same.set_image_header(&k);
        // Without a dump there is nothing to do for these two types, so bytes and type stay.
        EXPECT_EQ(same.decode(doubling, twice, false, nullptr), 0u);
        EXPECT_EQ(contents(same), "xyz");
        EXPECT_EQ(same.image_type(), type);
    }
}

TEST(TinyBufferDecode, ExpandsCompressedDataThenConverts) {
    temp_folder tmp;
    tiny_buffer b(2 * g, tmp.path().c_str(), "usb", "jpg", 1, true, false, g);
    fill(b);
    // Compression 5 calls the decompressor, while type 31 is device data and skips the converter:
    // 2 * g bytes become 4 * g, not 8 * g.
    const packet_header h = header(31, 5, 8, 1, 16);
    b.set_image_header(&h);
    std::vector<uint64_t> chunks;
    const chunk_decompressor counting = [&](const uint8_t* p, uint64_t n, uint32_t code,
                                            const block_sink& sink) {
        chunks.push_back(n);
        twice(p, n, code, sink);
    };
    // Read before decode(), which replaces the mapped file with memory and deletes it.
    const std::string path = b.file_path();
    EXPECT_EQ(b.decode(doubling, counting, false, nullptr), 0u);
    EXPECT_EQ(chunks, (std::vector<uint64_t>{g, g}));  // a view at a time
    EXPECT_FALSE(b.file_backed());
    EXPECT_FALSE(file_exists(path));
    EXPECT_EQ(b.size(), 4 * g);
    EXPECT_EQ(b.image_header()->compression(), 0u);
    EXPECT_EQ(b.image_type(), 31u);
    const auto bytes = read_all(b, g);
    const auto first = expected_bytes(g);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), bytes.begin()));
    // Each window is expanded by itself, so the first unit follows itself directly and the second
    // unit comes after both copies.
    EXPECT_TRUE(std::equal(first.begin(), first.end(), bytes.begin() + g));
}

TEST(TinyBufferDecode, SpooledFrameIsCompletedWithDiscardedLines) {
    temp_folder tmp;
    // The first packet opens the frame's dump file; the next appends to it.
    tiny_buffer frame(4, tmp.path().c_str(), "imgp", "dat", 1);
    put_bytes(frame, "abcd");
    const packet_header first = header(4, 0, 8, 1, 2, false);
    frame.set_image_header(&first);
    // Dumping with a null file makes this buffer create and own the dump; "aabbccdd" goes into it.
    ASSERT_EQ(frame.decode(doubling, twice, true, nullptr), 0u);
    ASSERT_NE(frame.file(), nullptr);
    EXPECT_EQ(frame.dump_path(), frame.name() + ".1");
    struct stat st;
    ASSERT_EQ(::lstat(frame.dump_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    tiny_buffer next(2, tmp.path().c_str(), "imgp", "dat", 2);
    put_bytes(next, "ef");
    const packet_header more = header(2, 0, 8, 1, 2, true);
    next.set_image_header(&more);
    // Type 2 is appended unconverted. The stream still belongs to `frame`, which must outlive this
    // call.
    ASSERT_EQ(next.decode(doubling, twice, true, frame.file()), 0u);

    // The last packet's header, pixel rows of 2 bytes a line, asking to drop 2 lines.
    packet_header last = header(2, 0, 8, 1, 2, true);
    // A line is 2 bytes (width 2, 8 bits, 1 channel), so two lines cut 4 of the 10 spooled bytes
    // and 6 remain.
    last.discard = 2;
    frame.set_image_header(&last);
    // Copied because complete() clears the path.
    const std::string dump = frame.dump_path();
    log_capture log;
    EXPECT_EQ(frame.complete(), 0u);
    EXPECT_EQ(contents(frame), "aabbcc");  // "aabbccdd" + "ef" less two lines of two bytes
    EXPECT_TRUE(log.contains("Discard last 2 lines."));
    EXPECT_FALSE(file_exists(dump));
    EXPECT_EQ(frame.file(), nullptr);
}

TEST(TinyBufferDecode, DumpFileNameTakenBySomeoneElseIsNotUsed) {
    temp_folder tmp;
    tiny_buffer b(2, tmp.path().c_str(), "imgp", "dat", 1);
    put_bytes(b, "ab");
    const std::string decoy = tmp.path() + "/decoy";
    // The link's target does not exist, so opening through the link would create it; its absence
    // afterwards shows that the link was not followed.
    ASSERT_EQ(::symlink(decoy.c_str(), (b.name() + ".1").c_str()), 0);
    const packet_header h = header(2, 0, 8, 1, 2);
    b.set_image_header(&h);
    ASSERT_EQ(b.decode(doubling, twice, true, nullptr), 0u);
    // The taken name leads to a unique one, and complete() must read back from that file.
    EXPECT_NE(b.dump_path(), b.name() + ".1");
    EXPECT_FALSE(file_exists(decoy));
    EXPECT_EQ(b.complete(), 0u);
    EXPECT_EQ(contents(b), "ab");
}

TEST(TinyBufferComplete, DiscardRuleInMemory) {
    // The size after completion is 12 less discard * width, as long as that cut is smaller than
    // 12. Three lines of 4 would leave nothing, so they are ignored.
    const struct {
        uint32_t discard;
        uint32_t width;
        uint64_t size_after;
    } cases[] = {
        {0, 4, 12},              // nothing to drop
        {1, 4, 8},               // one line of four bytes
        {2, 4, 4},  {3, 4, 12},  // more lines than held: unchanged
        {5, 4, 12}, {1, 0, 12},  // no line size: nothing to drop, no division
    };
    for (const auto& c : cases) {
        tiny_buffer b(12, "", "final", "dat", 1);
        packet_header h = header(2, 0, 8, 1, c.width);
        // The upper 16 bits are filled with other data and must not count as lines.
        h.discard = c.discard | 0xABCD0000u;
        b.set_image_header(&h);
        EXPECT_EQ(b.complete(), 0u);
        EXPECT_EQ(b.size(), c.size_after) << c.discard << " " << c.width;
    }
}

TEST(TinyBufferComplete, OversizedWithoutLineSizeKeepsTheRawFile) {
    temp_folder tmp;
    // One byte above the limit, the smallest size that is refused.
    const uint64_t size = tiny_buffer::max_loadable_bytes + 1;
    tiny_buffer b(1, tmp.path().c_str(), "imgp", "dat", 1);
    put_bytes(b, "a");
    const packet_header h = header(2, 0, 8, 1, 0);  // width 0: line size 0
    b.set_image_header(&h);
    ASSERT_EQ(b.decode(doubling, twice, true, nullptr), 0u);
    // The spooled frame grows beyond what may be loaded (a sparse file).
    ASSERT_EQ(::ftruncate(::fileno(b.file()), static_cast<off_t>(size)), 0);
    const std::string dump = b.dump_path();
    EXPECT_EQ(b.complete(), drv_status::unlisted);
    // The text is registered under the status code, so a caller who has only the code gets the
    // message with the file's name.
    const std::string reported =
        lumo_scanner_err_description(static_cast<int>(drv_status::unlisted));
    EXPECT_EQ(reported, "图像文件太大，无法加载处理。原始数据已经存入文件：\n'" + b.name() + ".1'");
    EXPECT_EQ(b.message(), reported);
    EXPECT_TRUE(file_exists(dump));  // left for the user
    EXPECT_FALSE(file_exists(b.name() + ".ppm"));
    ::unlink(dump.c_str());
}

TEST(TinyBuffer, DeleteHelperClearsThePointer) {
    tiny_buffer* b = new tiny_buffer(4, "", "m", "dat", 1);
    delete_tiny_buffer(b);
    EXPECT_EQ(b, nullptr);
    // Deleting null does nothing, so a second call is allowed.
    delete_tiny_buffer(b);
}

}  // namespace
