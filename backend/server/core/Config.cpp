/*
 * Derives the paths in the data folder and keeps the signing secret and the two API keys there.
 * The first start generates and stores them; later starts read the same ones back, so tokens
 * signed earlier still verify. loadOrCreateKeys has to run before writeClientEnv, which needs both
 * the anon key and the folder.
 */
#include "core/Config.h"

#include "core/Jwt.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <openssl/rand.h>

namespace quorvane::backend {

namespace {

// 315,360,000 seconds: ten years of 365 days, leap days not counted.
constexpr qint64 keyLifetimeSeconds = 10LL * 365 * 24 * 3600;

QByteArray apiKey(const char *role, const QByteArray &secret)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    return Jwt::sign({{"iss", "quorvane-backend"}, {"role", role}, {"iat", now}, {"exp", now + keyLifetimeSeconds}},
                     secret);
}

QString writePrivateFile(const QString &path, const QByteArray &content)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    // Set before any content is written, so the keys are not on disk under wider permissions.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A failed write makes commit return false, and the target then keeps its previous content.
    file.write(content);
    if (!file.commit())
        return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    return {};
}

} // namespace

QString Config::clusterDir() const
{
    return QDir(dataDir).filePath(QStringLiteral("pg"));
}

QString Config::configFile() const
{
    return QDir(dataDir).filePath(QStringLiteral("config.json"));
}

QString Config::clientEnvFile() const
{
    return QDir(dataDir).filePath(QStringLiteral("client.env"));
}

QString Config::loadOrCreateKeys()
{
    if (!QDir().mkpath(dataDir))
        return QStringLiteral("cannot create the data folder %1").arg(dataDir);
    QFile file(configFile());
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("cannot read %1: %2").arg(file.fileName(), file.errorString());
        const QByteArray text = file.readAll();
        const auto json = nlohmann::json::parse(text.constBegin(), text.constEnd(), nullptr, false);
        // Text that does not parse gives a discarded value, which is not an object. An existing
        // file that lacks a key is an error and is not replaced: a new secret would invalidate
        // every token signed with the old one.
        if (!json.is_object() || !json.contains("jwt_secret") || !json.contains("anon_key") ||
            !json.contains("service_key"))
            return QStringLiteral("%1 is not a valid backend configuration").arg(file.fileName());
        jwtSecret = QByteArray::fromStdString(json["jwt_secret"].get<std::string>());
        anonKey = QByteArray::fromStdString(json["anon_key"].get<std::string>());
        serviceKey = QByteArray::fromStdString(json["service_key"].get<std::string>());
        return {};
    }

    unsigned char random[48];
    if (RAND_bytes(random, sizeof random) != 1)
        return QStringLiteral("the random generator failed");
    // 48 bytes encode to 64 characters without padding; that text, not the raw bytes, is the
    // secret that signs and is stored.
    jwtSecret = Jwt::base64UrlEncode(QByteArray(reinterpret_cast<const char *>(random), sizeof random));
    anonKey = apiKey("anon", jwtSecret);
    serviceKey = apiKey("service_role", jwtSecret);
    const nlohmann::json json = {{"jwt_secret", jwtSecret.toStdString()},
                                 {"anon_key", anonKey.toStdString()},
                                 {"service_key", serviceKey.toStdString()}};
    return writePrivateFile(configFile(), QByteArray::fromStdString(json.dump(2)) + '\n');
}

QString Config::writeClientEnv(const QString &baseUrl) const
{
    // Values are URL and base64url characters only, so single quotes make them safe to source.
    QByteArray text = "QUORVANE_BACKEND_URL='" + baseUrl.toUtf8() + "'\n";
    // Only the anon key goes out; the service key and the secret stay in config.json.
    text += "QUORVANE_ANON_KEY='" + anonKey + "'\n";
    return writePrivateFile(clientEnvFile(), text);
}

} // namespace quorvane::backend
