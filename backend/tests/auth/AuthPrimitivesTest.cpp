// The building blocks of the auth service that need no database: password hashes, PKCE,
// opaque tokens, rate limits and the outbox.
#include "auth/Outbox.h"
#include "auth/PasswordHasher.h"
#include "auth/Pkce.h"
#include "auth/RateLimiter.h"
#include "auth/SecureToken.h"
#include "auth/SignInBackoff.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace quorvane::backend::auth;

// Exercises the auth building blocks directly, with no server or database, each test building the
// objects it needs. The sign-in back-off, the rate limiter and the outbox take the current time as
// an argument, so their tests step through locks, windows and message order with made-up instants
// and never sleep. Hashing and token generation are random, so those tests check properties such
// as a prefix, a length or a successful verify. PKCE and the token digest are held to fixed known
// answers.
TEST(PasswordHasher, VerifiesOnlyTheHashedPassword)
{
    const PasswordHasher hasher(PasswordHasher::minimal());
    const auto hash = hasher.hash("correct horse");
    ASSERT_TRUE(hash);
    EXPECT_TRUE(hash->starts_with("$argon2id$"));
    EXPECT_TRUE(hasher.verify(*hash, "correct horse"));
    EXPECT_FALSE(hasher.verify(*hash, "correct horse "));
    EXPECT_FALSE(hasher.verify(*hash, ""));
    EXPECT_NE(*hash, *hasher.hash("correct horse")); // salted
}

TEST(PasswordHasher, RefusesWhatIsNotAHash)
{
    const PasswordHasher hasher(PasswordHasher::minimal());
    // An empty string, plain text, a bcrypt prefix and an Argon2id header with empty salt and hash
    // all have to give a plain false. The second entry equals the password offered, so a fallback
    // to comparing text would show here.
    for (const char *stored : {"", "secret", "$2a$10$abcdefghijklmnopqrstuv", "$argon2id$v=19$m=8,t=1,p=1$$"})
        EXPECT_FALSE(hasher.verify(stored, "secret")) << stored;
    EXPECT_FALSE(hasher.verify(std::string(500, 'x'), "secret"));
}

// The encoded hash carries its own cost parameters, so verify works from those and not from the
// cost its hasher was built with. Stored hashes therefore survive a change of the configured cost.
TEST(PasswordHasher, HashesOfAnotherCostStillVerify)
{
    const auto hash = PasswordHasher(PasswordHasher::minimal()).hash("pw123456");
    ASSERT_TRUE(hash);
    EXPECT_TRUE(PasswordHasher(PasswordHasher::interactive()).verify(*hash, "pw123456"));
}

TEST(PasswordHasher, CallersPastItsLimitWaitTheirTurn)
{
    // Two at a time against eight threads below, so at least some callers can meet the limit. A
    // hasher that turned them away instead of queueing them would leave the count under 8.
    const PasswordHasher hasher(PasswordHasher::minimal(), 2);
    const auto hash = hasher.hash("pw123456");
    ASSERT_TRUE(hash);
    std::vector<std::thread> threads;
    std::atomic<int> verified{0};
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] { verified += hasher.verify(*hash, "pw123456") ? 1 : 0; });
    // The threads hold references to locals of this test, so they are joined before the count is
    // read and before those locals go away.
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(verified.load(), 8) << "callers past the limit wait their turn and are answered";
}

