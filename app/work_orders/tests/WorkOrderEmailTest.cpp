/*
 * Runs the work-order mail send against counting fakes and checks the message it ends in, the
 * dialogs it opens and the mail it hands over. A SendRun holds both the inputs a test sets
 * beforehand and the results it reads afterwards; services() wraps that same run in a
 * FakeEmailServices, so the send's calls read the one and write the other. Inputs must therefore
 * be set before the send starts, and the run must outlive it. The last test leaves the send out
 * and looks at the HTML body directly.
 */
#include "core/runtime/AppErrors.h"
#include "domain/tests/catalogue/TripStops.h"
#include "testing/Latch.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"
#include "testing/WaitUntil.h"
#include "work_orders/pdf/WorkOrderEmail.h"
#include "work_orders/tests/SendScreenFake.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::runTask;

// Counts whole days from midnight UTC on 1 January 2026, so day 2 gives 3 January and day 5 gives
// 6 January, the two dates the mail body test looks for.
TripActivity stop(TripActivityType type, const QString& address, int day)
{
    return testing::tripStop(type, address, Instant::fromUtcMicros((1767225600LL + day * 86400LL) * 1000000)); // 2026-01-01 + day
}

Trip sampleTrip()
{
    Trip trip;
    trip.id = u"t-1"_qs;
    trip.tripNumber = u"WO-7"_qs;
    trip.customerId = u"c-1"_qs;
    trip.pdfUrl = u"work_orders/WO-7_a.pdf"_qs;
    trip.truckPlateNumber = u"CA 1234 AB"_qs;
    // The first address is padded and there are two unloadings after a midpoint, so a route text
    // made from this trip shows whether addresses are trimmed and which stops count as its ends:
    // Sofia and Belgrade, not Pirot or Nis.
    trip.activities = {stop(TripActivityType::loading, u" Sofia "_qs, 2), stop(TripActivityType::midpoint, u"Pirot"_qs, 3),
        stop(TripActivityType::unloading, u"Nis"_qs, 4), stop(TripActivityType::unloading, u"Belgrade"_qs, 5)};
    return trip;
}

// One send's fakes and what they saw.
struct SendRun {
    testing::ManualClock clock;
    std::shared_ptr<testing::SendScreenFake> screen = std::make_shared<testing::SendScreenFake>();
    // The reference members look into the screen fake, so they show its live values. The screen
    // has to stay declared above them, because members are initialised in declaration order.
    QList<std::pair<QString, QColor>>& messages = screen->messages;
    int& dialogsOpened = screen->dialogsOpened;
    int& dialogsOpen = screen->dialogsOpen;
    int reloads = 0;
    int goodsQuestions = 0;
    int customerLoads = 0;
    int& renders = screen->renders;
    bool goodsAnswer = true;
    bool mounted = true;
    bool sendAccepted = true;
    std::optional<Customer> customer;
    std::optional<QByteArray> pdfBytes = QByteArray("%PDF-1.4");
    // Closed, the PDF's download answers only once it opens.
    testing::Latch pdfAnswers{true};
    // Goes up only after the latch has let a download through, so a test can wait on it to know
    // that a late answer has arrived.
    int pdfsAnswered = 0;
    // Stays empty until sendWithPdf gets past its guard, so an empty value shows that no mail was
    // handed over.
    QString sentTo;
    QString sentSubject;
    QString sentFile;
    QString sentBody;

    WorkOrderSendController controller() { return WorkOrderSendController(screen); }

    // Only declared here, because FakeEmailServices is defined further down. The object it returns
    // keeps a reference to this run, so the run must stay alive and in place while a send uses it.
    std::shared_ptr<WorkOrderEmailServices> services(Language language = Language::english);

    QStringList texts() const
    {
        QStringList out;
        for (const auto& m : messages)
            out.append(m.first);
        return out;
    }
};

// The send's reads and calls over the run's fakes.
class FakeEmailServices : public WorkOrderEmailServices {
public:
    FakeEmailServices(SendRun& run, Language language) : m_run(run), m_language(language) {}

