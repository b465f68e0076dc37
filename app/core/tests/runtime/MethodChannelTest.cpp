/*
 * Tests the binary message format and the method calls built on it, from single bytes up to calls
 * between two sides in one process. The codec tests compare encoded values with bytes written by
 * hand, decode them again, and feed in broken messages. The method codec adds the call and reply
 * envelopes around such values. The channel tests send calls from the app side of an
 * InProcessMessenger to the host side, where a handler answers through a MethodResult. Delivery
 * needs a running event loop, so these tests wait with runTask or QTest::qWaitFor.
 */
#include "core/runtime/InProcessMessenger.h"
#include "core/runtime/MethodChannel.h"
#include "core/runtime/StandardMessageCodec.h"
#include "core/runtime/StandardMethodCodec.h"
#include "testing/RunTask.h"
#include "testing/ExpectedWarnings.h"

#include <QTest>
#include <gtest/gtest.h>

#include <limits>

using namespace quorvane;
using quorvane::testing::runTask;

namespace {

// Takes int so that values such as 0xff can be listed without a cast, where a list of char would
// refuse them as narrowing.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

QByteArray zeros(int count)
{
    return QByteArray(count, '\0');
}

} // namespace

TEST(StandardMessageCodec, EncodesTheDocumentedBytes)
{
    const double pi = 3.14159265358979311599796346854;
    // The double's eight bytes with the lowest first. All multi-byte numbers in the format are in
    // this order.
    const QByteArray piBytes = bytes({0x18, 0x2d, 0x44, 0x54, 0xfb, 0x21, 0x09, 0x40});
    // A value starts with its type byte, and texts, lists and maps follow it with a size. Float64
    // values and typed lists wider than a byte are padded with zeros to their element size,
    // counted from the start of the message. A lone float64 has its type at offset 0, so seven
    // zeros bring it to offset 8. In the mixed list the type byte sits at offset 9, so six zeros
    // bring the number to 16. Single int32 and int64 values get no padding.
    struct Case {
        const char* name;
        ChannelValue value;
        QByteArray encoded;
    } cases[] = {
        {"null", {}, bytes({0x00})},
        {"true", true, bytes({0x01})},
        {"false", false, bytes({0x02})},
        {"int32", std::int32_t(1), bytes({0x03, 0x01, 0, 0, 0})},
        {"negative int32", std::int32_t(-1), bytes({0x03, 0xff, 0xff, 0xff, 0xff})},
        {"int64", std::int64_t(0x0123456789abcdef), bytes({0x04, 0xef, 0xcd, 0xab, 0x89, 0x67, 0x45, 0x23, 0x01})},
        {"float64 aligned to 8", pi, bytes({0x06}) + zeros(7) + piBytes},
        {"string", "hello world", bytes({0x07, 0x0b}) + "hello world"},
        {"UTF-8 string", QStringLiteral("h\u263Aw"), bytes({0x07, 0x05, 'h', 0xe2, 0x98, 0xba, 'w'})},
        {"uint8 list", bytes({0xba, 0x5e, 0xba, 0x11}), bytes({0x08, 0x04, 0xba, 0x5e, 0xba, 0x11})},
        {"int32 list aligned to 4", std::vector<std::int32_t>{1, -2},
         bytes({0x09, 0x02, 0, 0, 0x01, 0, 0, 0, 0xfe, 0xff, 0xff, 0xff})},
        {"int64 list aligned to 8", std::vector<std::int64_t>{1}, bytes({0x0a, 0x01}) + zeros(6) + bytes({1, 0, 0, 0, 0, 0, 0, 0})},
        {"float32 list aligned to 4", std::vector<float>{1.0f}, bytes({0x0e, 0x01, 0, 0, 0, 0, 0x80, 0x3f})},
        {"float64 list aligned to 8", std::vector<double>{1.0}, bytes({0x0b, 0x01}) + zeros(6) + bytes({0, 0, 0, 0, 0, 0, 0xf0, 0x3f})},
        {"list with alignment inside", ChannelValue::List{"hello", pi, std::int32_t(47), ChannelValue::List{std::int32_t(-42), "nested"}},
         bytes({0x0c, 0x04, 0x07, 0x05}) + "hello" + bytes({0x06}) + zeros(6) + piBytes + bytes({0x03, 0x2f, 0, 0, 0})
             + bytes({0x0c, 0x02, 0x03, 0xd6, 0xff, 0xff, 0xff, 0x07, 0x06}) + "nested"},
        {"map", ChannelValue::Map{{"a", std::int32_t(1)}, {std::int32_t(2), {}}},
         bytes({0x0d, 0x02, 0x07, 0x01, 'a', 0x03, 0x01, 0, 0, 0, 0x03, 0x02, 0, 0, 0, 0x00})},
        {"size 253 in one byte", QString(253, u'x'), bytes({0x07, 0xfd}) + QByteArray(253, 'x')},
        {"size 254 as 254 + uint16", QString(254, u'x'), bytes({0x07, 0xfe, 0xfe, 0x00}) + QByteArray(254, 'x')},
        {"size 65535 as 254 + uint16", QString(65535, u'x'), bytes({0x07, 0xfe, 0xff, 0xff}) + QByteArray(65535, 'x')},
        {"size 65536 as 255 + uint32", QString(65536, u'x'), bytes({0x07, 0xff, 0x00, 0x00, 0x01, 0x00}) + QByteArray(65536, 'x')},
    };
    // The first check prints at most 200 hex characters, about 66 bytes, to keep a failure
    // readable. The second compares everything, which matters for the long texts.
    for (const auto& c : cases) {
        EXPECT_EQ(StandardMessageCodec::encodeMessage(c.value).toHex(' ').left(200), c.encoded.toHex(' ').left(200)) << c.name;
        EXPECT_EQ(StandardMessageCodec::encodeMessage(c.value), c.encoded) << c.name;
        // Comparing the value also checks the type, because an int32 and an int64 of the same
        // number are not equal.
        EXPECT_EQ(StandardMessageCodec::decodeMessage(c.encoded), c.value) << c.name;
    }
    EXPECT_TRUE(StandardMessageCodec::decodeMessage(QByteArray()).isNull()) << "an empty message is null";
}

