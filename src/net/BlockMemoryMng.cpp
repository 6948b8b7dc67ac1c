/*
 * Hands out reference-counted blocks from chunks of 100 equal slots. The pool grows by one chunk
 * when its free stack is empty, and requests larger than the block size go straight to the heap.
 * One mutex guards the chunks, the free stack, the total and every reference count.
 */
#include "net/BlockMemoryMng.h"

#include <cstdlib>
#include <limits>
#include <new>

namespace vlk {

namespace {

size_t StrideFor(size_t blockSize)
{
    // Rounds up to a multiple of 4 and adds the header: block size 1500 gives 1508, and 1501 gives
    // 1512.
    return ((blockSize + 3) & ~size_t{3}) + TBlockMemoryMng::kHeaderSize;
}

} // namespace

void* TBlockMemoryMng::HeapChunk(size_t count, size_t size)
{
    return std::calloc(count, size);
}

TBlockMemoryMng::TBlockMemoryMng(size_t blockSize, TChunkAllocator allocateChunk)
    : blockSize_(blockSize), stride_(StrideFor(blockSize)), allocateChunk_(allocateChunk)
{
}

TBlockMemoryMng::~TBlockMemoryMng()
{
    // Only chunks are freed here. Heap blocks still handed out are not tracked and stay with their
    // holders.
    std::lock_guard guard(lock_);
    for (uint8_t* chunk : chunks_)
        std::free(chunk);
}

void* TBlockMemoryMng::Alloc(size_t size)
{
    if (size > blockSize_) {
        // Stops size plus the header from wrapping past the largest size_t.
        if (size > std::numeric_limits<size_t>::max() - kHeaderSize)
            return nullptr;
        auto* header = static_cast<Header*>(std::malloc(size + kHeaderSize));
        if (!header)
            return nullptr;
        *header = Header{1, kKindHeap, {}};
        return reinterpret_cast<uint8_t*>(header) + kHeaderSize;
    }
    std::lock_guard guard(lock_);
    if (free_.Count() == 0 && !Grow())
        return nullptr;
    void* slot = nullptr;
    free_.Pop(slot);
    // The kind byte needs no write: chunks come zero-filled, 0 is kKindPooled, and a pooled header
    // never changes its kind.
    static_cast<Header*>(slot)->refCount = 1;
    return static_cast<uint8_t*>(slot) + kHeaderSize;
}

void TBlockMemoryMng::Release(void* block)
{
    if (!block)
        return;
    auto* header = reinterpret_cast<Header*>(static_cast<uint8_t*>(block) - kHeaderSize);
    std::lock_guard guard(lock_);
    // A count already at 0, as in a slot never handed out, is left untouched.
    if (header->refCount <= 0 || --header->refCount > 0)
        return;
    if (header->kind == kKindHeap)
        std::free(header);
    else
        free_.Push(header);
}

size_t TBlockMemoryMng::Total() const
{
    std::lock_guard guard(lock_);
    return total_;
}

size_t TBlockMemoryMng::FreeCount() const
{
    std::lock_guard guard(lock_);
    return free_.Count();
}

// Called under the lock. Room in the chunk list and the free stack is made before anything is
// recorded, so a failing heap leaves the pool as it was.
bool TBlockMemoryMng::Grow()
{
    // Zero-filled by calloc, so every slot starts with count 0 and kind pooled. If the allocator
    // fails, Alloc returns nullptr.
    auto* chunk = static_cast<uint8_t*>(allocateChunk_(kBlocksPerChunk, stride_));
    if (!chunk)
        return false;
    try {
        chunks_.reserve(chunks_.size() + 1);
        free_.Reserve(total_ + kBlocksPerChunk);
    } catch (const std::bad_alloc&) {
        std::free(chunk);
        return false;
    }
    chunks_.push_back(chunk);
    // Pushed in address order, so the highest block is handed out first.
    for (size_t i = 0; i < kBlocksPerChunk; ++i)
        free_.Push(chunk + i * stride_);
    total_ += kBlocksPerChunk;
    return true;
}

} // namespace vlk
