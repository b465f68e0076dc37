#pragma once

// A plugin's channel answered from the start while the plugin itself is made on the first message:
// the plugin, and the libraries it loads, stay out of the application's start.

#include "core/runtime/BinaryMessenger.h"

#include <QObject>
#include <QString>

#include <functional>

namespace quorvane {

class LazyPluginChannel : public QObject {
public:
    // Makes the plugin on `messenger`, owned by `owner`; may throw (the message is then unhandled).
    using Factory = std::function<QObject*(BinaryMessenger& messenger, QObject* owner)>;

    LazyPluginChannel(BinaryMessenger& messenger, const QString& channel, Factory factory, QObject* parent);
    ~LazyPluginChannel() override;

    bool isLoaded() const { return m_plugin != nullptr; }

private:
    // What the plugin sees as its messenger: its handler for the channel is kept here, the rest
    // passes through.
    class PluginSide final : public BinaryMessenger {
    public:
        PluginSide(BinaryMessenger& messenger, const QString& channel) : m_messenger(messenger), m_channel(channel) {}
        void send(const QString& channel, const QByteArray& message, Reply onReply) override;
        void setMessageHandler(const QString& channel, MessageHandler handler) override;
        MessageHandler handler;

    private:
        BinaryMessenger& m_messenger;
        QString m_channel;
    };

    void deliver(const QByteArray& message, BinaryMessenger::Reply reply);

    BinaryMessenger& m_messenger;
    QString m_channel;
    Factory m_factory;
    PluginSide m_pluginSide;
    QObject* m_plugin = nullptr;
    bool m_failed = false;
};

} // namespace quorvane