TEST(StandardMessageCodec, RoundTripsEveryKindNestedAndAtTheLimits)
{
    // Map keys can be any value, so a number, a list and null serve as keys next to texts. The
    // 300-letter Cyrillic text takes 600 bytes, which shows that the size counts UTF-8 bytes and
    // not characters.
    const ChannelValue value = ChannelValue::Map{
        {"scalars", ChannelValue::List{{}, true, false, std::numeric_limits<std::int32_t>::min(),
                                       std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int64_t>::min(),
                                       std::numeric_limits<std::int64_t>::max(), -0.0, 1e-310, std::numeric_limits<double>::infinity()}},
        {"texts", ChannelValue::List{"", QStringLiteral("Пловдив 🚚"), QString(300, u'ж')}},
        {"typed", ChannelValue::List{QByteArray(), QByteArray(70000, '\xff'), std::vector<std::int32_t>{},
                                     std::vector<std::int32_t>{std::numeric_limits<std::int32_t>::min(), 0, 7},
                                     std::vector<std::int64_t>{-1, std::numeric_limits<std::int64_t>::max()},
                                     std::vector<float>{0.5f, -1.25f}, std::vector<double>{}, std::vector<double>{2.5, -0.0}}},
        {std::int64_t(5), ChannelValue::Map{{ChannelValue::List{true}, ChannelValue::Map{}}}},
        {{}, ChannelValue::List{ChannelValue::List{ChannelValue::List{}}}},
    };
    // Every offset of the first value shifts the alignment of what follows.
    for (int prefix = 0; prefix < 8; ++prefix) {
        // Each true is one byte long, so prefixes of 0 to 7 place the value at every offset modulo
        // 8, the widest alignment there is.
        QByteArray message;
        for (int i = 0; i < prefix; ++i)
            StandardMessageCodec::writeValue(message, true);
        StandardMessageCodec::writeValue(message, value);
        // The Reader keeps its position across values, so padding is still counted from the start
        // of the whole message and not from the current value.
        StandardMessageCodec::Reader reader(message);
        for (int i = 0; i < prefix; ++i)
            EXPECT_EQ(reader.readValue(), ChannelValue(true));
        EXPECT_EQ(reader.readValue(), value) << "prefix " << prefix;
        EXPECT_TRUE(reader.atEnd());
    }
    EXPECT_FALSE(ChannelValue(std::int32_t(1)) == ChannelValue(std::int64_t(1)));
    EXPECT_EQ(value.find(u"texts")->get<ChannelValue::List>().size(), 3u);
    // A lookup by number needs the key's exact width: the key was stored as an int64, so it is
    // searched for as an int64.
    EXPECT_EQ(value.find(ChannelValue(std::int64_t(5)))->is<ChannelValue::Map>(), true);
}

