/*
 * Computes the cache identity of a tile endpoint and supplies the default endpoint source, which
 * offers no base and no fallback.
 */
#include "core/backend/MapTileEndpoints.h"

#include <QCryptographicHash>

namespace quorvane {

// The host in clear, then '#' and 64 hex digits. Attribution and withoutOverlays are left out, so
// endpoints differing just there share an identity; header and query order counts, so the same
// items rearranged give another one.
QString MapTileEndpoint::identity() const
{
    // Header values are keys: only their digest is part of the identity.
    QCryptographicHash digest(QCryptographicHash::Sha256);
    for (const auto& [name, value] : headers) {
        digest.addData(name);
        digest.addData(QByteArrayView("\n"));
        digest.addData(value);
        digest.addData(QByteArrayView("\n"));
    }
    for (const auto& [name, value] : query) {
        digest.addData(name.toUtf8());
        digest.addData(QByteArrayView("="));
        digest.addData(value.toUtf8());
        digest.addData(QByteArrayView("&"));
    }
    return host.toString(QUrl::FullyEncoded) + u'#' + QString::fromLatin1(digest.result().toHex());
}

std::optional<MapTileEndpoint> MapBaseTileEndpoints::base(const MapTileQuery&) const
{
    return std::nullopt;
}

std::optional<MapTileEndpoint> MapBaseTileEndpoints::refusalFallback() const
{
    return std::nullopt;
}

const Provider<MapBaseTileEndpoints> mapBaseTileEndpointsProvider{"mapBaseTileEndpoints", ProviderScope::account,
    [](Ref&) { return std::make_unique<MapBaseTileEndpoints>(); }};

} // namespace quorvane
