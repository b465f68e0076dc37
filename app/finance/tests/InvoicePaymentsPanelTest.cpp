// The payments panel over an in-memory source on the offscreen platform: the summary, recording
// (a rejected amount, a failed save repeating its request id, a saved one), voiding, the load
// failure with its reload, and pictures in both themes and languages.

#include "core/tests/ui/CardFrameProbe.h"
#include "core/tests/ui/UiTestSupport.h"
#include "finance/ui/InvoicePaymentsPanel.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::child;
using testing::click;

// The panel loads, saves and rebuilds itself on later turns of the event loop, so the tests call
// this after a click and before they look widgets up again. Without it a lookup could meet the
// panel as it was before the click.
void settlePanel()
{
    testing::settleEvents(8);
}

// The invoice's payments in memory, as the section reads and writes them.
struct Ledger final : InvoicePaymentsSource {
    // Both sides work on this one record: recordPayment moves money inside it and fetchSummary
    // hands out a copy, so a panel that reads again after a save shows the new balance.
    InvoicePaymentSummary summary;
    bool failLoad = false;
    bool failRecord = false;
    int loads = 0;
    int rereads = 0;
    // Filled before the failure check in recordPayment, so failed attempts are listed here too,
    // while recorded holds just the saves that went through.
    QList<QString> requestIds;
    QList<qint64> recorded;
    QStringList notesAndReferences;
    QList<QString> voided;
    QList<QString> messages;
    int ids = 0;
    // Like requestIds, this also lists the day of an attempt that then failed.
    QList<QDate> paidOn;
    // What the day picker was asked (initial, first, last) and what it answers.
    QList<QDate> pickerAsked;
    // Empty stands for a picker that was cancelled, which is also the state a new ledger starts
    // in.
    std::optional<QDate> picked;

    // The amounts are cents and agree with each other: 12000 less the credit of 2000 leaves 10000,
    // and less the active payment of 2500 leaves the balance of 7500.
    Ledger()
    {
        summary.invoiceTotal = 12000;
        summary.adjustedTotal = 10000;
        summary.paidTotal = 2500;
        summary.balance = 7500;
        InvoiceAdjustment credit;
        credit.id = u"n1"_s;
        credit.number = u"0000000003"_s;
        credit.issueDate = QDate(2025, 6, 2);
        credit.amountCents = 2000;
        credit.kind = InvoiceAdjustmentKind::credit;
        summary.adjustments = {credit};
        InvoicePayment cash;
        cash.id = u"p1"_s;
        cash.paidOn = QDate(2025, 6, 5);
        cash.amountCents = 2500;
        cash.method = InvoicePaymentMethod::cash;
        cash.reference = u"Receipt 12"_s;
        // The voided payment starts as a copy of the cash one, so it has the same day and amount.
        // Its 2500 is not part of paidTotal, which counts p1 alone.
        InvoicePayment gone = cash;
        gone.id = u"p0"_s;
        gone.method = InvoicePaymentMethod::card;
        gone.voidedAt = *Instant::parseIso(u"2025-06-06T08:00:00Z"_s);
        summary.payments = {cash, gone};
    }

    // The panel's source, owned by the test.
    std::shared_ptr<InvoicePaymentsSource> source() { return std::shared_ptr<InvoicePaymentsSource>(std::shared_ptr<Ledger>(), this); }

    QCoro::Task<InvoicePaymentSummary> fetchSummary(QString) override
    {
        ++loads;
        if (failLoad)
            throw std::runtime_error("Invoice payment encryption is unavailable");
        // A named local: GCC 12 moves out of a member named in co_return.
        InvoicePaymentSummary copy = summary;
        co_return copy;
    }
    // Notes the request id and the day, then fails if told to, and only after that touches the
    // money. A failed attempt therefore leaves the balance as it was, which the retry in the test
    // depends on.
    QCoro::Task<void> recordPayment(qint64 cents, QString, QString, InvoicePaymentMethod, QString note, QDate day,
        QString reference, QString requestId) override
    {
        requestIds.append(requestId);
        paidOn.append(day);
        if (failRecord)
            throw std::runtime_error("balance changed");
        recorded.append(cents);
        notesAndReferences.append(note + u" / "_s + reference);
        // The totals move but no entry joins summary.payments, so after a save the balance label
        // changes while the list still holds p1 and p0.
        summary.paidTotal += cents;
        summary.balance -= cents;
        co_return;
    }
    // Keeps the id and leaves the summary alone, so a test can check which payment was voided but
    // not a changed balance.
    QCoro::Task<void> voidPayment(QString id) override
    {
        voided.append(id);
        co_return;
    }
    // Agrees at once without a dialog, so a click on the void button goes straight on to
    // voidPayment.
    QCoro::Task<bool> confirmVoid(QWidget*) override { co_return true; }
    void showMessage(const TextPair& text) override { messages.append(text.english()); }
    QCoro::Task<void> paymentsChanged() override
    {
        ++rereads;
        co_return;
    }
    // A fixed day keeps the form's first date and the picker's last allowed day independent of the
    // machine's clock.
    QDate today() override { return QDate(2025, 6, 10); }
    // Two calls never give the same id, so equal ids on two attempts mean that the panel kept the
    // first one instead of asking again.
    QString newRequestId() override { return u"request-"_s + QString::number(++ids); }
    QCoro::Task<std::optional<QDate>> pickDate(QWidget*, QDate initial, QDate first, QDate last) override
    {
        pickerAsked = {initial, first, last};
        co_return picked;
    }
};

