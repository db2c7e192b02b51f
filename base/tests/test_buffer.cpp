// Byte buffers: owning copies, wrappers of caller memory, clones and the argument checks.
#include <gtest/gtest.h>

#include <cstring>

#include "qarnbase/buffer.h"

namespace {

TEST(Buffer, OwningBuffersHoldTheirOwnCopy) {
    unsigned char src[5] = {1, 2, 3, 4, 5};
    LumoBuffer buf = nullptr;
    ASSERT_EQ(LumoBase_CreateBufferFromData(src, sizeof src, &buf), LUMO_OK);
    void* data = nullptr;
    LumoUInt64 size = 0;
    ASSERT_EQ(LumoBase_GetBufferData(buf, &data), LUMO_OK);
    ASSERT_EQ(LumoBase_GetBufferSize(buf, &size), LUMO_OK);
    EXPECT_EQ(size, 5u);
    EXPECT_NE(data, src);
    EXPECT_EQ(std::memcmp(data, src, 5), 0);

    LumoBuffer clone = nullptr;
    ASSERT_EQ(LumoBase_CloneBuffer(buf, &clone), LUMO_OK);
    void* cloneData = nullptr;
    ASSERT_EQ(LumoBase_GetBufferData(clone, &cloneData), LUMO_OK);
    EXPECT_NE(cloneData, data);
    static_cast<unsigned char*>(data)[0] = 9;
    EXPECT_EQ(static_cast<unsigned char*>(cloneData)[0], 1);
    EXPECT_EQ(LumoBase_DestroyBuffer(buf), LUMO_OK);
    EXPECT_EQ(LumoBase_DestroyBuffer(clone), LUMO_OK);

    ASSERT_EQ(LumoBase_CreateBuffer(1000, &buf), LUMO_OK);
    ASSERT_EQ(LumoBase_GetBufferSize(buf, &size), LUMO_OK);
    EXPECT_EQ(size, 1000u);
    ASSERT_EQ(LumoBase_GetBufferData(buf, &data), LUMO_OK);
    std::memset(data, 0xAB, 1000);  // all of it is writable
    EXPECT_EQ(LumoBase_DestroyBuffer(buf), LUMO_OK);
}

TEST(Buffer, WrapperLeavesTheCallersBytesAlone) {
    auto* bytes = new unsigned char[16];
    std::memset(bytes, 7, 16);
    LumoBuffer buf = nullptr;
    ASSERT_EQ(LumoBase_CreateBufferWithData(bytes, 16, &buf), LUMO_OK);
    void* data = nullptr;
    ASSERT_EQ(LumoBase_GetBufferData(buf, &data), LUMO_OK);
    EXPECT_EQ(data, bytes);
    EXPECT_EQ(LumoBase_DestroyBuffer(buf), LUMO_OK);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(bytes[i], 7);  // still allocated and unchanged
    delete[] bytes;
}

TEST(Buffer, ArgumentChecks) {
    unsigned char b = 0;
    LumoBuffer buf = reinterpret_cast<LumoBuffer>(&b);  // must stay untouched
    LumoBuffer untouched = buf;
    EXPECT_EQ(LumoBase_CreateBuffer(0, &buf), LUMO_ERR_INVALID_ARG);
    EXPECT_EQ(LumoBase_CreateBuffer(1, nullptr), LUMO_ERR_INVALID_ARG);
    EXPECT_EQ(LumoBase_CreateBufferFromData(nullptr, 1, &buf), LUMO_ERR_INVALID_ARG);
    EXPECT_EQ(LumoBase_CreateBufferFromData(&b, 0, &buf), LUMO_ERR_INVALID_ARG);
    EXPECT_EQ(LumoBase_CreateBufferWithData(&b, 1, nullptr), LUMO_ERR_INVALID_ARG);
    EXPECT_EQ(LumoBase_CloneBuffer(nullptr, &buf), LUMO_ERR_INVALID_ARG);
    EXPECT_EQ(buf, untouched);
    EXPECT_EQ(LumoBase_DestroyBuffer(nullptr), LUMO_ERR_INVALID_ARG);
    void* data;
    LumoUInt64 size;
    EXPECT_EQ(LumoBase_GetBufferData(nullptr, &data), LUMO_ERR_INVALID_ARG);
    EXPECT_EQ(LumoBase_GetBufferSize(nullptr, &size), LUMO_ERR_INVALID_ARG);
    // An allocation that cannot succeed reports out of memory.
    EXPECT_EQ(LumoBase_CreateBuffer(~LumoUInt64(0), &buf), LUMO_ERR_NO_MEMORY);
    EXPECT_EQ(buf, untouched);
}

}  // namespace
