#pragma once

// The accounts and seed values the command-line benchmarks against the local backend start
// from: a member of a new company on the shared backend with the company key loaded, or the owner
// of a new company on a private backend of the benchmark's own, and real envelopes of a column's
// values to seed encrypted rows with. The timing loop itself is in testing/BenchTiming.h.

#include "core/backend/AuthClient.h"
#include "core/backend/BackendClient.h"
#include "core/backend/BackendHttpChain.h"
#include "core/backend/ConnectionMonitor.h"
#include "core/backend/ConnectionProbe.h"
#include "core/encryption/CompanyKeyLoader.h"
#include "core/encryption/EncryptionService.h"
#include "core/encryption/FieldEncryption.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/auth/CompanyKeySignIn.h"
#include "db/PgConnection.h"
#include "db/PgParams.h"
#include "harness/BackendHarness.h"
#include "standin/StandinHooks.h"
#include "testing/BenchTiming.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace quorvane::testing {

// The figures printed a line at a time, so that a long run shows how far it is; made before
// anything is written.
struct LineBufferedOutput {
    LineBufferedOutput() { std::setvbuf(stdout, nullptr, _IOLBF, 0); }
};

// A member of a new company on the shared backend, signed in on a client of their own, with the
// encryption the company's rows are sealed with.
struct BenchCompany : private LineBufferedOutput {
    AccountSeed seed;
    EncryptionService service;
    FieldEncryption encryption{service};
    std::unique_ptr<BackendClient> client = newBackendClient();
    QString companyId;
    QString userId;

    // The member of a new company `companyName` (e-mail tagged `emailTag`, named `name`), signed
    // in, without the company key.
    void join(const QString& companyName, const QString& emailTag, const QString& name)
    {
        companyId = seed.createCompany(companyName);
        userId = seed.signInMember(*client, companyId, emailTag, name);
    }

    // join, then the company key loaded into `service`; false, said on stderr, without the key.
    bool start(const QString& companyName, const QString& emailTag, const QString& name)
    {
        join(companyName, emailTag, name);
        if (loadCompanyKey(*client, service))
            return true;
        std::fprintf(stderr, "no company key\n");
        return false;
    }

    // Rows written by `write` over a superuser connection, past row-level security and with the
    // triggers off, then `tables` vacuumed and analyzed; the time it all took in milliseconds.
    double seedRows(std::initializer_list<const char*> tables, const std::function<void(backend::PgConnection&)>& write) const
    {
        const std::unique_ptr<backend::PgConnection> db = accountBackend().superuser();
        return ms([&] {
            db->exec("SET session_replication_role = replica");
            write(*db);
            db->exec("SET session_replication_role = origin");
            for (const char* table : tables)
                db->exec(QByteArray("VACUUM (ANALYZE) public.") + table);
        });
    }

    // The member's own connection over bare libpq, under row-level security, opened on first use.
    backend::PgConnection& bare()
    {
        if (!m_bare)
            m_bare = accountBackend().asSignedInUser(userId);
        return *m_bare;
    }

    // The times of `rounds` cold runs of `work`: the decryption cache emptied ahead of each.
    std::vector<double> coldTimes(int rounds, const std::function<void()>& work)
    {
        return timesOf(rounds, work, [this] { service.cache().clear(); });
    }

private:
    std::unique_ptr<backend::PgConnection> m_bare;
};

struct BenchOwner {
    QString userId;
    QString companyId;
    std::unique_ptr<BackendClient> client;
};

