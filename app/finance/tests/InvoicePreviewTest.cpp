// The invoice editor's live preview without widgets, over a stand-in form and a generator the test
// finishes by hand: the form's data, the request rule, the preview invoice, the pane's four views
// and the refresh rules, the shared profile load, and the debit-note preview's placeholders, data,
// request and manual refresh.

#include "finance/notes/NoteEditorState.h"
#include "finance/preview/DebitNotePreview.h"
#include "finance/preview/DebitNotePreviewService.h"
#include "finance/preview/InvoicePreview.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"

#include <QCoreApplication>
#include <QPromise>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;
using testing::runTask;

// Only what the tests vary is a field; the other answers are constants. Two requests built from an
// untouched form therefore compare equal, which the request tests rely on.
struct StandInForm : InvoicePreviewForm {
    QString number;
    std::optional<QString> stored;
    QString client = u"Клиент ООД"_s;
    QString mol;
    QString address = u"Пловдив"_s;
    // Amounts are kept as typed text, so parsing them is left to the code under test.
    QString taxRate = u"20"_s;
    QString taxAmount;
    QString totalAmount;
    QList<LineItemDraft> drafts;
    PaymentType payment = PaymentType::debit;

    QString invoiceNumberText() const override { return number; }
    std::optional<QString> storedInvoiceNumber() const override { return stored; }
    Instant issueDate() const override { return Instant::fromDateTime(QDateTime(QDate(2025, 3, 5), QTime(0, 0), Qt::UTC)); }
    Instant dueDate() const override { return Instant::fromDateTime(QDateTime(QDate(2025, 4, 4), QTime(0, 0), Qt::UTC)); }
    QString clientName() const override { return client; }
    QString clientMol() const override { return mol; }
    QString clientEmail() const override { return {}; }
    QString clientAddress() const override { return address; }
    QString clientVatNumber() const override { return {}; }
    QString clientEik() const override { return {}; }
    QString clientPhoneNumber() const override { return {}; }
    QString iban() const override { return {}; }
    QString notes() const override { return {}; }
    QList<LineItemDraft> lineDrafts() const override { return drafts; }
    InvoiceStatus status() const override { return InvoiceStatus::draft; }
    PaymentType paymentType() const override { return payment; }
    QString paymentTerms() const override { return u"30"_s; }
    QString purchaseOrderNumber() const override { return {}; }
    QString taxRateText() const override { return taxRate; }
    QString taxAmountText() const override { return taxAmount; }
    QString totalAmountText() const override { return totalAmount; }
    std::optional<double> sourceTotalAmount() const override { return std::nullopt; }
    QString currency() const override { return u"EUR"_s; }
    bool isProforma() const override { return false; }
    bool isCopy() const override { return false; }
    // False here, so a true value in a request can only have come from the preferences.
    bool showAmountInWords() const override { return false; }
    bool showPaymentTerms() const override { return false; }
    // With a credit payment, a transport type in any case and with outer blanks becomes Spedition,
    // so " TRANSPORT " maps to it. Other types are only trimmed, as is transport itself under a
    // debit payment, and an absent type stays absent.
    std::optional<QString> itemTypeForPaymentType(const std::optional<QString>& type) const override
    {
        if (payment == PaymentType::credit && type && type->trimmed().compare(u"transport"_s, Qt::CaseInsensitive) == 0)
            return u"Spedition"_s;
        return type ? std::optional<QString>(type->trimmed()) : std::nullopt;
    }
};

LineItemDraft draft(const QString& description, const QString& type)
{
    LineItemDraft d;
    d.description = description;
    d.itemType = type;
    d.quantity = 1;
    d.unitPrice = 100;
    return d;
}

