#pragma once

// The installation's settings pointed at GeminiFake for as long as this lives: host, key and the
// fake's trusted root exported, the in-process stand-in switched off; the settings before are put
// back by restore() or at the end.

#include "testing/FakeHttpServer.h"
#include "testing/fakes/FakeTls.h"
#include "testing/fakes/GeminiFake.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

namespace quorvane::testing {

struct GeminiEnvironment {
    GeminiEnvironment()
    {
        {
            QFile ca(caPath);
            ca.open(QIODevice::WriteOnly);
            ca.write(fakeCaPem());
        }
        qunsetenv("QUORVANE_DOCUMENT_EXTRACTION");
        qputenv("QUORVANE_GEMINI_HOST", server.baseUrl().toString().toUtf8());
        qputenv("QUORVANE_GEMINI_KEY", GeminiFake::kKey);
        qputenv("QUORVANE_GEMINI_ROOT_PEM", caPath.toUtf8());
    }
    ~GeminiEnvironment() { restore(); }
    GeminiEnvironment(const GeminiEnvironment&) = delete;
    GeminiEnvironment& operator=(const GeminiEnvironment&) = delete;

    void restore()
    {
        for (const char* name : {"QUORVANE_GEMINI_HOST", "QUORVANE_GEMINI_KEY", "QUORVANE_GEMINI_ROOT_PEM"})
            qunsetenv(name);
        if (!standIn.isNull())
            qputenv("QUORVANE_DOCUMENT_EXTRACTION", standIn);
    }

    FakeHttpServer server{[] {
        FakeServerOptions options;
        options.tls = fakeServerTls();
        return options;
    }()};
    GeminiFake model{server};
    QTemporaryDir folder;
    QString caPath = folder.filePath(QStringLiteral("ca.pem"));
    QByteArray standIn = qgetenv("QUORVANE_DOCUMENT_EXTRACTION");
};

} // namespace quorvane::testing
