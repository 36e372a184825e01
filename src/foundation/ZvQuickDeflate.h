#pragma once

// A zlib stream made for speed on filtered picture rows: every block has its
// own Huffman codes, and the only repeats looked for are runs of one byte
// (distance 1), which is where a row filter leaves most of a picture's
// redundancy. It is several times faster than zlib's fastest level and packs
// filtered rows about as well; any inflater reads it.

#include <QtGlobal>

#include <memory>
#include <vector>

namespace zvpictures {

class TQuickDeflate
{
public:
    /** Input packed as one block: large enough that a block's code tables cost little, small
     *  enough that its tokens stay in the cache. */
    static constexpr size_t BlockBytes = 128 * 1024;

    /** Starts a stream. */
    void Begin();
    /** Packs ASize more bytes. */
    void Add(const uchar *AData, size_t ASize);
    /** Ends the stream: the last block, the bits left and the data's checksum. */
    void Finish();

    /** The stream's bytes made since the last Take. */
    const uchar *Data() const { return FData.get(); }
    size_t Size() const { return FSize; }
    /** Forgets the bytes made so far (the caller has written them). */
    void Take() { FSize = 0; }

private:
    void Block(const uchar *AData, size_t ASize);
    uchar *Room(size_t ABytes);

    // Not a vector: growing one would clear the room each block is given.
    std::unique_ptr<uchar[]> FData;
    size_t FSize = 0;
    size_t FCapacity = 0;
    quint64 FBits = 0;
    int FCount = 0;
    quint64 FSum1 = 1; // adler-32 of what was added, reduced at the end of each block
    quint64 FSum2 = 0;
    std::vector<quint16> FTokens; // a literal byte, or 256 + the length of a repeat
};

} // namespace zvpictures
