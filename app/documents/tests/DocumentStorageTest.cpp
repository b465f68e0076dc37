// Company documents against the real local backend: stored under the company's folder, read,
// signed and removed after the backend's authorisation; another company's caller is refused; an
// operation that outlives its account session hands nothing out, also when the storage itself
// ended with its account while the operation waited.

#include "core/backend/AuthClient.h"
#include "core/backend/BackendErrors.h"
#include "core/backend/BackendHttpChain.h"
#include "core/backend/StorageClient.h"
#include "core/runtime/AppErrors.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/auth/HeldHttpClient.h"
#include "documents/api/DocumentCache.h"
#include "documents/api/CompanyDocumentStorage.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::kTestPassword;
using testing::runTask;
using testing::waitUntil;

class DocumentStorageTest : public ::testing::Test {
protected:
    QString signIn(BackendClient& c, const QString& company)
    {
        return seed.signInUser(c, company, u"docs"_qs);
    }

    testing::AccountSeed seed;
    DocumentSession session;
};

TEST_F(DocumentStorageTest, StoredUnderTheCompanyReadSignedAndRemoved)
{
    auto client = testing::newBackendClient();
    const QString company = seed.createCompany(u"Docs Transport"_qs);
    const QString user = signIn(*client, company);
    session.begin(user, company);
    CompanyDocumentStorage storage(*client, session, user, company);

    StorageFileOptions options;
    options.contentType = u"application/pdf"_qs;
    const QString reference = runTask(storage.uploadDocument(u"truck_documents"_qs, "%PDF-1.4 test", options, u"t1/a.pdf"_qs));
    EXPECT_EQ(reference, u"storage://truck_documents/"_qs + company + u"/t1/a.pdf"_qs);
    EXPECT_EQ(runTask(storage.uploadDocument(u"truck_documents"_qs, "x", options, company + u"/t1/b.pdf"_qs)),
        u"storage://truck_documents/"_qs + company + u"/t1/b.pdf"_qs) << "the company prefix is not doubled";
    EXPECT_EQ(runTask(storage.downloadDocument(reference)), QByteArray("%PDF-1.4 test"));
    // The storage calls send the same segments as the reference: "@", ":" and "+" as they are,
    // a blank, "#" and "%" encoded; the object comes back under its own name.
    const QString odd = runTask(storage.uploadDocument(u"truck_documents"_qs, "odd", options, u"t1/a+b@c:d x#1%.pdf"_qs));
    EXPECT_EQ(odd, u"storage://truck_documents/"_qs + company + u"/t1/a+b@c:d%20x%231%25.pdf"_qs);
    EXPECT_EQ(storage.resolveLocation(odd).path(), company + u"/t1/a+b@c:d x#1%.pdf"_qs);
    EXPECT_EQ(runTask(storage.downloadDocument(odd)), QByteArray("odd"));
    EXPECT_EQ(runTask(client->storage().from(u"truck_documents"_qs).list(company + u"/t1"_qs)).size(), 3u);
    const QUrl signedUrl = runTask(storage.createSignedUrl(reference));
    EXPECT_TRUE(signedUrl.query().contains(u"token="_qs)) << signedUrl.toString().toStdString();
    EXPECT_TRUE(isOpenableSignedUrl(signedUrl, client->endpoint("/")));
    EXPECT_FALSE(isOpenableSignedUrl(QUrl(u"http://example.com/x"_qs), client->endpoint("/")));
    EXPECT_FALSE(isOpenableSignedUrl(QUrl(u"file:///etc/passwd"_qs), client->endpoint("/")));

    // Another company's member is refused by the backend before any transfer.
    auto outsiderClient = testing::newBackendClient();
    const QString otherCompany = seed.createCompany(u"Other Transport"_qs);
    const QString outsider = signIn(*outsiderClient, otherCompany);
    DocumentSession otherSession;
    otherSession.begin(outsider, company); // a client that claims the first company
    CompanyDocumentStorage pretending(*outsiderClient, otherSession, outsider, company);
    try {
        runTask(pretending.downloadDocument(reference));
        FAIL() << "another company read the document";
    } catch (const StorageException& error) {
        EXPECT_EQ(error.message(), u"Document access denied"_qs);
    }
    EXPECT_FALSE(runTask(outsiderClient->rpc(u"authorize_company_document"_qs,
        Json{{"p_bucket", "truck_documents"}, {"p_path", (company + u"/t1/a.pdf"_qs).toStdString()}, {"p_operation", "read"},
            {"p_company_id", company.toStdString()}}).execute()).get<bool>());
    for (const char* path : {"/../x.pdf", "//x.pdf", "/a\\b.pdf", "/./x.pdf"}) {
        EXPECT_FALSE(runTask(client->rpc(u"authorize_company_document"_qs,
            Json{{"p_bucket", "truck_documents"}, {"p_path", company.toStdString() + path}, {"p_operation", "insert"},
                {"p_company_id", company.toStdString()}}).execute()).get<bool>()) << path;
    }
    EXPECT_FALSE(runTask(client->rpc(u"register_company_document_upload"_qs,
        Json{{"p_bucket", "avatars"}, {"p_path", (company + u"/x.png"_qs).toStdString()}, {"p_company_id", company.toStdString()}})
            .execute()).get<bool>());

    runTask(storage.deleteDocument(reference));
    EXPECT_ANY_THROW(runTask(storage.downloadDocument(reference)));

    // A session that ended while the download ran hands nothing out.
    auto download = storage.downloadDocument(u"storage://truck_documents/"_qs + company + u"/t1/b.pdf"_qs);
    session.end();
    EXPECT_THROW(runTask(std::move(download)), DocumentStorageSessionChanged);
}

