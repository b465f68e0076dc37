#pragma once

#include "core/runtime/BinaryMessenger.h"
#include "core/runtime/ChannelErrors.h"
#include "core/runtime/ChannelValue.h"
#include "core/runtime/StandardMethodCodec.h"

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

// The reply to one incoming method call: exactly one of success, error or notImplemented. Copies
// share the one reply, so a handler may keep a copy and answer later, on the event loop's thread.
// If every copy is dropped unanswered, the call is answered "not implemented" so that the caller
// does not wait forever.
class MethodResult {
public:
    void success(const ChannelValue& result = {});
    void error(const QString& code, const std::optional<QString>& message = std::nullopt,
               const ChannelValue& details = {});
    void notImplemented();
    bool hasReplied() const;

private:
    friend class MethodChannel;
    struct State;
    explicit MethodResult(std::shared_ptr<State> state) : m_state(std::move(state)) {}
    void reply(const QByteArray& envelope);
    std::shared_ptr<State> m_state;
};

// A named channel of method calls with the standard method codec over a BinaryMessenger.
class MethodChannel {
public:
    using Handler = std::function<void(const MethodCall& call, MethodResult result)>;

    MethodChannel(QString name, BinaryMessenger& messenger);
    // Removes the handler this channel installed.
    ~MethodChannel();
    MethodChannel(const MethodChannel&) = delete;
    MethodChannel& operator=(const MethodChannel&) = delete;

    const QString& name() const { return m_name; }

    // Calls `method` on the other side. The task yields the result, or throws PlatformError for an
    // error reply, MethodNotImplementedError when nobody handles it, and ChannelCodecError for a
    // reply that cannot be read. The channel object may be destroyed while the call is in flight.
    QCoro::Task<ChannelValue> invokeMethod(QString method, ChannelValue arguments = {}) const;

    // Answers the calls that the other side makes on this channel; an empty handler removes it.
    // A message that is not a method call is answered "not implemented" without calling the
    // handler; an exception from the handler that has not replied yet becomes an error reply with
    // the code "error".
    void setMethodCallHandler(Handler handler);

private:
    QString m_name;
    BinaryMessenger& m_messenger;
    bool m_hasHandler = false;
};

} // namespace quorvane
