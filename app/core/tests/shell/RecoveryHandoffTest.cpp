/*
 * These tests cover handing a password recovery link from a second start of the app to the
 * instance already running. acquire() tells a start whether another one holds the installation's
 * mark, startAccepting() makes the holder listen on a local socket, and forward() sends the link
 * there or reports that the start should go on normally. The link travels as a framed message that
 * the receiver checks again before it signals. Both sides run in one process and one thread here,
 * so waits have to turn the event loop, and a manual clock stands in for real waiting.
 */
#include "core/shell/LocalSocketRecoveryHandoff.h"
#include "core/shell/RecoveryLink.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"
#include "testing/TempDir.h"
#include "testing/WaitUntil.h"

#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTest>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::testing;
using namespace std::chrono_literals;

TEST(RecoveryLink, Validation)
{
    struct Case {
        QByteArray link;
        bool valid;
    };
    // Scheme and host ignore case while the path must match exactly. A "%" needs two hex digits
    // after it, and spaces, quotes and bytes outside ASCII are refused. The last two rows test the
    // length limit: the text up to "x=" has 33 bytes, so 33 + (16384 - 33) = 16384 bytes still
    // pass and one more does not.
    const Case cases[] = {
        {"quorvane://auth/reset-password", true},
        {"quorvane://auth/reset-password?code=abc&type=recovery", true},
        {"quorvane://auth/reset-password#access_token=x", true},
        {"QUORVANE://AUTH/reset-password", true},
        {"quorvane://auth/Reset-Password", false},
        {"quorvane://auth/reset-password/more", false},
        {"quorvane://auth/reset-passwords", false},
        {"quorvane://auth", false},
        {"quorvane://other/reset-password", false},
        {"https://auth/reset-password", false},
        {"quorvane://auth/reset-password?x=%", false},
        {"quorvane://auth/reset-password?x=%4", false},
        {"quorvane://auth/reset-password?x=%4G", false},
        {"quorvane://auth/reset-password?x=%4a", true},
        {"quorvane://auth/reset-password?x=a b", false},
        {"quorvane://auth/reset-password?x=\xC3\xA9", false},
        {"quorvane://auth/reset-password?x=\"", false},
        {"quorvane://auth/reset-password?x=" + QByteArray(16384 - 33, 'a'), true},
        {"quorvane://auth/reset-password?x=" + QByteArray(16384 - 32, 'a'), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isValidRecoveryLink(c.link), c.valid) << c.link.left(60).toStdString();

    // The form sent over the socket must end in a zero byte. The link without it is refused, and
    // so is a lone zero, which leaves an empty link.
    EXPECT_TRUE(isValidRecoveryLinkData(QByteArray("quorvane://auth/reset-password") + '\0'));
    EXPECT_FALSE(isValidRecoveryLinkData("quorvane://auth/reset-password"));
    EXPECT_FALSE(isValidRecoveryLinkData(QByteArray(1, '\0')));
}

TEST(InstallationIdentity, Fnv1aOverUtf16UnitsOfTheLowerCasedPath)
{
    // Known FNV-1a 64 values: for ASCII text the UTF-16 form hashes like the bytes.
    EXPECT_EQ(fnv1a64Utf16(u""), 14695981039346656037ULL);
    // The expected numbers are fixed because the hash must not drift: two builds that hashed one
    // path differently would not recognise each other as the same installation.
    EXPECT_EQ(fnv1a64Utf16(u"a"), 0xaf63dc4c8601ec8cULL);
    EXPECT_EQ(fnv1a64Utf16(u"foobar"), 0x85944171f73967e8ULL);
    // A unit above 0xFF is XORed whole, not as bytes.
    EXPECT_EQ(fnv1a64Utf16(u"\u0416"), (14695981039346656037ULL ^ 0x0416ULL) * 1099511628211ULL);

    // Case is folded before hashing, so differently written forms of one path share an identity.
    // The result is the hash as a decimal string.
    EXPECT_EQ(installationIdentity("/opt/Quorvane/quorvane"), installationIdentity("/OPT/quorvane/QUORVANE"));
    EXPECT_NE(installationIdentity("/opt/quorvane/quorvane"), installationIdentity("/opt/quorvane2/quorvane"));
    EXPECT_EQ(installationIdentity("a"), QString::number(0xaf63dc4c8601ec8cULL));
}

namespace {

const QString kLink = QStringLiteral("quorvane://auth/reset-password?code=abc");

// Two starts of one installation in one process, on their own folder.
struct TwoStarts {
    // The folder and the clock come first because the two hand-offs below are built from them.
    // Members are destroyed in reverse order, so both hand-offs are gone before the folder is.
    TempDir dir;
    ManualClock clock;
    LocalSocketRecoveryHandoff first{QStringLiteral("1234"), clock, dir.path()};
    LocalSocketRecoveryHandoff second{QStringLiteral("1234"), clock, dir.path()};

    // Runs the hand-off while the clock moves on in steps, as the wall clock would.
    RecoveryLinkHandoff::Outcome forward(QStringList arguments, bool alreadyRunning)
    {
        // The second start is the sender in these tests; whether another instance runs is passed
        // in by the caller, not looked up here.
        auto task = second.forward(std::move(arguments), alreadyRunning);
        waitUntil([&] {
            if (task.isReady())
                return true;
            // Each unfinished check moves the clock on by 50 ms, so three seconds of clock time
            // take 60 checks. Without this a time limit read from the manual clock would never run
            // out.
            clock.advance(50ms);
            return false;
        });
        return runTask(std::move(task), 2s);
    }
};

} // namespace

TEST(RecoveryLinkHandoff, SecondStartHandsTheLinkToTheReadyInstance)
{
    TwoStarts s;
    // The order matters: whoever acquires first holds the mark, and the second is told that
    // another instance is running. Both calls succeed, since finding another instance is not an
    // error.
    const auto first = s.first.acquire();
    ASSERT_TRUE(first.ok);
    EXPECT_FALSE(first.alreadyRunning);
    const auto second = s.second.acquire();
    ASSERT_TRUE(second.ok);
    EXPECT_TRUE(second.alreadyRunning);

    ASSERT_TRUE(s.first.startAccepting());
    // The spies must be in place before the link is sent, or its signals would be missed.
    QSignalSpy received(&s.first, &RecoveryLinkHandoff::linkReceived);
    QSignalSpy activated(&s.first, &RecoveryLinkHandoff::activationRequested);
    const auto outcome = s.forward({kLink}, second.alreadyRunning);
    EXPECT_EQ(outcome.result, RecoveryLinkHandoff::Result::handedOver);
    // The sender's success and the receiver's signal are separate events, so the signal gets up to
    // two seconds of event loop time.
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.count() == 1; }, 2000));
    EXPECT_EQ(received.at(0).at(0).toString(), kLink);
    // One link brings one activation request as well, so the running app is asked to come forward
    // along with receiving the link.
    EXPECT_EQ(activated.count(), 1);

    // A later normal start of the same installation is ready too, without taking the links.
    EXPECT_TRUE(s.second.startAccepting());
}

