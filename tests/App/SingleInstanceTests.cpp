// The claim on a support folder between processes: each claimant is a child
// of the test (record locks belong to a process, so one process never
// conflicts with itself), told what to do and answering through pipes.

#include "App/SingleInstance.h"
#include "tests/Support/Eventually.h"
#include "tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <poll.h>
#include <set>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// How long an answer of a child is waited for: bounds a hang only.
constexpr int kAnswerLimitMs = 60000;

// A child process that claims a folder and answers with the outcome's
// letter ('h' holds, 'o' handed over, 'u' unguarded); with `quitting`, it
// marks its quit once it holds the folder and waits until it is told to end.
class Claimant {
public:
    Claimant(const std::filesystem::path& folder, bool quitting) {
        int answers[2];
        int orders[2];
        if (::pipe(answers) != 0 || ::pipe(orders) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(answers[0]);
            ::close(orders[1]);
            // The other claimants' ends: each must see its orders end when the test closes them.
            for (const int fd : parentEnds()) ::close(fd);
            const SingleInstance::Claim claim = SingleInstance::claim(folder);
            const char letter = claim.outcome == SingleInstance::Outcome::holds        ? 'h'
                                : claim.outcome == SingleInstance::Outcome::handedOver ? 'o'
                                                                                       : 'u';
            if (quitting) SingleInstance::markQuitting();
            [[maybe_unused]] const ssize_t written = ::write(answers[1], &letter, 1);
            char order = 0;
            [[maybe_unused]] const ssize_t read = ::read(orders[0], &order, 1);
            ::_exit(0);
        }
        ::close(answers[1]);
        ::close(orders[0]);
        answers_ = answers[0];
        orders_ = orders[1];
        parentEnds().insert(answers_);
        parentEnds().insert(orders_);
    }
    ~Claimant() {
        end();
        if (answers_ >= 0) {
            parentEnds().erase(answers_);
            ::close(answers_);
        }
    }
    Claimant(const Claimant&) = delete;
    Claimant& operator=(const Claimant&) = delete;

    bool started() const { return pid_ > 0; }
    // The outcome's letter, once the claim has ended; none within the limit.
    std::optional<char> outcome() {
        pollfd ready{answers_, POLLIN, 0};
        if (::poll(&ready, 1, kAnswerLimitMs) != 1) return std::nullopt;
        char letter = 0;
        if (::read(answers_, &letter, 1) != 1) return std::nullopt;
        return letter;
    }
    // Whether an outcome has come already, without waiting.
    bool answered() const {
        pollfd ready{answers_, POLLIN, 0};
        return ::poll(&ready, 1, 0) == 1;
    }
    // Whether the child is asleep in a wait of its own (the system call it
    // is in, from /proc).
    bool sleeping() const {
        std::ifstream call("/proc/" + std::to_string(pid_) + "/syscall");
        long number = -1;
        return (call >> number) && (number == SYS_clock_nanosleep || number == SYS_nanosleep);
    }
    // Tells the child to end, and waits for it.
    void end() {
        if (orders_ >= 0) {
            parentEnds().erase(orders_);
            ::close(orders_);
            orders_ = -1;
        }
        if (pid_ > 0) {
            int status = 0;
            while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
            pid_ = -1;
        }
    }

private:
    // The pipe ends the test holds, of every claimant alive.
    static std::set<int>& parentEnds() {
        static std::set<int> ends;
        return ends;
    }

    pid_t pid_ = -1;
    int answers_ = -1;
    int orders_ = -1;
};

// A running Korvid takes the start over; one that is quitting makes the
// start wait for its end, and the start then holds the folder itself.
TEST(SingleInstanceTest, AStartHandsOverToAKorvidThatRunsAndWaitsForOneThatIsQuitting) {
    TempFolder folder;
    const std::filesystem::path support = folder.path() / "Korvid";
    for (const bool quitting : {false, true}) {
        SCOPED_TRACE(quitting ? "the first is quitting" : "the first runs");
        Claimant first(support, quitting);
        ASSERT_TRUE(first.started());
        ASSERT_EQ(first.outcome(), 'h');
        Claimant second(support, false);
        ASSERT_TRUE(second.started());
        if (!quitting) {
            EXPECT_EQ(second.outcome(), 'o');
            continue;
        }
        // The start either answers at once (handed over) or waits for the
        // quitting Korvid, which lives on until it is told to end.
        ASSERT_TRUE(eventually([&] { return second.answered() || second.sleeping(); }));
        ASSERT_FALSE(second.answered()) << "the start did not wait for the quitting Korvid: "
                                        << second.outcome().value_or('?');
        first.end();
        EXPECT_EQ(second.outcome(), 'h');
    }
}

}  // namespace
