// The preview's render queue with a fake builder whose renders the test finishes by hand: reuse of
// the last bytes, joined renders, overtaken and forced calls, failures and dispose.

#include "finance/preview/LivePreviewRenderer.h"
#include "core/runtime/DetachedTask.h"
#include "testing/RunTask.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::runTask;

// Renders that end when the test says so, each with its own bytes.
class FakeBuilder {
public:
    // Gives a builder that counts its run, opens a gate and waits there until finish() is called.
    // The coroutine reads bytes through the lambda after that wait, so both the builder and this
    // object must live until the render has ended.
    LivePreviewRenderer<QString>::Builder make(QByteArray bytes)
    {
        return [this, bytes]() -> QCoro::Task<std::optional<QByteArray>> {
            ++runs;
            // Shared because the list needs it to open the gate while the waiting coroutine still
            // uses it.
            auto promise = std::make_shared<QPromise<void>>();
            promise->start();
            gates.append(promise);
            co_await promise->future();
            // The bytes choose the outcome: "fail" throws, empty bytes give a render without a
            // result, and others are returned as they are.
            if (bytes == "fail")
                throw std::runtime_error("layout failed");
            if (bytes.isEmpty())
                co_return std::nullopt;
            co_return bytes;
        };
    }
    // The index counts builder runs, not calls. A call that joins a render or is answered from the
    // last bytes adds no gate.
    void finish(int index) { gates.at(index)->finish(); }
    int runs = 0;
    QList<std::shared_ptr<QPromise<void>>> gates;
};

// The result stays empty until the renderer has answered, which tells a waiting call from a
// finished one.
struct Collected {
    std::optional<LivePreviewResult> result;
};

// Starts a call and returns at once, so that a test can have several under way. The renderer is
// held by reference and must outlive them.
std::shared_ptr<Collected> call(LivePreviewRenderer<QString>& renderer, QString key,
    LivePreviewRenderer<QString>::Builder builder, bool force = false)
{
    auto out = std::make_shared<Collected>();
    // The lambda captures nothing and takes everything as parameters: the closure is gone after
    // this statement, while parameters live on in the coroutine's frame.
    detail::detachSelfContained([](LivePreviewRenderer<QString>& r, QString k, LivePreviewRenderer<QString>::Builder b, bool f,
        std::shared_ptr<Collected> o) -> QCoro::Task<> { o->result = co_await r.renderPdfLivePreview(k, b, f); }(
        renderer, std::move(key), std::move(builder), force, out));
    return out;
}

// Opening a gate resumes the waiting coroutine through the event loop, so results may be read only
// after this.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

TEST(LivePreviewRendererTest, OvertakenRenderIsNotCurrentAndDoesNotReplaceTheLastBytes)
{
    LivePreviewRenderer<QString> renderer;
    FakeBuilder fake;
    auto first = call(renderer, u"a"_s, fake.make("A"));
    auto second = call(renderer, u"b"_s, fake.make("B"));
    // The second render ends first, so the first one comes back when newer bytes are already
    // stored.
    fake.finish(1);
    settle();
    ASSERT_TRUE(second->result);
    EXPECT_TRUE(second->result->isCurrent);
    EXPECT_EQ(second->result->bytes, QByteArray("B"));
    fake.finish(0);
    settle();
    ASSERT_TRUE(first->result);
    EXPECT_FALSE(first->result->isCurrent) << "the first call finished last";
    EXPECT_EQ(renderer.lastBytes(), QByteArray("B"));

    // An unchanged key is answered from the last bytes without rendering.
    const LivePreviewResult again = runTask(renderer.renderPdfLivePreview(u"b"_s, fake.make("X")));
    // The builder for "X" must not run: it would raise the count to 3 and wait at a gate that
    // nobody opens.
    EXPECT_TRUE(again.isCurrent);
    EXPECT_EQ(again.bytes, QByteArray("B"));
    EXPECT_EQ(fake.runs, 2);
}

TEST(LivePreviewRendererTest, EqualKeyJoinsTheRenderInFlightAndForceStartsANewOne)
{
    LivePreviewRenderer<QString> renderer;
    FakeBuilder fake;
    auto first = call(renderer, u"k"_s, fake.make("one"));
    auto joined = call(renderer, u"k"_s, fake.make("never"));
    EXPECT_EQ(fake.runs, 1) << "the builder runs once for equal keys";
    // Forcing skips the join despite the equal key, and as the latest call it overtakes both
    // earlier ones.
    auto forced = call(renderer, u"k"_s, fake.make("two"), true);
    EXPECT_EQ(fake.runs, 2);
    fake.finish(0);
    settle();
    EXPECT_FALSE(first->result->isCurrent);
    EXPECT_FALSE(joined->result->isCurrent);
    EXPECT_EQ(joined->result->bytes, QByteArray("one"));
    // The old render's end did not remove the forced one: a new equal call joins it.
    auto joinsForced = call(renderer, u"k"_s, fake.make("never"));
    EXPECT_EQ(fake.runs, 2);
    fake.finish(1);
    settle();
    // Being current belongs to the call, not to the render: both calls share the bytes "two", but
    // only the later one is current.
    EXPECT_FALSE(forced->result->isCurrent);
    EXPECT_TRUE(joinsForced->result->isCurrent);
    EXPECT_EQ(joinsForced->result->bytes, QByteArray("two"));
}

TEST(LivePreviewRendererTest, FailuresEmptyRendersAndDispose)
{
    LivePreviewRenderer<QString> renderer;
    FakeBuilder fake;
    auto good = call(renderer, u"a"_s, fake.make("A"));
    fake.finish(0);
    settle();
    auto empty = call(renderer, u"b"_s, fake.make(""));
    fake.finish(1);
    settle();
    // A render without bytes still counts as the current answer; it just doesn't replace what is
    // stored.
    EXPECT_TRUE(empty->result->isCurrent);
    EXPECT_FALSE(empty->result->bytes);
    EXPECT_EQ(renderer.lastBytes(), QByteArray("A")) << "no bytes keep the previous PDF";
    auto failed = call(renderer, u"c"_s, fake.make("fail"));
    fake.finish(2);
    settle();
    // The builder's exception arrives as an error in the result instead of leaving the call.
    EXPECT_TRUE(failed->result->isCurrent);
    EXPECT_TRUE(failed->result->error);

    auto running = call(renderer, u"d"_s, fake.make("D"));
    // Disposes while the fourth render still waits. That render may finish afterwards, but its
    // call is no longer current.
    renderer.dispose();
    fake.finish(3);
    settle();
    EXPECT_FALSE(running->result->isCurrent);
    // Key "a" is the one the stored bytes "A" came from, so without dispose they could have
    // answered it. Instead the builder runs a fifth time, and its bytes are neither current nor
    // stored.
    auto after = call(renderer, u"a"_s, fake.make("E"));
    EXPECT_EQ(fake.runs, 5) << "after dispose nothing is reused";
    fake.finish(4);
    settle();
    EXPECT_FALSE(after->result->isCurrent);
    EXPECT_FALSE(renderer.lastBytes());
}

} // namespace
} // namespace quorvane
