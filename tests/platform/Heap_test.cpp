// The heap warmer: room touched over several steps and held is there, without fresh page faults, for
// the burst that comes after it is handed back, even when other allocations came and went meanwhile.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/Heap.h"

namespace {

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
long MinorFaults() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}
#endif

TEST(HeapWarmer, HeldRoomServesTheBurstAfterItIsHandedBackWithoutFreshPages) {
#if !defined(__GLIBC__) || defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the warmer works with the system allocator only";
#else
    constexpr std::size_t kRoom = 8u << 20;
    engine::HeapWarmer warmer;
    warmer.Want(kRoom);
    int steps = 0;
    std::vector<void*> churn;
    while (warmer.Step(256 * 1024)) {
        ++steps;
        // Other frames' allocations, used and freed, while the room is being made.
        churn.push_back(std::memset(std::malloc(48 * 1024), 1, 48 * 1024));
    }
    for (void* p : churn) std::free(p);
    EXPECT_GE(steps, 16);  // spread over the steps, not made at once
    EXPECT_GE(warmer.held(), kRoom);
    EXPECT_EQ(warmer.pending(), 0u);

    warmer.HandBack();
    EXPECT_EQ(warmer.held(), 0u);
    // The burst: small objects, as a gate's members are made of, filling most of the room.
    std::vector<void*> burst;
    burst.reserve(kRoom / 256);
    const long before = MinorFaults();
    for (std::size_t made = 0; made + 512 < kRoom * 7 / 8; made += 240) burst.push_back(std::malloc(200));
    const long faults = MinorFaults() - before;
    for (void* p : burst) std::free(p);
    // Cold, these would be some 1,800 fresh pages.
    EXPECT_LT(faults, 100);
#endif
}

}  // namespace
