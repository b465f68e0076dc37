#pragma once

// The network managers of the calling thread, shared by every client that sends from it: clients
// pool their connections instead of each holding a manager (and its connections) of its own.

#include <QList>
#include <QSslCertificate>

#include <optional>

class QNetworkAccessManager;

namespace quorvane {

// The calling thread's manager for requests that trust exactly `trustedRoots` (none: the system's
// roots). Qt hands a pooled connection to any request for the same host and port, whatever roots
// the request trusts, so requests that trust other roots never share a manager. The managers end
// with their thread; those of the application's thread when the application object ends.
QNetworkAccessManager& threadNetworkManager(const std::optional<QList<QSslCertificate>>& trustedRoots);

} // namespace quorvane
