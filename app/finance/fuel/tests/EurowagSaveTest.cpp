// Saving a reviewed package against the real local backend: one incoming invoice with its lines,
// the supporting PDFs as attachments, the cover sheet as its document and one settlement entry;
// a repeat after any failed step continues the same invoice, a complete or foreign one is a
// duplicate, and an account change between the steps stops the save, as does a sign-out while a
// step waits.

#include "core/backend/BackendErrors.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/WorkerThread.h"
#include "finance/api/InvoicePayments.h"
#include "finance/api/InvoiceRepository.h"
#include "finance/documents/InvoiceAttachmentUpload.h"
#include "finance/fuel/EurowagSave.h"
#include "finance/fuel/tests/EurowagDrafts.h"
#include "finance/tests/FinanceTestMember.h"
#include "core/tests/auth/EndedWhileWaiting.h"
#include "testing/RunTask.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace quorvane {
namespace {

namespace fd = fueldrafts;
using testing::runTask;

// Plates as printed and shared costs: no vehicle identities needed.
EurowagAssignments asPrinted()
{
    return {{u"CA1234BX"_s, {u"CA1234BX"_s, std::nullopt, false}}, {u"PB7777AA"_s, {u"PB7777AA"_s, std::nullopt, false}},
        {QString(), {std::nullopt, std::nullopt, true}}};
}

// The real service with hooks that can make a step fail or change the account in between.
class HookedSave : public EurowagSaveService {
public:
    using EurowagSaveService::EurowagSaveService;
    std::function<void()> beforeUpload;
    std::function<void()> afterCreate;
    std::function<void()> beforeCreate;
    std::function<void()> beforeReread;
    std::optional<QString> account;
    int uploads = 0;

    QCoro::Task<Invoice> createEurowagInvoice(Invoice invoice) override
    {
        if (beforeCreate)
            beforeCreate();
        // The hook goes into the frame: a case ends this service while the invoice is created.
        const std::function<void()> after = afterCreate;
        auto creating = EurowagSaveService::createEurowagInvoice(std::move(invoice));
        Invoice created = co_await std::move(creating);
        if (after)
            after();
        co_return created;
    }
    QCoro::Task<void> uploadEurowagAttachments(QString invoiceId, QList<NamedFileBytes> files) override
    {
        ++uploads;
        if (beforeUpload)
            beforeUpload();
        auto uploading = EurowagSaveService::uploadEurowagAttachments(std::move(invoiceId), std::move(files));
        co_await std::move(uploading);
    }
    QCoro::Task<std::optional<Invoice>> rereadEurowagInvoice(QString invoiceId) override
    {
        if (beforeReread)
            beforeReread();
        auto rereading = EurowagSaveService::rereadEurowagInvoice(std::move(invoiceId));
        co_return co_await std::move(rereading);
    }
    QString eurowagAccountKey() const override { return account.value_or(EurowagSaveService::eurowagAccountKey()); }
};

class EurowagSaveTest : public ::testing::Test {
protected:
    std::unique_ptr<HookedSave> service()
    {
        ProviderContainer& account = *member.account;
        return std::make_unique<HookedSave>(*member.client, member.encryption.service, account.read(invoiceRepositoryProvider),
            account.read(invoicePaymentRepositoryProvider), account.read(invoiceCustomAttachmentServiceProvider));
    }
    QString value(const QString& sql, const QString& param)
    {
        return seed.value(sql, nlohmann::json::array({param.toStdString()})).value_or(u"<none>"_s);
    }
    QString invoicesNumbered(const QString& number)
    {
        return value(u"select count(*)::text from public.invoices where company_id = '"_s + companyId
                + u"' and invoice_number = $1"_s,
            number);
    }
    QString attachmentNames(const QString& invoiceId)
    {
        return value(u"select coalesce(string_agg(file_name || ':' || coalesce(label, '-'), ',' order by file_name), '') "
                     "from public.invoice_custom_attachments where invoice_id = $1"_s,
            invoiceId);
    }
    QString payments(const QString& invoiceId)
    {
        return value(u"select coalesce(string_agg(amount::text || ' ' || request_id::text || ' ' || method, ','), '') "
                     "from public.invoice_payments where invoice_id = $1"_s,
            invoiceId);
    }

