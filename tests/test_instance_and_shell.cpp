/*
 * Tests how ShellUrl turns shell targets into URLs, and that InstanceLock admits one holder at a
 * time. A bare host gains http, an absolute path becomes a file URL, and a mailto target keeps its
 * scheme and address. For the lock, a forked child takes it first. The parent is then refused, and
 * it gets the lock once the child is killed.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "support/TempFolder.h"
#include "ui/InstanceLock.h"
#include "ui/QtDesktop.h"

namespace nachtwache {
namespace {

TEST(ShellUrl, BareHostsBecomeWebAddresses) {
    EXPECT_EQ(ShellUrl("www.feldhaus.example"), QUrl("http://www.feldhaus.example"));
    EXPECT_EQ(ShellUrl("www.feldhaus.example/?find_update&app=nachtwache").toString(),
              "http://www.feldhaus.example/?find_update&app=nachtwache");
    EXPECT_EQ(ShellUrl("/opt/nachtwache/hilfe/index.html"),
              QUrl::fromLocalFile("/opt/nachtwache/hilfe/index.html"));
    const QUrl mail = ShellUrl("mailto:support@feldhaus.example?subject=Ihre Software (V2.1)");
    EXPECT_EQ(mail.scheme(), "mailto");
    EXPECT_EQ(mail.path(), "support@feldhaus.example");
}

// The lock is per user and dies with its holder.
TEST(InstanceLock, SecondHolderIsRefusedUntilTheFirstEnds) {
    // The runtime directory points at a temporary folder so that the lock does not touch the
    // user's real session.
    test::TempFolder runtime;
    ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    int toParent[2];
    int toChild[2];
    ASSERT_EQ(::pipe(toParent), 0);
    ASSERT_EQ(::pipe(toChild), 0);
    // The child reports over toParent whether it got the lock, then blocks reading toChild, which
    // is never written, so it holds the lock until it is killed.
    const pid_t first = ::fork();
    if (first == 0) {
        InstanceLock lock;
        const char held = lock.acquire() ? 'y' : 'n';
        (void)!::write(toParent[1], &held, 1);
        char done;
        (void)!::read(toChild[0], &done, 1);
        // _Exit ends the child without running destructors or the test framework's exit handlers.
        std::_Exit(0);
    }
    char held = 0;
    ASSERT_EQ(::read(toParent[0], &held, 1), 1);
    EXPECT_EQ(held, 'y');
    {
        InstanceLock second;
        EXPECT_FALSE(second.acquire());
    }
    ::kill(first, SIGKILL);  // a crash must not leave the lock behind
    ::waitpid(first, nullptr, 0);
    InstanceLock afterCrash;
    EXPECT_TRUE(afterCrash.acquire());
    EXPECT_TRUE(afterCrash.acquire()) << "asking again keeps the lock";
    ::unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
}  // namespace nachtwache