// A sign-out while an operation waits on the backend: the account's storage is destroyed and its
// document session ended. The answer that comes afterwards ends the operation with
// DocumentStorageSessionChanged, told by the client and the session alone (the sanitizer build
// sees any read of the ended storage), and nothing is handed out.
TEST_F(DocumentStorageTest, AnOperationWhoseStorageEndedWhileItWaitedHandsNothingOut)
{
    const QString company = seed.createCompany(u"Ended Docs Transport"_qs);
    QString holding;
    auto held = std::make_shared<testing::HeldHttpClient>(buildBackendHttpClient(nullptr, testing::systemClock()),
        [&holding](const BackendRequest& request) {
            return !holding.isEmpty() && (QString::fromLatin1(request.method) + u' ' + request.url.path()).startsWith(holding);
        });
    const std::unique_ptr<BackendClient> client = testing::newBackendClient(held);
    const QString user = signIn(*client, company);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    DocumentCache cache(session, folder.path());
    StorageFileOptions options;
    options.contentType = u"application/pdf"_qs;
    session.begin(user, company);
    const QString stored = runTask(CompanyDocumentStorage(*client, session, user, company)
            .uploadDocument(u"truck_documents"_qs, "%PDF-1.4 kept", options, u"t1/kept.pdf"_qs));
    const QString object = u"/storage/v1/object/truck_documents/"_qs + company;

    struct Case {
        const char* what;
        QString holding;
        std::function<QCoro::Task<void>(CompanyDocumentStorage&)> run;
    };
    const QList<Case> cases{
        {"a download, at its context", u"POST /rest/v1/rpc/get_document_storage_context"_qs,
            [&](CompanyDocumentStorage& s) -> QCoro::Task<void> { co_await s.downloadDocument(stored); }},
        {"a download, at its authorisation", u"POST /rest/v1/rpc/authorize_company_document"_qs,
            [&](CompanyDocumentStorage& s) -> QCoro::Task<void> { co_await s.downloadDocument(stored); }},
        {"a download, at its transfer", u"GET "_qs + object,
            [&](CompanyDocumentStorage& s) -> QCoro::Task<void> { co_await s.downloadDocument(stored); }},
        {"an upload, at its transfer", u"POST "_qs + object,
            [&](CompanyDocumentStorage& s) -> QCoro::Task<void> {
                co_await s.uploadDocument(u"truck_documents"_qs, "%PDF-1.4 new", options, u"t1/new-1.pdf"_qs);
            }},
        {"an upload, at its registration", u"POST /rest/v1/rpc/register_company_document_upload"_qs,
            [&](CompanyDocumentStorage& s) -> QCoro::Task<void> {
                co_await s.uploadDocument(u"truck_documents"_qs, "%PDF-1.4 new", options, u"t1/new-2.pdf"_qs);
            }},
        {"a signed address", u"POST /storage/v1/object/sign/truck_documents"_qs,
            [&](CompanyDocumentStorage& s) -> QCoro::Task<void> { co_await s.createSignedUrl(stored); }},
        {"an opening, at its transfer", u"GET "_qs + object,
            [&](CompanyDocumentStorage& s) -> QCoro::Task<void> { co_await s.openDocumentFile(stored, u"truck"_qs); }},
        // Last: the backend removes the object before its answer is held.
        {"a removal", u"DELETE /storage/v1/object/truck_documents"_qs,
            [&](CompanyDocumentStorage& s) -> QCoro::Task<void> { co_await s.deleteDocument(stored); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        session.begin(user, company);
        auto storage = std::make_unique<CompanyDocumentStorage>(*client, session, user, company);
        storage->setCache(&cache);
        const int turn = held->sent;
        holding = c.holding;
        QCoro::Task<void> running = c.run(*storage);
        ASSERT_TRUE(waitUntil([&] { return held->answered.contains(turn); }, 15000));
        holding.clear();
        storage.reset();
        session.end();
        held->release(turn);
        EXPECT_THROW(runTask(std::move(running)), DocumentStorageSessionChanged);
        EXPECT_EQ(held->inFlight, 0);
    }
}

} // namespace
} // namespace quorvane
