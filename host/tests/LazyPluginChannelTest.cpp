/*
 * Drives LazyPluginChannel through an in-process messenger: ask sends from the application's side,
 * and the channel under test answers on the host's side. Counters outside the plugin record how
 * often it was made and whether it is alive. One test follows a plugin from first message to
 * destruction, the other a factory that throws.
 */
#include "LazyPluginChannel.h"

#include "core/runtime/EngineModule.h"
#include "core/runtime/InProcessMessenger.h"
#include "testing/ExpectedWarnings.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

#include <optional>

using namespace quorvane;

namespace {

// A plugin that answers its channel with the message reversed and says another's messages are its.
class EchoPlugin : public QObject {
public:
    // The counter behind alive must outlive the plugin, whose destructor still writes to it.
    EchoPlugin(BinaryMessenger& messenger, int* alive) : m_messenger(messenger), m_alive(alive)
    {
        ++*m_alive;
        m_messenger.setMessageHandler(QStringLiteral("echo"), [](const QByteArray& message, BinaryMessenger::Reply reply) {
            QByteArray reversed(message);
            std::reverse(reversed.begin(), reversed.end());
            reply(reversed);
        });
        // Captures nothing of the plugin, so it can stay registered after the destructor, which
        // withdraws only "echo".
        m_messenger.setMessageHandler(QStringLiteral("other"), [](const QByteArray&, BinaryMessenger::Reply reply) {
            reply(QByteArrayLiteral("other"));
        });
    }
    ~EchoPlugin() override
    {
        // As the real plugin does: its handler goes with it.
        m_messenger.setMessageHandler(QStringLiteral("echo"), {});
        --*m_alive;
    }

private:
    BinaryMessenger& m_messenger;
    int* m_alive;
};

// Sends a message and runs an event loop until the reply comes.
std::optional<QByteArray> ask(BinaryMessenger& app, const QString& channel, const QByteArray& message)
{
    std::optional<QByteArray> answer;
    QEventLoop loop;
    app.send(channel, message, [&](const QByteArray& reply) {
        answer = reply;
        loop.quit();
    });
    // Ends the wait after five seconds without a reply. The result is then nullopt, which does not
    // compare equal to the empty QByteArray of an unhandled message.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    return answer;
}

} // namespace

TEST(LazyPluginChannel, MakesThePluginOnTheFirstMessageAndPassesEveryMessageToIt)
{
    InProcessMessenger messenger;
    int made = 0;
    int alive = 0;
    {
        // Leaving this block destroys the window, which deletes its child channel, which deletes
        // the plugin; the counters are declared outside to be read afterwards.
        QObject window;
        auto* channel = new LazyPluginChannel(
            messenger.hostSide(), QStringLiteral("echo"),
            [&](BinaryMessenger& side, QObject*) {
                ++made;
                return new EchoPlugin(side, &alive);
            },
            &window);
        EXPECT_FALSE(channel->isLoaded());
        EXPECT_EQ(made, 0);

        EXPECT_EQ(ask(messenger.appSide(), QStringLiteral("echo"), "abc"), QByteArray("cba"));
        EXPECT_TRUE(channel->isLoaded());
        EXPECT_EQ(ask(messenger.appSide(), QStringLiteral("echo"), "xyz"), QByteArray("zyx"));
        // Still one after two messages: the second reused the plugin.
        EXPECT_EQ(made, 1);
        // The plugin's other channels are set on the messenger itself.
        EXPECT_EQ(ask(messenger.appSide(), QStringLiteral("other"), "?"), QByteArray("other"));
        EXPECT_EQ(alive, 1);
    }
    // The window took the channel and the plugin with it.
    EXPECT_EQ(alive, 0);
    // The channel has withdrawn its handler, so the empty reply now comes from the messenger
    // itself.
    EXPECT_EQ(ask(messenger.appSide(), QStringLiteral("echo"), "abc"), QByteArray());
}

TEST(LazyPluginChannel, APluginThatCannotBeMadeLeavesItsMessagesUnhandled)
{
    // The failures it drives are logged where they are handled.
    const quorvane::testing::ExpectedWarning expectedWarning(QStringLiteral("The plugin of echo could not be made:"));
    InProcessMessenger messenger;
    int attempts = 0;
    QObject window;
    // Owned by window, which is declared after attempts and so goes before the counter the factory
    // refers to.
    new LazyPluginChannel(
        messenger.hostSide(), QStringLiteral("echo"),
        [&](BinaryMessenger&, QObject*) -> QObject* {
            ++attempts;
            // Reaches deliver as a std::exception, which logs it and sets m_failed.
            throw EngineUnavailableError(QStringLiteral("The component quorvane_echo could not be loaded: missing"));
        },
        &window);
    EXPECT_EQ(ask(messenger.appSide(), QStringLiteral("echo"), "abc"), QByteArray());
    // The second message finds m_failed set and gets its empty reply without another attempt, so
    // attempts stays at 1.
    EXPECT_EQ(ask(messenger.appSide(), QStringLiteral("echo"), "abc"), QByteArray());
    EXPECT_EQ(attempts, 1);
}
