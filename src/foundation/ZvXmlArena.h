#pragma once

#include <cstddef>
#include <mutex>
#include <unordered_set>
#include <vector>

/** Memory for parsed XML: the blocks pugixml asks for while it builds a
 *  document (its 32 KB node pages, long strings, copied texts), carved from
 *  large chunks that the kernel is asked to back with huge pages.
 *
 *  A loaded 1,000-page project holds well over 100 MB of parsed pages. On
 *  4 KB pages, faulting that memory in costs more than inflating and parsing
 *  it; on 2 MB pages it is a few hundred faults. Freed blocks are kept for the
 *  next document (a closed project's memory serves the next one), up to a cap
 *  beyond which their memory goes back to the system.
 *
 *  Only this parser's memory is concerned: small blocks and very large ones
 *  come from the ordinary heap, and nothing else in the process changes.
 *  Thread-safe: pages are parsed on worker threads. */
class TZvXmlArena
{
public:
    /** Requests from kSmallest bytes to blocks of kLargest (the request and
     *  a 16-byte header) come from the chunks. */
    static constexpr size_t kSmallest = 8 * 1024;
    static constexpr size_t kLargest = 256 * 1024;
    /** Block sizes step by this much: a node page wastes about 3 %. */
    static constexpr size_t kGranule = 1024;
    static constexpr size_t kChunkSize = 8 * 1024 * 1024;
    static constexpr size_t kHugePage = 2 * 1024 * 1024;
    /** Freed memory kept ready for the next document. */
    static constexpr size_t kDefaultKeptFree = 256 * 1024 * 1024;

    explicit TZvXmlArena(size_t AKeptFree = kDefaultKeptFree);
    ~TZvXmlArena();
    TZvXmlArena(const TZvXmlArena &) = delete;
    TZvXmlArena &operator=(const TZvXmlArena &) = delete;

    /** 16-byte aligned; nullptr when out of memory. */
    void *Allocate(size_t ASize);
    /** Takes any pointer Allocate gave, and also one from malloc(), which it
     *  frees: blocks pugixml allocated before the arena was installed. */
    void Deallocate(void *APointer);

    /** Bytes mapped for chunks. */
    size_t MappedBytes() const;
    /** Bytes of freed blocks still backed by memory, ready for reuse. */
    size_t KeptFreeBytes() const;
    /** Bytes of the blocks handed out and not freed yet. */
    size_t InUseBytes() const;
    bool Owns(const void *APointer) const;

private:
    struct TBlockHeader;
    static constexpr size_t kClassCount = kLargest / kGranule + 1;

    bool OwnsLocked(const void *APointer) const;
    char *CarveLocked(size_t ABlockSize);

    mutable std::mutex FMutex;
    const size_t FKeptFree;
    size_t FKeptFreeBytes = 0;
    size_t FInUseBytes = 0;
    size_t FMappedBytes = 0;
    std::vector<TBlockHeader *> FFree; // per size class, singly linked
    std::vector<void *> FChunks;
    std::unordered_set<size_t> FHugePagesOwned; // addresses / kHugePage
    char *FBump = nullptr;
    char *FBumpEnd = nullptr;
};

/** Makes pugixml take its memory from one process-lifetime arena. Call early;
 *  safe to call again, and documents pugixml built before still free
 *  correctly. Never undone: blocks of the arena must come back to it. */
void ZvUseXmlArena();
/** The process arena's InUseBytes (0 before ZvUseXmlArena): with the heap's
 *  own count, what parsed XML costs (benchmarks weigh memory by it). */
size_t ZvXmlArenaInUseBytes();
