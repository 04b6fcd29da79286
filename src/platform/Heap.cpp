#include "platform/Heap.h"

#include <algorithm>
#include <cstdlib>

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#include <malloc.h>
#define ERACROWD_WARM_HEAP 1
#endif

namespace engine {

namespace {

// Below the allocator's threshold for pieces of their own mapping: the pieces must come from the
// heap that later small allocations are carved from.
constexpr std::size_t kPiece = 64 * 1024;
constexpr std::size_t kPage = 4096;

#ifdef ERACROWD_WARM_HEAP
void KeepFreedMemory() {
    static const bool once = [] {
        // Freed memory at the heap's top stays ours (warm room must survive its own release), and
        // requests up to 32 MB come from the heap as they end up doing anyway once large blocks have
        // been freed (fixing the trim threshold stops that threshold from adapting by itself).
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 128 << 20);
        return true;
    }();
    (void)once;
}
#endif

}  // namespace

HeapWarmer::~HeapWarmer() { HandBack(); }

void HeapWarmer::Want(std::size_t bytes) {
#ifdef ERACROWD_WARM_HEAP
    KeepFreedMemory();
    wanted_ = std::max(wanted_, std::min(bytes, kMostBytes));
#else
    (void)bytes;
#endif
}

bool HeapWarmer::Step(std::size_t bytes) {
    if (pending() == 0) return false;
    for (std::size_t done = 0; done < bytes && held_ < wanted_; done += kPiece) {
        void* piece = std::malloc(kPiece);
        if (!piece) break;
        // A write a page: the fault happens here, not in the frame that needs the memory.
        auto* p = static_cast<volatile char*>(piece);
        for (std::size_t at = 0; at < kPiece; at += kPage) p[at] = 0;
        pieces_.push_back(piece);
        held_ += kPiece;
    }
    return held_ < wanted_;
}

void HeapWarmer::HandBack() {
    for (void* piece : pieces_) std::free(piece);
    pieces_.clear();
    held_ = wanted_ = 0;
}

}  // namespace engine
