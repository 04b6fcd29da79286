#pragma once
// Memory made ready ahead of a burst of allocations. Fresh heap pages cost a fault each on first
// touch (about 2 us a page on the machines the game is measured on): a gate's thousand members take
// some 2,000 of them in the one frame they join. A warmer touches the pages in the quiet frames
// before they are needed, a little at a time, and the allocator keeps them once freed (memory at the
// top of the heap is no longer handed back to the system).
#include <cstddef>
#include <vector>

namespace engine {

class HeapWarmer {
  public:
    // Largest room held ready; more is not asked for.
    static constexpr std::size_t kMostBytes = std::size_t{32} << 20;

    HeapWarmer() = default;
    HeapWarmer(const HeapWarmer&) = delete;
    HeapWarmer& operator=(const HeapWarmer&) = delete;
    ~HeapWarmer();

    // Asks for `bytes` (at most kMostBytes) of touched heap in all, held until HandBack.
    void Want(std::size_t bytes);
    // Touches and holds up to `bytes` more of what is wanted. False once nothing is left to do.
    bool Step(std::size_t bytes);
    // Frees what is held, ready or not, for the burst that comes now, and forgets the wish.
    void HandBack();
    // Held, ready for the burst.
    std::size_t held() const { return held_; }
    // Asked for and not yet held.
    std::size_t pending() const { return wanted_ > held_ ? wanted_ - held_ : 0; }

  private:
    std::vector<void*> pieces_;
    std::size_t wanted_ = 0, held_ = 0;
};

}  // namespace engine
