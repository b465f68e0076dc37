// The response writer: what reaches the wire, and what never does.
#include "http/HttpResponse.h"
#include "testing/ExpectedWarnings.h"

#include <gtest/gtest.h>

namespace quorvane::backend {
namespace {

// The first argument of serialize decides the connection line: with false the answer ends in
// "Connection: close", with true no such line appears. Content-Length counts body bytes, 7 for
// {"a":1}, and a 204 carries neither a length nor a body.
TEST(ResponseWriter, framesTheAnswerWithItsLengthAndClose)
{
    HttpResponse response = HttpResponse::json(201, QByteArray(R"({"a":1})"));
    response.setHeader("Location", "/x");
    EXPECT_EQ(response.serialize(false, false),
              "HTTP/1.1 201 Created\r\nContent-Type: application/json; charset=utf-8\r\nLocation: /x\r\n"
              "Content-Length: 7\r\nConnection: close\r\n\r\n{\"a\":1}");
    EXPECT_EQ(HttpResponse::empty(204).serialize(true, false), "HTTP/1.1 204 No Content\r\n\r\n");
}

TEST(ResponseWriter, aHeaderWithALineBreakNeverReachesTheWire)
{
    // The failures it drives are logged where they are handled.
    const quorvane::testing::ExpectedWarning expectedWarning(QStringLiteral("refusing to send header "));
    // The values cover CRLF, a bare LF, a bare CR and a NUL. The last needs its explicit length of
    // 3, because the array would otherwise end at the NUL and hold just "a".
    for (const QByteArray &value : {QByteArray("a\r\nSet-Cookie: x=1"), QByteArray("a\nb"), QByteArray("a\rb"),
                                    QByteArray("a\0b", 3)}) {
        HttpResponse response = HttpResponse::json(200, QByteArray("{}"));
        response.setHeader("Location", value);
        const QByteArray wire = response.serialize(true, false);
        // The whole answer turns into a 500; dropping the header and still sending the 200 would
        // not pass.
        EXPECT_TRUE(wire.startsWith("HTTP/1.1 500 ")) << wire.constData();
        EXPECT_FALSE(wire.contains("Set-Cookie"));
        EXPECT_FALSE(wire.contains("Location"));
    }
    // Header names are held to the same rule as values.
    HttpResponse badName = HttpResponse::json(200, QByteArray("{}"));
    badName.setHeader("X-A\r\nX-B", "1");
    EXPECT_TRUE(badName.serialize(true, false).startsWith("HTTP/1.1 500 "));
}

} // namespace
} // namespace quorvane::backend
