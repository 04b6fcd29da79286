#include "platform/Object.h"

#include <new>
#include <vector>

namespace engine::detail {

namespace {

// Every object and component carries a life token (the count its handles read), made as it is: a
// gate's thousand members make some twenty thousand at once. They come from blocks kept here, one
// size: fresh ones cut in order from the current chunk, given-back ones from a stack of their
// addresses (reading the next free block out of a block given back long ago was a cache miss for
// every token). The chunks live as long as the process (handles may outlive everything else).
constexpr std::size_t kLifeBlock = 32;
constexpr std::size_t kBlocksPerChunk = 1024;

struct Blocks {
    std::vector<void*> given;       // given back, last first
    unsigned char* next = nullptr;  // the next fresh block of the current chunk
    unsigned char* end = nullptr;
    std::vector<void*> chunks;  // never given back: reachable from here while the process runs
};

Blocks& TheBlocks() {
    static auto* blocks = new Blocks();
    return *blocks;
}

}  // namespace

void* TakeLifeBlock(std::size_t bytes) {
    if (bytes > kLifeBlock) return ::operator new(bytes);
    Blocks& b = TheBlocks();
    if (!b.given.empty()) {
        void* block = b.given.back();
        b.given.pop_back();
        return block;
    }
    if (b.next == b.end) {
        b.next = static_cast<unsigned char*>(::operator new(kLifeBlock* kBlocksPerChunk));
        b.end = b.next + kLifeBlock * kBlocksPerChunk;
        b.chunks.push_back(b.next);
    }
    void* block = b.next;
    b.next += kLifeBlock;
    return block;
}

void GiveLifeBlock(void* p, std::size_t bytes) {
    if (bytes > kLifeBlock) {
        ::operator delete(p);
        return;
    }
    TheBlocks().given.push_back(p);
}

}  // namespace engine::detail
