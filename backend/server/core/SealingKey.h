#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace quorvane::backend {

class Config;

// The server's own X25519 key pair for libsodium sealed boxes. Clients seal to the public key what
// the server must read while no application runs (delivery fields, Gmail tokens); only this
// process can open them. The recurring invoices open their delivery fields with it; the GPS
// relays, the geofence accounts, the geofence monitor and the tachograph sync open the sealed provider logins with it. The secret half lives in a file of the data folder (mode 0600, a
// setting), never in the database or a log.
class SealingKey
{
public:
    // Reads the key file, or creates it with a fresh pair. Throws std::runtime_error.
    static SealingKey loadOrCreate(const QString &path);
    // A pair made in memory, for tests and benchmarks.
    static SealingKey generate();

    SealingKey(const SealingKey &) = default;
    SealingKey &operator=(const SealingKey &) = default;
    ~SealingKey();

    // Base64 (standard alphabet) of the 32-byte public key.
    QByteArray publicKeyBase64() const;
    // Seals bytes to this key (what a client does), as Base64.
    QByteArray seal(const QByteArray &plain) const;
    // Opens a Base64 sealed box; none when it is not one for this key.
    std::optional<QByteArray> open(const QByteArray &sealedBase64) const;

private:
    SealingKey() = default;
    QByteArray m_public;
    QByteArray m_secret;
};

// The server's key from --sealing-key-file (else <data>/sealing.key), made when missing; none, with
// a warning naming `area`, when it cannot be read or made (what needs it then fails on its own).
std::shared_ptr<const SealingKey> loadServerSealingKey(const Config &config, const char *area);

// Seals bytes to a Base64 public key, as the application does. Throws std::invalid_argument for a
// key that is not one.
QByteArray sealToPublicKey(const QByteArray &publicKeyBase64, const QByteArray &plain);

} // namespace quorvane::backend