TEST(StandardMessageCodec, RejectsMalformedMessagesWithClearErrors)
{
    // Builds 1000 lists of one element inside each other around a null, well beyond the limit of
    // 512. The limit keeps a short message from using up the stack through recursion.
    QByteArray deep;
    for (int i = 0; i < 1000; ++i)
        deep.append(bytes({0x0c, 0x01}));
    deep.append(char(0));
    // Offsets count from 0: in 0c 01 05 00 the list type and its size take offsets 0 and 1, so the
    // unknown type is at 2. The huge size claims 4294967295 elements with no bytes behind it, and
    // must be refused before memory for them is reserved. In the typed list, two int64 need 16
    // bytes from offset 8 but only one is there. The map of 0d 01 07 00 has an empty text as key
    // and then ends where the type byte of its value should be.
    struct Case {
        const char* name;
        QByteArray message;
        const char* error;
    } cases[] = {
        {"unknown type", bytes({0x0f}), "unknown type byte 15 at offset 0"},
        {"big integer type", bytes({0x0c, 0x01, 0x05, 0x00}), "unknown type byte 5 at offset 2"},
        {"truncated int32", bytes({0x03, 0x01}), "message ends at offset 2 inside an int32"},
        {"string past the end", bytes({0x07, 0x05, 'a'}), "inside a string"},
        {"invalid UTF-8", bytes({0x07, 0x02, 0xc3, 0x28}), "not valid UTF-8"},
        {"trailing bytes", bytes({0x00, 0x00}), "1 unexpected bytes after the value at offset 1"},
        {"huge list size", bytes({0x0c, 0xff, 0xff, 0xff, 0xff, 0xff}), "inside a list"},
        {"truncated size", bytes({0x07, 0xfe, 0x01}), "inside a size"},
        {"typed list without data", bytes({0x0a, 0x02, 0, 0, 0, 0, 0, 0, 1}), "inside an int64 list"},
        {"missing padding", bytes({0x06, 0, 0}), "inside alignment padding"},
        {"list missing an element", bytes({0x0c, 0x02, 0x00}), "inside a list"},
        {"bytes after a map", bytes({0x0d, 0x01, 0x00, 0x00, 0x00}), "1 unexpected bytes"},
        {"value missing in a map", bytes({0x0d, 0x01, 0x07, 0x00}), "inside a type byte"},
        {"nested too deep", deep, "nested deeper than 512"},
    };
    for (const auto& c : cases) {
        try {
            StandardMessageCodec::decodeMessage(c.message);
            // Not fatal, so the remaining rows are still tried when one message is accepted by
            // mistake.
            ADD_FAILURE() << c.name << ": no error";
        } catch (const ChannelCodecError& error) {
            EXPECT_NE(std::string(error.what()).find(c.error), std::string::npos) << c.name << ": " << error.what();
        }
    }
}

