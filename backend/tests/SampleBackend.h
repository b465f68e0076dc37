#pragma once

#include "harness/BackendClient.h"
#include "harness/BackendHarness.h"

#include <QString>

#include <gtest/gtest.h>

#include <string>

namespace quorvane::backend::testing {

// The shared backend of the engine's tests, with the sample schema and two tenants seeded:
// company A (users A and A2), company B (user B), company C (user C, for writes), plus a
// signed-in user of no company.
namespace Sample {

inline const QString companyA = QStringLiteral("aaaaaaaa-0000-4000-8000-000000000001");
inline const QString companyB = QStringLiteral("bbbbbbbb-0000-4000-8000-000000000002");
inline const QString userA = QStringLiteral("11111111-0000-4000-8000-00000000000a");
inline const QString userA2 = QStringLiteral("11111111-0000-4000-8000-0000000000a2");
inline const QString userB = QStringLiteral("22222222-0000-4000-8000-00000000000b");
// Company C belongs to the write tests, so that reads of A and B see a fixed data set.
inline const QString companyC = QStringLiteral("cccccccc-0000-4000-8000-000000000003");
inline const QString userC = QStringLiteral("44444444-0000-4000-8000-00000000000c");
inline const QString userNobody = QStringLiteral("33333333-0000-4000-8000-000000000000");

inline const QString acme = QStringLiteral("c0000000-0000-4000-8000-000000000001");
inline const QString beta = QStringLiteral("c0000000-0000-4000-8000-000000000002");
inline const QString gamma = QStringLiteral("c0000000-0000-4000-8000-000000000003");
inline const QString delta = QStringLiteral("c0000000-0000-4000-8000-000000000004");
inline const QString underscore = QStringLiteral("c0000000-0000-4000-8000-000000000005");
inline const QString bravo = QStringLiteral("c0000000-0000-4000-8000-0000000000b1");
inline const QString labelPriority = QStringLiteral("1a000000-0000-4000-8000-000000000001");
inline const QString labelSlow = QStringLiteral("1a000000-0000-4000-8000-000000000002");
inline const QString truck1 = QStringLiteral("70000000-0000-4000-8000-000000000001");
inline const QString trailer1 = QStringLiteral("70000000-0000-4000-8000-000000000002");
inline const QString truck2 = QStringLiteral("70000000-0000-4000-8000-000000000003");
inline const QString truckB = QStringLiteral("70000000-0000-4000-8000-0000000000b1");
inline const QString invoice1 = QStringLiteral("10000000-0000-4000-8000-000000000001");
inline const QString invoice2 = QStringLiteral("10000000-0000-4000-8000-000000000002");
inline const QString invoice3 = QStringLiteral("10000000-0000-4000-8000-000000000003");
inline const QString invoiceB = QStringLiteral("10000000-0000-4000-8000-0000000000b1");

// Starts (once) and seeds (once) the shared backend.
BackendHarness &backend();

// A client of the shared backend: anon (apikey only), a user of the sample, or service role.
std::unique_ptr<BackendClient> anon();
std::unique_ptr<BackendClient> service();
std::unique_ptr<BackendClient> user(const QString &userId);

// A fresh id for a row a test seeds, and an id as an SQL literal (ids only, never other text).
QString newId();
QByteArray quotedId(const QString &id);

// Runs SQL as the superuser (seeding and checks that must look past row-level security).
void sql(const QByteArray &statement);
qint64 countRows(const QByteArray &query); // SELECT count(*) ... as superuser

// A GoogleTest parameter name from a case's description: letters and digits kept, the rest "_".
std::string caseName(const char *description);

template <typename Case>
std::string nameOf(const ::testing::TestParamInfo<Case> &info)
{
    return caseName(info.param.name);
}

} // namespace Sample

} // namespace quorvane::backend::testing
