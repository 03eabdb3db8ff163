// The claim on a support folder between processes: each claimant is a child
// of the test, as each Korvid is a process of its own, told what to do and
// answering through pipes.

#include "App/EmergencyExit.h"
#include "App/SingleInstance.h"
#include "App/TerminationSignals.h"
#include "Platform/Fake/LogCapture.h"
#include "tests/Support/Eventually.h"
#include "tests/Support/InstanceLockFile.h"
#include "tests/Support/TempFolder.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <poll.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// How long an answer of a child is waited for: bounds a hang only.
constexpr int kAnswerLimitMs = 60000;
// A wait for a quit far beyond kAnswerLimitMs: a claimant that waits it out
// gives no answer within the test's limit.
constexpr std::chrono::milliseconds kEndlessWait = 1h;

// What a claimant does besides claiming.
struct Orders {
    // Marks its quit once it holds the folder.
    bool quitting = false;
    // Routes the termination signals as main() does, before it claims (with
    // bounds far beyond the test, so that its watchdog never ends it).
    bool terminationSignals = false;
    // Sends itself SIGTERM before it claims (with terminationSignals).
    bool signalledBeforeClaim = false;
    // Calls exit() on another thread once it holds the folder, as a library
    // may, with EmergencyExit armed as main() arms it, its quit handed to a
    // main queue that never runs it.
    bool exitsOnAnotherThread = false;
    // How long it waits for a Korvid that is quitting.
    std::chrono::milliseconds quitWait = SingleInstance::kQuitWait;
    // Once it holds the folder, opens its lock file through a descriptor of
    // its own and closes it again, as a file dialog or a thumbnailer in
    // Korvid's process does with a file it is shown.
    bool touchesItsLockFile = false;
    // Once it has answered, runs an event loop that hears the requests of
    // other starts (SingleInstance::onRequests), answering 'r' for each.
    bool hearsRequests = false;
};

