/*
 * Loads the fakes' certificate, key and test root from the program's Qt resources and builds a
 * fake server's TLS options from them. A missing or unreadable piece throws, so no options come
 * back with half an identity.
 */
#include "testing/fakes/FakeTls.h"

#include <QFile>

#include <stdexcept>

namespace quorvane::testing {

namespace {
QByteArray resource(const QString& name)
{
    QFile file(QStringLiteral(":/fakes/certs/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing fake TLS resource " + name.toStdString());
    return file.readAll();
}
} // namespace

FakeServerOptions::Tls fakeServerTls()
{
    FakeServerOptions::Tls tls;
    tls.chain = QSslCertificate::fromData(resource(QStringLiteral("localhost.pem")), QSsl::Pem);
    // The server's own certificate stays first and its issuer follows, the order TLS expects.
    tls.chain.append(QSslCertificate::fromData(fakeCaPem(), QSsl::Pem));
    tls.key = QSslKey(resource(QStringLiteral("localhost.key")), QSsl::Rsa, QSsl::Pem);
    // fromData returns an empty list for unreadable PEM instead of failing, so the count reveals
    // it.
    if (tls.chain.size() != 2 || tls.key.isNull())
        throw std::runtime_error("the fake TLS identity cannot be read");
    return tls;
}

QByteArray fakeCaPem()
{
    return resource(QStringLiteral("test-ca.pem"));
}

FakeServerOptions fakeTlsServerOptions(quint16 port)
{
    FakeServerOptions options;
    options.port = port;
    options.tls = fakeServerTls();
    return options;
}

} // namespace quorvane::testing