// The status matters to the header: a sent invoice shows what remains, while the load failure test
// sets paid and expects another text.
Invoice savedInvoice()
{
    Invoice invoice;
    invoice.id = u"inv-1"_s;
    invoice.currency = u"EUR"_s;
    invoice.status = InvoiceStatus::sent;
    return invoice;
}

TEST(InvoicePaymentsPanelTest, SummaryRecordAndVoid)
{
    auto window = testing::makeWindow(QSize(600, 900));
    auto* layout = new QVBoxLayout(window.get());
    Ledger ledger;
    auto* panel = new InvoicePaymentsPanel(savedInvoice(), ledger.source(), window.get());
    layout->addWidget(panel);
    layout->addStretch(1);
    window->show();
    // The panel builds its payments again on each change: looked at on the turn after each.
    testing::CardFrameProbe probe({panel});
    // Delivers the queued calls first, so that a look the probe has put off to the next turn is
    // taken before its faults are read. The faults come back joined as the failure text.
    const auto drawnWhole = [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        return probe.faults.isEmpty() ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << probe.faults.join(u'\n').toStdString();
    };
    settlePanel();
    EXPECT_EQ(child<QLabel>(panel, "invoicePaymentsStatus")->text(), u"EUR 75.00 remaining"_s);
    // A null result means that the body does not exist yet, not merely that it is hidden.
    EXPECT_EQ(panel->findChild<QWidget*>(u"invoicePaymentsBody"_s), nullptr) << "starts collapsed";
    click(child(panel, "invoicePaymentsHeader"));
    settlePanel();
    ASSERT_TRUE(panel->isExpanded());
    EXPECT_EQ(child<QLabel>(panel, "invoicePaymentsBalance")->text(), u"EUR 75.00"_s);
    EXPECT_NE(panel->findChild<QLabel*>(u"invoicePartiallyPaid"_s), nullptr);
    // The credit is stored as a positive 2000; the panel puts the sign in front, and it is the
    // minus sign U+2212 rather than a hyphen.
    EXPECT_EQ(child<QLabel>(panel, "invoiceAdjustmentAmount")->text(), u"\u2212EUR 20.00"_s);
    QStringList lines;
    for (QLabel* line : panel->findChildren<QLabel*>(u"invoicePaymentLine"_s))
        lines.append(line->text());
    EXPECT_EQ(lines, (QStringList{u"05.06.2025 · Cash"_s, u"05.06.2025 · Card · Voided"_s}));
    EXPECT_EQ(panel->findChildren<QToolButton*>(u"invoiceVoidPayment"_s).size(), 1) << "only active payments";
    EXPECT_TRUE(drawnWhole());
    // Guards the check above it: an empty fault list would prove nothing if the probe had never
    // seen the body.
    EXPECT_TRUE(probe.seen.contains(u"invoicePaymentsPanel"_s, u"invoicePaymentsBody"_s));

    // The form opens with the balance; too much is refused before anything is sent.
    click(child<QPushButton>(panel, "invoiceRecordPayment"));
    settlePanel();
    auto* amount = child<QLineEdit>(panel, "invoicePaymentAmountField");
    EXPECT_EQ(amount->text(), u"75.00"_s);
    // Typing replaces selected text. Without the selection the digits would join the 75.00 already
    // in the field.
    amount->selectAll();
    QTest::keyClicks(amount, u"80"_s);
    click(child<QPushButton>(panel, "invoicePaymentSave"));
    settlePanel();
    EXPECT_EQ(ledger.messages.value(0),
        u"Enter an amount greater than zero and no more than the remaining balance."_s);
    EXPECT_TRUE(ledger.requestIds.isEmpty());

    // A failed save keeps the form and repeats its request id; a changed amount gets a new one.
    ledger.failRecord = true;
    // Looked up again because the panel may have rebuilt its form since the refused save, which
    // would leave the earlier pointer dangling.
    amount = child<QLineEdit>(panel, "invoicePaymentAmountField");
    amount->selectAll();
    // A comma works as the decimal separator. Of the two fives typed next the field takes one,
    // giving 40,55, which is saved as 4055 cents.
    QTest::keyClicks(amount, u"40,5"_s);
    QTest::keyClicks(amount, u"55"_s);   // a third decimal is refused
    EXPECT_EQ(amount->text(), u"40,55"_s);
    click(child<QPushButton>(panel, "invoicePaymentSave"));
    settlePanel();
    click(child<QPushButton>(panel, "invoicePaymentSave"));
    settlePanel();
    ASSERT_EQ(ledger.requestIds.size(), 2);
    // The same id lets the receiving side recognise a repeat, so a save whose answer was lost
    // cannot be booked twice.
    EXPECT_EQ(ledger.requestIds[0], ledger.requestIds[1]);
    EXPECT_EQ(ledger.messages.last(), u"Could not save the payment. Check the balance and try again."_s);
    EXPECT_NE(panel->findChild<QWidget*>(u"invoicePaymentForm"_s), nullptr);

    // The reference and the note go with the save, each to its own place; typing is a new request.
    QTest::keyClicks(child<QLineEdit>(panel, "invoicePaymentReference"), u"Transfer 7"_s);
    QTest::keyClicks(child<QLineEdit>(panel, "invoicePaymentNote"), u"Paid late"_s);
    ledger.failRecord = false;
    click(child<QPushButton>(panel, "invoicePaymentSave"));
    settlePanel();
    EXPECT_EQ(ledger.recorded, (QList<qint64>{4055}));
    EXPECT_EQ(ledger.notesAndReferences, (QStringList{u"Paid late / Transfer 7"_s}));
    ASSERT_EQ(ledger.requestIds.size(), 3);
    EXPECT_NE(ledger.requestIds[2], ledger.requestIds[1]);
    EXPECT_EQ(ledger.rereads, 1) << "the editor re-reads the invoice";
    EXPECT_EQ(panel->findChild<QWidget*>(u"invoicePaymentForm"_s), nullptr);
    // 7500 less 4055 leaves 3445 cents.
    EXPECT_EQ(child<QLabel>(panel, "invoicePaymentsBalance")->text(), u"EUR 34.45"_s);
    // A finished save drops the id, so the next payment cannot go out under the one already used.
    EXPECT_FALSE(panel->requestId());

    click(child<QToolButton>(panel, "invoiceVoidPayment"));
    settlePanel();
    EXPECT_EQ(ledger.voided, (QList<QString>{u"p1"_s}));
    EXPECT_EQ(ledger.rereads, 2);
    EXPECT_TRUE(drawnWhole());
}

