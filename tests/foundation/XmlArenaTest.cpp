/*
 * Checks the block allocator put under pugixml: requests between two size limits come out of large
 * chunks, the others go to the heap. A freed arena block serves later requests, and its memory
 * stays backed only up to a cap given to the constructor. The tests with an arena of their own
 * hand every block back before it goes out of scope. The last test works on the process-wide arena
 * instead, which stays installed for whatever runs after it.
 */
#include <foundation/ZvXmlArena.h>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <QByteArray>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>
#include <utility>
#include <vector>

namespace {

// What pugixml asks for most: a 32 KB node page and its header.
constexpr size_t kNodePage = 32768 + 40;

TEST(XmlArena, ServesParserSizedBlocksAndLeavesTheRestToTheHeap)
{
    struct Case
    {
        size_t size;
        bool fromArena;
    } cases[] = {
        {100, false},
        {TZvXmlArena::kSmallest - 1, false},
        {TZvXmlArena::kSmallest, true},
        {kNodePage, true},
        {56 * 1024 + 7, true}, // a copied page text
        {TZvXmlArena::kLargest - 16, true},
        {TZvXmlArena::kLargest, false},
        {1024 * 1024, false},
    };
    // The sizes sit on both sides of each limit. The lower one is inclusive, as kSmallest itself
    // comes from the arena, and the upper one is not, as kLargest goes to the heap while 16 bytes
    // less do not.
    TZvXmlArena arena;
    for (const Case &c : cases) {
        void *p = arena.Allocate(c.size);
        ASSERT_NE(p, nullptr) << c.size;
        EXPECT_EQ(uintptr_t(p) % 16, 0u) << c.size;
        EXPECT_EQ(arena.Owns(p), c.fromArena) << c.size;
        std::memset(p, 0xA5, c.size); // the whole block is ours to write
        arena.Deallocate(p);
    }
}

TEST(XmlArena, BlocksNeverOverlapAcrossChunks)
{
    TZvXmlArena arena;
    // Mixed sizes, more than one chunk holds, each filled with its own byte.
    std::vector<std::pair<unsigned char *, size_t>> blocks;
    for (int i = 0; i < 400; ++i) {
        const size_t size = (i % 3 == 0) ? 200 * 1024 : kNodePage + size_t(i % 7) * 1000;
        auto *p = static_cast<unsigned char *>(arena.Allocate(size));
        ASSERT_NE(p, nullptr);
        std::memset(p, i & 0xFF, size);
        blocks.emplace_back(p, size);
    }
    EXPECT_GT(arena.MappedBytes(), TZvXmlArena::kChunkSize);
    for (size_t i = 0; i < blocks.size(); ++i) {
        const auto [p, size] = blocks[i];
        EXPECT_TRUE(p[0] == (i & 0xFF) && p[size - 1] == (i & 0xFF)) << "block " << i << " was written over";
    }
    // The marks repeat after 256 blocks: 3 and 259 carry the same byte, so an overlap of these two
    // would not show above. Comparing the ranges in address order finds it.
    std::sort(blocks.begin(), blocks.end());
    for (size_t i = 1; i < blocks.size(); ++i)
        EXPECT_LE(blocks[i - 1].first + blocks[i - 1].second, blocks[i].first);
    for (const auto &[p, size] : blocks)
        arena.Deallocate(p);
}

TEST(XmlArena, FreedBlocksServeTheNextDocumentUpToTheCap)
{
    // A node page of 32808 bytes counts as 33 KB, or 33792 bytes, so this cap of 101376 bytes has
    // room for exactly three freed ones.
    TZvXmlArena arena(3 * 33 * 1024);
    std::vector<void *> first;
    for (int i = 0; i < 8; ++i)
        first.push_back(arena.Allocate(kNodePage));
    const size_t mapped = arena.MappedBytes();
    EXPECT_EQ(arena.InUseBytes(), 8u * 33 * 1024);
    for (void *p : first)
        arena.Deallocate(p);
    EXPECT_EQ(arena.InUseBytes(), 0u);
    // Three blocks stay backed; the other five gave their memory back.
    EXPECT_EQ(arena.KeptFreeBytes(), 3u * 33 * 1024);

    std::vector<void *> second;
    for (int i = 0; i < 8; ++i) {
        void *p = arena.Allocate(kNodePage);
        std::memset(p, 0x5A, kNodePage);
        second.push_back(p);
    }
    // Which block comes first on reuse is left open, so the two sets are compared and not their
    // order.
    std::sort(first.begin(), first.end());
    std::sort(second.begin(), second.end());
    EXPECT_EQ(first, second); // the same blocks again, released ones included
    EXPECT_EQ(arena.MappedBytes(), mapped);
    EXPECT_EQ(arena.KeptFreeBytes(), 0u);
    for (void *p : second)
        arena.Deallocate(p);
}

TEST(XmlArena, TakesBackHeapBlocksFromBeforeItWasInstalled)
{
    TZvXmlArena arena;
    // Stands for a block handed out by malloc before the arena took over. Deallocate has to tell
    // that it is not the arena's own and give it back to the heap, so nothing is added to the kept
    // bytes.
    void *fromHeap = std::malloc(kNodePage);
    ASSERT_NE(fromHeap, nullptr);
    EXPECT_FALSE(arena.Owns(fromHeap));
    arena.Deallocate(fromHeap); // frees it; a leak checker would see otherwise
    arena.Deallocate(nullptr);
    EXPECT_EQ(arena.KeptFreeBytes(), 0u);
}

TEST(XmlArena, ThreadsParsingAtOnceKeepTheirBlocksApart)
{
    TZvXmlArena arena(1024 * 1024);
    std::vector<std::thread> threads;
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&arena, &failures, t] {
            std::mt19937 random(unsigned(t) + 1);
            std::vector<std::pair<unsigned char *, size_t>> live;
            for (int i = 0; i < 3000; ++i) {
                if (!live.empty() && random() % 2) {
                    const size_t at = random() % live.size();
                    const auto [p, size] = live[at];
                    // The mark is taken from bits 12 to 19 of the block's address, so it need not
                    // be stored: a block at 0x12345000 is filled with 0x45. Blocks that start in
                    // different 4 KB pages less than 1 MB apart get different marks, so a write by
                    // a neighbour shows.
                    const unsigned char mark = static_cast<unsigned char>(uintptr_t(p) >> 12);
                    if (p[0] != mark || p[size / 2] != mark || p[size - 1] != mark)
                        ++failures[size_t(t)];
                    arena.Deallocate(p);
                    live.erase(live.begin() + long(at));
                } else {
                    const size_t size = TZvXmlArena::kSmallest + random() % (100 * 1024);
                    auto *p = static_cast<unsigned char *>(arena.Allocate(size));
                    std::memset(p, static_cast<unsigned char>(uintptr_t(p) >> 12), size);
                    live.emplace_back(p, size);
                }
            }
            for (const auto &[p, size] : live)
                arena.Deallocate(p);
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}

TEST(XmlArena, PugixmlDocumentsLiveInTheInstalledArena)
{
    // The start-up hook is one-way by design (blocks must come back to the
    // arena that gave them), so this only makes sure of what start-up does.
    pugi::xml_document before;
    before.load_string("<page><control id=\"1\"/></page>");
    ZvUseXmlArena();
    ZvUseXmlArena();

    QByteArray text = "<page>";
    for (int i = 0; i < 5000; ++i)
        text += "<control id=\"" + QByteArray::number(i) + "\" caption=\"Button\"/>";
    text += "</page>";
    pugi::xml_document copied;
    ASSERT_TRUE(copied.load_buffer(text.constData(), size_t(text.size())));
    // In-place parsing writes into the buffer and the nodes point into it, so the text is declared
    // before its document and outlives it. The call to data() detaches this copy from text, with
    // which it shares its bytes until then.
    QByteArray inPlaceText = text;
    pugi::xml_document inPlace;
    ASSERT_TRUE(inPlace.load_buffer_inplace(inPlaceText.data(), size_t(inPlaceText.size())));
    for (pugi::xml_document *doc : {&copied, &inPlace}) {
        size_t count = 0;
        for (pugi::xml_node c : doc->child("page").children("control"))
            EXPECT_EQ(c.attribute("id").as_int(), int(count++));
        EXPECT_EQ(count, 5000u);
    }
    EXPECT_STREQ(before.child("page").child("control").attribute("id").value(), "1");
    before.reset(); // built before or after the hook, it frees cleanly
}

} // namespace