TEST(StandardMethodCodec, CallsAndEnvelopes)
{
    // A call is simply two values in a row, the method name and the arguments, with no count or
    // wrapper around them. A call without arguments still writes a null, as the activateWindow
    // check shows.
    const QByteArray call = StandardMethodCodec::encodeMethodCall({"foo", ChannelValue::Map{{"inputPath", "/tmp/a.heic"}}});
    EXPECT_EQ(call, bytes({0x07, 0x03}) + "foo" + bytes({0x0d, 0x01, 0x07, 0x09}) + "inputPath" + bytes({0x07, 0x0b}) + "/tmp/a.heic");
    const MethodCall decoded = StandardMethodCodec::decodeMethodCall(call);
    EXPECT_EQ(decoded.method, "foo");
    EXPECT_EQ(*decoded.arguments.find(u"inputPath"), ChannelValue("/tmp/a.heic"));
    EXPECT_EQ(StandardMethodCodec::encodeMethodCall({"activateWindow", {}}), bytes({0x07, 0x0e}) + "activateWindow" + bytes({0x00}));

    EXPECT_EQ(StandardMethodCodec::encodeSuccessEnvelope(std::int32_t(1)), bytes({0x00, 0x03, 0x01, 0, 0, 0}));
    // The envelope's leading byte counts for alignment. The type byte is at offset 1 here, so six
    // zeros follow, where the same double on its own needs seven.
    EXPECT_EQ(StandardMethodCodec::encodeSuccessEnvelope(1.0), bytes({0x00, 0x06}) + zeros(6) + bytes({0, 0, 0, 0, 0, 0, 0xf0, 0x3f}));
    EXPECT_EQ(StandardMethodCodec::decodeEnvelope(bytes({0x00, 0x01})), ChannelValue(true));
    // An error envelope is the byte 1 followed by code, message and details as three values.
    const QByteArray error = StandardMethodCodec::encodeErrorEnvelope("conversion_failed", QStringLiteral("no file"), std::int32_t(7));
    EXPECT_EQ(error, bytes({0x01, 0x07, 0x11}) + "conversion_failed" + bytes({0x07, 0x07}) + "no file" + bytes({0x03, 0x07, 0, 0, 0}));
    try {
        StandardMethodCodec::decodeEnvelope(error);
        ADD_FAILURE() << "no PlatformError";
    } catch (const PlatformError& e) {
        EXPECT_EQ(e.code(), "conversion_failed");
        EXPECT_EQ(e.message(), QStringLiteral("no file"));
        EXPECT_EQ(e.details(), ChannelValue(std::int32_t(7)));
    }
    // A peer's stack trace after the details is accepted; a null message too.
    EXPECT_THROW(StandardMethodCodec::decodeEnvelope(bytes({0x01, 0x07, 0x01, 'e', 0x00, 0x00, 0x07, 0x01, 's'})), PlatformError);

    const QByteArray malformed[] = {
        bytes({0x03, 0x01, 0, 0, 0, 0x00}),                     // the method name is not a string
        bytes({0x07, 0x01, 'f', 0x00, 0x00}),                   // bytes after the arguments
        bytes({0x07, 0x01, 'f'}),                               // no arguments
    };
    for (const auto& message : malformed)
        EXPECT_THROW(StandardMethodCodec::decodeMethodCall(message), ChannelCodecError) << message.toHex().constData();
    // In order: no bytes at all, an unknown leading byte, a byte left over after a success value,
    // a code that is a number, a message that is a truth value, and a stack trace that is a truth
    // value.
    const QByteArray badEnvelopes[] = {
        QByteArray(), bytes({0x02}), bytes({0x00, 0x00, 0x00}), bytes({0x01, 0x03, 1, 0, 0, 0, 0x00, 0x00}),
        bytes({0x01, 0x07, 0x01, 'e', 0x01, 0x00}), bytes({0x01, 0x07, 0x01, 'e', 0x00, 0x00, 0x01}),
    };
    for (const auto& envelope : badEnvelopes)
        EXPECT_THROW(StandardMethodCodec::decodeEnvelope(envelope), ChannelCodecError) << envelope.toHex().constData();
}

// Both channels carry the same name on opposite sides of one messenger, which is what connects
// them. The messenger is declared first so that it is built before the channels and destroyed
// after them.
class MethodChannelTest : public ::testing::Test {
protected:
    InProcessMessenger messenger;
    MethodChannel host{QStringLiteral("org.quorvane/desktop_runtime"), messenger.hostSide()};
    MethodChannel app{QStringLiteral("org.quorvane/desktop_runtime"), messenger.appSide()};
};