// The owner of a new company `companyName` on `harness` (e-mail tagged `emailTag`), written
// through the hooks, with a profile named "Bench" when `withProfile`; signed in on a client of
// their own whose chain reports to `monitor` (none: to no monitor).
inline BenchOwner signInBenchOwner(const backend::testing::BackendHarness& harness, backend::testing::StandinHooks& hooks,
    ConnectionMonitor* monitor, const QString& emailTag, const QString& companyName, bool withProfile = false)
{
    BenchOwner owner;
    const QString email = backend::testing::StandinHooks::uniqueEmail(emailTag);
    owner.userId = QString::fromStdString(hooks.createUser(email, kTestPassword)["id"].get<std::string>());
    owner.companyId = QString::fromStdString(hooks.sql(u"insert into public.companies (name) values ($1) returning id"_qs,
        nlohmann::json::array({companyName.toStdString()}))[0]["id"].get<std::string>());
    hooks.sql(u"insert into public.company_members (company_id, user_id, role) values ($1, $2, 'owner')"_qs,
        nlohmann::json::array({owner.companyId.toStdString(), owner.userId.toStdString()}));
    if (withProfile)
        hooks.sql(u"insert into public.profiles (id, name, company_id) values ($1, 'Bench', $2)"_qs,
            nlohmann::json::array({owner.userId.toStdString(), owner.companyId.toStdString()}));
    BackendConfig config{QUrl(harness.baseUrl()), QString::fromLatin1(harness.anonKey())};
    owner.client = std::make_unique<BackendClient>(config, buildBackendHttpClient(monitor, systemClock()), systemClock());
    runTask(owner.client->auth().signInWithPassword(email, kTestPassword));
    return owner;
}

// A backend of the benchmark's own with sign-in checks relaxed, for the benchmarks that seed
// several companies or change rows as someone else through the hooks; its clients share the
// connection monitor.
struct PrivateBenchBackend {
    std::unique_ptr<backend::testing::BackendHarness> harness = backend::testing::BackendHarness::start({});
    backend::testing::StandinHooks hooks{*harness};
    ConnectionMonitor monitor{
        std::make_shared<ConnectionProbe>(QUrl(harness->baseUrl()), QString::fromLatin1(harness->anonKey()), systemClock()),
        systemClock()};

    PrivateBenchBackend() { hooks.relaxAuth(); }

    // The owner of a new company `companyName` (e-mail tagged `emailTag`), with a profile when
    // `withProfile`, signed in on a client of their own.
    BenchOwner signInOwner(const QString& emailTag, const QString& companyName, bool withProfile = false)
    {
        return signInBenchOwner(*harness, hooks, &monitor, emailTag, companyName, withProfile);
    }
};

// `rows`, a JSON array of objects, written into public.`table` in one statement: each row's
// `columns` (a comma-separated list) from its fields of the same names, the rest left to the
// table's defaults. The rows go as one bound parameter, so that their size makes no statement text.
inline void insertJsonRows(backend::PgConnection& db, const char* table, const char* columns, const Json& rows)
{
    backend::PgParams params;
    const QByteArray json = params.add(QByteArray::fromStdString(rows.dump()), backend::PgOid::Jsonb);
    db.exec(QByteArray("insert into public.") + table + " (" + columns + ") select " + columns
            + " from jsonb_populate_recordset(null::public." + table + ", " + json + ")",
        params);
}

// `pattern` with each of 0 .. count - 1 in its %1.
inline QStringList numbered(const QString& pattern, int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out.append(pattern.arg(i));
    return out;
}

// Real envelopes of `plaintexts` in `column`, as a text[] literal, to reuse over seeded rows.
inline QByteArray envelopeArray(const FieldEncryption& encryption, const char* column, const QStringList& plaintexts)
{
    QStringList quoted;
    for (const QString& plain : plaintexts) {
        const Json row = encryption.encryptFieldsNow(Json{{column, plain.toStdString()}}, {column});
        QString text = QString::fromStdString(row[column].get<std::string>());
        quoted.append(u'"' + text.replace(u"\\"_qs, u"\\\\"_qs).replace(u"\""_qs, u"\\\""_qs) + u'"');
    }
    return (u'{' + quoted.join(u',') + u'}').toUtf8();
}

} // namespace quorvane::testing
