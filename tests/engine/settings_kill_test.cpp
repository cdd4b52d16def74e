// Kills a writing process at varied moments and checks what the store holds afterwards.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <poll.h>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/settings/sqlite_settings.h"
#include "settings_fixture.h"

using namespace bc;

namespace {

// The child: writes increasing progress for ever, saying "A n" before each write and "C n"
// once it has returned (committed).
[[noreturn]] void writeForever(const std::filesystem::path& dir, int out) {
    auto say = [out](char what, int n) {
        char line[32];
        const int len = std::snprintf(line, sizeof line, "%c %d\n", what, n);
        if (::write(out, line, static_cast<size_t>(len)) != len) ::_exit(3);
    };
    try {
        auto store = SqliteSettings::open(dir);
        for (int n = store->getInt("Progress") + 1;; ++n) {
            say('A', n);
            store->setInt("Progress", n);
            store->setString("ProgressText", std::to_string(n));
            say('C', n);
        }
    } catch (...) {
        ::_exit(4);
    }
}

struct Reported {
    int attempted = 0, committed = 0, commitsSeen = 0;
    std::string partial;
    void feed(const char* data, size_t n) {
        partial.append(data, n);
        size_t eol;
        while ((eol = partial.find('\n')) != std::string::npos) {
            const int v = std::stoi(partial.substr(2, eol - 2));
            if (partial[0] == 'A') attempted = v;
            else committed = v, ++commitsSeen;
            partial.erase(0, eol + 1);
        }
    }
};

TEST(SettingsCrashSafety, KilledWritersLeaveTheLastCommittedValue) {
    bc::test::TempDir dir;
    std::mt19937 rng(20261223);
    int previous = 0, previousText = 0;
    for (int round = 0; round < 40; ++round) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            writeForever(dir.path, fds[1]);
        }
        ::close(fds[1]);

        // Kill after a varied number of commits (none: while it opens or makes the file), then a
        // varied delay inside the next writes.
        const int commitsBeforeKill = round % 8 == 0 ? 0 : 1 + static_cast<int>(rng() % 24);
        const int extraMicros = static_cast<int>(rng() % 3000);
        Reported r;
        char buf[4096];
        while (r.commitsSeen < commitsBeforeKill) {
            pollfd p{fds[0], POLLIN, 0};
            ASSERT_GT(::poll(&p, 1, 10000), 0) << "the writer stopped reporting in round " << round;
            const ssize_t n = ::read(fds[0], buf, sizeof buf);
            ASSERT_GT(n, 0) << "the writer ended in round " << round;
            r.feed(buf, static_cast<size_t>(n));
        }
        ::usleep(static_cast<useconds_t>(extraMicros));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer failed on its own in round " << round << ", status " << status;
        for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) r.feed(buf, static_cast<size_t>(n));
        ::close(fds[0]);

        auto store = SqliteSettings::open(dir.path);
        EXPECT_EQ(store->warning(), "") << "round " << round;
        const int value = store->getInt("Progress");
        const int lowest = std::max(previous, r.committed);
        const int highest = std::max(previous, r.attempted);
        EXPECT_GE(value, lowest) << "round " << round << ": a committed value was lost";
        EXPECT_LE(value, highest) << "round " << round << ": a value never written";
        // The text is written after the number, so it may lag behind it, never beyond a commit.
        const auto text = store->getString("ProgressText");
        const int t = text ? std::stoi(*text) : 0;
        EXPECT_GE(t, std::max(previousText, r.committed)) << "round " << round << ": a committed text was lost";
        EXPECT_LE(t, value) << "round " << round << ": text " << t << " ahead of " << value;
        previous = value;
        previousText = t;
    }
    EXPECT_GT(previous, 40) << "the writers hardly wrote anything";
}

}  // namespace