// A child process that claims a folder as told and answers with the
// outcome's letter ('h' holds, 'o' handed over, 'q' the quit it waited for
// did not finish, 's' told to quit while it waited, 'u' unguarded), the holder's pid and the claim's log; it
// then waits until it is told to end.
class Claimant {
public:
    Claimant(const std::filesystem::path& folder, Orders orders) {
        int answers[2];
        int toChild[2];
        if (::pipe(answers) != 0 || ::pipe(toChild) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(answers[0]);
            ::close(toChild[1]);
            // The other claimants' ends: each must see its orders end when the test closes them.
            for (const int fd : parentEnds()) ::close(fd);
            std::optional<EmergencyExit> emergencyExit;
            if (orders.exitsOnAnotherThread) {
                emergencyExit.emplace();
                emergencyExit->setQuit([] { SingleInstance::markQuitting(); },
                                       [](std::function<void()>) {
                                           for (;;) ::pause();
                                       });
            }
            if (orders.terminationSignals) TerminationSignals::install({10min, 10min});
            if (orders.signalledBeforeClaim) ::raise(SIGTERM);
            std::string log;
            SingleInstance::Claim claim;
            {
                LogCapture capture;
                claim = SingleInstance::claim(folder, orders.quitWait);
                for (const std::string& line : capture.messages("app")) log += line + "\n";
            }
            if (orders.quitting) SingleInstance::markQuitting();
            if (orders.touchesItsLockFile) {
                const int other = ::open((folder / SingleInstance::kLockFileName).c_str(), O_RDONLY | O_CLOEXEC);
                char byte = 0;
                [[maybe_unused]] const ssize_t got = ::read(other, &byte, 1);
                ::close(other);
            }
            const char letter = claim.outcome == SingleInstance::Outcome::holds             ? 'h'
                                : claim.outcome == SingleInstance::Outcome::handedOver      ? 'o'
                                : claim.outcome == SingleInstance::Outcome::quitNotFinished ? 'q'
                                : claim.outcome == SingleInstance::Outcome::stopped         ? 's'
                                                                                            : 'u';
            const auto size = static_cast<std::uint32_t>(log.size());
            std::string answer(1, letter);
            answer.append(reinterpret_cast<const char*>(&claim.holder), sizeof claim.holder);
            answer.append(reinterpret_cast<const char*>(&size), sizeof size);
            answer += log;
            [[maybe_unused]] const ssize_t written = ::write(answers[1], answer.data(), answer.size());
            if (orders.exitsOnAnotherThread) std::thread([] { std::exit(3); }).detach();
            if (orders.hearsRequests) hearRequests(answers[1], toChild[0]);
            char order = 0;
            [[maybe_unused]] const ssize_t read = ::read(toChild[0], &order, 1);
            ::_exit(0);
        }
        ::close(answers[1]);
        ::close(toChild[0]);
        answers_ = answers[0];
        orders_ = toChild[1];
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
    pid_t pid() const { return pid_; }
    // The outcome's letter, once the claim has ended; none within the limit.
    std::optional<char> outcome() {
        if (letter_) return letter_;
        char letter = 0;
        std::uint32_t size = 0;
        if (!receive(&letter, 1) || !receive(&holder_, sizeof holder_) || !receive(&size, sizeof size))
            return std::nullopt;
        log_.resize(size);
        if (!receive(log_.data(), size)) return std::nullopt;
        letter_ = letter;
        return letter_;
    }
    // The Korvid the claim met (after outcome()).
    pid_t holder() const { return holder_; }
    // The claim's log lines (after outcome()).
    const std::string& log() const { return log_; }
    // Whether it heard a request of another start (with hearsRequests, after outcome()).
    bool heardRequest() {
        char request = 0;
        return receive(&request, 1) && request == 'r';
    }
    // Whether an outcome has come already, without waiting.
    bool answered() const {
        pollfd ready{answers_, POLLIN, 0};
        return letter_ || ::poll(&ready, 1, 0) == 1;
    }
    // Whether the child is asleep in a wait of its own (the system call it
    // is in, from /proc).
    bool sleeping() const {
        std::ifstream call("/proc/" + std::to_string(pid_) + "/syscall");
        long number = -1;
        return (call >> number) && (number == SYS_clock_nanosleep || number == SYS_nanosleep);
    }
    // Tells the child to end (ends one that has not answered), and waits for it.
    void end() {
        if (orders_ >= 0) {
            parentEnds().erase(orders_);
            ::close(orders_);
            orders_ = -1;
        }
        if (pid_ > 0) {
            if (!answered()) ::kill(pid_, SIGKILL);
            int status = 0;
            while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
            pid_ = -1;
        }
    }

private:
    // Answers 'r' on `answers` for each request of another start until the
    // test ends the child (closes `orders`).
    [[noreturn]] static void hearRequests(int answers, int orders) {
        int argc = 1;
        char name[] = "claimant";
        char* argv[] = {name, nullptr};
        QCoreApplication app(argc, argv);
        const std::unique_ptr<QObject> requests = SingleInstance::onRequests(
            [answers] { [[maybe_unused]] const ssize_t written = ::write(answers, "r", 1); });
        QSocketNotifier ended(orders, QSocketNotifier::Read);
        QObject::connect(&ended, &QSocketNotifier::activated, [] { ::_exit(0); });
        QCoreApplication::exec();
        ::_exit(0);
    }

    // The pipe ends the test holds, of every claimant alive.
    static std::set<int>& parentEnds() {
        static std::set<int> ends;
        return ends;
    }

    bool receive(void* into, std::size_t size) {
        auto* at = static_cast<char*>(into);
        while (size > 0) {
            pollfd ready{answers_, POLLIN, 0};
            if (::poll(&ready, 1, kAnswerLimitMs) != 1) return false;
            const ssize_t got = ::read(answers_, at, size);
            if (got <= 0) return false;
            at += got;
            size -= static_cast<std::size_t>(got);
        }
        return true;
    }

    pid_t pid_ = -1;
    int answers_ = -1;
    int orders_ = -1;
    std::optional<char> letter_;
    pid_t holder_ = 0;
    std::string log_;
};

// A lock on the lock file held by a child of the test that is no claimant:
// a Korvid of the older kind, whose lock (F_SETLK) belongs to its process, or
// a lock of either kind on bytes of the file taken by anyone else. The child
// tells of each request of another start (kRequestSignal) it receives.
class ForeignLock {
public:
    ForeignLock(const std::filesystem::path& file, int command, off_t start, off_t length) {
        int answers[2];
        if (::pipe(answers) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            // Every other descriptor of the test's (claimants' pipes among them) is closed.
            requests = ::dup2(answers[1], 3);
            ::close_range(4, ~0U, 0);
            struct sigaction action {};
            action.sa_handler = [](int) { [[maybe_unused]] const ssize_t written = ::write(requests, "r", 1); };
            ::sigaction(SingleInstance::kRequestSignal, &action, nullptr);
            const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            struct flock lock {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            lock.l_start = start;
            lock.l_len = length;
            const bool locked = fd >= 0 && ::fcntl(fd, command, &lock) == 0;
            [[maybe_unused]] const ssize_t written = ::write(requests, locked ? "l" : "-", 1);
            for (;;) ::pause();
        }
        ::close(answers[1]);
        answers_ = answers[0];
    }
    ~ForeignLock() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (answers_ >= 0) ::close(answers_);
    }
    ForeignLock(const ForeignLock&) = delete;
    ForeignLock& operator=(const ForeignLock&) = delete;

