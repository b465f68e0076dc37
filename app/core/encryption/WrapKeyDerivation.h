#pragma once

// The keys that wrap the company content key in its stored copies. They are derived at run time
// with HKDF-SHA-256 (RFC 5869, empty salt, 32 bytes) and never stored.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace quorvane {

// The labels mixed into the derivations. They are deployment settings, not constants of the
// build: every client of one backend must use the values its stored copies were written with,
// and a deployment can change them only together with a re-wrap of its stored copies.
struct KeyWrapSettings {
    // Distribution copies: HKDF(ikm = company id, info = label ":" company id).
    QString distributionLabel = QStringLiteral("quorvane-cek-distribution");
    // User copies: HKDF(ikm = user id, info = label ":" user id). Bound to the account, not to a
    // session token, so that a copy stays readable after every token refresh and sign-in.
    QString userCopyLabel = QStringLiteral("quorvane-cek-user-account");
    // User copies bound to the session's access token, as earlier clients wrote them:
    // HKDF(ikm = access token, info = label ":" user id). Read while the token they were written
    // with lasts; never written.
    QString sessionUserCopyLabel = QStringLiteral("quorvane-cek-user");
};

// The process-wide settings.
const KeyWrapSettings& keyWrapSettings();

// HKDF-SHA-256 with an empty salt. Throws std::invalid_argument for empty key material.
QByteArray hkdfSha256(QByteArrayView inputKeyMaterial, QByteArrayView info, int length);

QByteArray deriveDistributionWrapKey(const QString& companyId, const KeyWrapSettings& settings = keyWrapSettings());
QByteArray deriveAccountWrapKey(const QString& userId, const KeyWrapSettings& settings = keyWrapSettings());
QByteArray deriveUserWrapKey(const QString& userId, const QString& accessToken,
    const KeyWrapSettings& settings = keyWrapSettings());

} // namespace quorvane