TEST(InvoicePreviewDataTest, FromTheFormAndItsRequest)
{
    StandInForm form;
    form.stored = u"0000000007"_s;
    // Two blanks rather than an empty string, so the fallback to the stored number must ignore
    // whitespace.
    form.number = u"  "_s;
    // A decimal comma is accepted: "9,5" gives 9.5 and "120,5" below gives 120.5. Text that is no
    // number, such as "abc", gives no override at all instead of zero.
    form.taxRate = u"9,5"_s;
    form.taxAmount = u"abc"_s;
    form.totalAmount = u"120,5"_s;
    form.payment = PaymentType::credit;
    form.drafts = {draft(u"Freight"_s, u" TRANSPORT "_s)};
    const InvoicePreviewData data = invoicePreviewDataFromForm(form);
    EXPECT_EQ(data.invoiceNumber, u"0000000007"_s) << "a blank number falls back to the stored one";
    EXPECT_FALSE(data.clientMol) << "empty fields are absent";
    EXPECT_EQ(data.clientAddress, u"Пловдив"_s);
    EXPECT_DOUBLE_EQ(data.taxRate, 9.5);
    EXPECT_FALSE(data.taxAmountOverride);
    EXPECT_EQ(data.totalAmountOverride, 120.5);
    EXPECT_EQ(data.items.at(0).itemType, u"Spedition"_s);
    EXPECT_TRUE(records::textForm(data).startsWith(u"InvoicePreviewData(invoiceNumber: "_s));

    InvoicePreviewPreferences prefs;
    prefs.language = u"bg"_s;
    const InvoicePreviewRequest a = buildInvoicePreviewRequest(form, prefs);
    EXPECT_TRUE(a.data.showAmountInWords) << "the preference replaces the form's flag";
    EXPECT_EQ(a, buildInvoicePreviewRequest(form, prefs)) << "an unchanged form gives an equal request";
    prefs.language = u"en"_s;
    EXPECT_FALSE(a == buildInvoicePreviewRequest(form, prefs)) << "a language change is a new request";

    // With no typed number, no stored one and no client, previewInvoice() has to fill in
    // placeholders. The number is made from the time passed in, in milliseconds, which is why the
    // test can name it exactly.
    form.stored.reset();
    form.number.clear();
    form.client.clear();
    const Invoice invoice = previewInvoice(invoicePreviewDataFromForm(form), QDateTime::fromMSecsSinceEpoch(1741132800123));
    EXPECT_EQ(invoice.id, u"preview"_s);
    EXPECT_EQ(invoice.invoiceNumber, u"PREVIEW-1741132800123"_s);
    EXPECT_EQ(invoice.clientName, u"Client Name"_s);
    EXPECT_TRUE(invoice.tripIds.isEmpty());
}

// Renders the test ends by hand, each with its answer.
struct ManualGenerator {
    // Each call is shared between the list and its running coroutine. The coroutine uses its own
    // pointer after the wait, so a growing list cannot move the record from under it.
    struct Call {
        InvoicePreviewRequest request;
        std::shared_ptr<QPromise<void>> gate;
        std::optional<QByteArray> answer;
        bool fail = false;
    };
    QList<std::shared_ptr<Call>> calls;