    pid_t pid() const { return pid_; }
    bool locked() { return next() == 'l'; }
    bool heardRequest() { return next() == 'r'; }

private:
    static inline int requests = -1;

    char next() {
        pollfd ready{answers_, POLLIN, 0};
        char answer = 0;
        if (::poll(&ready, 1, kAnswerLimitMs) != 1 || ::read(answers_, &answer, 1) != 1) return 0;
        return answer;
    }

    pid_t pid_ = -1;
    int answers_ = -1;
};

// The process that marks the folder's Korvid as quitting (its lock extended
// over the lock file's second byte), as a start sees it; none when nothing
// marks it.
std::optional<pid_t> quittingMarkOf(const std::filesystem::path& folder) {
    return InstanceLockFile::quittingMark(folder);
}

// Whether `claimant` has begun a wait of its own for a quitting Korvid
// rather than answering at once.
::testing::AssertionResult waitsForTheQuit(Claimant& claimant) {
    if (!eventually([&] { return claimant.answered() || claimant.sleeping(); }))
        return ::testing::AssertionFailure() << "neither answered nor waited";
    if (claimant.answered())
        return ::testing::AssertionFailure()
               << "answered at once: " << claimant.outcome().value_or('?') << "; " << claimant.log();
    return ::testing::AssertionSuccess();
}

// A running Korvid takes the start over; one that is quitting makes the
// start wait for its end, and the start then holds the folder itself.
TEST(SingleInstanceTest, AStartHandsOverToAKorvidThatRunsAndWaitsForOneThatIsQuitting) {
    TempFolder folder;
    const std::filesystem::path support = folder.path() / "Korvid";
    for (const bool quitting : {false, true}) {
        SCOPED_TRACE(quitting ? "the first is quitting" : "the first runs");
        Claimant first(support, {.quitting = quitting});
        ASSERT_TRUE(first.started());
        ASSERT_EQ(first.outcome(), 'h');
        Claimant second(support, {});
        ASSERT_TRUE(second.started());
        if (!quitting) {
            EXPECT_EQ(second.outcome(), 'o');
            EXPECT_EQ(second.holder(), first.pid());
            continue;
        }
        // The quitting Korvid lives on until it is told to end.
        ASSERT_TRUE(waitsForTheQuit(second));
        first.end();
        EXPECT_EQ(second.outcome(), 'h');
    }
}

// A quitting Korvid whose pid is not visible here (its line names nobody: it
// runs in another pid namespace, or could not write its line) is waited for
// as any other, rather than handed over to as a Korvid about to end: here it
// never ends, and the start's wait runs out.
TEST(SingleInstanceTest, AStartWaitsForAQuittingKorvidWhosePidIsNotVisible) {
    TempFolder folder;
    const std::filesystem::path support = folder.path() / "Korvid";
    std::filesystem::create_directories(support);
    // Holds the folder and marks its quit in one lock, and writes no line.
    ForeignLock quitting(support / SingleInstance::kLockFileName, F_OFD_SETLK, 0, 2);
    ASSERT_TRUE(quitting.locked());
    Claimant second(support, {.quitWait = 300ms});
    ASSERT_TRUE(second.started());
    EXPECT_EQ(second.outcome(), 'q') << second.log();
    EXPECT_NE(second.log().find("Korvid (its pid is not visible here) has not finished its quit in 0.3 s"),
              std::string::npos)
        << second.log();
}

// A quit is marked the moment it begins, while the main thread is still
// held elsewhere (here in a read: it runs no event loop at all): by the
// termination signal's handler, or by an exit() on another thread before
// the quit it hands to the main queue runs. A signal that came during the
// start, before the folder was claimed, is marked as the claim takes the
// lock. A start from then on waits for that Korvid's end and then comes up,
// instead of handing over to a Korvid about to end.
TEST(SingleInstanceTest, AKorvidIsQuittingFromTheMomentItsQuitBegins) {
    const struct {
        const char* name;
        Orders orders;
        bool signalled;  // the test sends SIGTERM once the Korvid holds the folder
    } cases[] = {
        {"SIGTERM while it holds the folder", {.terminationSignals = true}, true},
        {"SIGTERM before it claimed the folder", {.terminationSignals = true, .signalledBeforeClaim = true}, false},
        {"exit() on another thread", {.exitsOnAnotherThread = true}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::filesystem::path support = folder.path() / "Korvid";
        Claimant first(support, c.orders);
        ASSERT_TRUE(first.started());
        ASSERT_EQ(first.outcome(), 'h') << first.log();
        if (c.signalled) {
            EXPECT_EQ(quittingMarkOf(support), std::nullopt) << "marked quitting before any signal";
            ASSERT_EQ(::kill(first.pid(), SIGTERM), 0);
        }
        ASSERT_TRUE(eventually([&] { return quittingMarkOf(support) == first.pid(); }))
            << "the Korvid whose quit began is not marked quitting";

        Claimant second(support, {.quitWait = kEndlessWait});
        ASSERT_TRUE(second.started());
        ASSERT_TRUE(waitsForTheQuit(second));
        first.end();
        EXPECT_EQ(second.outcome(), 'h') << second.log();
    }
}

// Two starts during a quit (a double click on the launcher) both wait; once
// the quitting Korvid has ended one of them comes up, and the other hands
// over to it as to any Korvid that runs, without waiting out its wait.
TEST(SingleInstanceTest, OfTwoStartsWaitingForAQuitTheOneThatLosesHandsOverToTheOneThatCameUp) {
    TempFolder folder;
    const std::filesystem::path support = folder.path() / "Korvid";
    Claimant quitting(support, {.quitting = true});
    ASSERT_TRUE(quitting.started());
    ASSERT_EQ(quitting.outcome(), 'h');
    Claimant second(support, {.quitWait = kEndlessWait});
    Claimant third(support, {.quitWait = kEndlessWait});
    ASSERT_TRUE(second.started() && third.started());
    ASSERT_TRUE(waitsForTheQuit(second));
    ASSERT_TRUE(waitsForTheQuit(third));

    quitting.end();
    const std::optional<char> outcomes[] = {second.outcome(), third.outcome()};
    ASSERT_TRUE(outcomes[0] && outcomes[1])
        << "a start waited on for the quit of a Korvid that had ended: " << outcomes[0].value_or('-')
        << outcomes[1].value_or('-');
    ASSERT_NE(*outcomes[0], *outcomes[1]) << *outcomes[0] << "; " << second.log() << third.log();
    Claimant& winner = *outcomes[0] == 'h' ? second : third;
    Claimant& loser = *outcomes[0] == 'h' ? third : second;
    EXPECT_EQ(winner.outcome(), 'h');
    EXPECT_EQ(loser.outcome(), 'o');
    EXPECT_EQ(loser.holder(), winner.pid());
    EXPECT_NE(loser.log().find("Korvid already runs on " + support.string() + " (pid " + std::to_string(winner.pid()) +
                               "): asked it to bring its settings window forward"),
              std::string::npos)
        << loser.log();
}

// A Korvid held in its quit beyond the wait: the start says so, ends
// without coming up and without asking the quitting Korvid for anything.
TEST(SingleInstanceTest, AStartWhoseWaitForAQuitRunsOutSaysSoAndDoesNotComeUp) {
    TempFolder folder;
    const std::filesystem::path support = folder.path() / "Korvid";
    Claimant quitting(support, {.quitting = true});
    ASSERT_TRUE(quitting.started());
    ASSERT_EQ(quitting.outcome(), 'h');

    Claimant second(support, {.quitWait = 300ms});
    ASSERT_TRUE(second.started());
    EXPECT_EQ(second.outcome(), 'q') << second.log();
    EXPECT_EQ(second.holder(), quitting.pid());
    EXPECT_NE(
        second.log().find("Korvid (pid " + std::to_string(quitting.pid()) + ") has not finished its quit in 0.3 s"),
        std::string::npos)
        << second.log();
    EXPECT_EQ(second.log().find("settings window"), std::string::npos) << second.log();
    EXPECT_EQ(quittingMarkOf(support), quitting.pid());
}

// A start told to quit while it waits for another Korvid's quit ends at once
// without coming up: its own quit waits on no other Korvid.
TEST(SingleInstanceTest, AStartToldToQuitWhileItWaitsForAQuitEndsAtOnceWithoutComingUp) {
    TempFolder folder;
    const std::filesystem::path support = folder.path() / "Korvid";
    Claimant quitting(support, {.quitting = true});
    ASSERT_TRUE(quitting.started());
    ASSERT_EQ(quitting.outcome(), 'h');

    Claimant second(support, {.terminationSignals = true, .quitWait = kEndlessWait});
    ASSERT_TRUE(second.started());
    std::this_thread::sleep_for(300ms);
    ASSERT_FALSE(second.answered()) << "it waits";
    // Its wait is endless: only the signal ends it.
    ::kill(second.pid(), SIGTERM);
    EXPECT_EQ(second.outcome(), 's') << second.log();
    EXPECT_NE(
        second.log().find("was told to quit while it waited for Korvid (pid " + std::to_string(quitting.pid()) + ")"),
        std::string::npos)
        << second.log();
    EXPECT_EQ(second.log().find("settings window"), std::string::npos) << second.log();
    EXPECT_EQ(quittingMarkOf(support), quitting.pid()) << "the first Korvid still holds the folder";
}

// A descriptor of the lock file opened and closed elsewhere in Korvid's
// process (a file dialog showing the support folder, the shelf reading the
// file's type) leaves the folder to its Korvid: a second start hands over to
// it, and it hears the request.
TEST(SingleInstanceTest, AKorvidKeepsItsFolderWhenItsLockFileIsOpenedAndClosedElsewhereInIt) {
    TempFolder folder;
    const std::filesystem::path support = folder.path() / "Korvid";
    Claimant first(support, {.touchesItsLockFile = true, .hearsRequests = true});
    ASSERT_TRUE(first.started());
    ASSERT_EQ(first.outcome(), 'h') << first.log();

    Claimant second(support, {});
    ASSERT_TRUE(second.started());
    EXPECT_EQ(second.outcome(), 'o') << second.log();
    EXPECT_EQ(second.holder(), first.pid());
    EXPECT_TRUE(first.heardRequest());
}

// Only the holder's own mark says that the folder's Korvid is quitting: a
// lock on the mark's byte alone, of either kind, taken by another process (a
// Korvid that lost its lock and quit), is not believed. A start hands over at
// once to the Korvid that runs, also to one of the older kind, whose lock
// belongs to its process.
TEST(SingleInstanceTest, AQuittingMarkThatIsNotTheHoldersIsNotBelieved) {
    const struct {
        const char* name;
        bool olderHolder;  // the holder's lock is of the older kind
        int markCommand;  // the kind of the lock on the mark's byte alone
    } cases[] = {
        {"a classic lock on the mark", false, F_SETLK},
        {"an open file description's lock on the mark", false, F_OFD_SETLK},
        {"a Korvid of the older kind, a classic lock on the mark", true, F_SETLK},
        {"a Korvid of the older kind, an open file description's lock on the mark", true, F_OFD_SETLK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::filesystem::path support = folder.path() / "Korvid";
        std::filesystem::create_directories(support);
        const std::filesystem::path file = support / SingleInstance::kLockFileName;
        std::optional<Claimant> korvid;
        std::optional<ForeignLock> olderKorvid;
        pid_t holder = 0;
        if (c.olderHolder) {
            olderKorvid.emplace(file, F_SETLK, 0, 1);
            ASSERT_TRUE(olderKorvid->locked());
            holder = olderKorvid->pid();
        } else {
            korvid.emplace(support, Orders{.hearsRequests = true});
            ASSERT_EQ(korvid->outcome(), 'h') << korvid->log();
            holder = korvid->pid();
        }
        ForeignLock mark(file, c.markCommand, 1, 1);
        ASSERT_TRUE(mark.locked());

        Claimant second(support, {.quitWait = 300ms});
        ASSERT_TRUE(second.started());
        EXPECT_EQ(second.outcome(), 'o') << second.log();
        EXPECT_EQ(second.holder(), holder);
        EXPECT_EQ(second.log().find("is quitting"), std::string::npos) << second.log();
        EXPECT_TRUE(korvid ? korvid->heardRequest() : olderKorvid->heardRequest());
    }
}

// A start told to quit before it claims the folder (a signal during its
// start) while another Korvid runs there asks that Korvid nothing: it ends
// at once, as a start stopped while it waits does.
TEST(SingleInstanceTest, AStartToldToQuitBeforeItClaimsAsksTheKorvidThatRunsNothing) {
    TempFolder folder;
    const std::filesystem::path support = folder.path() / "Korvid";
    Claimant first(support, {});
    ASSERT_TRUE(first.started());
    ASSERT_EQ(first.outcome(), 'h');

    Claimant second(support, {.terminationSignals = true, .signalledBeforeClaim = true});
    ASSERT_TRUE(second.started());
    EXPECT_EQ(second.outcome(), 's') << second.log();
    EXPECT_EQ(second.holder(), first.pid());
    EXPECT_NE(second.log().find("This start on " + support.string() + " was told to quit while Korvid (pid " +
                                std::to_string(first.pid()) + ") runs there"),
              std::string::npos)
        << second.log();
    EXPECT_EQ(second.log().find("settings window"), std::string::npos) << second.log();
}

// The start time of process `pid` (field 22 of /proc/<pid>/stat); 0 when it cannot be read.
unsigned long long startTimeOf(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 1));
    std::string field;
    for (int number = 3; number < 22 && fields >> field; ++number) {
    }
    unsigned long long start = 0;
    fields >> start;
    return start;
}

// A child of the test that pauses until a signal ends it (kRequestSignal
// would: its default action ends a process).
pid_t pausingChild() {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close_range(3, ~0U, 0);
        for (;;) ::pause();
    }
    return pid;
}

