// Kills a writing process at varied moments and checks what the store holds afterwards.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <future>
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

// Forks a child that runs `body` with the write end of a pipe and exits; the parent keeps the
// read end in `readEnd`. -1 when no child could be made.
pid_t forkWithPipe(int& readEnd, const std::function<void(int out)>& body) {
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        body(fds[1]);
        ::_exit(0);
    }
    ::close(fds[1]);
    readEnd = fds[0];
    return child;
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
        int readEnd = -1;
        const pid_t child = forkWithPipe(readEnd, [&](int out) { writeForever(dir.path, out); });
        ASSERT_GE(child, 0);

        // Kill after a varied number of commits (none: while it opens or makes the file), then a
        // varied delay inside the next writes.
        const int commitsBeforeKill = round % 8 == 0 ? 0 : 1 + static_cast<int>(rng() % 24);
        const int extraMicros = static_cast<int>(rng() % 3000);
        Reported r;
        char buf[4096];
        while (r.commitsSeen < commitsBeforeKill) {
            pollfd p{readEnd, POLLIN, 0};
            ASSERT_GT(::poll(&p, 1, 10000), 0) << "the writer stopped reporting in round " << round;
            const ssize_t n = ::read(readEnd, buf, sizeof buf);
            ASSERT_GT(n, 0) << "the writer ended in round " << round;
            r.feed(buf, static_cast<size_t>(n));
        }
        ::usleep(static_cast<useconds_t>(extraMicros));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer failed on its own in round " << round << ", status " << status;
        for (ssize_t n; (n = ::read(readEnd, buf, sizeof buf)) > 0;) r.feed(buf, static_cast<size_t>(n));
        ::close(readEnd);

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

// A second copy of the game starting while the first is stopped (SIGSTOP) holding the file opens
// it anyway, once the first goes on, instead of falling back to settings in memory.
TEST(SettingsCrashSafety, ACopyStoppedHoldingTheFileDelaysTheNextOpenButDoesNotDefeatIt) {
    struct Case {
        const char* holding;
        const char* sql;  // what the stopped copy has done when it stops
    };
    const Case cases[] = {
        {"the write lock, as inside its set-up", "BEGIN IMMEDIATE; INSERT INTO settings VALUES('other', 1);"},
        {"the whole file, as while it closes the last connection",
         "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; SELECT count(*) FROM settings;"},
    };
    for (const Case& c : cases) {
        bc::test::TempDir dir;
        SqliteSettings::open(dir.path)->setInt("UnlockedLevelNumber", 7);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            sqlite3* db = nullptr;
            if (sqlite3_open((dir / "settings.db").c_str(), &db) != SQLITE_OK ||
                sqlite3_exec(db, c.sql, nullptr, nullptr, nullptr) != SQLITE_OK)
                ::_exit(5);
            ::raise(SIGSTOP);
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(db);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
        ASSERT_TRUE(WIFSTOPPED(status)) << c.holding << ": the first copy failed, status " << status;

        // Stopped for longer than one busy timeout.
        auto second = std::async(std::launch::async, [&] { return SqliteSettings::open(dir.path); });
        second.wait_for(std::chrono::milliseconds(2500));
        ::kill(child, SIGCONT);
        std::unique_ptr<SqliteSettings> store;
        try {
            store = second.get();
        } catch (const SettingsError& e) {
            ADD_FAILURE() << c.holding << ": " << e.what();
        }
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.holding << ": status " << status;
        if (!store) continue;
        EXPECT_EQ(store->warning(), "") << c.holding;
        EXPECT_FALSE(store->readOnly()) << c.holding;
        EXPECT_EQ(store->getInt("UnlockedLevelNumber"), 7) << c.holding;
    }
}

// Copies of the game raising the same key at once: each raise from a value it read lands once,
// none is lost to another copy's write and none is taken twice.
TEST(SettingsCrashSafety, CopiesRaisingOneKeyTogetherEachLandExactlyOnce) {
    bc::test::TempDir dir;
    SqliteSettings::open(dir.path)->setInt("UnlockedLevelNumber", 1);
    constexpr int kCopies = 3, kTries = 60;
    std::vector<pid_t> children;
    std::vector<int> pipes;
    for (int k = 0; k < kCopies; ++k) {
        int readEnd = -1;
        const pid_t child = forkWithPipe(readEnd, [&](int out) {
            int raised = 0;
            try {
                auto store = SqliteSettings::open(dir.path);
                store->setBusyTimeout(20000);
                store->setErrorHandler([](const std::string&) { ::_exit(6); });
                for (int t = 0; t < kTries; ++t) raised += store->raiseIfEqual("UnlockedLevelNumber", store->getInt("UnlockedLevelNumber"));
            } catch (...) {
                ::_exit(4);
            }
            if (::write(out, &raised, sizeof raised) != sizeof raised) ::_exit(3);
        });
        ASSERT_GE(child, 0);
        children.push_back(child);
        pipes.push_back(readEnd);
    }
    int total = 0;
    for (int k = 0; k < kCopies; ++k) {
        int raised = 0;
        EXPECT_EQ(::read(pipes[k], &raised, sizeof raised), static_cast<ssize_t>(sizeof raised));
        ::close(pipes[k]);
        int status = 0;
        ASSERT_EQ(::waitpid(children[k], &status, 0), children[k]);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "copy " << k << ": status " << status;
        total += raised;
    }
    EXPECT_EQ(SqliteSettings::open(dir.path)->getInt("UnlockedLevelNumber"), 1 + total);
}

}  // namespace