// A second start that runs and exits, with or without a link, leaves the first one's socket
// alone: links handed over afterwards still arrive. (The application's name is not its file's
// name, as in the product.)
TEST(RecoveryLinkHandoff, TheFirstInstanceKeepsTheLinksAfterASecondStartExits)
{
    // The application name is global to the process; it is saved here and put back at the end for
    // the other tests.
    const QString name = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("Quorvane"));
    TempDir dir;
    ManualClock clock;
    LocalSocketRecoveryHandoff first(QStringLiteral("77"), clock, dir.path());
    ASSERT_FALSE(first.acquire().alreadyRunning);
    ASSERT_TRUE(first.startAccepting());
    QSignalSpy received(&first, &RecoveryLinkHandoff::linkReceived);
    for (const bool withLink : {false, true}) {
        SCOPED_TRACE(withLink);
        auto second = std::make_unique<LocalSocketRecoveryHandoff>(QStringLiteral("77"), clock, dir.path());
        const auto guard = second->acquire();
        ASSERT_TRUE(guard.alreadyRunning);
        if (withLink) {
            auto task = second->forward({kLink}, true);
            // The comma expression moves the clock on and then yields false, so the wait continues
            // until the task is ready.
            waitUntil([&] { return task.isReady() || (clock.advance(50ms), false); });
            EXPECT_EQ(runTask(std::move(task), 2s).result, RecoveryLinkHandoff::Result::handedOver);
        } else {
            EXPECT_TRUE(second->startAccepting()); // a normal second start
        }
        // Destroying the object plays the part of the second process exiting. This is the moment
        // at which its cleanup could take away the first one's socket.
        second.reset(); // it exits
        EXPECT_TRUE(first.isAccepting());

        // A fresh sender proves that the socket can still be reached, which isAccepting() alone
        // would not show.
        LocalSocketRecoveryHandoff later(QStringLiteral("77"), clock, dir.path());
        ASSERT_TRUE(later.acquire().alreadyRunning);
        auto task = later.forward({kLink}, true);
        waitUntil([&] { return task.isReady() || (clock.advance(50ms), false); });
        EXPECT_EQ(runTask(std::move(task), 2s).result, RecoveryLinkHandoff::Result::handedOver);
    }
    // The round without a link brings one from the later start; the round with a link brings two,
    // one from the second start and one from the later one: 1 + 2 = 3.
    EXPECT_TRUE(QTest::qWaitFor([&] { return received.count() == 3; }, 2000)) << received.count();
    QCoreApplication::setApplicationName(name);
}