// Checks still running count as failures: once they could use up the free failures, a further
// check waits; a check that ends without a verdict gives its place back.
TEST(SignInBackoff, RunningChecksCountAndAbandonedOnesGiveTheirPlaceBack)
{
    // Three failures are free and the base delay is 1000. A result of 0 from begin admits the
    // check and takes a place, which finish later gives back or turns into a failure; a positive
    // result is the time still to wait.
    SignInBackoff backoff(SignInBackoff::Rule{3, 1000, 8000, 60000});
    const QString key = QStringLiteral("a@b.c");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(backoff.begin(key, 0), 0) << i;
    EXPECT_GT(backoff.begin(key, 0), 0) << "three checks run and may all fail";
    backoff.finish(key, SignInBackoff::Outcome::Abandoned, 0);
    EXPECT_EQ(backoff.begin(key, 0), 0) << "an abandoned check does not count";
    // Three checks run again at this point. Two of them fail and one is still open, and 2 + 1
    // reaches the three free failures, so the next begin has to wait.
    backoff.finish(key, SignInBackoff::Outcome::Failed, 10);
    backoff.finish(key, SignInBackoff::Outcome::Failed, 10);
    EXPECT_GT(backoff.begin(key, 10), 0);
    backoff.finish(key, SignInBackoff::Outcome::Failed, 10);
    // The third failure came at 10 and locks until 10 + 1000 = 1010, so 510 remain at 500 and none
    // at 1010.
    EXPECT_EQ(backoff.begin(key, 500), 510) << "three failures lock for the base delay";
    EXPECT_EQ(backoff.begin(key, 1010), 0);
    backoff.finish(key, SignInBackoff::Outcome::Succeeded, 1010);
    EXPECT_EQ(backoff.begin(QStringLiteral("other"), 1010), 0) << "other accounts are not counted";
    {
        SignInBackoff::Check check(backoff, key);
        EXPECT_EQ(backoff.begin(key, 1010), 0) << "a success starts the count afresh";
    }
}

