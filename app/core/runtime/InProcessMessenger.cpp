/*
 * Joins two endpoints so that a send on one runs the peer's handler on a later turn of the event
 * loop, and the reply returns to the sender the same way. Both endpoints queue their calls on one
 * context object owned by the messenger, whose destruction discards what is still queued.
 */
#include "core/runtime/InProcessMessenger.h"

#include <QDebug>
#include <QPointer>

namespace quorvane {

class InProcessMessenger::Endpoint final : public BinaryMessenger {
public:
    explicit Endpoint(QObject* context) : m_context(context) {}

    void send(const QString& channel, const QByteArray& message, Reply onReply) override
    {
        Endpoint* peer = m_peer;
        QPointer<QObject> context = m_context;
        QMetaObject::invokeMethod(
            m_context,
            [peer, context, channel, message, onReply = std::move(onReply)]() mutable {
                // The reply crosses back through the event loop as well, once.
                auto replied = std::make_shared<bool>(false);
                // Copies of the reply share `replied`, so only the first call through any of them
                // gets through.
                Reply reply = [context, channel, replied, onReply = std::move(onReply)](const QByteArray& bytes) {
                    if (*replied) {
                        qWarning().noquote() << "A second reply on channel" << channel << "was ignored";
                        return;
                    }
                    *replied = true;
                    // A handler may keep the reply and call it after the messenger is gone; the
                    // QPointer is null by then.
                    if (!context)
                        return;
                    QMetaObject::invokeMethod(context.data(), [onReply, bytes] { if (onReply) onReply(bytes); },
                                              Qt::QueuedConnection);
                };
                // Looked up at delivery, not at send, so a handler set in between still gets the
                // message. The local copy stays valid if the handler replaces or removes itself
                // while running.
                const auto handler = peer->m_handlers.value(channel);
                // Without a handler the sender still gets an answer: empty bytes.
                if (handler)
                    handler(message, std::move(reply));
                else
                    reply(QByteArray());
            },
            Qt::QueuedConnection);
    }

    void setMessageHandler(const QString& channel, MessageHandler handler) override
    {
        if (handler)
            m_handlers.insert(channel, std::move(handler));
        else
            m_handlers.remove(channel);
    }

    Endpoint* m_peer = nullptr;

private:
    QObject* m_context;
    QHash<QString, MessageHandler> m_handlers;
};

InProcessMessenger::InProcessMessenger()
    : m_host(std::make_unique<Endpoint>(&m_context)), m_app(std::make_unique<Endpoint>(&m_context))
{
    // The peers can only be linked once both endpoints exist.
    m_host->m_peer = m_app.get();
    m_app->m_peer = m_host.get();
}

InProcessMessenger::~InProcessMessenger() = default;

BinaryMessenger& InProcessMessenger::hostSide()
{
    return *m_host;
}

BinaryMessenger& InProcessMessenger::appSide()
{
    return *m_app;
}

} // namespace quorvane
