// A process killed at any moment loses at most the save it was making and never breaks the store.
// A child writes a stream of saves of every kind and reports each one through a pipe once Save has
// returned; it is killed with SIGKILL at random moments, 200 times (ERACROWD_KILL_ROUNDS sets another
// number). After every kill the store's files as the kill left them open cleanly and hold every
// reported value.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "meta/ShopItemBase.h"
#include "platform/Debug.h"
#include "platform/SaveStore.h"
#include "support/Files.h"
#include "support/Kill.h"
#include "support/Log.h"

namespace {

using testsupport::TempDir;
using Inventory = std::map<ItemCategory, std::map<std::string, ItemState>>;

constexpr int kKeys = 6;

std::string KeyOf(std::uint32_t n) { return "k" + std::to_string(n % kKeys); }

// Save number n writes one key of one kind; a few are large enough to span several pages.
void Write(engine::SaveStore& s, std::uint32_t n) {
    const std::string key = KeyOf(n);
    switch (n % kKeys) {
        case 0:
            s.Save(key, static_cast<std::int32_t>(n));
            break;
        case 1:
            s.Save(key, static_cast<float>(n) * 0.5f);
            break;
        case 2:
            s.Save(key, std::string((n % 50) * 4000, 'x') + std::to_string(n));
            break;
        case 3: {
            std::map<std::string, std::int32_t> m;
            for (std::uint32_t i = 0; i < 400; ++i) m["entry" + std::to_string(i)] = static_cast<std::int32_t>(n + i);
            s.Save(key, m);
            break;
        }
        case 4:
            s.Save(key, Inventory{{ItemCategory::Pet, {{"PetObject_" + std::to_string(n), ItemState::Equipped}}}});
            break;
        default:
            s.Save(key, n % 2 == 0);
            break;
    }
}

// Whether the store holds what save number n wrote.
bool Holds(const engine::SaveStore& s, std::uint32_t n) {
    const std::string key = KeyOf(n);
    try {
        switch (n % kKeys) {
            case 0:
                return s.Load<std::int32_t>(key) == static_cast<std::int32_t>(n);
            case 1:
                return s.Load<float>(key) == static_cast<float>(n) * 0.5f;
            case 2:
                return s.Load<std::string>(key) == std::string((n % 50) * 4000, 'x') + std::to_string(n);
            case 3: {
                const auto m = s.Load<std::map<std::string, std::int32_t>>(key);
                return m.size() == 400 && m.at("entry0") == static_cast<std::int32_t>(n) &&
                       m.at("entry399") == static_cast<std::int32_t>(n + 399);
            }
            case 4:
                return s.Load<Inventory>(key).at(ItemCategory::Pet).count("PetObject_" + std::to_string(n)) == 1;
            default: {
                // A bool cannot tell saves apart; the other keys carry the proof.
                return s.Load<bool>(key) == (n % 2 == 0);
            }
        }
    } catch (const std::exception&) {
        return false;
    }
}

[[noreturn]] void Child(const std::filesystem::path& file, std::uint32_t first, int reportFd) {
    engine::SaveStore s(file);
    for (std::uint32_t n = first; n < first + 100000; ++n) {
        Write(s, n);
        if (::write(reportFd, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) _exit(3);
    }
    _exit(0);
}

// The last save number each key reported, across all children.
using Reported = std::map<std::string, std::uint32_t>;

void CopyFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::filesystem::remove(to);
    if (std::filesystem::exists(from)) std::filesystem::copy_file(from, to);
}

TEST(SaveStoreKill, KilledWritersLoseAtMostTheSaveInFlight) {
    TempDir dir;
    const auto file = dir / "save.db";
    const auto copy = dir / "check.db";
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> delayUs(0, 30000);
    Reported reported;
    std::uint32_t next = 1;
    int withSaves = 0;

    const int rounds = testsupport::KillRounds(200);
    for (int round = 0; round < rounds; ++round) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            Child(file, next, fds[1]);
        }
        ::close(fds[1]);
        std::uint32_t n = 0;
        int count = 0;
        const auto take = [&] {
            EXPECT_EQ(n, next) << "saves are reported in order";
            reported[KeyOf(n)] = n;
            ++next;
            ++count;
        };
        // Every other round the kill comes while the writer is in full flow, however slow the machine;
        // the others may catch it anywhere, opening the store included.
        if (round % 2 == 1 && ::read(fds[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n)) take();
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer ended by itself: " << status;
        while (::read(fds[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n)) take();
        ::close(fds[0]);
        if (count > 0) ++withSaves;
        const std::uint32_t inFlight = next;

        // Open the files exactly as the kill left them (copied, so the writers' log keeps growing and
        // they run its checkpoints themselves).
        CopyFile(file, copy);
        CopyFile(file.string() + "-wal", copy.string() + "-wal");
        std::filesystem::remove(copy.string() + "-shm");
        engine::Debug::ClearCaptured();
        {
            engine::SaveStore check(copy);
            ASSERT_FALSE(check.inMemory());
            for (const auto& [key, last] : reported) {
                // The save in flight may have landed or not; every reported one has.
                const bool ok = Holds(check, last) || (KeyOf(inFlight) == key && Holds(check, inFlight));
                ASSERT_TRUE(ok) << "round " << round << ": key " << key << " lost save " << last;
            }
        }
        ASSERT_EQ(testsupport::ErrorCount(), 0) << "round " << round << ": " << engine::Debug::Captured().back().text;
        for (const auto& name : dir.Files()) ASSERT_EQ(name.find(".damaged-"), std::string::npos) << name;
    }
    EXPECT_GE(withSaves, rounds / 2);

    engine::Debug::ClearCaptured();
    engine::SaveStore s(file);
    for (const auto& [key, last] : reported)
        EXPECT_TRUE(Holds(s, last) || (KeyOf(next) == key && Holds(s, next))) << key;
    EXPECT_EQ(testsupport::ErrorCount(), 0);
}

}  // namespace
