#pragma once

#include "SampleBackend.h"
#include "standin/StandinHooks.h"

#include <QByteArray>
#include <QDirIterator>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <memory>

namespace quorvane::backend::testing::StorageTest {

// The sample backend's users as storage clients (anon key plus the user's token).
inline std::unique_ptr<BackendClient> as(const QString &userId)
{
    return Sample::user(userId);
}

// "a/b c.pdf" -> "a/b%20c.pdf": every segment encoded, as the client sends it.
inline QByteArray encodedPath(const QString &name)
{
    QByteArray out;
    for (const QString &segment : name.split(QLatin1Char('/'))) {
        if (!out.isEmpty())
            out += '/';
        out += QUrl::toPercentEncoding(segment);
    }
    return out;
}

inline QByteArray objectUrl(const QString &bucket, const QString &name)
{
    return "/storage/v1/object/" + bucket.toUtf8() + '/' + encodedPath(name);
}

inline TestResponse upload(BackendClient &client, const QString &bucket, const QString &name, const QByteArray &bytes,
                           const QByteArray &contentType = "application/pdf", BackendClient::Headers headers = {})
{
    headers.emplaceBack("Content-Type", contentType);
    return client.request("POST", objectUrl(bucket, name), headers, bytes);
}

inline TestResponse download(BackendClient &client, const QString &bucket, const QString &name)
{
    return client.get(objectUrl(bucket, name));
}

// A folder of its own for one test, inside the company's folder.
inline QString folderIn(const QString &company)
{
    return company + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

// How many object files the server keeps on disk.
inline int filesOnDisk(const BackendHarness &backend)
{
    int count = 0;
    QDirIterator it(backend.dataDir() + QStringLiteral("/storage/objects"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++count;
    }
    return count;
}

inline std::string storageError(const TestResponse &response)
{
    return response.json().value("error", std::string());
}

} // namespace quorvane::backend::testing::StorageTest
