// The standard streams: closed at the start, or their reader gone under play.

#include "platform/os/StandardStreams.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A standard descriptor kept aside for the scope and put back after: nothing
// may be reported while it is away.
class KeptDescriptor
{
public:
    explicit KeptDescriptor(int fd) : m_Fd(fd), m_Saved(fcntl(fd, F_DUPFD_CLOEXEC, 10)) {}
    ~KeptDescriptor()
    {
        dup2(m_Saved, m_Fd);
        close(m_Saved);
    }
    KeptDescriptor(const KeptDescriptor&) = delete;
    KeptDescriptor& operator=(const KeptDescriptor&) = delete;

private:
    int m_Fd;
    int m_Saved;
};

// The file the descriptor stands for, as device and number.
struct FileIdentity
{
    dev_t device = 0;
    ino_t node = 0;
    dev_t special = 0;
    bool operator==(const FileIdentity&) const = default;
};

FileIdentity IdentityOf(int fd)
{
    struct stat info{};
    if (fstat(fd, &info) != 0)
        return {};
    return {info.st_dev, info.st_ino, info.st_rdev};
}

FileIdentity Null()
{
    const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const FileIdentity identity = IdentityOf(fd);
    close(fd);
    return identity;
}

// The previous SIGPIPE disposition back at the end of the scope.
class KeptBrokenPipeAction
{
public:
    KeptBrokenPipeAction() { sigaction(SIGPIPE, nullptr, &m_Previous); }
    ~KeptBrokenPipeAction() { sigaction(SIGPIPE, &m_Previous, nullptr); }

private:
    struct sigaction m_Previous {};
};

} // namespace

TEST(StandardStreamsTest, ClosedStandardDescriptorsArePointedAtNullAndTheOpenOnesKept)
{
    const std::vector<std::vector<int>> cases = {{0}, {1}, {2}, {0, 2}, {0, 1, 2}};
    for (const std::vector<int>& closed : cases) {
        FileIdentity before[3], after[3];
        bool inherited[3] = {};
        int nextOpened = -1;
        {
            KeptDescriptor kept[] = {KeptDescriptor(0), KeptDescriptor(1), KeptDescriptor(2)};
            for (int fd = 0; fd < 3; ++fd)
                before[fd] = IdentityOf(fd);
            for (int fd : closed)
                close(fd);
            OpenClosedStandardStreams();
            for (int fd = 0; fd < 3; ++fd) {
                after[fd] = IdentityOf(fd);
                inherited[fd] = fcntl(fd, F_GETFD) == 0;
            }
            nextOpened = open("/dev/null", O_RDONLY | O_CLOEXEC);
            close(nextOpened);
        }
        std::string which;
        for (int fd : closed)
            which += std::to_string(fd) + " ";
        SCOPED_TRACE("closed: " + which);
        for (int fd = 0; fd < 3; ++fd) {
            const bool wasClosed = std::find(closed.begin(), closed.end(), fd) != closed.end();
            EXPECT_EQ(after[fd], wasClosed ? Null() : before[fd]) << fd;
            // Passed on to the programs started, as a standard descriptor is.
            EXPECT_TRUE(inherited[fd]) << fd;
        }
        EXPECT_GT(nextOpened, 2);
    }
}

TEST(StandardStreamsTest, AnOutputWhoseReaderWentIsGivenUpAndOnlyThatOne)
{
    KeptBrokenPipeAction keptAction;
    GiveUpLostOutputs();
    int output[2], other[2];
    ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(other, O_CLOEXEC), 0);
    ssize_t toOther = 0, lost = 0, quiet = 0;
    int otherError = 0, lostError = 0;
    bool keptWhileRead = false, nullOnceGone = false;
    {
        KeptDescriptor kept(STDOUT_FILENO);
        dup2(output[1], STDOUT_FILENO);
        close(output[1]);
        // Another pipe's reader gone (a script's, the X connection's): its
        // write fails, and the standard output, still read, stays.
        close(other[0]);
        toOther = write(other[1], "x", 1);
        otherError = errno;
        keptWhileRead = write(STDOUT_FILENO, "read\n", 5) == 5;
        close(other[1]);
        // The output's own reader gone: the write fails, the later ones go nowhere.
        close(output[0]);
        lost = write(STDOUT_FILENO, "lost\n", 5);
        lostError = errno;
        nullOnceGone = IdentityOf(STDOUT_FILENO) == Null();
        quiet = write(STDOUT_FILENO, "quiet\n", 6);
    }
    EXPECT_EQ(toOther, -1);
    EXPECT_EQ(otherError, EPIPE);
    EXPECT_TRUE(keptWhileRead);
    EXPECT_EQ(lost, -1);
    EXPECT_EQ(lostError, EPIPE);
    EXPECT_TRUE(nullOnceGone);
    EXPECT_EQ(quiet, 6);
}

TEST(StandardStreamsTest, AProgramStartedAfterwardsHasTheBrokenPipesDefaultActionBack)
{
    KeptBrokenPipeAction keptAction;
    // Even when the game was started with SIGPIPE ignored.
    signal(SIGPIPE, SIG_IGN);
    GiveUpLostOutputs();
    const int status = std::system("kill -PIPE $$");
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << status;
}
