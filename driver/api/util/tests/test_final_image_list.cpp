/*
 * Checks the list of final images through its public calls: put or put_buffer appends, fetch reads
 * the front image in chunks, and front, count and total_bytes show what is left. Most tests go
 * through read_image, which calls fetch until it reports the end, so both the bytes and the exact
 * sequence of calls can be compared. The same data is read from memory and from file-backed
 * buffers, which must behave alike. The last test breaks the mapping of a backing file halfway
 * through an image and then restores it.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstring>

#include "api/util/driver_status.h"
#include "api/util/final_image_list.h"
#include "api/util/tiny_buffer.h"
#include "support/util_test_support.h"

using namespace qarn;
using namespace qarn::test;

namespace {

const uint64_t g = mapped_file::granularity();

// Steps by 7 modulo 256, so the pattern repeats only after 256 bytes and a lost or doubled byte
// shifts all that follow. With seed 'a' it starts 97, 104, 111.
std::string bytes_of(size_t n, char seed) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(seed + i * 7);
    return s;
}

// Describes the data as a single line of 8-bit, one-channel pixels, so width and bytes per line
// both equal the data size. The id is passed twice, first as the index next to the file name parts
// and then as the image id.
bool put_image(final_image_list& list, const std::string& data, uint32_t id) {
    return list.put(static_cast<uint32_t>(data.size()), 1, 8, 1, static_cast<uint32_t>(data.size()),
                    data.data(), data.size(), 0, "", "final", "dat", id, id, nullptr);
}

struct call {
    uint64_t length;
    bool finished;
    bool operator==(const call& o) const { return length == o.length && finished == o.finished; }
};

std::ostream& operator<<(std::ostream& os, const call& c) {
    return os << "(" << c.length << (c.finished ? ", end)" : ")");
}

// Reads the front image as the driver's read call does, recording every call.
std::vector<call> read_image(final_image_list& list, uint64_t chunk, std::string* out = nullptr) {
    std::vector<call> calls;
    std::vector<char> buf(chunk);
    // The guard bounds the loop: a fetch that never reports the end then gives a wrong call list
    // instead of a hanging test.
    for (int guard = 0; guard < 100000; ++guard) {
        // The length goes in as the room in buf and comes back as the bytes delivered, so it must
        // be set again before each call.
        uint64_t length = chunk;
        bool finished = false;
        EXPECT_EQ(list.fetch(buf.data(), &length, &finished), 0u);
        calls.push_back({length, finished});
        if (out) out->append(buf.data(), length);
        if (finished) break;
    }
    return calls;
}

// With extra-eof the end comes in a call of its own without bytes; otherwise it comes with the
// last bytes. Ten bytes in chunks of 4 give 4, 4, 2 and then an empty end call, or 4, 4 and 2 with
// the end. Either way the finished image has left the list.
TEST(FinalImageList, ExtraEofCallSequence) {
    const struct {
        bool extra_eof;
        size_t size;
        uint64_t chunk;
        std::vector<call> calls;
    } cases[] = {
        {true, 10, 10, {{10, false}, {0, true}}},
        {false, 10, 10, {{10, true}}},
        {true, 10, 4, {{4, false}, {4, false}, {2, false}, {0, true}}},
        {false, 10, 4, {{4, false}, {4, false}, {2, true}}},
        {true, 10, 64, {{10, false}, {0, true}}},
        {false, 10, 64, {{10, true}}},
        {true, 1, 1, {{1, false}, {0, true}}},
        {false, 3, 1, {{1, false}, {1, false}, {1, true}}},
    };
    for (const auto& c : cases) {
        final_image_list list;
        list.set_extra_eof(c.extra_eof);
        const std::string data = bytes_of(c.size, 'a');
        ASSERT_TRUE(put_image(list, data, 1));
        std::string got;
        EXPECT_EQ(read_image(list, c.chunk, &got), c.calls)
            << "extra-eof " << c.extra_eof << " size " << c.size << " chunk " << c.chunk;
        EXPECT_EQ(got, data);
        EXPECT_EQ(list.count(), 0u);
        EXPECT_EQ(list.total_bytes(), 0);
    }
}

TEST(FinalImageList, EmptyListEndsAtOnce) {
    final_image_list list;
    uint64_t length = 100;
    bool finished = false;
    EXPECT_EQ(list.fetch(nullptr, &length, &finished), 0u);
    EXPECT_EQ(length, 0u);
    EXPECT_TRUE(finished);
    // On an empty list even null pointers are accepted; the same call with an image waiting is
    // refused, as NullLengthWithImagesIsRefused shows.
    EXPECT_EQ(list.fetch(nullptr, nullptr, nullptr), 0u);
    final_image_info info{};
    EXPECT_FALSE(list.front(info));
}

TEST(FinalImageList, ImagesAndEndMarkerInOrderWithByteTotals) {
    final_image_list list;
    ASSERT_TRUE(put_image(list, bytes_of(100, 'a'), 1));
    // 640 pixels of 3 channels make 1920 bytes a line, and two lines make 3840. The index 2 and
    // the image id 77 differ, so the check of image_id below shows which of them is reported.
    ASSERT_TRUE(list.put(640, 2, 8, 3, 1920, bytes_of(3840, 'b').data(), 3840, 0x12, "", "final",
                         "dat", 2, 77, "note"));
    // A null data pointer makes the end marker: put returns false, yet the entry is counted and
    // adds nothing to the total of 100 + 3840.
    EXPECT_FALSE(list.put(0, 0, 0, 0, 0, nullptr, 0, 0, "", "final", "dat", 3, 0, nullptr));
    EXPECT_EQ(list.count(), 3u);
    EXPECT_EQ(list.total_bytes(), 3940);

    // The 100 bytes fit in one call and the second only reports the end, so a list on which
    // set_extra_eof was not called behaves as with extra-eof on.
    EXPECT_EQ(read_image(list, 4096).size(), 2u);
    EXPECT_EQ(list.total_bytes(), 3840);
    final_image_info info{};
    ASSERT_TRUE(list.front(info));
    EXPECT_EQ(info.width, 640u);
    EXPECT_EQ(info.lines, 2u);
    EXPECT_EQ(info.bits_per_sample, 8u);
    EXPECT_EQ(info.channels, 3u);
    EXPECT_EQ(info.bytes_per_line, 1920u);
    EXPECT_EQ(info.status, 0x12u);
    EXPECT_EQ(info.bytes, 3840u);
    EXPECT_EQ(info.image_id, 77u);
    std::string got;
    read_image(list, 1000, &got);
    EXPECT_EQ(got, bytes_of(3840, 'b'));
    EXPECT_EQ(list.total_bytes(), 0);

    // The end marker: no bytes, removed by the reader itself.
    ASSERT_TRUE(list.front(info));
    EXPECT_EQ(info.bytes, 0u);
    uint64_t length = 10;
    bool finished = false;
    char buf[10];
    // Reading the marker gives no_data with a length of 0, not a normal end, and pop_front then
    // takes it off.
    EXPECT_EQ(list.fetch(buf, &length, &finished), drv_status::no_data);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(list.pop_front(), 0u);
}

TEST(FinalImageList, NullLengthWithImagesIsRefused) {
    final_image_list list;
    ASSERT_TRUE(put_image(list, "abc", 1));
    bool finished = false;
    EXPECT_EQ(list.fetch(nullptr, nullptr, &finished), drv_status::invalid_parameter);
    uint64_t length = 3;
    EXPECT_EQ(list.fetch(nullptr, &length, &finished), drv_status::invalid_parameter);
    EXPECT_FALSE(finished);
}

// pop_front returns the number of entries left and does not subtract the bytes of the image it
// drops: the total stays 4 + 2 = 6. In these tests the total comes down by reading or by clear.
TEST(FinalImageList, PopFrontKeepsTotalAndClearZeroesIt) {
    final_image_list list;
    ASSERT_TRUE(put_image(list, "abcd", 1));
    ASSERT_TRUE(put_image(list, "ef", 2));
    EXPECT_EQ(list.pop_front(), 1u);
    EXPECT_EQ(list.total_bytes(), 6);
    list.clear();
    EXPECT_EQ(list.total_bytes(), 0);
    EXPECT_EQ(list.count(), 0u);
}

// A valid pointer with zero bytes is an image and not the end marker, so put returns true. Its
// single empty call already reports the end, whatever extra-eof says.
TEST(FinalImageList, ImageWithoutBytesEndsInOneCall) {
    for (bool extra : {true, false}) {
        final_image_list list;
        list.set_extra_eof(extra);
        char none = 0;
        ASSERT_TRUE(list.put(0, 0, 8, 1, 0, &none, 0, 0, "", "final", "dat", 1, 1, nullptr));
        EXPECT_EQ(read_image(list, 16), (std::vector<call>{{0, true}}));
        EXPECT_EQ(list.count(), 0u);
    }
}

// Builds a buffer that lives in a file in the folder and fills it stretch by stretch. Returns null
// if a stretch cannot be had, so callers must check the result.
std::shared_ptr<tiny_buffer> file_image(const std::string& folder, const std::string& data) {
    auto b = std::make_shared<tiny_buffer>(data.size(), folder.c_str(), "final", "dat", 1, true,
                                           false, g);
    for (uint64_t off = 0; off < data.size();) {
        // n goes in as the bytes still to write and comes back as the bytes usable at p, which may
        // be fewer; the loop moves on by that number.
        uint64_t n = data.size() - off;
        uint8_t* p = b->data(off, &n);
        if (!p) return nullptr;
        std::memcpy(p, data.data() + off, n);
        off += n;
    }
    return b;
}

TEST(FinalImageList, FileBackedImagesReadLikeMemoryOnes) {
    temp_folder tmp;
    const std::string data = bytes_of(3 * g + 17, 'q');
    // The chunks run from single bytes over exactly g and one byte more to 4 * g, which exceeds
    // the whole image of 3 * g + 17 bytes.
    for (uint64_t chunk : {uint64_t{1}, uint64_t{1000}, g, g + 1, 4 * g}) {
        for (bool extra : {true, false}) {
            final_image_list mem, file;
            mem.set_extra_eof(extra);
            file.set_extra_eof(extra);
            ASSERT_TRUE(put_image(mem, data, 1));
            auto buffer = file_image(tmp.path(), data);
            ASSERT_TRUE(buffer && buffer->file_backed());
            // The info is all zeros, so the total checked next can only come from the buffer's own
            // size.
            ASSERT_TRUE(file.put_buffer(final_image_info{}, buffer, nullptr));
            EXPECT_EQ(file.total_bytes(), static_cast<int64_t>(data.size()));
            std::string a, b;
            // The call lists must match too: a chunk that crosses a stretch of the file, such as g
            // + 1, may not come back shorter than it does from memory.
            EXPECT_EQ(read_image(mem, chunk, &a), read_image(file, chunk, &b));
            EXPECT_EQ(a, data);
            EXPECT_EQ(b, data);
        }
    }
}

// The descriptor the process holds open on `path`.
int descriptor_of(const std::string& path) {
    // Starts at 3 to pass over the standard streams. readlink adds no terminating zero, so the
    // string is built from the length it returns.
    for (int fd = 3; fd < 1024; ++fd) {
        char link[PATH_MAX];
        const std::string proc = "/proc/self/fd/" + std::to_string(fd);
        const ssize_t n = ::readlink(proc.c_str(), link, sizeof link - 1);
        if (n > 0 && std::string(link, static_cast<size_t>(n)) == path) return fd;
    }
    return -1;
}

TEST(FinalImageList, UnmappableStretchFailsWithoutHandingOutBytes) {
    temp_folder tmp;
    const std::string data = bytes_of(3 * g, 'z');
    final_image_list list;
    auto buffer = file_image(tmp.path(), data);
    ASSERT_TRUE(buffer);
    ASSERT_TRUE(list.put_buffer(final_image_info{}, buffer, nullptr));
    std::vector<char> out(g);
    uint64_t length = g;
    bool finished = false;
    ASSERT_EQ(list.fetch(out.data(), &length, &finished), 0u);
    ASSERT_EQ(length, g);

    // The next window cannot be mapped: the backing descriptor now refers to a read-only file.
    const int fd = descriptor_of(buffer->file_path());
    ASSERT_GE(fd, 0);
    // dup2 closes what fd referred to, so this copy is what keeps the original open file for
    // putting it back later.
    const int saved = ::dup(fd);
    const int read_only = ::open(buffer->file_path().c_str(), O_RDONLY);
    ASSERT_GE(::dup2(read_only, fd), 0);
    log_capture log;
    length = g;
    const uint32_t failed = list.fetch(out.data(), &length, &finished);
    EXPECT_TRUE(failed == drv_status::out_of_range || failed == drv_status::insufficient_memory)
        << failed;
    // A failed call must report no bytes and no end, or the caller would take stale buffer
    // contents for image data.
    EXPECT_EQ(length, 0u);
    EXPECT_FALSE(finished);
    EXPECT_TRUE(log.contains("Remap final image '" + buffer->file_path() + " + 0x"));

    // Once the file can be mapped again, reading goes on where it stopped.
    ASSERT_GE(::dup2(saved, fd), 0);
    ::close(saved);
    ::close(read_only);
    std::string rest;
    read_image(list, g, &rest);
    // The failed call consumed nothing: the rest starts at g, right after the one chunk that was
    // read.
    EXPECT_EQ(rest, data.substr(g));
}

}  // namespace
