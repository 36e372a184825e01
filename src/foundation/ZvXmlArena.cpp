/*
 * Serves mid-sized requests from 8 MB chunks and leaves the rest to malloc. Allocate rounds a
 * request up to a size class, reuses a free block of exactly that class, and otherwise carves one
 * from the current chunk. Deallocate tells chunk memory from heap memory by its address and puts
 * the block back on its class's list. One mutex guards the lists, the current chunk and the
 * counters. ZvUseXmlArena installs a process-wide arena as pugixml's allocator.
 */
#include "ZvXmlArena.h"

#include <pugixml.hpp>

#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#define ZV_ARENA_MMAP 1
#endif

/** In front of every block. While the block is free, Next links it into the
 *  list of its size class. */
struct TZvXmlArena::TBlockHeader
{
    // Block size in granules, header included. It stays valid while the block is in use, since
    // Deallocate learns the size from it alone.
    uint32_t SizeClass;
    uint32_t Backed; // a free block whose memory is still there (counted as kept)
    TBlockHeader *Next;
};

namespace {

// Chunks start on a 2 MB boundary and blocks are multiples of 1024 bytes, so a 16-byte header
// keeps the caller's memory 16-byte aligned.
constexpr size_t kHeader = 16;
static_assert(kHeader >= 2 * sizeof(uint32_t) + sizeof(void *));
constexpr size_t kSystemPage = 4096;

size_t RoundUp(size_t AValue, size_t AStep) { return (AValue + AStep - 1) / AStep * AStep; }

/** A chunk aligned to a huge page, so every 2 MB of it can be one. */
void *MapChunk(size_t ASize, size_t AAlign)
{
#ifdef ZV_ARENA_MMAP
    // mmap promises page alignment only, so one extra alignment step is mapped and both ends are
    // trimmed: an 8 MB chunk maps 10 MB first, and where the mapping fell decides how the surplus
    // 2 MB splits between front and back.
    const size_t span = ASize + AAlign;
    void *raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const uintptr_t start = uintptr_t(raw);
    const uintptr_t aligned = RoundUp(start, AAlign);
    if (aligned > start)
        munmap(raw, aligned - start);
    const uintptr_t end = aligned + ASize;
    if (start + span > end)
        munmap(reinterpret_cast<void *>(end), start + span - end);
#ifdef MADV_HUGEPAGE
    // Asked for, not required: without huge pages the arena still keeps
    // freed memory for the next document.
    madvise(reinterpret_cast<void *>(aligned), ASize, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<void *>(aligned);
#else
    return std::aligned_alloc(AAlign, ASize);
#endif
}

void UnmapChunk(void *AChunk, size_t ASize)
{
#ifdef ZV_ARENA_MMAP
    munmap(AChunk, ASize);
#else
    (void)ASize;
    std::free(AChunk);
#endif
}

/** Gives a free block's memory back, all but the page its header is on. */
void ReleaseBlockMemory(char *ABlock, size_t ASize)
{
#ifdef ZV_ARENA_MMAP
    // Both ends round inwards, because a block may share its first and last page with neighbours,
    // and its own header must survive to hold the free-list link. A page-aligned block of 33,792
    // bytes gives back bytes 4096 to 32,768.
    const uintptr_t from = RoundUp(uintptr_t(ABlock) + kHeader, kSystemPage);
    const uintptr_t to = (uintptr_t(ABlock) + ASize) / kSystemPage * kSystemPage;
    if (to > from)
        madvise(reinterpret_cast<void *>(from), to - from, MADV_DONTNEED);
#else
    (void)ABlock;
    (void)ASize;
#endif
}

} // namespace

TZvXmlArena::TZvXmlArena(size_t AKeptFree)
    : FKeptFree(AKeptFree), FFree(kClassCount, nullptr)
{
}

// Unmaps the chunks whatever is still in use in them, so no block may be touched after the arena
// is gone.
TZvXmlArena::~TZvXmlArena()
{
    for (void *chunk : FChunks)
        UnmapChunk(chunk, kChunkSize);
}

void *TZvXmlArena::Allocate(size_t ASize)
{
    // A request of 32,768 bytes plus the header rounds up to 33,792 bytes, which is size class 33.
    const size_t blockSize = RoundUp(ASize + kHeader, kGranule);
    if (ASize < kSmallest || blockSize > kLargest)
        return std::malloc(ASize);
    const size_t sizeClass = blockSize / kGranule;
    std::lock_guard<std::mutex> lock(FMutex);
    TBlockHeader *block = FFree[sizeClass];
    if (block) {
        FFree[sizeClass] = block->Next;
        // Only backed blocks were added to the kept total, so only they come off it.
        if (block->Backed)
            FKeptFreeBytes -= blockSize;
    } else {
        char *memory = CarveLocked(blockSize);
        if (!memory)
            return nullptr;
        block = reinterpret_cast<TBlockHeader *>(memory);
        block->SizeClass = uint32_t(sizeClass);
    }
    block->Backed = 0;
    block->Next = nullptr;
    FInUseBytes += blockSize;
    return reinterpret_cast<char *>(block) + kHeader;
}

char *TZvXmlArena::CarveLocked(size_t ABlockSize)
{
    if (size_t(FBumpEnd - FBump) < ABlockSize) {
        // The rest of the chunk becomes a free block of its own size class,
        // never touched, so it costs no memory until used.
        const size_t rest = size_t(FBumpEnd - FBump) / kGranule * kGranule;
        // The rest is smaller than the block asked for, itself at most kLargest, so its class lies
        // within FFree.
        if (rest >= kSmallest) {
            auto *tail = reinterpret_cast<TBlockHeader *>(FBump);
            tail->SizeClass = uint32_t(rest / kGranule);
            tail->Backed = 0;
            tail->Next = FFree[tail->SizeClass];
            FFree[tail->SizeClass] = tail;
        }
        void *chunk = MapChunk(kChunkSize, kHugePage);
        if (!chunk)
            return nullptr;
        try {
            FChunks.push_back(chunk);
            for (size_t offset = 0; offset < kChunkSize; offset += kHugePage)
                FHugePagesOwned.insert((uintptr_t(chunk) + offset) / kHugePage);
        } catch (const std::bad_alloc &) {
            // Erasing an entry that was never inserted does nothing, and the test of back() covers
            // a push_back that threw, so this undoes either failure.
            for (size_t offset = 0; offset < kChunkSize; offset += kHugePage)
                FHugePagesOwned.erase((uintptr_t(chunk) + offset) / kHugePage);
            if (!FChunks.empty() && FChunks.back() == chunk)
                FChunks.pop_back();
            UnmapChunk(chunk, kChunkSize);
            FBump = FBumpEnd = nullptr;
            return nullptr;
        }
        FMappedBytes += kChunkSize;
        FBump = static_cast<char *>(chunk);
        FBumpEnd = FBump + kChunkSize;
    }
    char *out = FBump;
    FBump += ABlockSize;
    return out;
}

void TZvXmlArena::Deallocate(void *APointer)
{
    if (!APointer)
        return;
    {
        std::lock_guard<std::mutex> lock(FMutex);
        if (OwnsLocked(APointer)) {
            auto *block = reinterpret_cast<TBlockHeader *>(static_cast<char *>(APointer) - kHeader);
            const size_t blockSize = size_t(block->SizeClass) * kGranule;
            FInUseBytes -= blockSize;
            // A block that would exceed the cap still joins its free list; only its memory is
            // given up, and the address range stays mapped.
            if (FKeptFreeBytes + blockSize <= FKeptFree) {
                block->Backed = 1;
                FKeptFreeBytes += blockSize;
            } else {
                block->Backed = 0;
                ReleaseBlockMemory(reinterpret_cast<char *>(block), blockSize);
            }
            block->Next = FFree[block->SizeClass];
            FFree[block->SizeClass] = block;
            return;
        }
    }
    std::free(APointer);
}

bool TZvXmlArena::OwnsLocked(const void *APointer) const
{
    // Chunks consist of whole, aligned 2 MB pieces, so the address alone settles ownership,
    // without reading a header that a malloc pointer does not have.
    return FHugePagesOwned.count(uintptr_t(APointer) / kHugePage) != 0;
}

bool TZvXmlArena::Owns(const void *APointer) const
{
    std::lock_guard<std::mutex> lock(FMutex);
    return OwnsLocked(APointer);
}

size_t TZvXmlArena::MappedBytes() const
{
    std::lock_guard<std::mutex> lock(FMutex);
    return FMappedBytes;
}

size_t TZvXmlArena::InUseBytes() const
{
    std::lock_guard<std::mutex> lock(FMutex);
    return FInUseBytes;
}

size_t TZvXmlArena::KeptFreeBytes() const
{
    std::lock_guard<std::mutex> lock(FMutex);
    return FKeptFreeBytes;
}

namespace {

// Never destroyed: documents that outlive main() still free into it.
TZvXmlArena *GXmlArena = nullptr;

void *ArenaAllocate(size_t ASize) { return GXmlArena->Allocate(ASize); }
void ArenaDeallocate(void *APointer) { GXmlArena->Deallocate(APointer); }

} // namespace

void ZvUseXmlArena()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The arena must exist before the hooks are installed, as they use GXmlArena without a
        // check.
        GXmlArena = new TZvXmlArena();
        pugi::set_memory_management_functions(ArenaAllocate, ArenaDeallocate);
    });
}

size_t ZvXmlArenaInUseBytes()
{
    return GXmlArena ? GXmlArena->InUseBytes() : 0;
}
