#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <mutex>
#include <optional>

namespace quorvane::backend::auth {

// One captured e-mail.
struct OutboxMessage
{
    QString id;
    QString kind; // "signup", "recovery", "invite", ...
    QString to;
    QString subject;
    QString text;
    QStringList links;
    qint64 createdAtMs = 0;
};

// Mail the backend would send lands here, one JSON file per message in a folder of the data
// folder, so a person can open the links and the test hook can read them.
class Outbox
{
public:
    explicit Outbox(QString folder);

    const QString &folder() const { return m_folder; }

    // Writes the message (atomically: a reader never sees half a file) and returns it with its id.
    OutboxMessage send(const QString &kind, const QString &to, const QString &subject, const QString &text,
                       const QStringList &links, qint64 nowMs);
    // Every message, oldest first; only those to `to` (compared case-insensitively) when given.
    QList<OutboxMessage> list(const QString &to = {}) const;
    std::optional<OutboxMessage> read(const QString &id) const;
    // Removes every message; returns how many.
    int clear();

private:
    QString pathFor(const QString &id) const;

    QString m_folder;
    mutable std::mutex m_mutex;
    quint64 m_sequence = 0;
};

} // namespace quorvane::backend::auth
