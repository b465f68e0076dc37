// The month's invoices as the office handles them: made from a work order, paid, closed.
#include "BulgarianWalk.h"
#include "JourneySteps.h"

#include "core/ui/MessageHost.h"

#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>

namespace quorvane::testing {

// The number returned is worked out by numberOfTheMonth, not read off the screen: n is the
// invoice's place in the month's run, so the caller counts the invoices made so far and passes 2
// for the second. The check on the save message proves that the application gave the same number.
QString invoiceFromTheWorkOrderList(RealApp& app, const QString& number, int n)
{
    app.click(QStringLiteral("Transport"));
    app.click(QStringLiteral("Work Orders"));
    EXPECT_TRUE(app.waitFor(number, kSlow)) << shown(app).toStdString();
    openRowMenu(app, number);
    // openRowMenu's ASSERT leaves openRowMenu alone, so its failure has to be asked for here;
    // otherwise the next click would look for an entry in a menu that did not open.
    if (::testing::Test::HasFatalFailure())
        return {};
    app.clickItem(QStringLiteral("Invoice"));
    EXPECT_TRUE(app.waitFor(QStringLiteral("Create Debit Invoice"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.waitFor(QStringLiteral("Linked work orders (1)"), kSlow)) << shown(app).toStdString();
    app.waitForAnswers();
    app.screenshot(QStringLiteral("invoice-of-") + number);
    app.click(QStringLiteral("Save Invoice"));
    const QString invoice = numberOfTheMonth(n);
    // The text is the whole message, both lines of it: the 1 at its end says that the work order
    // behind the invoice was completed by this save.
    expectMessage(app, QStringLiteral("Invoice %1 saved successfully\nLinked work orders marked as completed, with their stops: 1").arg(invoice));
    EXPECT_TRUE(app.waitUntilGone(QStringLiteral("Create Debit Invoice"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.waitFor(number, kSlow)) << shown(app).toStdString();
    // Read, the message goes: it stood over the bottom of the list.
    messagesRead();
    return invoice;
}

// Works on the invoice's open editor. balance is the figure as it stands before " remaining" on
// screen, amount the text typed into the payment; both are the caller's to match to the invoice.
void payInFull(RealApp& app, const QString& amount, const QString& balance)
{
    // The panel opens from its header once the saved invoice's form is laid out again and has read
    // what the invoice was paid so far.
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
    ASSERT_TRUE(app.waitFor(balance + QStringLiteral(" remaining"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Payments"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Record payment"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Record payment"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Save payment"), kSlow)) << shown(app).toStdString();
    app.fill(QStringLiteral("Amount"), amount, QStringLiteral("Save payment"));
    app.screenshot(QStringLiteral("invoice-payment"));
    app.click(QStringLiteral("Save payment"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Paid"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("invoice-paid"));
}

void closeTheInvoice(RealApp& app)
{
    // find gives null while the button is not there, so it is asked before isEnabled; a button
    // missing or still disabled counts as not yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.find(QStringLiteral("Cancel")) && app.find(QStringLiteral("Cancel"))->isEnabled(); }, kSlow));
    app.click(QStringLiteral("Cancel"));
    // A question about discarding changes is not answered here, as cancelWithoutSaving does, so
    // the form must hold nothing unsaved.
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Edit Invoice"), kSlow)) << shown(app).toStdString();
}

// Stops at the open editor once its loading notice is gone; the lines and the save are left to the
// caller.
void aCreditNoteByHand(RealApp& app)
{
    app.clickMenuEntry(QStringLiteral("Add"), QStringLiteral("Note"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("What type of note do you want to create?"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Reduce the amount owed by customer"))) << shown(app).toStdString();
    app.click(QStringLiteral("Credit Note"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("How do you want to create the credit note?"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("credit-note-how"));
    app.click(QStringLiteral("Manual Entry"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Create Credit Note"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Loading, please wait..."), kSlow)) << shown(app).toStdString();
}

QString saveTheInvoiceAndGoBack(RealApp& app, const QString& title)
{
    // Open at its end, so a message that goes on with a second line about linked work orders
    // matches too; \S+ takes the number up to the next blank.
    static const QRegularExpression saved(QStringLiteral("^Invoice (\\S+) saved successfully"));
    app.click(QStringLiteral("Save Invoice"));
    QString number;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const MessageHost* host = MessageHost::appHost();
        const QRegularExpressionMatch m = host ? saved.match(host->currentText()) : QRegularExpressionMatch();
        // Set anew on each look, so a message of another kind leaves it empty and the wait goes
        // on. If none comes in time, the caller gets an empty number with the failure recorded.
        number = m.hasMatch() ? m.captured(1) : QString();
        return !number.isEmpty();
    }, kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.waitUntilGone(title, kSlow)) << shown(app).toStdString();
    return number;
}

void openFromTheInvoiceList(RealApp& app, const QString& number)
{
    ASSERT_TRUE(app.waitFor(number, kSlow)) << shown(app).toStdString();
    app.doubleClickItem(number);
    // A draft opens in the editor at once; a sent invoice in its detail first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.find(QStringLiteral("Edit Invoice")) || app.find(QStringLiteral("Edit Invoice Details")); }, kSlow))
        << shown(app).toStdString();
    if (app.find(QStringLiteral("Edit Invoice Details")))
        app.click(QStringLiteral("Edit Invoice Details"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Edit Invoice"), kSlow)) << shown(app).toStdString();
    // The editor's title shows before its content is ready, so steps that fill fields have to wait
    // for this notice to go.
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Preparing invoice..."), kSlow)) << shown(app).toStdString();
}

} // namespace quorvane::testing
