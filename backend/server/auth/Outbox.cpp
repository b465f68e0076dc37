/*
 * Stores outgoing messages as JSON files and reads them back. The folder is the record: apart from
 * a counter nothing is kept in memory, so messages outlive the object. send() builds an id that
 * doubles as the file name, list() and read() turn files back into messages through parse(), and
 * clear() deletes them. One mutex serialises these four within an object; it does not cover other
 * processes or a second Outbox on the same folder.
 */
#include "Outbox.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUuid>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace quorvane::backend::auth {

namespace {

using OrderedJson = nlohmann::ordered_json;

bool isMessageId(const QString &id)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{13}-[0-9]{6}-[0-9a-f]{8}$"));
    return pattern.match(id).hasMatch();
}

// Gives none when the bytes are not a JSON object. A missing or mistyped field does not reject the
// message: a text becomes a null string, link entries that are not strings are skipped, and the
// time stays 0.
std::optional<OutboxMessage> parse(const QByteArray &bytes)
{
    // The final false turns exceptions off: broken JSON yields a discarded value that fails the
    // is_object() test, so one damaged file cannot abort a whole listing.
    const OrderedJson json = OrderedJson::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (!json.is_object())
        return std::nullopt;
    OutboxMessage m;
    const auto text = [&](const char *key) {
        const auto it = json.find(key);
        return it != json.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
    };
    m.id = text("id");
    m.kind = text("kind");
    m.to = text("to");
    m.subject = text("subject");
    m.text = text("text");
    if (const auto it = json.find("links"); it != json.end() && it->is_array())
        for (const auto &link : *it)
            if (link.is_string())
                m.links.append(QString::fromStdString(link.get<std::string>()));
    if (const auto it = json.find("created_at_ms"); it != json.end() && it->is_number_integer())
        m.createdAtMs = it->get<qint64>();
    return m;
}

} // namespace

namespace {

// Mails carry sign-in and recovery links: only the server's user may list or read them.
void makePrivateFolder(const QString &folder)
{
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace

Outbox::Outbox(QString folder)
    : m_folder(std::move(folder))
{
    makePrivateFolder(m_folder);
}

QString Outbox::pathFor(const QString &id) const
{
    return m_folder + QLatin1Char('/') + id + QStringLiteral(".json");
}

OutboxMessage Outbox::send(const QString &kind, const QString &to, const QString &subject, const QString &text,
                           const QStringList &links, qint64 nowMs)
{
    std::lock_guard lock(m_mutex);
    // Zero padding makes text order equal number order: at time 1700000000000 the first message is
    // named 1700000000000-000001- plus eight random hex digits. The counter restarts with each
    // Outbox, and the random part keeps names apart when time and counter repeat. isMessageId()
    // must change along with this format, or read() refuses the new ids.
    OutboxMessage m;
    // The name sorts by time and then by arrival, so a listing is in sending order.
    m.id = QStringLiteral("%1-%2-%3")
               .arg(nowMs, 13, 10, QLatin1Char('0'))
               .arg(++m_sequence % 1000000, 6, 10, QLatin1Char('0'))
               .arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
    m.kind = kind;
    m.to = to;
    m.subject = subject;
    m.text = text;
    m.links = links;
    m.createdAtMs = nowMs;

    OrderedJson json;
    json["id"] = m.id.toStdString();
    json["kind"] = kind.toStdString();
    json["to"] = to.toStdString();
    json["subject"] = subject.toStdString();
    json["text"] = text.toStdString();
    json["links"] = OrderedJson::array();
    for (const QString &link : links)
        json["links"].push_back(link.toStdString());
    json["created_at_ms"] = nowMs;

    // Repeated from the constructor, since the folder may have been deleted in the meantime.
    makePrivateFolder(m_folder);
    QSaveFile file(pathFor(m.id));
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("the outbox folder is not writable: " + m_folder.toStdString());
    // Narrowed while the file is still empty, before any link is written to it.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const std::string bytes = json.dump(2) + '\n';
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    // commit() moves the temporary file to its final name. It also fails after an earlier write
    // error, which is why the result of write() is not tested.
    if (!file.commit())
        throw std::runtime_error("the outbox message could not be written: " + m_folder.toStdString());
    return m;
}

QList<OutboxMessage> Outbox::list(const QString &to) const
{
    std::lock_guard lock(m_mutex);
    QList<OutboxMessage> out;
    const QStringList names = QDir(m_folder).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        QFile file(m_folder + QLatin1Char('/') + name);
        // A file that cannot be opened or parsed is passed over, so the result may be shorter than
        // the folder.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        auto m = parse(file.readAll());
        if (!m)
            continue;
        if (!to.isEmpty() && m->to.compare(to, Qt::CaseInsensitive) != 0)
            continue;
        out.append(*m);
    }
    return out;
}

std::optional<OutboxMessage> Outbox::read(const QString &id) const
{
    // The id becomes a file name: only the form this class writes is accepted.
    if (!isMessageId(id))
        return std::nullopt;
    std::lock_guard lock(m_mutex);
    QFile file(pathFor(id));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return parse(file.readAll());
}

int Outbox::clear()
{
    std::lock_guard lock(m_mutex);
    int removed = 0;
    QDir dir(m_folder);
    for (const QString &name : dir.entryList({QStringLiteral("*.json")}, QDir::Files))
        removed += dir.remove(name) ? 1 : 0;
    return removed;
}

} // namespace quorvane::backend::auth