// A payment that came in before today: its day picked from the form's date button, within
// 1 January 2000 and today; a cancelled picker keeps the day, a picked one is a new request.
TEST(InvoicePaymentsPanelTest, PaymentDayPicked)
{
    auto window = testing::makeWindow(QSize(600, 900));
    auto* layout = new QVBoxLayout(window.get());
    Ledger ledger;
    auto* panel = new InvoicePaymentsPanel(savedInvoice(), ledger.source(), window.get());
    layout->addWidget(panel);
    window->show();
    panel->setExpanded(true);
    settlePanel();
    click(child<QPushButton>(panel, "invoiceRecordPayment"));
    settlePanel();
    ASSERT_EQ(child<QPushButton>(panel, "invoicePaymentDate")->text(), u"10.06.2025"_s);
    // The first save has to fail so that the form stays open with a request id, which the save on
    // another day is then compared with.
    ledger.failRecord = true;
    click(child<QPushButton>(panel, "invoicePaymentSave"));
    settlePanel();
    ASSERT_EQ(ledger.requestIds.size(), 1);

    click(child<QPushButton>(panel, "invoicePaymentDate"));
    settlePanel();
    // The picker starts on the day the form shows, here still today, and ends on today, so a
    // future day is out of its range.
    EXPECT_EQ(ledger.pickerAsked, (QList<QDate>{QDate(2025, 6, 10), QDate(2000, 1, 1), QDate(2025, 6, 10)}));
    EXPECT_EQ(child<QPushButton>(panel, "invoicePaymentDate")->text(), u"10.06.2025"_s) << "cancelled: the day stays";
    ledger.picked = QDate(2025, 6, 3);
    click(child<QPushButton>(panel, "invoicePaymentDate"));
    settlePanel();
    EXPECT_EQ(child<QPushButton>(panel, "invoicePaymentDate")->text(), u"03.06.2025"_s);
    ledger.failRecord = false;
    click(child<QPushButton>(panel, "invoicePaymentSave"));
    settlePanel();
    EXPECT_EQ(ledger.paidOn, (QList<QDate>{QDate(2025, 6, 10), QDate(2025, 6, 3)}));
    ASSERT_EQ(ledger.requestIds.size(), 2);
    EXPECT_NE(ledger.requestIds[0], ledger.requestIds[1]) << "another day is another payment";
}

