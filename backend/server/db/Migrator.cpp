/*
 * Brings a database up to date from folders of numbered SQL files. The files are listed in order,
 * compared by checksum with the table of those already applied, and the new ones run one by one,
 * each in its own transaction with its record. The first problem ends the run with an error text,
 * and the migrations committed before it stay applied and listed in the result.
 */
#include "db/Migrator.h"

#include "db/PgConnection.h"
#include "db/PgError.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QSet>

namespace quorvane::backend {

namespace {

// Runs at every start, so each statement must be harmless when repeated.
constexpr const char *bootstrapSql = R"SQL(
CREATE SCHEMA IF NOT EXISTS backend_meta;
REVOKE ALL ON SCHEMA backend_meta FROM PUBLIC;
CREATE TABLE IF NOT EXISTS backend_meta.migrations (
    name text PRIMARY KEY,
    checksum text NOT NULL,
    applied_at timestamptz NOT NULL DEFAULT now()
);
)SQL";

} // namespace

QStringList Migrator::migrationFiles(const QStringList &folders, QString *error)
{
    static const QRegularExpression pattern(QStringLiteral("^\\d{4}_[A-Za-z0-9_\\-]+\\.sql$"));
    QStringList files;
    QSet<QString> names;
    for (const QString &folder : folders) {
        const QDir dir(folder);
        if (!dir.exists()) {
            if (error)
                *error = QStringLiteral("migration folder %1 does not exist").arg(folder);
            return {};
        }
        for (const QString &name : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
            // Other names are passed over without an error: 0012_add_table.sql is taken,
            // 12_add_table.sql is not.
            if (!pattern.match(name).hasMatch())
                continue;
            // The table records the bare file name as its key, so the same name in two folders
            // would count as one migration.
            if (names.contains(name)) {
                if (error)
                    *error = QStringLiteral("two migrations are named %1").arg(name);
                return {};
            }
            names.insert(name);
            files.append(dir.filePath(name));
        }
    }
    return files;
}

Migrator::Result Migrator::apply(PgConnection &superuser, const QStringList &folders)
{
    Result result;
    const QStringList files = migrationFiles(folders, &result.error);
    if (!result.error.isEmpty())
        return result;
    try {
        superuser.execScript(bootstrapSql);
        QHash<QString, QByteArray> done; // name -> checksum recorded when it was applied
        const PgResult applied = superuser.exec("SELECT name, checksum FROM backend_meta.migrations");
        for (int row = 0; row < applied.rows(); ++row)
            done.insert(applied.text(row, 0), applied.text(row, 1).toLatin1());

        // Every file is read and hashed before anything is applied: an applied migration edited in
        // place would change nothing on this database and differ on a new one, so the start stops
        // naming it, before a later migration builds on what this database does not have.
        struct Pending
        {
            QString path;
            QByteArray sql;
            QByteArray checksum;
        };
        QList<Pending> pending;
        for (const QString &path : files) {
            const QString name = QFileInfo(path).fileName();
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                result.error = QStringLiteral("cannot read %1").arg(path);
                return result;
            }
            QByteArray sql = file.readAll();
            // Taken over the raw bytes, so even a changed comment or line ending counts as an
            // edit.
            const QByteArray checksum = QCryptographicHash::hash(sql, QCryptographicHash::Sha256).toHex();
            if (const auto recorded = done.constFind(name); recorded != done.cend()) {
                if (*recorded != checksum) {
                    result.error = QStringLiteral("migration %1 was changed after it was applied to this database "
                                                  "(a landed migration is never edited: add a new one)")
                                       .arg(name);
                    return result;
                }
                // Already applied with the same content. A recorded name that has no file is not
                // looked for.
                continue;
            }
            pending.append({path, std::move(sql), checksum});
        }

        for (const auto &[path, sql, checksum] : pending) {
            const QString name = QFileInfo(path).fileName();
            try {
                // The script and its record commit together, so a failure leaves neither and the
                // next start tries the file again. A script with a COMMIT of its own would break
                // this.
                superuser.execScript("BEGIN");
                superuser.execScript(sql);
                PgParams params;
                const QByteArray sqlText = "INSERT INTO backend_meta.migrations (name, checksum) VALUES (" +
                                           params.add(name) + ", " + params.add(checksum) + ")";
                superuser.exec(sqlText, params);
                superuser.execScript("COMMIT");
            } catch (const PgError &error) {
                // Ends the failed transaction, so that the connection can be used again. Later
                // migrations are not tried, as they may build on this one.
                superuser.rollbackQuietly();
                // All four texts go in through one arg() call, so a percent sign and digit inside
                // the database's message is not taken for a placeholder.
                result.error = QStringLiteral("migration %1 failed: %2 (%3)%4")
                                   .arg(name, error.message(), QString::fromLatin1(error.sqlState()),
                                        error.detail().isEmpty() ? QString() : QStringLiteral("; ") + error.detail());
                return result;
            }
            result.applied.append(name);
        }
    } catch (const PgError &error) {
        // Reached when the bootstrap or the reading of the table fails, before any migration has
        // run.
        result.error = QStringLiteral("cannot apply migrations: %1").arg(error.message());
    }
    return result;
}

} // namespace quorvane::backend