TEST_F(MethodChannelTest, CallsAreAnsweredWithSuccessErrorOrNotImplemented)
{
    // The failures it drives are logged where they are handled.
    const quorvane::testing::ExpectedWarning expectedWarning1(QStringLiteral("A second reply to method later on channel"));
    const quorvane::testing::ExpectedWarning expectedWarning2(QStringLiteral("Method later on channel org.quorvane/desktop_runtime was left unanswered"));
    std::vector<QString> received;
    std::optional<MethodResult> later;
    // The handler may answer at once or keep a copy of the result and answer later. Each branch
    // stands for one way a call can end.
    host.setMethodCallHandler([&](const MethodCall& call, MethodResult result) {
        received.push_back(call.method);
        if (call.method == "activateWindow")
            result.success(true);
        else if (call.method == "echo")
            result.success(call.arguments);
        else if (call.method == "fail")
            result.error("conversion_failed", QStringLiteral("Platform returned null result"));
        else if (call.method == "later")
            later = result;
        else if (call.method == "throw")
            throw std::runtime_error("handler broke");
        else
            result.notImplemented();
    });

    EXPECT_EQ(runTask(app.invokeMethod("activateWindow")), ChannelValue(true));
    const ChannelValue arguments = ChannelValue::Map{{"inputPath", "a.heic"}, {"compressionLevel", std::int32_t(6)},
                                                     {"preserveMetadata", true}, {"bytes", QByteArray("\x89PNG")}};
    EXPECT_EQ(runTask(app.invokeMethod("echo", arguments)), arguments);
    try {
        runTask(app.invokeMethod("fail"));
        ADD_FAILURE();
    } catch (const PlatformError& error) {
        EXPECT_EQ(error.code(), "conversion_failed");
        EXPECT_EQ(error.message(), QStringLiteral("Platform returned null result"));
        EXPECT_TRUE(error.details().isNull());
    }
    try {
        // Method names are compared with their case, so this one matches no branch and ends in
        // notImplemented.
        runTask(app.invokeMethod("ActivateWindow"));
        ADD_FAILURE();
    } catch (const MethodNotImplementedError& error) {
        EXPECT_STREQ(error.what(), "No implementation found for method ActivateWindow on channel org.quorvane/desktop_runtime");
    }
    try {
        // An exception from the handler does not reach the messenger's loop. The caller gets it as
        // an error with the code "error" and the exception's text as message.
        runTask(app.invokeMethod("throw"));
        ADD_FAILURE();
    } catch (const PlatformError& error) {
        EXPECT_EQ(error.code(), "error");
        EXPECT_EQ(error.message(), QStringLiteral("handler broke"));
    }

    auto pending = app.invokeMethod("later");
    // The call must have reached the handler before later can be used. At that point it has been
    // delivered but not answered, so the task is not ready.
    EXPECT_TRUE(QTest::qWaitFor([&] { return later.has_value(); }));
    EXPECT_FALSE(pending.isReady());
    later->success("done");
    // The first answer stands. The second one only causes the warning expected at the top of the
    // test.
    later->success("twice"); // ignored
    EXPECT_EQ(runTask(std::move(pending)), ChannelValue("done"));

    // A result dropped without an answer answers "not implemented" instead of leaving the caller waiting.
    auto dropped = app.invokeMethod("later");
    // Waiting for later to hold a value would not work, as it still holds the result of the
    // earlier call. This is the seventh call counted from the start of the test: activateWindow,
    // echo, fail, ActivateWindow, throw and later twice.
    EXPECT_TRUE(QTest::qWaitFor([&] { return received.size() == 7; }));
    later.reset();
    EXPECT_THROW(runTask(std::move(dropped)), MethodNotImplementedError);
}

TEST_F(MethodChannelTest, UnhandledChannelsAndUndecodableCallsAnswerNotImplemented)
{
    // The failures it drives are logged where they are handled.
    const quorvane::testing::ExpectedWarning expectedWarning(QStringLiteral("Unable to construct method call from message on channel"));
    // Nothing on the host side has a handler for this name, and the caller is told so instead of
    // waiting forever.
    MethodChannel plugin(QStringLiteral("morvelix"), messenger.appSide());
    EXPECT_THROW(runTask(plugin.invokeMethod("convert")), MethodNotImplementedError);

    bool called = false;
    host.setMethodCallHandler([&](const MethodCall&, MethodResult result) {
        called = true;
        result.success();
    });
    // The optional tells a reply that has not come yet from one that came without bytes. Empty
    // bytes are how "not implemented" looks on the wire.
    std::optional<QByteArray> reply;
    // Sent past MethodChannel, which would not write such a call. The bytes are an int32 with the
    // value 1 where the method name should be a text, so decoding fails before the handler is
    // reached.
    messenger.appSide().send(host.name(), QByteArray::fromHex("0301000000"), [&](const QByteArray& r) { reply = r; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return reply.has_value(); }));
    EXPECT_TRUE(reply->isEmpty());
    EXPECT_FALSE(called);
}

TEST_F(MethodChannelTest, ValuesAreCopiedAndCallsOutliveTheCallingChannel)
{
    QByteArray seen;
    std::optional<MethodResult> later;
    host.setMethodCallHandler([&](const MethodCall& call, MethodResult result) {
        seen = call.arguments.get<QByteArray>();
        later = result;
    });
    QByteArray payload("original");
    auto caller = std::make_unique<MethodChannel>(QStringLiteral("org.quorvane/desktop_runtime"), messenger.appSide());
    auto task = caller->invokeMethod("store", payload);
    // Changed after the call was made but before the answer, to show that the call carries its own
    // content.
    payload[0] = 'X';
    // The calling channel is gone while its call is still open. The task has to finish without it,
    // so it must not depend on the channel object.
    caller.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return later.has_value(); }));
    EXPECT_EQ(seen, QByteArray("original"));
    QByteArray answer("answer");
    later->success(answer);
    // The same rule holds for the way back: changing the buffer after success does not alter the
    // answer.
    answer[0] = 'X';
    EXPECT_EQ(runTask(std::move(task)), ChannelValue(QByteArray("answer")));
}