    testing::AccountSeed seed;
    QString companyId = seed.createCompany(u"Eurowag Freight"_s);
    testing::FinanceTestMember member{seed, companyId, u"owner"_s, testing::systemClock()};
};

template <typename Failure, typename Run>
bool failsWith(Run run)
{
    try {
        run();
    } catch (const Failure&) {
        return true;
    }
    return false;
}

TEST_F(EurowagSaveTest, OnePackageBecomesOneInvoiceWithItsDocumentsAndOneSettlement)
{
    const EurowagImportDraft draft = fd::settledDraft();
    auto save = service();
    const Invoice saved = runTask(save->saveEurowagImport(draft, asPrinted()));
    ASSERT_TRUE(saved.id);
    EXPECT_TRUE(saved.fileUrl && saved.fileUrl->startsWith(u"storage://"_s)) << "the cover sheet is its document";
    // Received; or overdue when the overdue maintenance the account starts with ran
    // before the save read it back, as on a loaded machine: the fixture's due date has passed.
    EXPECT_TRUE(saved.status == InvoiceStatus::received || saved.status == InvoiceStatus::overdue)
        << static_cast<int>(saved.status);
    EXPECT_EQ(saved.paymentType, PaymentType::credit);
    EXPECT_TRUE(draft.isImportOf(saved.notes));
    ASSERT_EQ(saved.items.size(), 4);
    EXPECT_EQ(saved.items[0].vehicle, u"CA1234BX"_s);
    EXPECT_EQ(saved.items[0].netAmountOverride, 200.0);
    EXPECT_EQ(saved.items[2].sourceCountry, u"CZ"_s);
    EXPECT_FALSE(saved.items[3].vehicle);
    EXPECT_EQ(std::llround(saved.payableTotal() * 100), draft.grossCents());
    EXPECT_EQ(invoicesNumbered(draft.coverReference), u"1"_s);
    EXPECT_EQ(attachmentNames(*saved.id), u"fees_1000000006.pdf:Eurowag,fuel_1000000001.pdf:Eurowag,toll_1000000002.pdf:Eurowag"_s)
        << "the supporting PDFs only: the cover sheet is no attachment";
    const QString requestId = eurowagReconciliationRequestId(*saved.id, draft.coverReference);
    EXPECT_EQ(payments(*saved.id), u"52.00 "_s + requestId + u" other"_s);
    const InvoicePaymentSummary summary =
        runTask(member.account->read(invoicePaymentRepositoryProvider).fetchSummary(*saved.id));
    EXPECT_EQ(summary.balance, draft.statementBalanceCents()) << "the open amount is the statement's balance";
    ASSERT_EQ(summary.payments.size(), 1);
    EXPECT_TRUE(summary.payments[0].isProviderSettlement());

    // A repeat of a package with a settlement sends the entry again: the same invoice, still one
    // payment.
    const Invoice repeated = runTask(save->saveEurowagImport(draft, asPrinted()));
    EXPECT_EQ(repeated.id, saved.id);
    EXPECT_EQ(payments(*saved.id), u"52.00 "_s + requestId + u" other"_s);
    EXPECT_TRUE(failsWith<EurowagDuplicateImport>([&] { runTask(service()->saveEurowagImport(fd::sampleDraft(), asPrinted())); }))
        << "another package of the same cover number";
    EXPECT_EQ(invoicesNumbered(draft.coverReference), u"1"_s);
}

TEST_F(EurowagSaveTest, AFailedStepIsContinuedOnTheSameInvoiceAndTheSettlementRecordedOnce)
{
    const EurowagImportDraft draft = fd::settledDraft();
    auto save = service();
    int failures = 1;
    save->beforeUpload = [&] {
        if (failures-- > 0)
            throw StateError(u"storage is down"_s);
    };
    std::optional<Invoice> partial;
    try {
        runTask(save->saveEurowagImport(draft, asPrinted()));
        ADD_FAILURE() << "the upload failed";
    } catch (const EurowagAttachmentsIncomplete& failure) {
        partial = failure.invoice();
    }
    ASSERT_TRUE(partial && partial->id);
    EXPECT_EQ(attachmentNames(*partial->id), QString());
    const QString requestId = eurowagReconciliationRequestId(*partial->id, draft.coverReference);
    EXPECT_EQ(payments(*partial->id), u"52.00 "_s + requestId + u" other"_s) << "recorded before the upload";

    // The second confirm: the same invoice, the settlement sent again under the same request id
    // and recorded once, the attachments uploaded now.
    const Invoice saved = runTask(save->saveEurowagImport(draft, asPrinted()));
    EXPECT_EQ(saved.id, partial->id);
    EXPECT_EQ(save->uploads, 2);
    EXPECT_EQ(invoicesNumbered(draft.coverReference), u"1"_s);
    EXPECT_EQ(payments(*saved.id), u"52.00 "_s + requestId + u" other"_s);
    EXPECT_EQ(attachmentNames(*saved.id).count(u"Eurowag"_s), 3);
    EXPECT_TRUE(saved.fileUrl);
}

// The invoice cannot be re-read before its settlement entry: nothing is recorded and the save did
// not complete; the next confirm records the entry once on the same invoice.
TEST_F(EurowagSaveTest, AFailedRereadBeforeTheSettlementRecordsNothingAndTheSaveFails)
{
    const EurowagImportDraft draft = fd::settledDraft();
    auto save = service();
    int failures = 1;
    save->beforeReread = [&] {
        if (failures-- > 0)
            throw StateError(u"the invoices cannot be read"_s);
    };
    std::optional<Invoice> partial;
    try {
        runTask(save->saveEurowagImport(draft, asPrinted()));
        ADD_FAILURE() << "the re-read failed";
    } catch (const EurowagSettlementUnchecked& failure) {
        partial = failure.invoice();
    }
    ASSERT_TRUE(partial && partial->id);
    EXPECT_EQ(payments(*partial->id), QString()) << "nothing recorded";
    EXPECT_EQ(save->uploads, 0) << "the save stopped there";

    const Invoice saved = runTask(save->saveEurowagImport(draft, asPrinted()));
    EXPECT_EQ(saved.id, partial->id);
    EXPECT_EQ(payments(*saved.id), u"52.00 "_s + eurowagReconciliationRequestId(*saved.id, draft.coverReference) + u" other"_s);
    EXPECT_EQ(invoicesNumbered(draft.coverReference), u"1"_s);
}

TEST_F(EurowagSaveTest, AnEarlierImportIsFoundByNumberAndSupplierAndFinishedAfterARestart)
{
    const EurowagImportDraft draft = fd::sampleDraft();
    auto first = service();
    // The first application run stored the invoice and one attachment, then ended.
    bool failOnce = true;
    first->beforeUpload = [&] {
        if (std::exchange(failOnce, false))
            throw StateError(u"the application closed"_s);
    };
    EXPECT_TRUE(failsWith<EurowagAttachmentsIncomplete>([&] { runTask(first->saveEurowagImport(draft, asPrinted())); }));
    const QString id = *seed.value(u"select id::text from public.invoices where company_id = $1"_s,
        nlohmann::json::array({companyId.toStdString()}));
    runTask(first->uploadEurowagAttachments(id, {eurowagSupportingFiles(draft).first()}));
    // The same name with another size counts as missing.
    seed.exec(u"insert into public.invoice_custom_attachments (invoice_id, file_url, file_name, file_type, file_size) "
              "values ($1, 'storage://invoice_files/' || $2 || '/custom_x.pdf', 'toll_1000000002.pdf', 'pdf', 1)"_s,
        nlohmann::json::array({id.toStdString(), companyId.toStdString()}));
    QStringList missing;
    for (const NamedFileBytes& file : runTask(first->missingEurowagAttachments(id, eurowagSupportingFiles(draft))))
        missing.append(file.name);
    EXPECT_EQ(missing, (QStringList{u"toll_1000000002.pdf"_s, u"fees_1000000006.pdf"_s}));

    // A new run has no pending entry: it finds the invoice through its marker and completes it.
    auto restarted = service();
    const Invoice saved = runTask(restarted->saveEurowagImport(draft, asPrinted()));
    EXPECT_EQ(saved.id, id);
    EXPECT_EQ(restarted->uploads, 1);
    EXPECT_EQ(invoicesNumbered(draft.coverReference), u"1"_s);
    EXPECT_TRUE(saved.fileUrl);
    EXPECT_EQ(payments(id), QString()) << "fully payable: nothing was settled";
    // Complete now: a second import of the same package is refused.
    EXPECT_TRUE(failsWith<EurowagDuplicateImport>([&] { runTask(restarted->saveEurowagImport(draft, asPrinted())); }));
    EXPECT_TRUE(failsWith<EurowagDuplicateImport>([&] { runTask(service()->saveEurowagImport(draft, asPrinted())); }));
    EXPECT_EQ(invoicesNumbered(draft.coverReference), u"1"_s);
}

TEST_F(EurowagSaveTest, AForeignInvoiceOfTheNumberOrAUniqueViolationIsADuplicate)
{
    const EurowagImportDraft draft = fd::sampleDraft();
    // Entered by hand: the provider's number without the import's marker.
    Invoice manual = composeEurowagInvoice(draft, asPrinted());
    manual.notes = u"typed in"_s;
    runTask(member.account->read(invoiceRepositoryProvider).createInvoice(manual));
    auto save = service();
    EXPECT_TRUE(failsWith<EurowagDuplicateImport>([&] { runTask(save->saveEurowagImport(draft, asPrinted())); }));
    EXPECT_EQ(save->uploads, 0);

    // A race with another device: the insert is refused by the unique index.
    EurowagImportDraft other = fd::sampleDraft();
    other.coverReference = u"BG5555555555"_s;
    save->beforeCreate = [] { throw BackendException(u"23505"_s, u"duplicate key value"_s); };
    EXPECT_TRUE(failsWith<EurowagDuplicateImport>([&] { runTask(save->saveEurowagImport(other, asPrinted())); }));
    save->beforeCreate = [] { throw BackendException(u"08006"_s, u"connection failure"_s); };
    EXPECT_TRUE(failsWith<BackendException>([&] { runTask(save->saveEurowagImport(other, asPrinted())); }))
        << "other failures pass on";
}

TEST_F(EurowagSaveTest, AnAccountChangeBetweenTheStepsStopsTheSave)
{
    const EurowagImportDraft draft = fd::settledDraft();
    auto save = service();
    save->afterCreate = [&] { save->account = u"other-user:other-company:7"_s; };
    EXPECT_TRUE(failsWith<EurowagAccountChanged>([&] { runTask(save->saveEurowagImport(draft, asPrinted())); }));
    EXPECT_EQ(save->uploads, 0);
    const QString id = *seed.value(u"select id::text from public.invoices where company_id = $1"_s,
        nlohmann::json::array({companyId.toStdString()}));
    EXPECT_EQ(payments(id), QString()) << "nothing after the change";

    // The other account does not reach the first one's pending entry; back in the first, the
    // save continues.
    save->afterCreate = nullptr;
    save->account.reset();
    const Invoice saved = runTask(save->saveEurowagImport(draft, asPrinted()));
    EXPECT_EQ(saved.id, id);
    EXPECT_EQ(invoicesNumbered(draft.coverReference), u"1"_s);

    // A second save while one runs is refused at once.
    EurowagImportDraft another = fd::sampleDraft();
    another.coverReference = u"BG7777777777"_s;
    auto running = save->saveEurowagImport(another, asPrinted());
    try {
        runTask(save->saveEurowagImport(another, asPrinted()));
        ADD_FAILURE() << "refused";
    } catch (const StateError& error) {
        EXPECT_EQ(error.message(), u"Eurowag import is already being saved."_s);
    }
    runTask(std::move(running));
}

// A sign-out while a step of the save waits on the backend: the service and the account's
// repositories end, then the answer comes. The save ends with OwnerGoneError and nothing further
// is asked or written through the ended service; what the backend stored meanwhile stays, and a
// later save of the next account continues it.
TEST_F(EurowagSaveTest, ASignOutWhileAStepWaitsEndsTheSave)
{
    const EurowagImportDraft draft = fd::settledDraft();
    const struct {
        const char* what;
        testing::HeldRequest held;
        const char* invoices;
    } cases[] = {
        {"the look-up of an earlier import", {"GET", u"/rest/v1/invoices"_s}, "0"},
        {"the invoice's save", {"POST", u"/rest/v1/rpc/save_finance_document"_s}, "1"},
        {"the settlement", {"POST", u"/rest/v1/rpc/record_invoice_payment"_s}, "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing::HeldRequests held;
        testing::FinanceTestMember ended{seed, companyId, u"owner"_s, testing::systemClock(), {}, {}, held.http()};
        ProviderContainer& account = *ended.account;
        auto save = std::make_unique<HookedSave>(*ended.client, ended.encryption.service, account.read(invoiceRepositoryProvider),
            account.read(invoicePaymentRepositoryProvider), account.read(invoiceCustomAttachmentServiceProvider));
        const QString saving = held.endWhileHeld(c.held,
            [&] { return testing::awaited(save->saveEurowagImport(draft, asPrinted())); },
            [&] {
                save.reset();
                ended.account.reset();
            });
        EXPECT_EQ(saving, u"gone"_s);
        EXPECT_EQ(held.inFlightWhenEnded, 0);
        EXPECT_EQ(invoicesNumbered(draft.coverReference), QString::fromLatin1(c.invoices));
    }
    const QString id = *seed.value(u"select id::text from public.invoices where company_id = $1"_s,
        nlohmann::json::array({companyId.toStdString()}));
    EXPECT_EQ(attachmentNames(id), QString()) << "no attachment stored through the ended service";
    const Invoice saved = runTask(service()->saveEurowagImport(draft, asPrinted()));
    EXPECT_EQ(saved.id, id);
    EXPECT_NE(attachmentNames(id), QString());
}

TEST_F(EurowagSaveTest, TheEditedDraftIsFinishedAndTheDocumentStoredOnlyOnItsRevision)
{
    // The invoice editor stored the draft itself (received after the user's review).
    EurowagImportDraft draft = fd::settledDraft();
    draft.requiresReview = true;
    Invoice edited = composeEurowagInvoice(draft, asPrinted());
    edited.status = InvoiceStatus::received;
    InvoiceRepository& invoices = member.account->read(invoiceRepositoryProvider);
    const Invoice stored = runTask(invoices.createInvoice(edited));
    auto save = service();
    bool failOnce = true;
    save->beforeUpload = [&] {
        if (std::exchange(failOnce, false))
            throw StateError(u"storage is down"_s);
    };
    try {
        runTask(save->finishEurowagDraft(stored, draft));
        ADD_FAILURE() << "the upload failed";
    } catch (const EurowagAttachmentsIncomplete& failure) {
        EXPECT_EQ(failure.invoice().id, stored.id) << "the editor's invoice";
    }
    const Invoice finished = runTask(save->finishEurowagDraft(stored, draft));
    EXPECT_EQ(finished.id, stored.id);
    EXPECT_TRUE(finished.fileUrl);
    EXPECT_EQ(attachmentNames(*stored.id).count(u"Eurowag"_s), 3);
    EXPECT_EQ(payments(*stored.id).count(u" other"_s), 1);

    // The document goes only onto the revision it was read with.
    EurowagImportDraft otherDraft = fd::sampleDraft();
    otherDraft.coverReference = u"BG2222222222"_s;
    const Invoice other = runTask(invoices.createInvoice(composeEurowagInvoice(otherDraft, asPrinted())));
    seed.exec(u"update public.invoices set updated_at = now() + interval '1 minute' where id = $1"_s,
        nlohmann::json::array({other.id->toStdString()}));
    EXPECT_TRUE(failsWith<StateError>([&] { runTask(invoices.refreshPdfReference(other, fd::pdfBytes(u"cover"_s))); }));
    EXPECT_FALSE(runTask(invoices.fetchInvoiceWithLines(*other.id))->fileUrl);
}

} // namespace
} // namespace quorvane
