// The migrator against a real cluster: a folder's migrations apply once each, and a migration
// edited after this database applied it stops the start, named, with nothing after it applied.
#include "SampleBackend.h"

#include "db/Migrator.h"
#include "db/PgConnection.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

namespace quorvane::backend::testing {
namespace {

void writeMigration(const QTemporaryDir &folder, const QString &name, const QString &sql)
{
    QFile file(QDir(folder.path()).filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(sql.toUtf8()), sql.toUtf8().size());
}

TEST(Migrator, AnAppliedMigrationEditedInPlaceStopsTheStartNamingIt)
{
    const auto superuser = Sample::backend().superuser();
    // Names of their own, so that the shared database keeps no clash with another run's rows.
    const QString tag = QUuid::createUuid().toString(QUuid::Id128).left(12);
    const QString schema = QStringLiteral("migrator_probe_") + tag;
    const QString first = QStringLiteral("9001_probe_%1.sql").arg(tag);
    const QString second = QStringLiteral("9002_probe_%1.sql").arg(tag);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    writeMigration(folder, first, QStringLiteral("CREATE SCHEMA %1; CREATE TABLE %1.t (a int);").arg(schema));

    Migrator::Result result = Migrator::apply(*superuser, {folder.path()});
    ASSERT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    EXPECT_EQ(result.applied, QStringList{first});

    // Unchanged: nothing to do, no complaint.
    result = Migrator::apply(*superuser, {folder.path()});
    EXPECT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    EXPECT_TRUE(result.applied.isEmpty());

    // Edited in place, with a new migration after it: refused, naming the edited one, and the
    // new one is not applied either.
    writeMigration(folder, first, QStringLiteral("CREATE SCHEMA %1; CREATE TABLE %1.t (a int, b int);").arg(schema));
    writeMigration(folder, second, QStringLiteral("CREATE TABLE %1.u (a int);").arg(schema));
    result = Migrator::apply(*superuser, {folder.path()});
    EXPECT_TRUE(result.error.contains(first)) << result.error.toStdString();
    EXPECT_TRUE(result.applied.isEmpty());
    const PgResult tables = superuser->exec(
        QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname = '%1'").arg(schema).toUtf8());
    EXPECT_EQ(tables.text(0, 0), QStringLiteral("1"));

    superuser->execScript(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(schema).toUtf8());
}

} // namespace
} // namespace quorvane::backend::testing
