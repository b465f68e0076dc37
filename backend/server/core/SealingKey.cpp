/*
 * Keeps an X25519 pair as raw bytes and turns it into Base64 only at its edges: the key file, the
 * public key handed out, and sealed texts. A pair comes from the file or from fresh generation;
 * seal() goes through the free function that clients' keys also fit, while open() needs both
 * halves. Failures to load throw, but a box that does not open is an ordinary empty result.
 */
#include "core/SealingKey.h"

#include "core/Config.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <nlohmann/json.hpp>
#include <sodium.h>

#include <stdexcept>

namespace quorvane::backend {

namespace {

void ensureSodium()
{
    // Runs once per process, even with several threads arriving together. sodium_init() gives 1
    // when the library was already initialised, so only a negative result is a failure, and it is
    // thrown again on every later call.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
}

// The pointer is good only while the byte array lives and is not changed.
const unsigned char *bytesOf(const QByteArray &bytes)
{
    return reinterpret_cast<const unsigned char *>(bytes.constData());
}

} // namespace

SealingKey::~SealingKey()
{
    // Copies of a key share one buffer. Calling data() on a shared buffer would first copy the
    // secret and wipe just that copy, so the wipe is left to the last owner.
    if (!m_secret.isEmpty() && m_secret.isDetached())
        sodium_memzero(m_secret.data(), static_cast<size_t>(m_secret.size()));
}

SealingKey SealingKey::generate()
{
    ensureSodium();
    SealingKey key;
    key.m_public.resize(crypto_box_PUBLICKEYBYTES);
    key.m_secret.resize(crypto_box_SECRETKEYBYTES);
    crypto_box_keypair(reinterpret_cast<unsigned char *>(key.m_public.data()),
                       reinterpret_cast<unsigned char *>(key.m_secret.data()));
    return key;
}

SealingKey SealingKey::loadOrCreate(const QString &path)
{
    ensureSodium();
    QFile file(path);
    // A file that exists but cannot be used throws and is never replaced: a new pair could not
    // open anything sealed to the old one.
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("the sealing key file cannot be read");
        const QByteArray text = file.readAll();
        // With exceptions off, bad JSON yields a discarded value that is not an object. That test
        // must come first, since value() throws on anything but an object.
        const auto json = nlohmann::json::parse(text.constBegin(), text.constEnd(), nullptr, false);
        if (!json.is_object() || !json.value("public_key", nlohmann::json()).is_string()
            || !json.value("secret_key", nlohmann::json()).is_string())
            throw std::runtime_error("the sealing key file is not valid");
        SealingKey key;
        key.m_public = QByteArray::fromBase64(QByteArray::fromStdString(json["public_key"].get<std::string>()));
        key.m_secret = QByteArray::fromBase64(QByteArray::fromStdString(json["secret_key"].get<std::string>()));
        // libsodium reads fixed lengths from bare pointers, so a short key would be read past its
        // end.
        if (key.m_public.size() != crypto_box_PUBLICKEYBYTES || key.m_secret.size() != crypto_box_SECRETKEYBYTES)
            throw std::runtime_error("the sealing key file is not valid");
        return key;
    }
    SealingKey key = generate();
    QDir().mkpath(QFileInfo(path).absolutePath());
    const nlohmann::json json = {{"public_key", key.m_public.toBase64().toStdString()},
                                 {"secret_key", key.m_secret.toBase64().toStdString()}};
    // Written to a temporary file that commit() renames into place, so a failed write leaves no
    // half-written key file under the real name.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        throw std::runtime_error("the sealing key file cannot be written");
    // Set before the write, so that the secret is not put into a file with wider permissions.
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    out.write(QByteArray::fromStdString(json.dump(2)) + '\n');
    if (!out.commit())
        throw std::runtime_error("the sealing key file cannot be written");
    return key;
}

QByteArray SealingKey::publicKeyBase64() const
{
    return m_public.toBase64();
}

QByteArray SealingKey::seal(const QByteArray &plain) const
{
    return sealToPublicKey(publicKeyBase64(), plain);
}

std::optional<QByteArray> SealingKey::open(const QByteArray &sealedBase64) const
{
    ensureSodium();
    const QByteArray sealed = QByteArray::fromBase64(sealedBase64);
    // A box is 48 bytes longer than its content, so anything shorter cannot be one and would make
    // the size below negative. Exactly 48 bytes may open to an empty, but present, result.
    if (sealed.size() < static_cast<qsizetype>(crypto_box_SEALBYTES))
        return std::nullopt;
    QByteArray plain(sealed.size() - static_cast<qsizetype>(crypto_box_SEALBYTES), Qt::Uninitialized);
    if (crypto_box_seal_open(reinterpret_cast<unsigned char *>(plain.data()), bytesOf(sealed),
                             static_cast<unsigned long long>(sealed.size()), bytesOf(m_public), bytesOf(m_secret)) != 0)
        return std::nullopt;
    return plain;
}

QByteArray sealToPublicKey(const QByteArray &publicKeyBase64, const QByteArray &plain)
{
    ensureSodium();
    const QByteArray publicKey = QByteArray::fromBase64(publicKeyBase64);
    if (publicKey.size() != crypto_box_PUBLICKEYBYTES)
        throw std::invalid_argument("not a sealing public key");
    // Five bytes of plain text become 53 sealed bytes, or 72 Base64 characters. Each call uses a
    // new ephemeral key, so sealing the same bytes twice gives different texts.
    QByteArray sealed(plain.size() + static_cast<qsizetype>(crypto_box_SEALBYTES), Qt::Uninitialized);
    crypto_box_seal(reinterpret_cast<unsigned char *>(sealed.data()), bytesOf(plain),
                    static_cast<unsigned long long>(plain.size()), bytesOf(publicKey));
    return sealed.toBase64();
}

std::shared_ptr<const SealingKey> loadServerSealingKey(const Config &config, const char *area)
{
    try {
        const QString path = config.sealingKeyFile.isEmpty() ? QDir(config.dataDir).filePath(QStringLiteral("sealing.key"))
                                                             : config.sealingKeyFile;
        return std::make_shared<const SealingKey>(SealingKey::loadOrCreate(path));
    } catch (const std::exception &error) {
        qWarning().noquote() << QString::fromLatin1(area) + QStringLiteral(":") << "the sealing key is unavailable:" << error.what();
        return nullptr;
    }
}

} // namespace quorvane::backend