    Language language() const override { return m_language; }
    Clock& clock() const override { return m_run.clock; }
    // Answers with no trip, which does not end the send: the run from a list still reaches the
    // goods question.
    QCoro::Task<std::optional<Trip>> reloadTrip(QString) override
    {
        ++m_run.reloads;
        co_return std::nullopt;
    }
    QCoro::Task<Customer> loadCustomer(QString id) override
    {
        ++m_run.customerLoads;
        // An unset customer plays one that cannot be loaded. The throw happens inside a coroutine,
        // so the caller meets it on awaiting the task, not on making the call.
        if (!m_run.customer)
            throw StateError(u"customer "_qs + id);
        co_return *m_run.customer;
    }
    QCoro::Task<bool> confirmGoods(Trip) override
    {
        ++m_run.goodsQuestions;
        co_return m_run.goodsAnswer;
    }
    QCoro::Task<std::optional<QByteArray>> loadPdfBytes(QString) override
    {
        // Suspends while the latch is closed. The run is written to after the wait, so it must
        // still exist when the latch opens.
        co_await testing::passLatch(m_run.pdfAnswers);
        ++m_run.pdfsAnswered;
        co_return m_run.pdfBytes;
    }
    QCoro::Task<std::optional<QString>> senderName() override { co_return u"Acme & <Sons>"_qs; }
    QCoro::Task<bool> sendWithPdf(std::function<void()> guard, QString body, QByteArray, QString file, QString subject, QString to) override
    {
        // The guard passed in hides the member of the same name. It runs before anything is
        // recorded, so when it throws the sent fields keep their empty values.
        guard();
        m_run.sentBody = body, m_run.sentFile = file, m_run.sentSubject = subject, m_run.sentTo = to;
        // The mail is recorded even when the answer is false, which is why the refused case still
        // expects an address in sentTo.
        co_return m_run.sendAccepted;
    }
    // Ends the send by exception once mounted is false; the gone-screen run depends on this.
    void guard() override
    {
        if (!m_run.mounted)
            throw WorkOrderEmailAbandoned();
    }

private:
    SendRun& m_run;
    Language m_language;
};

std::shared_ptr<WorkOrderEmailServices> SendRun::services(Language language)
{
    return std::make_shared<FakeEmailServices>(*this, language);
}

Customer customerWith(const QString& email, const QString& name)
{
    Customer c;
    c.id = u"c-1"_qs;
    c.email = email;
    c.name = name;
    return c;
}

// With all three options off the send does not reload, ask about goods or render. A call that
// leaves the options out gets the defaults, which do reload and ask.
constexpr WorkOrderEmailOptions kFromEditor{false, false, false};

