/*
 * Carries method calls both ways over a binary messenger. Outgoing calls are encoded, sent and
 * awaited in a coroutine that the reply callback resumes. Incoming messages are decoded and handed
 * to the handler with a MethodResult, whose copies share one State that lets a single reply
 * through. In both directions an empty reply means "not implemented".
 */
#include "core/runtime/MethodChannel.h"

#include <QDebug>

#include <coroutine>

namespace quorvane {

// ---- MethodResult ---------------------------------------------------------------------------

struct MethodResult::State {
    BinaryMessenger::Reply reply;
    QString channel;
    QString method;
    bool replied = false;

    // Runs when the last copy of the result goes, which is what makes dropping a result count as
    // an answer.
    ~State()
    {
        if (!replied && reply) {
            qWarning().noquote() << "Method" << method << "on channel" << channel
                                 << "was left unanswered; answering not implemented";
            reply(QByteArray());
        }
    }
};

void MethodResult::reply(const QByteArray& envelope)
{
    if (m_state->replied) {
        qWarning().noquote() << "A second reply to method" << m_state->method << "on channel" << m_state->channel
                             << "was ignored";
        return;
    }
    // Marked before the callback runs, so that a reply made from within it is ignored and the
    // destructor stays silent.
    m_state->replied = true;
    m_state->reply(envelope);
}

void MethodResult::success(const ChannelValue& result)
{
    reply(StandardMethodCodec::encodeSuccessEnvelope(result));
}

void MethodResult::error(const QString& code, const std::optional<QString>& message, const ChannelValue& details)
{
    reply(StandardMethodCodec::encodeErrorEnvelope(code, message, details));
}

void MethodResult::notImplemented()
{
    reply(QByteArray());
}

bool MethodResult::hasReplied() const
{
    return m_state->replied;
}

// ---- MethodChannel --------------------------------------------------------------------------

namespace {

// The meeting place of the reply callback and the waiting coroutine, whichever of them comes
// first.
struct PendingReply {
    std::optional<QByteArray> reply;
    std::coroutine_handle<> waiting;
};

// Holds a plain pointer: the frame keeps the reply alive, and g++ 12 mishandles awaiter
// temporaries with owning members.
struct ReplyAwaiter {
    PendingReply* pending;
    // True when the messenger answered during send itself; the coroutine then goes on without
    // suspending.
    bool await_ready() const noexcept { return pending->reply.has_value(); }
    void await_suspend(std::coroutine_handle<> waiting) noexcept { pending->waiting = waiting; }
    QByteArray await_resume() const { return *pending->reply; }
};

} // namespace

MethodChannel::MethodChannel(QString name, BinaryMessenger& messenger) : m_name(std::move(name)), m_messenger(messenger)
{
}

MethodChannel::~MethodChannel()
{
    // Only a channel that installed a handler clears it, so one used just for sending leaves alone
    // a handler that another object set under the same name.
    if (m_hasHandler)
        m_messenger.setMessageHandler(m_name, {});
}

QCoro::Task<ChannelValue> MethodChannel::invokeMethod(QString method, ChannelValue arguments) const
{
    // Everything that needs the channel happens before the first suspension.
    const QString channel = m_name;
    // Shared with the callback, so a reply that comes after the coroutine frame is gone still has
    // somewhere to land.
    auto pending = std::make_shared<PendingReply>();
    m_messenger.send(channel, StandardMethodCodec::encodeMethodCall({method, std::move(arguments)}),
                     [pending](const QByteArray& reply) {
                         // Stored before resuming, because await_resume reads it at once.
                         pending->reply = reply;
                         // Taking the handle out leaves none behind, so the coroutine cannot be
                         // resumed twice.
                         if (auto waiting = std::exchange(pending->waiting, {}))
                             waiting.resume();
                     });
    const QByteArray reply = co_await ReplyAwaiter{pending.get()};
    if (reply.isEmpty())
        throw MethodNotImplementedError(method, channel);
    co_return StandardMethodCodec::decodeEnvelope(reply);
}

void MethodChannel::setMethodCallHandler(Handler handler)
{
    // Noted before the handler is moved into the lambda below, which would leave it unspecified.
    m_hasHandler = bool(handler);
    if (!handler) {
        m_messenger.setMessageHandler(m_name, {});
        return;
    }
    // The lambda owns the name and the handler and does not refer to the channel object.
    m_messenger.setMessageHandler(
        m_name, [channel = m_name, handler = std::move(handler)](const QByteArray& message, BinaryMessenger::Reply reply) {
            MethodCall call;
            try {
                call = StandardMethodCodec::decodeMethodCall(message);
            } catch (const ChannelCodecError&) {
                qWarning().noquote() << "Unable to construct method call from message on channel " + channel;
                reply(QByteArray());
                return;
            }
            auto state = std::make_shared<MethodResult::State>();
            state->reply = std::move(reply);
            state->channel = channel;
            state->method = call.method;
            MethodResult result(state);
            try {
                handler(call, result);
            } catch (const std::exception& error) {
                // Once a reply has gone out, the exception is dropped, as the caller can get no
                // second answer. Otherwise the error uses up the reply, and a copy the handler
                // kept can no longer answer.
                if (!result.hasReplied())
                    result.error(QStringLiteral("error"), QString::fromUtf8(error.what()));
            }
        });
}

} // namespace quorvane