// The mark goes with the start that held it, however it ended: its lock file stays behind, as
// after a crash, and holds the next start back no longer; a folder that cannot be made is an error.
TEST(RecoveryLinkHandoff, TheMarkGoesWithTheStartThatHeldIt)
{
    TempDir dir;
    ManualClock clock;
    {
        LocalSocketRecoveryHandoff first(QStringLiteral("1234"), clock, dir.path());
        ASSERT_FALSE(first.acquire().alreadyRunning);
    }
    // The file's mere existence therefore says nothing about a running instance; what counts is
    // whether a live start holds the lock.
    EXPECT_TRUE(QFile::exists(dir.path() + QStringLiteral("/quorvane-1234.lock")));
    LocalSocketRecoveryHandoff next(QStringLiteral("1234"), clock, dir.path());
    const auto guard = next.acquire();
    EXPECT_TRUE(guard.ok);
    EXPECT_FALSE(guard.alreadyRunning);

    // A folder cannot be made below a regular file, so this makes acquire() fail whatever rights
    // the test runs with.
    QFile blocker(dir.path() + QStringLiteral("/file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    LocalSocketRecoveryHandoff nowhere(QStringLiteral("1234"), clock, blocker.fileName() + QStringLiteral("/below"));
    const auto refused = nowhere.acquire();
    // Here ok is false, which callers must tell apart from a successful call that reports a
    // running instance.
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, u"Quorvane could not initialize account-recovery delivery.");
}

// In a folder others may enter, the socket is its owner's alone; in a private one (the runtime
// folder's kind) the folder already keeps everybody else out.
TEST(RecoveryLinkHandoff, TheSocketIsItsOwnersAloneWhereOthersMayEnterTheFolder)
{
    constexpr QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
        | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    for (const bool open : {false, true}) {
        SCOPED_TRACE(open);
        TempDir dir;
        ManualClock clock;
        if (open) {
            // Owner may do everything, group and others may read and enter, which is 0755 in
            // octal. It is set before the hand-off is made, so the socket is created in a folder
            // that is already open.
            ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                              | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                                                              | QFile::ExeOther));
        }
        LocalSocketRecoveryHandoff first(QStringLiteral("1234"), clock, dir.path());
        ASSERT_TRUE(first.acquire().ok);
        ASSERT_TRUE(first.startAccepting());
        // The socket is checked on disk after startAccepting(), because that call creates it.
        const QFileInfo socket(first.socketPath());
        ASSERT_TRUE(socket.exists());
        // One of the two barriers is enough: in the open folder the socket itself must give group
        // and others no rights, in the private one the folder must.
        if (open)
            EXPECT_FALSE(socket.permissions() & others);
        else
            EXPECT_FALSE(QFileInfo(dir.path()).permissions() & others);
    }
}

