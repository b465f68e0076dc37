// The two framings of Phoenix channel messages and what the parser refuses.
#include "realtime/PhoenixMessage.h"

#include <gtest/gtest.h>

namespace quorvane::backend::realtime {
namespace {

using Framing = PhoenixMessage::Framing;

TEST(PhoenixMessageTest, parsesAndWritesBothFramings)
{
    QString error;
    const auto object = PhoenixMessage::parse(
        R"({"topic":"realtime:a","event":"phx_join","payload":{"x":1},"ref":"2","join_ref":"1"})", Framing::Object, &error);
    ASSERT_TRUE(object) << error.toStdString();
    EXPECT_EQ(object->topic, QStringLiteral("realtime:a"));
    EXPECT_EQ(object->event, QStringLiteral("phx_join"));
    EXPECT_EQ(object->payload, Json::parse(R"({"x":1})"));
    EXPECT_EQ(object->ref, "2");
    EXPECT_EQ(object->joinRef, "1");
    // The object form is compared after parsing, because the order of keys in the text carries no
    // meaning. The array form further down is compared byte for byte.
    EXPECT_EQ(Json::parse(object->serialize(Framing::Object).toStdString()),
              Json::parse(R"({"topic":"realtime:a","event":"phx_join","payload":{"x":1},"ref":"2","join_ref":"1"})"));

    // Array positions are join_ref, ref, topic, event, payload. So "1" is the join reference and
    // "2" the message reference, the opposite of the order in which the object literal above lists
    // them.
    const auto array = PhoenixMessage::parse(R"(["1","2","realtime:a","phx_join",{"x":1}])", Framing::Array, &error);
    ASSERT_TRUE(array) << error.toStdString();
    EXPECT_EQ(array->topic, object->topic);
    EXPECT_EQ(array->joinRef, "1");
    EXPECT_EQ(array->serialize(Framing::Array), QByteArray(R"(["1","2","realtime:a","phx_join",{"x":1}])"));

    // Missing refs and payload are null and {}.
    const auto bare = PhoenixMessage::parse(R"({"topic":"phoenix","event":"heartbeat"})", Framing::Object, &error);
    ASSERT_TRUE(bare);
    EXPECT_TRUE(bare->ref.is_null());
    EXPECT_EQ(bare->payload, Json::object());
}

TEST(PhoenixMessageTest, refusesMalformedFrames)
{
    struct Case
    {
        const char *frame;
        Framing framing;
    };
    // Two of these frames are well formed and are refused only because they are paired with the
    // other framing: the parser goes by the framing it is given and does not detect it from the
    // text. The four-element array fails for its missing payload, which in object framing may be
    // left out.
    const Case cases[] = {
        {"not json", Framing::Object},
        {R"(["1","2","t","e",{}])", Framing::Object},
        {R"({"topic":1,"event":"e"})", Framing::Object},
        {R"({"topic":"t"})", Framing::Object},
        {R"({"topic":"t","event":"e","ref":{}})", Framing::Object},
        {R"({"topic":"t","event":"e"})", Framing::Array},
        {R"(["1","2","t","e"])", Framing::Array},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.frame);
        QString error;
        EXPECT_FALSE(PhoenixMessage::parse(c.frame, c.framing, &error));
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(PhoenixMessageTest, versionsSpoken)
{
    // A client that names no version gets the object framing, the same as 1.0.0.
    EXPECT_EQ(PhoenixMessage::framingForVersion(QString()), Framing::Object);
    EXPECT_EQ(PhoenixMessage::framingForVersion(QStringLiteral("1.0.0")), Framing::Object);
    EXPECT_EQ(PhoenixMessage::framingForVersion(QStringLiteral("2.0.0")), Framing::Array);
    // The result can be empty, which is how an unknown version is told apart from both framings.
    EXPECT_FALSE(PhoenixMessage::framingForVersion(QStringLiteral("3.0.0")));
}

} // namespace
} // namespace quorvane::backend::realtime