    InvoicePreviewPaneModel::Generate generate()
    {
        return [this](InvoicePreviewRequest request) -> QCoro::Task<std::optional<QByteArray>> {
            // The call is recorded with its request before the wait, so a test can inspect what
            // was asked for while the render is still running.
            auto call = std::make_shared<Call>();
            call->request = request;
            call->gate = std::make_shared<QPromise<void>>();
            call->gate->start();
            calls.append(call);
            co_await call->gate->future();
            if (call->fail)
                throw std::runtime_error("generator failed");
            co_return call->answer;
        };
    }
    // Calls may be finished in any order, which is how a test lets a newer render overtake an
    // older one. The answer is stored before the gate opens because the resumed render reads it.
    void finish(int index, std::optional<QByteArray> answer, bool fail = false)
    {
        calls[index]->answer = std::move(answer);
        calls[index]->fail = fail;
        calls[index]->gate->finish();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
};

// Builds the request from a new form each time, so equal arguments give requests that are equal by
// value but share no object.
InvoicePreviewRequest request(const QString& number, const QString& language = u"en"_s)
{
    StandInForm form;
    form.number = number;
    InvoicePreviewPreferences prefs;
    prefs.language = language;
    return buildInvoicePreviewRequest(form, prefs);
}

// A resumed coroutine can post further events, so one pass may not be enough. It handles what is
// pending and does not wait for work that is yet to come.
void drain()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

using View = InvoicePreviewPaneModel::View;

TEST(InvoicePreviewPaneModelTest, OneRenderPerChangeAndTheOldPdfStaysWhileTheNextRenders)
{
    ManualGenerator generator;
    InvoicePreviewPaneModel pane(generator.generate());
    EXPECT_EQ(pane.view(), View::generating);
    // Three rebuilds in one event: only the newest request is rendered.
    pane.schedulePreviewIfChanged(request(u"1"_s));
    pane.schedulePreviewIfChanged(request(u"12"_s));
    pane.schedulePreviewIfChanged(request(u"123"_s));
    drain();
    ASSERT_EQ(generator.calls.size(), 1);
    EXPECT_EQ(generator.calls[0]->request.data.invoiceNumber, u"123"_s);
    // The model only passes bytes along, so a short marker serves in place of a real document.
    generator.finish(0, QByteArray("%PDF-one"));
    EXPECT_EQ(pane.view(), View::pdf);
    EXPECT_TRUE(pane.pdfChanged());
    // The flag stays raised until the reader clears it. It is cleared here so that the last check
    // of this test speaks only about the third render.
    pane.clearPdfChanged();

    pane.schedulePreviewIfChanged(request(u"123"_s));
    drain();
    EXPECT_EQ(generator.calls.size(), 1) << "an equal request schedules nothing";

    pane.schedulePreviewIfChanged(request(u"123"_s, u"bg"_s));
    drain();
    ASSERT_EQ(generator.calls.size(), 2) << "a language change renders again";
    EXPECT_EQ(pane.view(), View::pdf) << "the shown PDF stays while the next one renders";
    // The second render fails while the first PDF is shown: the view stays on the PDF and no error
    // text is kept.
    generator.finish(1, std::nullopt, true);
    EXPECT_EQ(pane.view(), View::pdf) << "a failure does not replace a shown PDF";
    EXPECT_FALSE(pane.errorText());

    // Refresh with an unchanged form renders again; identical bytes do not redraw.
    pane.refreshNow(request(u"123"_s, u"bg"_s));
    drain();
    ASSERT_EQ(generator.calls.size(), 3);
    // The second render brought no bytes, so the PDF on show is still the first one. These bytes
    // equal it, and the change flag stays down.
    generator.finish(2, QByteArray("%PDF-one"));
    EXPECT_FALSE(pane.pdfChanged());
}

TEST(InvoicePreviewPaneModelTest, OvertakenRendersEmptyAndErrorViews)
{
    ManualGenerator generator;
    InvoicePreviewPaneModel pane(generator.generate());
    pane.schedulePreviewIfChanged(request(u"1"_s));
    drain();
    // The first render is still waiting, and the second starts without waiting for it, so two run
    // at once.
    pane.schedulePreviewIfChanged(request(u"2"_s));
    drain();
    ASSERT_EQ(generator.calls.size(), 2);
    // Finished in reverse order: the newest request is answered first, and the late answer to the
    // older one must be dropped.
    generator.finish(1, QByteArray("%PDF-two"));
    generator.finish(0, QByteArray("%PDF-one"));
    EXPECT_EQ(pane.pdfBytes(), QByteArray("%PDF-two")) << "the first render finished last";

    // Each case has its own generator and model, so call indexes start at 0 and no earlier PDF
    // hides the view being checked.
    ManualGenerator noProfile;
    InvoicePreviewPaneModel empty(noProfile.generate());
    empty.schedulePreviewIfChanged(request(u"1"_s));
    drain();
    noProfile.finish(0, std::nullopt);
    EXPECT_EQ(empty.view(), View::empty) << "no profile: the empty view, never an error";

    ManualGenerator failing;
    InvoicePreviewPaneModel error(failing.generate());
    error.schedulePreviewIfChanged(request(u"1"_s));
    drain();
    failing.finish(0, std::nullopt, true);
    EXPECT_EQ(error.view(), View::error);
    // The request equals the failed one, so this needs refreshNow(). With no PDF to keep showing,
    // the view returns to generating, unlike a refresh over a shown PDF.
    error.refreshNow(request(u"1"_s));
    drain();
    EXPECT_EQ(error.view(), View::generating) << "Retry renders again";
    failing.finish(1, QByteArray("%PDF"));
    EXPECT_EQ(error.view(), View::pdf);

    ManualGenerator late;
    // Held by pointer so the model can be destroyed in the middle of a render, while the generator
    // lives on to open the gate.
    auto disposed = std::make_unique<InvoicePreviewPaneModel>(late.generate());
    disposed->schedulePreviewIfChanged(request(u"1"_s));
    drain();
    disposed.reset();
    late.finish(0, QByteArray("%PDF")) /* ends without effect on a released pane */;
}

TEST(PreviewCompanyProfileTest, OneSharedLoadPublishedOnlyWhileTheSessionLasts)
{
    int fetches = 0;
    auto gate = std::make_shared<QPromise<void>>();
    gate->start();
    // Stands for the session. The loader reads it through a callback, so the test can move the
    // session on while a load is running.
    std::uint64_t generation = 1;
    PreviewCompanyProfileState state;
    CompanyProfile profile;
    profile.companyName = u"Превоз ЕООД"_s;
    // The loader gets three callbacks: one fetches the profile, one tells the current session, and
    // one publishes the result. The publish callback stores the profile together with the session
    // number it belongs to.
    auto loader = std::make_unique<PreviewCompanyProfileLoader>(
        [&]() -> QCoro::Task<std::optional<CompanyProfile>> {
            ++fetches;
            co_await gate->future();
            co_return profile;
        },
        [&] { return generation; }, [&](const std::optional<CompanyProfile>& p) { state.publish(p, generation); });
    std::optional<CompanyProfile> a;
    std::optional<CompanyProfile> b;
    // The loader and the result are parameters, not captures: the lambda is a temporary that dies
    // at the end of this statement, while the coroutine frame keeps its parameters. The frame
    // holds references, so both targets must outlive the wait.
    detail::detachSelfContained([](PreviewCompanyProfileLoader& l, std::optional<CompanyProfile>& out) -> QCoro::Task<> {
        out = co_await l.load();
    }(*loader, a));
    detail::detachSelfContained([](PreviewCompanyProfileLoader& l, std::optional<CompanyProfile>& out) -> QCoro::Task<> {
        out = co_await l.load();
    }(*loader, b));
    // Checked with the gate still closed: the second load() joined the running fetch instead of
    // starting another.
    EXPECT_EQ(fetches, 1);
    gate->finish();
    drain();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(state.profileFor(1)->companyName, u"Превоз ЕООД"_s);
    EXPECT_FALSE(state.profileFor(2)) << "after an account switch the record is not used";

    // A load that ends after the session moved on, or after its pane closed, publishes nothing.
    PreviewCompanyProfileState untouched;
    auto second = std::make_shared<QPromise<void>>();
    second->start();
    PreviewCompanyProfileLoader moved([&]() -> QCoro::Task<std::optional<CompanyProfile>> {
        co_await second->future();
        co_return profile;
    }, [&] { return generation; }, [&](const std::optional<CompanyProfile>& p) { untouched.publish(p, generation); });
    detail::detachSelfContained([](PreviewCompanyProfileLoader& l) -> QCoro::Task<> { co_await l.load(); }(moved));
    // The load began in session 1 and ends in session 2. The publish callback would store whatever
    // it is given, so it is the loader that must notice the change and not call it.
    generation = 2;
    second->finish();
    drain();
    EXPECT_FALSE(untouched.current());

    auto third = std::make_shared<QPromise<void>>();
    third->start();
    auto closed = std::make_unique<PreviewCompanyProfileLoader>([&]() -> QCoro::Task<std::optional<CompanyProfile>> {
        co_await third->future();
        co_return profile;
    }, [&] { return generation; }, [&](const std::optional<CompanyProfile>& p) { untouched.publish(p, generation); });
    detail::detachSelfContained([](PreviewCompanyProfileLoader& l) -> QCoro::Task<> { co_await l.load(); }(*closed));
    // The session stays at 2 for this whole load, so closing the loader is the only reason nothing
    // is published. The same state is used again because it was just shown to be empty.
    closed->dispose();
    third->finish();
    drain();
    EXPECT_FALSE(untouched.current());
}

// An editor rebuilds its form, and so closes its preview pane, while the pane's first render waits
// for the company profile: the pane's generator goes with it. The render still running must then
// lay nothing out (its layout went with the generator) and end with no bytes; a generator that
// stays renders once.
TEST(PreviewGeneratorTest, ARenderWhoseGeneratorWentWhileTheProfileLoadedLaysNothingOut)
{
    using Result = std::optional<std::optional<QByteArray>>;
    using Start = std::function<std::shared_ptr<void>(PreviewCompanyProfileLoader&, int& layouts, Result& out)>;
    // Each entry starts a render and hands back the generator as its only owner. The two types are
    // unrelated, so they travel as shared_ptr<void>, which still destroys the real object when it
    // is reset.
    const std::vector<std::pair<const char*, Start>> generators{
        {"invoice", [](PreviewCompanyProfileLoader& profiles, int& layouts, Result& out) {
             auto generator = std::make_shared<InvoicePreviewPdfGenerator>(profiles,
                 [&layouts](Invoice, CompanyProfile, InvoicePdfOptions) -> QCoro::Task<QByteArray> {
                     ++layouts;
                     co_return QByteArray("%PDF");
                 },
                 [] { return QDateTime::fromMSecsSinceEpoch(1741132800123); });
             detail::detachSelfContained([](InvoicePreviewPdfGenerator& g, InvoicePreviewRequest r, Result& out) -> QCoro::Task<> {
                 // The task is made from the generator before the wait and the generator is not
                 // touched again, because it may be gone by the time the coroutine resumes. The
                 // reference does not keep it alive.
                 auto rendering = g.generate(std::move(r));
                 out = co_await std::move(rendering);
             }(*generator, request(u"INV-1"_s), out));
             return std::shared_ptr<void>(generator);
         }},
        {"debit note", [](PreviewCompanyProfileLoader& profiles, int& layouts, Result& out) {
             auto service = std::make_shared<DebitNotePreviewService>(profiles,
                 [&layouts](DebitNote, CompanyProfile, QString, bool, bool) -> QCoro::Task<QByteArray> {
                     ++layouts;
                     co_return QByteArray("%PDF");
                 });
             detail::detachSelfContained([](DebitNotePreviewService& s, Result& out) -> QCoro::Task<> {
                 // The same pattern for the debit note: the service is used once to make the task,
                 // and only the task is awaited.
                 auto rendering = s.buildPreviewPdf(false, u"bg"_s, DebitNotePreviewData{});
                 out = co_await std::move(rendering);
             }(*service, out));
             return std::shared_ptr<void>(service);
         }},
    };
    for (const auto& [name, start] : generators) {
        // The open pane is the control case. It proves that the gate and the layout count work, so
        // a count of 0 for the closed pane means something.
        for (const bool paneCloses : {false, true}) {
            SCOPED_TRACE(std::string(name) + (paneCloses ? ", pane closed while the profile loads" : ", pane open"));
            auto gate = std::make_shared<QPromise<void>>();
            gate->start();
            // The gate is captured by value, so the fetch shares ownership of it. The session and
            // publish callbacks are left empty, as this test looks only at the render.
            PreviewCompanyProfileLoader profiles([gate]() -> QCoro::Task<std::optional<CompanyProfile>> {
                co_await gate->future();
                co_return CompanyProfile{};
            }, {}, {});
            int layouts = 0;
            Result out;
            std::shared_ptr<void> generator = start(profiles, layouts, out);
            drain();
            // Were the render already over here, dropping the generator below would come too late
            // to test anything.
            ASSERT_FALSE(out) << "the render waits for the profile";
            // Happens between the start of the render and the arrival of the profile. The loader
            // stays alive, so the load itself completes and wakes the render.
            if (paneCloses)
                generator.reset();
            gate->finish();
            drain();
            // The outer optional says that the render ended, the inner one whether it brought
            // bytes. A closed pane thus gives a set outer value with an empty inner one, and an
            // open pane sets both.
            ASSERT_TRUE(out) << "the waiting render ends";
            EXPECT_EQ(layouts, paneCloses ? 0 : 1);
            EXPECT_EQ(out->has_value(), !paneCloses);
        }
    }
}

TEST(DebitNotePreviewTest, PlaceholdersAndNoProfile)
{
    DebitNotePreviewData data;
    // An empty name gets the placeholder, but the two blanks tried further down do not: only
    // emptiness counts, without trimming.
    data.clientName = QString();
    data.currency = u"EUR"_s;
    const DebitNote note = previewDebitNote(true, data);
    EXPECT_EQ(note.debitNoteNumber, u"DN-XXXXXX"_s);
    EXPECT_EQ(note.clientName, u"Client Name"_s);
    EXPECT_EQ(note.reason, u"Reason for debit note"_s);
    EXPECT_EQ(note.status, DocumentStatus::sent);
    EXPECT_TRUE(note.isCopy);
    data.clientName = u"  "_s;
    EXPECT_EQ(previewDebitNote(false, data).clientName, u"  "_s) << "blanks are kept";

    // The fetch callback returns this variable by reference to the test, so changing it changes
    // what the next load finds.
    std::optional<CompanyProfile> profile;
    int renders = 0;
    PreviewCompanyProfileLoader loader([&]() -> QCoro::Task<std::optional<CompanyProfile>> { co_return profile; }, {}, {});
    DebitNotePreviewService service(loader, [&](DebitNote, CompanyProfile, QString, bool, bool) -> QCoro::Task<QByteArray> {
        ++renders;
        co_return QByteArray("%PDF");
    });
    // Without a profile the service answers with no bytes and does not call the layout. The count
    // of 1 at the end belongs to the second build alone.
    EXPECT_FALSE(runTask(service.buildPreviewPdf(false, u"bg"_s, data)));
    profile = CompanyProfile{};
    // The missing profile was not remembered: the second build loads again and finds the one set
    // in between.
    EXPECT_EQ(runTask(service.buildPreviewPdf(false, u"bg"_s, data)), QByteArray("%PDF"));
    EXPECT_EQ(renders, 1);
}

// The debit-note pane over the real debit-note editor state: its data, request and manual refresh.
const Instant kOpened = Instant::fromUtcMicros(1735689600LL * 1000000); // 2025-01-01T00:00:00Z

TEST(DebitNotePreviewFormTest, TheFormBecomesThePreviewData)
{
    // This clock moves only when the test advances it, so no time passes between the edits.
    testing::ManualClock clock(kOpened);
    DebitNoteEditorState state(std::nullopt, clock, kOpened);
    state.finishOpening();
    // A reference to the live fields, so the edit to the notes near the end is seen by the next
    // conversion.
    NoteEditorFields& f = state.fields();
    // The texts carry outer blanks on purpose: the number and the client keep them, the optional
    // texts lose them, and one made only of blanks becomes absent.
    f.number.setText(u" DN-7 "_s);
    f.clientName.setText(u" Клиент "_s);
    f.clientMol.setText(u"  Иван Петров  "_s);
    f.clientEik.setText(u"   "_s);
    f.originalInvoiceNumber.setText(u" INV-1 "_s);
    f.notes.setText(u"  Повреда на товара  "_s);
    f.taxRate.setText(u"20,5"_s);
    f.taxAmount.setText(u"x"_s);
    f.totalAmount.setText(u"12,5"_s);
    f.lineItems = {draft(u"Freight"_s, u"Transport"_s), draft(u"Depot"_s, u" Storage "_s)};
    // Set as text and read back as the enum value. It also decides the line types: Transport
    // becomes Spedition, while " Storage " is merely trimmed.
    state.setPaymentType(u"credit"_s);

    const DebitNotePreviewData d = debitNotePreviewDataFromForm(state);
    EXPECT_EQ(d.debitNoteNumber, u" DN-7 "_s) << "number and client as typed";
    EXPECT_EQ(d.clientName, u" Клиент "_s);
    EXPECT_EQ(d.clientMol, u"Иван Петров"_s);
    EXPECT_EQ(d.clientEik, std::nullopt);
    EXPECT_EQ(d.originalInvoiceNumber, u"INV-1"_s);
    // The reason and the notes both come from the one notes field. When it is emptied below they
    // part ways: the reason gets a fixed text and the notes are absent.
    EXPECT_EQ(d.reason, u"Повреда на товара"_s);
    EXPECT_EQ(d.notes, u"Повреда на товара"_s);
    EXPECT_EQ(d.paymentType, PaymentType::credit);
    ASSERT_EQ(d.items.size(), 2);
    EXPECT_EQ(d.items[0].itemType, u"Spedition"_s) << "an incoming note's transport line";
    EXPECT_EQ(d.items[1].itemType, u"Storage"_s);
    EXPECT_DOUBLE_EQ(d.taxRate, 20.5);
    EXPECT_EQ(d.taxAmountOverride, std::nullopt);
    EXPECT_EQ(d.totalAmountOverride, 12.5);
    EXPECT_TRUE(d.showAmountInWords && d.showPaymentTerms);

    f.notes.setText(QString());
    EXPECT_EQ(debitNotePreviewDataFromForm(state).reason, u"See note details"_s) << "the reason a save would store";
    EXPECT_EQ(debitNotePreviewDataFromForm(state).notes, std::nullopt);
}

TEST(DebitNotePreviewFormTest, RequestsFollowTheRevisionAndRefreshForcesARender)
{
    testing::ManualClock clock(kOpened);
    DebitNoteEditorState state(std::nullopt, clock, kOpened);
    state.finishOpening();
    InvoicePreviewPreferences preferences;
    preferences.language = u"bg"_s;
    preferences.showPaymentTerms = false;

    // Built before any edit, this is the baseline for the equality check here and for the
    // inequality at the end.
    const DebitNotePreviewRequest first = buildDebitNotePreviewRequest(state, preferences);
    EXPECT_EQ(first, buildDebitNotePreviewRequest(state, preferences)) << "a rebuild alone renders nothing";
    EXPECT_EQ(first.language, u"bg"_s);
    EXPECT_FALSE(first.data.showPaymentTerms);
    EXPECT_TRUE(first.data.showAmountInWords);

    // This render finishes without waiting, so one pass of events is enough to count it.
    int renders = 0;
    DebitNotePreviewPaneModel model([&](DebitNotePreviewRequest) -> QCoro::Task<std::optional<QByteArray>> {
        ++renders;
        co_return QByteArray("%PDF-1");
    });
    model.schedulePreviewIfChanged(first);
    QCoreApplication::processEvents();
    ASSERT_EQ(renders, 1);
    model.schedulePreviewIfChanged(buildDebitNotePreviewRequest(state, preferences));
    QCoreApplication::processEvents();
    EXPECT_EQ(renders, 1);

    // The request is unchanged, so scheduling it would do nothing; the refresh has to force the
    // render.
    refreshDebitNotePreview(model, state, preferences);
    QCoreApplication::processEvents();
    EXPECT_EQ(renders, 2) << "Refresh renders the unchanged note again";
    EXPECT_EQ(state.previewRevision(), 0) << "nothing was waiting, so the revision stays";

    int steps = 0;
    // Attached only now, so the count covers just the step caused by the next edit and its
    // refresh.
    state.setPreviewRevisionListener([&] { ++steps; });
    // An edit does not step the revision at once; it leaves a refresh pending, which a quiet
    // period or a manual refresh then carries out.
    state.fields().clientName.setText(u"Contoso"_s);
    ASSERT_TRUE(state.hasPendingPreviewRefresh());
    // Carries out the pending step right away: the revision goes from 0 to 1 and the listener runs
    // once.
    refreshDebitNotePreview(model, state, preferences);
    EXPECT_FALSE(state.hasPendingPreviewRefresh()) << "the waiting quiet period is cut short";
    EXPECT_EQ(state.previewRevision(), 1);
    EXPECT_EQ(steps, 1);
    // If the cut-short wait were still running, moving the clock on could step the revision a
    // second time, to 2.
    clock.advance(300ms);
    EXPECT_EQ(state.previewRevision(), 1);
    EXPECT_NE(buildDebitNotePreviewRequest(state, preferences), first);
}

} // namespace
} // namespace quorvane
