#pragma once

#include "testing/FakeHttpServer.h"

#include <QByteArray>

namespace quorvane::testing {

// The fake services' TLS identity: a certificate for 127.0.0.1 and localhost, issued by the test
// certificate authority whose root is fakeCaPem(). The authority's key was thrown away after
// issuing, so nothing else chains to that root.
FakeServerOptions::Tls fakeServerTls();
QByteArray fakeCaPem();
// A fake server's options for TLS with that identity, on `port` (0: a free one).
FakeServerOptions fakeTlsServerOptions(quint16 port = 0);

} // namespace quorvane::testing