TEST(WorkOrderEmailTest, RecipientAndOutcomeEndInOneMessage)
{
    struct Case {
        const char* name;
        std::optional<QString> contactEmail;
        std::optional<Customer> customer;
        std::optional<QByteArray> pdf;
        bool accepted;
        std::optional<QString> pdfUrl;
        QString message;
        QString sentTo;
        int dialogs;
    };
    const QString sent = u"Work order sent successfully to "_qs;
    const Case cases[] = {
        {"contact e-mail, customer unknown", u" ops@shipper.bg "_qs, std::nullopt, QByteArray("%PDF"), true, u"r"_qs,
            sent + u"ops@shipper.bg"_qs, u"ops@shipper.bg"_qs, 1},
        {"customer's e-mail", std::nullopt, customerWith(u"desk@c.bg"_qs, u"C"_qs), QByteArray("%PDF"), true, u"r"_qs,
            sent + u"desk@c.bg"_qs, u"desk@c.bg"_qs, 1},
        {"no address anywhere", u"  "_qs, customerWith(u""_qs, u"C"_qs), QByteArray("%PDF"), true, u"r"_qs,
            u"No email address found for this customer"_qs, QString(), 0},
        {"no stored PDF", u"a@b.bg"_qs, std::nullopt, QByteArray("%PDF"), true, u" "_qs, u"Work order saved but PDF generation failed."_qs,
            QString(), 1},
        {"download failed", u"a@b.bg"_qs, std::nullopt, std::nullopt, true, u"r"_qs, u"Failed to download PDF file"_qs, QString(), 1},
        {"Gmail refused", u"a@b.bg"_qs, std::nullopt, QByteArray("%PDF"), false, u"r"_qs,
            u"Failed to send work order. Please check your Gmail connection."_qs, u"a@b.bg"_qs, 1},
    };
    for (const Case& c : cases) {
        // A new run for each case keeps messages and counts from carrying over, so exactly one
        // message can be expected each time.
        SendRun run;
        run.customer = c.customer;
        run.pdfBytes = c.pdf;
        run.sendAccepted = c.accepted;
        Trip trip = sampleTrip();
        trip.contractorEmail = c.contactEmail;
        trip.pdfUrl = c.pdfUrl;
        WorkOrderSendController controller = run.controller();
        runTask(sendWorkOrderEmail(controller, run.services(), trip, kFromEditor));
        EXPECT_EQ(run.texts(), QStringList{c.message}) << c.name;
        EXPECT_EQ(run.sentTo, c.sentTo) << c.name;
        EXPECT_EQ(run.dialogsOpened, c.dialogs) << c.name;
        EXPECT_EQ(run.dialogsOpen, 0) << c.name << ": the dialog closes before the message";
    }
}

// The customer's name is two spaces, so the greeting falls back to the number WO-7. The sender's
// name holds an ampersand and angle brackets: the subject is plain text and keeps them, while the
// HTML body must carry them escaped.
TEST(WorkOrderEmailTest, FromTheEditorNothingIsReloadedAskedOrRenderedAndTheMailIsComposed)
{
    SendRun run;
    run.customer = customerWith(u"desk@c.bg"_qs, u"  "_qs);
    Trip trip = sampleTrip();
    WorkOrderSendController controller = run.controller();
    runTask(sendWorkOrderEmail(controller, run.services(), trip, kFromEditor));
    EXPECT_EQ(run.reloads, 0);
    EXPECT_EQ(run.goodsQuestions, 0);
    EXPECT_EQ(run.renders, 0);
    EXPECT_EQ(run.customerLoads, 1) << "no contact e-mail: the customer's is needed";
    EXPECT_EQ(run.sentSubject, u"Work Order WO-7 from Acme & <Sons>"_qs);
    EXPECT_EQ(run.sentFile, u"WorkOrder_WO-7.pdf"_qs);
    EXPECT_TRUE(run.sentBody.contains(u"Dear WO-7,"_qs)) << "blank names greet with the number";
    EXPECT_TRUE(run.sentBody.contains(u"Acme &amp; &lt;Sons&gt;"_qs));
    EXPECT_FALSE(run.sentBody.contains(u"Acme & <Sons>"_qs));
    // value(0) gives a default pair on an empty list, so a missing message fails the comparison
    // instead of reading out of range.
    EXPECT_EQ(run.messages.value(0).second, QColor(0x4C, 0xAF, 0x50));

    // From a list: reloaded, asked, rendered; going back ends without a word.
    SendRun list;
    list.goodsAnswer = false;
    WorkOrderSendController listController = list.controller();
    runTask(sendWorkOrderEmail(listController, list.services(), sampleTrip()));
    EXPECT_EQ(list.reloads, 1);
    EXPECT_EQ(list.goodsQuestions, 1);
    EXPECT_TRUE(list.messages.isEmpty());
    EXPECT_EQ(list.dialogsOpened, 0);
}