TEST(Pkce, AnswersTheChallengeOfItsMethod)
{
    // RFC 7636, appendix B.
    const QString verifier = QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk");
    const QString challenge = QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    struct Case
    {
        const char *name;
        QString challenge;
        Pkce::Method method;
        QString verifier;
        bool ok;
    };
    // The last two cases are equal on both sides under Plain and still fail, so equality alone is
    // not enough: the verifier's form counts too. The one with a blank keeps its 43 characters,
    // which leaves the character as the only reason to refuse it.
    const Case cases[] = {
        {"s256 match", challenge, Pkce::Method::S256, verifier, true},
        {"s256 other verifier", challenge, Pkce::Method::S256, QString(verifier).replace(0, 1, QLatin1Char('e')), false},
        {"s256 challenge given as verifier", challenge, Pkce::Method::S256, challenge, false},
        {"plain match", verifier, Pkce::Method::Plain, verifier, true},
        {"plain differs", verifier, Pkce::Method::Plain, challenge, false},
        {"verifier too short", QStringLiteral("abc"), Pkce::Method::Plain, QStringLiteral("abc"), false},
        {"verifier with a blank", QString(verifier).replace(5, 1, QLatin1Char(' ')), Pkce::Method::Plain,
         QString(verifier).replace(5, 1, QLatin1Char(' ')), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Pkce::verify(c.challenge, c.method, c.verifier), c.ok) << c.name;
}

TEST(Pkce, ParsesTheMethodInEitherCase)
{
    // Starts as the value the first parse must not leave behind, so the check for S256 proves that
    // parseMethod wrote it. The later parse of plain likewise starts from S256.
    Pkce::Method m = Pkce::Method::Plain;
    EXPECT_TRUE(Pkce::parseMethod(QStringLiteral("s256"), m));
    EXPECT_EQ(m, Pkce::Method::S256);
    EXPECT_TRUE(Pkce::parseMethod(QStringLiteral("S256"), m));
    EXPECT_TRUE(Pkce::parseMethod(QStringLiteral("plain"), m));
    EXPECT_EQ(m, Pkce::Method::Plain);
    EXPECT_FALSE(Pkce::parseMethod(QStringLiteral("sha1"), m));
    EXPECT_FALSE(Pkce::parseMethod(QString(), m));
}

TEST(SecureToken, IsRandomUrlSafeAndStoredAsDigest)
{
    const QString a = SecureToken::generate();
    const QString b = SecureToken::generate();
    EXPECT_NE(a, b);
    // 43 characters is what 32 bytes take in base64 without padding: 256 bits at 6 per character,
    // rounded up.
    EXPECT_EQ(a.size(), 43);
    EXPECT_FALSE(a.contains(QLatin1Char('+')) || a.contains(QLatin1Char('/')) || a.contains(QLatin1Char('=')));
    EXPECT_EQ(SecureToken::digest(a), SecureToken::digest(a));
    // The published SHA-256 of "abc" in lowercase hex. It pins both algorithm and spelling, since
    // digests already stored would no longer match if either changed.
    EXPECT_EQ(SecureToken::digest(QStringLiteral("abc")),
              QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    EXPECT_TRUE(SecureToken::equal("abc", "abc"));
    EXPECT_FALSE(SecureToken::equal("abc", "abd"));
    EXPECT_FALSE(SecureToken::equal("abc", "abcd"));
}

TEST(RateLimiter, AllowsTheLimitPerWindowAndKey)
{
    RateLimiter limiter({2, 60'000});
    const qint64 t0 = 1'000'000;
    EXPECT_TRUE(limiter.tryAcquire("a@x", t0));
    EXPECT_TRUE(limiter.tryAcquire("a@x", t0 + 1000));
    EXPECT_FALSE(limiter.tryAcquire("a@x", t0 + 2000));
    EXPECT_TRUE(limiter.tryAcquire("b@x", t0 + 2000)); // another key has its own budget
    // The oldest counted event, at t0, leaves the window at t0 + 60,000 ms; seen from t0 + 2000
    // that is 58 s away.
    EXPECT_EQ(limiter.retryAfterSeconds("a@x", t0 + 2000), 58);
    EXPECT_FALSE(limiter.tryAcquire("a@x", t0 + 59'999)); // refused events are not counted...
    EXPECT_TRUE(limiter.tryAcquire("a@x", t0 + 60'000));  // ...so the first slot frees at t0 + 60 s
    EXPECT_EQ(limiter.retryAfterSeconds("c@x", t0), 0);
}

TEST(RateLimiter, ZeroLimitIsOffAndAClockSetBackForgets)
{
    // Without a rule there is no limit, so a hundred events on one key within 100 ms all pass.
    RateLimiter off;
    for (int i = 0; i < 100; ++i)
        EXPECT_TRUE(off.tryAcquire("k", i));
    RateLimiter limiter({1, 60'000});
    EXPECT_TRUE(limiter.tryAcquire("k", 500'000));
    EXPECT_FALSE(limiter.tryAcquire("k", 500'001));
    EXPECT_TRUE(limiter.tryAcquire("k", 100'000)); // the test clock went back: no event lies ahead
    // The event at 100,000 fills the only slot for a minute; the acquire 1 ms later passes only
    // because clear drops it.
    limiter.clear();
    EXPECT_TRUE(limiter.tryAcquire("k", 100'001));
}

TEST(Outbox, WritesOneReadableFilePerMessageInOrder)
{
    QTemporaryDir dir;
    Outbox outbox(dir.path() + QStringLiteral("/outbox"));
    const auto first = outbox.send("signup", "ana@example.com", "Confirm your signup", "Follow https://x/verify?token=1",
                                   {"https://x/verify?token=1"}, 1'700'000'000'000);
    // Same millisecond as the first message, so the creation time alone cannot keep the two in
    // sending order or their files apart.
    outbox.send("recovery", "bob@example.com", "Reset your password", "Follow", {"https://x/verify?token=2"},
                1'700'000'000'000);
    // Written with capitals on purpose: the listing for the lowercase address below must find this
    // message as well.
    outbox.send("recovery", "Ana@Example.com", "Reset your password", "Follow", {"https://x/verify?token=3"},
                1'700'000'000'001);

    const auto all = outbox.list();
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[0].id, first.id);
    EXPECT_EQ(all[1].to, QStringLiteral("bob@example.com"));
    const auto ana = outbox.list("ana@example.com");
    ASSERT_EQ(ana.size(), 2);
    EXPECT_EQ(ana[1].links, QStringList{"https://x/verify?token=3"});

    const auto read = outbox.read(first.id);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->subject, QStringLiteral("Confirm your signup"));
    EXPECT_EQ(read->kind, QStringLiteral("signup"));
    EXPECT_EQ(read->createdAtMs, 1'700'000'000'000);

    // An id that would lead out of the outbox folder reads as no message, even when it begins with
    // a valid one.
    EXPECT_FALSE(outbox.read("../../etc/passwd"));
    EXPECT_FALSE(outbox.read(first.id + "/.."));
    EXPECT_EQ(outbox.clear(), 3);
    EXPECT_TRUE(outbox.list().isEmpty());
}
