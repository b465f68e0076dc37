/*
 * Registers deliver on the real messenger at construction and runs the factory only when the first
 * message arrives. The plugin gets m_pluginSide as its messenger, which keeps the handler for
 * m_channel, so deliver stays the registered receiver and passes each message on.
 */
#include "LazyPluginChannel.h"

#include <QDebug>

#include <exception>

namespace quorvane {

void LazyPluginChannel::PluginSide::send(const QString& channel, const QByteArray& message, Reply onReply)
{
    m_messenger.send(channel, message, std::move(onReply));
}

void LazyPluginChannel::PluginSide::setMessageHandler(const QString& channel, MessageHandler handler)
{
    // Kept here so that the constructor's own registration on the real messenger stays in place.
    if (channel == m_channel)
        this->handler = std::move(handler);
    else
        m_messenger.setMessageHandler(channel, std::move(handler));
}

LazyPluginChannel::LazyPluginChannel(BinaryMessenger& messenger, const QString& channel, Factory factory, QObject* parent)
    : QObject(parent), m_messenger(messenger), m_channel(channel), m_factory(std::move(factory)), m_pluginSide(messenger, channel)
{
    m_messenger.setMessageHandler(m_channel, [this](const QByteArray& message, BinaryMessenger::Reply reply) {
        deliver(message, std::move(reply));
    });
}

LazyPluginChannel::~LazyPluginChannel()
{
    // The registered lambda captures this, so it is withdrawn before anything is torn down.
    m_messenger.setMessageHandler(m_channel, {});
    // Before the messenger side it was made on goes.
    delete m_plugin;
}

void LazyPluginChannel::deliver(const QByteArray& message, BinaryMessenger::Reply reply)
{
    if (!m_plugin && !m_failed) {
        try {
            // Passed a null owner, because the destructor deletes the plugin itself.
            m_plugin = m_factory(m_pluginSide, nullptr);
        } catch (const std::exception& error) {
            // Told once; every call then goes unhandled, as without the plugin.
            m_failed = true;
            qWarning().noquote() << "The plugin of" << m_channel << "could not be made:" << error.what();
        }
    }
    // Reached after a failed factory, and also when the plugin set no handler for this channel.
    if (!m_pluginSide.handler) {
        reply(QByteArray());
        return;
    }
    m_pluginSide.handler(message, std::move(reply));
}

} // namespace quorvane