TEST(WorkOrderEmailTest, ASlowDownloadEndsWithTheTimeOutAndAGoneScreenHearsNothing)
{
    SendRun run;
    // Has to be closed before the send starts, or the download would answer at once and the
    // time-out would not be reached.
    run.pdfAnswers.close();
    Trip trip = sampleTrip();
    trip.contractorEmail = u"a@b.bg"_qs;
    WorkOrderSendController controller = run.controller();
    // A QCoro task starts running when it is called, so the send is already under way while the
    // clock is moved by hand; it is awaited only afterwards.
    auto sending = sendWorkOrderEmail(controller, run.services(Language::bulgarian), trip, kFromEditor);
    // No message after 29 seconds and an ended send after 31 place the time-out between the two,
    // without waiting in real time.
    run.clock.advance(std::chrono::seconds(29));
    EXPECT_TRUE(run.messages.isEmpty());
    run.clock.advance(std::chrono::seconds(2));
    runTask(std::move(sending));
    EXPECT_EQ(run.texts(), QStringList{u"Времето за изтегляне на PDF изтече. Можете да го отворите от прикачените файлове."_qs});
    EXPECT_TRUE(run.sentTo.isEmpty());
    // The download that comes after the time-out changes nothing.
    run.pdfAnswers.open();
    // The late download resumes and writes into the run, so the test waits for it before checking
    // again and before the run goes out of scope.
    ASSERT_TRUE(testing::waitUntil([&] { return run.pdfsAnswered == 1; }));
    EXPECT_EQ(run.texts().size(), 1);
    EXPECT_TRUE(run.sentTo.isEmpty());

    SendRun gone;
    Trip other = sampleTrip();
    other.contractorEmail = u"a@b.bg"_qs;
    gone.mounted = false;
    WorkOrderSendController goneController = gone.controller();
    runTask(sendWorkOrderEmail(goneController, gone.services(), other, kFromEditor));
    EXPECT_TRUE(gone.messages.isEmpty());
    EXPECT_TRUE(gone.sentTo.isEmpty());
}

// The loading on day 2 and the last unloading on day 5 give the two dates. The slash in the
// trailer plate comes out as a character reference, so plates are escaped as well as names.
TEST(WorkOrderEmailTest, MailBodyRowsFollowTheStopsAndVehicle)
{
    Trip trip = sampleTrip();
    trip.trailerPlateNumber = u"PB 12/34"_qs;
    const QString html = buildWorkOrderEmailHtml(u"Acme"_qs, u"Ivan"_qs, Language::english, trip);
    EXPECT_TRUE(html.contains(u"Sofia → Belgrade"_qs)) << "first loading to last unloading, trimmed";
    EXPECT_TRUE(html.contains(u"03 Jan 2026"_qs));
    EXPECT_TRUE(html.contains(u"06 Jan 2026"_qs));
    EXPECT_TRUE(html.contains(u"PB 12&#47;34"_qs));
    EXPECT_TRUE(html.contains(u"Vehicle Information"_qs));
    EXPECT_TRUE(html.contains(u"Work Order WO-7 · Acme · Sofia → Belgrade"_qs)) << "preheader";
    EXPECT_TRUE(html.contains(u"lang=\"en\""_qs));

    // With no stops and a blank plate, the route, loading date and vehicle parts must be left out
    // altogether, headings included.
    Trip bare;
    bare.tripNumber = u"WO-8"_qs;
    bare.truckPlateNumber = u"  "_qs;
    const QString empty = buildWorkOrderEmailHtml(u"Acme"_qs, u"Ivan"_qs, Language::bulgarian, bare);
    EXPECT_FALSE(empty.contains(u"Маршрут"_qs));
    EXPECT_FALSE(empty.contains(u"Дата на товарене"_qs));
    EXPECT_FALSE(empty.contains(u"Информация за превозното средство"_qs));
    // Three endings are accepted after the sender's name, which leaves the surrounding markup some
    // freedom. A further separator and a route, as the full trip has, would match none of them.
    EXPECT_TRUE(empty.contains(u"Заявка WO-8 · Acme<"_qs) || empty.contains(u"Заявка WO-8 · Acme\n"_qs)
        || empty.contains(u"Заявка WO-8 · Acme</div>"_qs))
        << "the preheader is the heading and the sender only";
    EXPECT_TRUE(empty.contains(u"Уважаеми Ivan,"_qs));
    EXPECT_TRUE(empty.contains(u"lang=\"bg\""_qs));
}

} // namespace
} // namespace quorvane
