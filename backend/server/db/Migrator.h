#pragma once

#include <QString>
#include <QStringList>

namespace quorvane::backend {

class PgConnection;

// Applies NNNN_name.sql files, folder by folder in the given order and by name within a folder,
// each once and in its own transaction, recording them in backend_meta.migrations. Runs as the
// cluster's superuser.
class Migrator
{
public:
    struct Result
    {
        QString error; // empty on success
        QStringList applied;
    };

    static Result apply(PgConnection &superuser, const QStringList &folders);
    // The files that apply() would consider, in order.
    static QStringList migrationFiles(const QStringList &folders, QString *error = nullptr);
};

} // namespace quorvane::backend
