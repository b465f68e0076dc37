#pragma once

#include "testing/FakeHttpServer.h"

#include <QByteArray>

namespace quorvane::testing {

// The fake services' TLS identity: a certificate for 127.0.0.1 and localhost, issued by the test
// certificate authority whose root is fakeCaPem(). The authority's key was thrown away after
// issuing, so nothing else chains to that root.
FakeServerOptions::Tls fakeServerTls();
QByteArray fakeCaPem();

} // namespace quorvane::testing
