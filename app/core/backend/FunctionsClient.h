#pragma once

// The server functions (/functions/v1/NAME): a JSON body in, the answer decoded by its type.
// An answer outside 200..299 fails with FunctionException.

#include "core/runtime/Json.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;

struct FunctionResponse {
    int status = 0;
    QByteArray contentType;
    // JSON answers decoded; an empty body is "", any other text answer its text; binary answers
    // (octet-stream, event-stream) leave it null and keep their bytes in `body`.
    Json data;
    QByteArray body;
};

class FunctionsClient {
public:
    explicit FunctionsClient(BackendClient& backend) : m_backend(backend) {}

    QCoro::Task<FunctionResponse> invoke(QString name, Json body = Json::object());

    // How an answer body is decoded, by its content type.
    static Json decodeBody(const QByteArray& contentType, const QByteArray& body);

private:
    BackendClient& m_backend;
};

} // namespace quorvane
