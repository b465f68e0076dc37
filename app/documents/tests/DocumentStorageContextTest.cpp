// The storage context the backend gives, against a scripted server with a signed-in session:
// accepted only for the signed-in user and a known mode; an upload refused right after the
// company's storage mode changed is tried once more, an unchanged mode keeps the refusal.

#include "core/backend/AuthClient.h"
#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrors.h"
#include "core/backend/NetworkHttpClient.h"
#include "documents/api/CompanyDocumentStorage.h"
#include "testing/FakeHttpServer.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::HttpAnswer;
using testing::HttpRequest;
using testing::runTask;

// Sends the storage's requests through the real BackendClient and NetworkHttpClient to a fake
// server. The fixture signs in as user-1 and lets authorisation and upload registration succeed,
// so a test decides the outcome through the storage context and, for uploads, the answer of the
// object route. Those answers must be scripted before the call that needs them. Storage and test
// share one session object, which lets a test see what loading a context did to it.
class DocumentStorageContextTest : public ::testing::Test {
protected:
    DocumentStorageContextTest()
        : client(BackendConfig{server.baseUrl(), u"anon"_qs}, std::make_shared<NetworkHttpClient>(), testing::systemClock()),
          storage(client, session, u"user-1"_qs, u"c1"_qs)
    {
        server.on("POST", u"/auth/v1/token"_qs,
            HttpAnswer::json(Json{{"access_token", "access-1"}, {"refresh_token", "refresh-1"}, {"token_type", "bearer"},
                {"expires_in", 3600}, {"user", Json{{"id", "user-1"}, {"email", "a@b.c"}}}}));
        runTask(client.auth().signInWithPassword(u"a@b.c"_qs, u"secret"_qs));
        server.on("POST", u"/rest/v1/rpc/authorize_company_document"_qs, HttpAnswer::json(true));
        server.on("POST", u"/rest/v1/rpc/register_company_document_upload"_qs, HttpAnswer::json(true));
    }

    // Answers are given in list order, so two entries with different modes play a company whose
    // mode changes between two loads. Calling this again sets up a new script.
    void context(QList<Json> answers)
    {
        QList<HttpAnswer> scripted;
        for (const Json& answer : answers)
            scripted.append(HttpAnswer::json(answer));
        server.onSequence("POST", u"/rest/v1/rpc/get_document_storage_context"_qs, scripted);
    }

    static Json ctx(const char* user, const char* company, const char* mode)
    {
        return Json{{"user_id", user}, {"company_id", company}, {"mode", mode}};
    }

    // Members are built in this order: the client needs the server's address, and the storage
    // needs the client and the session.
    testing::FakeHttpServer server;
    BackendClient client;
    DocumentSession session;
    CompanyDocumentStorage storage;
};

TEST_F(DocumentStorageContextTest, OnlyTheSignedInUserAndAKnownMode)
{
    context({ctx("user-1", "c1", "private")});
    const DocumentStorageContext accepted = runTask(storage.loadStorageContext());
    EXPECT_EQ(accepted.companyId, u"c1"_qs);
    // Nothing in the test began this session, so loading the context must have done it.
    EXPECT_TRUE(session.isCurrent(u"user-1"_qs, u"c1"_qs)) << "the context becomes the cache session";

    // Each row spoils one field, in turn the user, the mode and the company, so that field alone
    // explains the refusal.
    for (const Json& refused : {ctx("someone-else", "c1", "private"), ctx("user-1", "c1", "public"), ctx("user-1", "", "private")}) {
        context({refused});
        EXPECT_THROW(runTask(storage.loadStorageContext()), DocumentStorageSessionChanged) << refused.dump();
    }
    server.on("POST", u"/rest/v1/rpc/get_document_storage_context"_qs,
        HttpAnswer::json(Json{{"code", "42501"}, {"message", "No company for document storage"}}, 403));
    EXPECT_THROW(runTask(storage.loadStorageContext()), DocumentStorageSessionChanged) << "no company";
}

TEST_F(DocumentStorageContextTest, AModeChangeIsTriedOnceMore)
{
    int uploads = 0;
    server.onPrefix("POST", u"/storage/v1/object/invoice_files/"_qs, [&](const HttpRequest&) {
        // Only the first transfer is refused; a second would succeed, so the count shows whether a
        // retry took place.
        return ++uploads == 1 ? HttpAnswer::json(Json{{"statusCode", "403"}, {"error", "Unauthorized"}, {"message", "new row violates"}}, 403)
                              : HttpAnswer::json(Json{{"Key", "invoice_files/c1/x.pdf"}});
    });
    context({ctx("user-1", "c1", "public_compat"), ctx("user-1", "c1", "private")});
    StorageFileOptions options;
    EXPECT_EQ(runTask(storage.uploadDocument(u"invoice_files"_qs, "%PDF", options, u"x.pdf"_qs)), u"storage://invoice_files/c1/x.pdf"_qs);
    EXPECT_EQ(uploads, 2);

    // The handler from above still counts, so zero makes the next transfer the refused one again.
    uploads = 0;
    context({ctx("user-1", "c1", "private"), ctx("user-1", "c1", "private")});
    try {
        runTask(storage.uploadDocument(u"invoice_files"_qs, "%PDF", options, u"x.pdf"_qs));
        FAIL() << "an unchanged mode keeps the refusal";
    } catch (const StorageException& error) {
        EXPECT_EQ(error.statusCode(), u"403"_qs);
    }
    EXPECT_EQ(uploads, 1);

    // In the company's public mode an upload answers with the object's public address.
    server.onPrefix("POST", u"/storage/v1/object/invoice_files/"_qs, [](const HttpRequest&) {
        return HttpAnswer::json(Json{{"Key", "invoice_files/c1/y.pdf"}});
    });
    context({ctx("user-1", "c1", "public_compat")});
    EXPECT_EQ(runTask(storage.uploadDocument(u"invoice_files"_qs, "%PDF", options, u"y.pdf"_qs)),
        server.url(u"/storage/v1/object/public/invoice_files/c1/y.pdf"_qs).toString());
}

} // namespace
} // namespace quorvane