TEST(RecoveryLinkHandoff, StartsNormallyUnlessExactlyOneValidLinkIsGiven)
{
    TwoStarts s;
    s.first.acquire();
    s.first.startAccepting();
    QSignalSpy received(&s.first, &RecoveryLinkHandoff::linkReceived);
    using R = RecoveryLinkHandoff::Result;
    // A valid link is not sent when no other instance runs; this start keeps going. The following
    // lines vary the arguments instead: none, a link with a second argument, and a link with a
    // wrong path.
    EXPECT_EQ(s.forward({kLink}, false).result, R::continueStart);
    EXPECT_EQ(s.forward({}, true).result, R::continueStart);
    EXPECT_EQ(s.forward({kLink, QStringLiteral("--verbose")}, true).result, R::continueStart);
    EXPECT_EQ(s.forward({QStringLiteral("quorvane://auth/reset-passwords")}, true).result, R::continueStart);
    // Pending events are handled first, so that a signal still on its way would be counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(received.count(), 0);
}

TEST(RecoveryLinkHandoff, FailsWhenNoReadyInstanceAnswersWithinThreeSeconds)
{
    TwoStarts s;
    // The mark is held but nobody listens yet, so the sender finds an instance that cannot take
    // the link and gives up with an error for the user.
    s.first.acquire(); // running, but not ready yet
    const auto outcome = s.forward({kLink}, true);
    EXPECT_EQ(outcome.result, RecoveryLinkHandoff::Result::failed);
    EXPECT_EQ(outcome.error, "The open Quorvane application could not accept the password recovery link. Close "
                             "Quorvane, then open the link again.");

    // Another installation's ready instance is never chosen.
    LocalSocketRecoveryHandoff other(QStringLiteral("9999"), s.clock, s.dir.path());
    other.acquire();
    ASSERT_TRUE(other.startAccepting());
    EXPECT_EQ(s.forward({kLink}, true).result, RecoveryLinkHandoff::Result::failed);
}

TEST(RecoveryLinkHandoff, RunningInstanceRefusesMalformedMessages)
{
    TwoStarts s;
    s.first.acquire();
    ASSERT_TRUE(s.first.startAccepting());
    QSignalSpy received(&s.first, &RecoveryLinkHandoff::linkReceived);

    auto send = [&](quint32 id, const QByteArray& payload) {
        QLocalSocket socket;
        socket.connectToServer(s.first.socketPath());
        EXPECT_TRUE(socket.waitForConnected(2000));
        // The header is two big-endian 32-bit numbers, the message id and the payload length in
        // bytes. For this link and its zero the length is 39 + 1 = 40, so 48 bytes are sent in
        // all.
        QByteArray message(8, Qt::Uninitialized);
        qToBigEndian<quint32>(id, message.data());
        qToBigEndian<quint32>(quint32(payload.size()), message.data() + 4);
        socket.write(message + payload);
        socket.flush();
        // The receiver lives in this same thread, so the wait must turn the event loop for it to
        // read and answer. A closed connection ends the wait as well, in which case the read below
        // returns nothing.
        EXPECT_TRUE(QTest::qWaitFor([&] { return socket.bytesAvailable() > 0 || socket.state() != QLocalSocket::ConnectedState; }, 2000));
        return socket.read(1);
    };
    const QByteArray link = kLink.toUtf8();
    // The payload is valid here and only the id is wrong, so the id is checked on its own. The
    // reply is a single byte, 0 for refused and 1 for taken.
    EXPECT_EQ(send(0x401, link + '\0'), QByteArray(1, '\0'));
    EXPECT_EQ(send(0x402, link), QByteArray(1, '\0'));                    // no terminating zero
    EXPECT_EQ(send(0x402, "https://x/reset-password" + QByteArray(1, '\0')), QByteArray(1, '\0'));
    EXPECT_EQ(send(0x402, link + '\0'), QByteArray(1, '\1'));
    // Four messages were sent and one link arrived, so the three refused ones raised no signal.
    EXPECT_TRUE(QTest::qWaitFor([&] { return received.count() == 1; }, 2000));
}