TEST(InvoicePaymentsPanelTest, LoadFailureAndPaidMarker)
{
    auto window = testing::makeWindow(QSize(600, 600));
    auto* layout = new QVBoxLayout(window.get());
    Ledger ledger;
    // Set before the panel is built, because the panel loads its summary without waiting to be
    // expanded.
    ledger.failLoad = true;
    auto* panel = new InvoicePaymentsPanel(savedInvoice(), ledger.source(), window.get());
    layout->addWidget(panel);
    window->show();
    panel->setExpanded(true);
    settlePanel();
    EXPECT_EQ(child<QLabel>(panel, "invoicePaymentsLoadFailed")->text(), u"Could not load payment history."_s);
    EXPECT_TRUE(child<QLabel>(panel, "invoicePaymentsStatus")->text().isEmpty());
    ledger.failLoad = false;
    // The balance stays at 7500, so the Paid text checked below can come from the invoice's status
    // alone and not from the sums.
    ledger.summary.paidTotal = 0;
    ledger.summary.payments.clear();
    ledger.summary.adjustments.clear();
    Invoice paid = savedInvoice();
    paid.status = InvoiceStatus::paid;
    // Reads from the same ledger as the first panel. Loading works again by now, so this one never
    // fails, while the first shows its failure until its reload button is clicked.
    auto* marked = new InvoicePaymentsPanel(paid, ledger.source(), window.get());
    layout->addWidget(marked);
    marked->setExpanded(true);
    click(child<QToolButton>(panel, "invoicePaymentsReload"));
    settlePanel();
    EXPECT_EQ(panel->findChild<QLabel*>(u"invoicePaymentsLoadFailed"_s), nullptr);
    EXPECT_EQ(child<QLabel>(marked, "invoicePaymentsStatus")->text(), u"Paid"_s);
    EXPECT_NE(marked->findChild<QLabel*>(u"invoicePaymentsMarkedPaid"_s), nullptr);
    EXPECT_NE(marked->findChild<QLabel*>(u"invoicePaymentsNone"_s), nullptr);
}

TEST(InvoicePaymentsPanelTest, Pictures)
{
    testing::ensureFonts();
    auto window = testing::makeWindow(QSize(640, 900));
    window->show();
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        for (const bool form : {false, true}) {
            Ledger ledger;
            auto* panel = new InvoicePaymentsPanel(savedInvoice(), ledger.source(), window.get());
            // The panel is grabbed by itself, so it has to paint its own background in the theme's
            // colour.
            panel->setAutoFillBackground(true);
            panel->setGeometry(0, 0, 640, form ? 900 : 520);
            panel->show();
            panel->setExpanded(true);
            settlePanel();
            if (form) {
                click(child<QPushButton>(panel, "invoiceRecordPayment"));
                settlePanel();
            }
            EXPECT_TRUE(panel->grab().save(QDir(testing::screenshotDir())
                    .filePath(u"invoice-payments-"_s + (form ? u"form-"_s : u"summary-"_s) + suffix + u".png"_s)));
            // The ledger's shared pointer owns nothing, so the panel must go before the ledger
            // leaves scope at the end of this round. The settling that follows lets leftover
            // events run while the ledger is still there.
            delete panel;
            settlePanel();
        }
    });
}

} // namespace
} // namespace quorvane