// The pid at the start of the lock file names the holder only when that
// process lives and started when the line says: a start asks no other
// process, and it finds the Korvid's pid not visible, as from another pid
// namespace.
TEST(SingleInstanceTest, AStartAsksOnlyTheProcessThatWroteTheHoldersLine) {
    enum class Named { liveProcessOtherStart, endedProcess, unreapedProcess, noLine };
    const struct {
        const char* name;
        Named named;
    } cases[] = {
        {"a live process, with a start time not its own", Named::liveProcessOtherStart},
        {"a process that ended", Named::endedProcess},
        {"a process that ended and is not reaped yet", Named::unreapedProcess},
        {"no pid", Named::noLine},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::filesystem::path support = folder.path() / "Korvid";
        Claimant first(support, {});
        ASSERT_TRUE(first.started());
        ASSERT_EQ(first.outcome(), 'h');
        const pid_t other = pausingChild();
        ASSERT_GT(other, 0);
        const unsigned long long start = startTimeOf(other);
        ASSERT_NE(start, 0u);
        if (c.named == Named::endedProcess || c.named == Named::unreapedProcess) ::kill(other, SIGKILL);
        if (c.named == Named::endedProcess) ::waitpid(other, nullptr, 0);
        if (c.named == Named::unreapedProcess) {
            ASSERT_TRUE(eventually([other] {
                siginfo_t info{};
                return ::waitid(P_PID, other, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == other;
            }));
        }
        TempFolder::write(
            support / SingleInstance::kLockFileName,
            c.named == Named::noLine
                ? "not a pid line\n"
                : InstanceLockFile::line(other, c.named == Named::liveProcessOtherStart ? start + 1 : start));

        Claimant second(support, {});
        ASSERT_TRUE(second.started());
        EXPECT_EQ(second.outcome(), 'o') << second.log();
        EXPECT_EQ(second.holder(), 0) << second.log();
        EXPECT_NE(second.log().find("(its pid is not visible here)"), std::string::npos) << second.log();
        if (c.named == Named::endedProcess) continue;
        // A request sent to it would have ended it already, SIGKILL then changing nothing.
        ::kill(other, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(other, &status, 0), other);
        if (c.named == Named::liveProcessOtherStart) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "it was sent a request";
        }
    }
}

}  // namespace
