#include "platform/Object.h"

#include <new>
#include <vector>

namespace engine::detail {

namespace {

// Every object and component carries a life token (the count its handles read), made as it is: a
// gate's thousand members make some twenty thousand at once. They come from blocks kept here, one
// size, handed out and taken back through a list of the free ones; the blocks live as long as the
// process (handles may outlive everything else).
constexpr std::size_t kLifeBlock = 32;
constexpr std::size_t kBlocksPerChunk = 1024;

struct FreeBlock {
    FreeBlock* next;
};

FreeBlock* g_free = nullptr;

void Refill() {
    // Never given back: reachable from here for as long as the process runs.
    static auto* chunks = new std::vector<void*>();
    auto* chunk = static_cast<unsigned char*>(::operator new(kLifeBlock* kBlocksPerChunk));
    chunks->push_back(chunk);
    for (std::size_t i = kBlocksPerChunk; i-- > 0;) {
        auto* block = reinterpret_cast<FreeBlock*>(chunk + i * kLifeBlock);
        block->next = g_free;
        g_free = block;
    }
}

}  // namespace

void* TakeLifeBlock(std::size_t bytes) {
    if (bytes > kLifeBlock) return ::operator new(bytes);
    if (!g_free) Refill();
    FreeBlock* block = g_free;
    g_free = block->next;
    return block;
}

void GiveLifeBlock(void* p, std::size_t bytes) {
    if (bytes > kLifeBlock) {
        ::operator delete(p);
        return;
    }
    auto* block = static_cast<FreeBlock*>(p);
    block->next = g_free;
    g_free = block;
}

}  // namespace engine::detail
