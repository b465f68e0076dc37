// A bookkeeper's month of invoices and what the customer paid, through the real window, as a person
// does it: only clicks on what is shown, typed keys, Enter, Escape and Tab. Two invoices and a
// credit note against the second; the first paid in two parts, one of them voided, the second paid
// what the credit note leaves; the list's status, sort, spreadsheet, status filter and cards after
// each, a copy made by mistake cancelled and deleted; the program started again in between. Each
// step checks what the user sees and leaves a picture in <build>/screenshots/ledger/.
#include "BulgarianWalk.h"
#include "JourneySteps.h"
#include "RealApp.h"
#include "core/util/SofiaTime.h"
#include "testing/TestSupport.h"

#include "partners/tests/UrlCapture.h"
#include "root/MainWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

using namespace quorvane;
using quorvane::testing::RealApp;
using quorvane::testing::clickButton;
using quorvane::testing::expectBulgarianOnly;
using quorvane::testing::expectFigure;
using quorvane::testing::expectMessage;
using quorvane::testing::kSlow;
using quorvane::testing::nextOpenedFile;
using quorvane::testing::numberOfTheMonth;
using quorvane::testing::shown;

namespace {


// A day as the application writes it.
QString shownDay(QDate day)
{
    return day.toString(QStringLiteral("dd.MM.yyyy"));
}

// The day the customer paid the first part in cash: the 18th of last month.
QDate dayOfTheCashPayment()
{
    const QDate today = sofiaCalendarDay(Instant::nowUtc());
    return QDate(today.year(), today.month(), 18).addMonths(-1);
}

QDate today()
{
    return sofiaCalendarDay(Instant::nowUtc());
}

// The day the first invoice was issued, and the day the rest of it came by bank transfer: the 15th
// and the 20th of last month.
QDate dayOfTheFirstInvoice()
{
    return dayOfTheCashPayment().addDays(-3);
}
QDate dayOfTheTransfer()
{
    return dayOfTheCashPayment().addDays(2);
}

// The documents' numbers, by the month each was issued in: the first invoice last month's first;
// the second invoice and the credit note this month's first and second.
QString firstInvoice()
{
    return dayOfTheFirstInvoice().toString(QStringLiteral("yyyyMM")) + QStringLiteral("0001");
}
QString secondInvoice()
{
    return numberOfTheMonth(1);
}
QString creditNote()
{
    return numberOfTheMonth(2);
}

// The cells of the invoice list's row that shows `number`; empty while none shows.
QStringList rowCells(const RealApp& app, const QString& number)
{
    QTableView* table = quorvane::testing::invoiceTable(app);
    if (!table)
        return {};
    for (int r = 0; r < table->model()->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < table->model()->columnCount(); ++c)
            cells << table->model()->index(r, c).data().toString();
        if (cells.contains(number))
            return cells;
    }
    return {};
}

// Whether one of `cells` reads `text`, or `text` and its menu's mark (the status cell's "Paid ▾").
bool readsIn(const QStringList& cells, const QString& text)
{
    return std::any_of(cells.begin(), cells.end(), [&](const QString& cell) { return cell == text || cell == text + QStringLiteral(" ▾"); });
}

// Waits until the invoice list's row `number` shows `text` in one of its cells.
void expectInRow(const RealApp& app, const QString& number, const QString& text)
{
    EXPECT_TRUE(QTest::qWaitFor([&] { return readsIn(rowCells(app, number), text); }, kSlow))
        << number.toStdString() << " shows no " << text.toStdString() << ": " << rowCells(app, number).join(u'|').toStdString();
}

// The invoice numbers the list shows, top to bottom.
QStringList numbersInTheList(const RealApp& app, const QStringList& numbers)
{
    QStringList order;
    QTableView* table = quorvane::testing::invoiceTable(app);
    if (!table)
        return order;
    for (int r = 0; r < table->model()->rowCount(); ++r)
        for (int c = 0; c < table->model()->columnCount(); ++c) {
            const QString text = table->model()->index(r, c).data().toString();
            if (numbers.contains(text) && !order.contains(text))
                order << text;
        }
    return order;
}

// An invoice of one transport to Balkan Cargo OOD at `price` with 20 % VAT, entered by hand from the
// invoice list (from Finance while the company has none yet), issued on `issued` when it is given
// (today when not), and saved under `number`; its pictures are the `n`th's.
void invoiceATransport(RealApp& app, int n, const QString& number, const QString& description, const QString& price,
    const QString& gross, QDate issued = {})
{
    if (n == 1)
        quorvane::testing::aFirstDebitInvoiceByHand(app);
    else
        quorvane::testing::enterByHand(app, QStringLiteral("Debit Invoice"),
            QStringLiteral("How would you like to create the debit invoice?"), QStringLiteral("Create Debit Invoice"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    // This month has no invoice yet: the number offered is its first.
    ASSERT_TRUE(app.waitFor(numberOfTheMonth(1), kSlow)) << shown(app).toStdString();
    app.fill(QStringLiteral("Business"), QStringLiteral("Balkan Cargo OOD"));
    app.fill(QStringLiteral("Email"), QStringLiteral("office@balkancargo.bg"));
    app.fill(QStringLiteral("Description"), description);
    app.fill(QStringLiteral("Quantity"), QStringLiteral("1"));
    app.fill(QStringLiteral("Unit Price"), price);
    app.fill(QStringLiteral("Tax Rate:"), QStringLiteral("20"));
    ASSERT_TRUE(app.waitFor(gross, kSlow)) << shown(app).toStdString();
    if (issued.isValid()) {
        app.click(shownDay(today()));
        quorvane::testing::chooseDay(app, issued, QStringLiteral("invoice-%1-issued").arg(n));
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        ASSERT_TRUE(app.waitFor(shownDay(issued), kSlow)) << shown(app).toStdString();
    }
    // Numbered by the month it is issued in.
    ASSERT_TRUE(app.waitFor(number, kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("invoice-%1").arg(n));
    app.click(QStringLiteral("Save Invoice"));
    expectMessage(app, QStringLiteral("Invoice %1 saved successfully").arg(number));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Create Debit Invoice"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(number, kSlow)) << shown(app).toStdString();
}

// A credit note of 100.00 + 20 % VAT against the second invoice, for a damaged pallet, from the
// invoice list's Add: the invoice found by its number, saved with its PDF.
void creditTheDamagedPallet(RealApp& app, const quorvane::testing::UrlCapture& desktop)
{
    app.clickMenuEntry(QStringLiteral("Add"), QStringLiteral("Note"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("What type of note do you want to create?"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Credit Note"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("How do you want to create the credit note?"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Manual Entry"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Create Credit Note"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Loading, please wait..."), kSlow)) << shown(app).toStdString();
    app.fill(QStringLiteral("Original Invoice Number"), secondInvoice());
    expectMessage(app, QStringLiteral("Invoice %1 found and loaded").arg(secondInvoice()));
    quorvane::testing::addNoteLine(app, QStringLiteral("Damaged pallet"), QStringLiteral("1"), QStringLiteral("100"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    app.fill(QStringLiteral("Tax Rate (%)"), QStringLiteral("20"));
    expectFigure(app, QStringLiteral("Total:"), QStringLiteral("120.00 EUR"));
    app.screenshot(QStringLiteral("credit-note"));
    qsizetype seen = desktop.opened.size();
    clickButton(app, QStringLiteral("Save & Generate PDF"));
    if (app.waitFor(QStringLiteral("Generate anyway"), 5000))
        app.click(QStringLiteral("Generate anyway"));
    const QString pdf = nextOpenedFile(desktop, seen);
    ASSERT_TRUE(pdf.endsWith(QStringLiteral(".pdf"))) << pdf.toStdString() << "\n" << shown(app).toStdString();
    quorvane::testing::expectInPdf(pdf, {QStringLiteral("Credit Note No. ") + creditNote(),
                                            QStringLiteral("Original invoice: ") + secondInvoice(), QStringLiteral("Total EUR 120.00")});
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Create Credit Note"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(creditNote(), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("credit-note-saved"));
}

// Waits until the open editor's status box reads `status`.
void expectTheEditorsStatus(const RealApp& app, const QString& status)
{
    EXPECT_TRUE(QTest::qWaitFor([&] {
        auto* box = app.window().findChild<QComboBox*>(QStringLiteral("invoiceStatusSelector"));
        return box && box->isVisible() && box->currentText() == status;
    }, kSlow)) << "the editor's status is not " << status.toStdString() << ": " << shown(app).toStdString();
}

// The payments panel's body brought into view, as the user scrolls down to read it.
void scrollToThePayments(RealApp& app)
{
    if (QWidget* body = app.window().findChild<QWidget*>(QStringLiteral("invoicePaymentsBody")))
        app.scrollIntoView(body);
}

// The open invoice's payments panel opened from its header, once it tells `status` ("EUR 1,200.00
// remaining"); `title` is the header's in the language walked.
void openThePayments(RealApp& app, const QString& title, const QString& status)
{
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
    ASSERT_TRUE(app.waitFor(status, kSlow)) << shown(app).toStdString();
    app.click(title);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.window().findChild<QWidget*>(QStringLiteral("invoicePaymentsBody")); }, kSlow))
        << shown(app).toStdString();
}

// What the payment form is given: the amount, the method, a reference, and the day when it is not
// today's.
struct Payment {
    QString amount;
    QString method;
    QString reference;
    QDate day;
};

// The record form's fields filled with `payment` (the form open, its Save `save`).
void fillThePayment(RealApp& app, const Payment& payment, const QString& save, const QString& shot)
{
    app.fill(app.find(QStringLiteral("Amount")) ? QStringLiteral("Amount") : QStringLiteral("Сума"), payment.amount, save);
    auto* method = qobject_cast<QComboBox*>(app.window().findChild<QComboBox*>(QStringLiteral("invoicePaymentMethod")));
    ASSERT_NE(method, nullptr) << shown(app).toStdString();
    if (method->currentText() != payment.method) {
        app.click(method);
        app.clickItem(payment.method);
        ASSERT_TRUE(QTest::qWaitFor([&] { return method->currentText() == payment.method; }, kSlow)) << shown(app).toStdString();
    }
    if (!payment.reference.isEmpty()) {
        app.click(app.window().findChild<QWidget*>(QStringLiteral("invoicePaymentReference")));
        app.type(payment.reference);
    }
    if (payment.day.isValid()) {
        auto* date = app.window().findChild<QPushButton*>(QStringLiteral("invoicePaymentDate"));
        ASSERT_NE(date, nullptr) << shown(app).toStdString();
        app.click(date);
        quorvane::testing::chooseDay(app, payment.day, shot + QStringLiteral("-day"));
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        ASSERT_TRUE(QTest::qWaitFor([&] {
            auto* now = app.window().findChild<QPushButton*>(QStringLiteral("invoicePaymentDate"));
            return now && now->text() == shownDay(payment.day);
        }, kSlow)) << shown(app).toStdString();
    }
    app.screenshot(shot);
}

// The void button of the payment whose line reads `line`, as it shows at the right of that line.
QToolButton* voidButtonOf(const RealApp& app, const QString& line)
{
    QLabel* label = nullptr;
    for (QLabel* l : app.window().findChildren<QLabel*>(QStringLiteral("invoicePaymentLine")))
        if (l->isVisible() && l->text() == line)
            label = l;
    if (!label)
        return nullptr;
    const int y = label->mapTo(&app.window(), label->rect().center()).y();
    QToolButton* nearest = nullptr;
    int distance = 0;
    for (QToolButton* b : app.window().findChildren<QToolButton*>(QStringLiteral("invoiceVoidPayment"))) {
        const int d = std::abs(b->mapTo(&app.window(), b->rect().center()).y() - y);
        if (b->isVisible() && (!nearest || d < distance)) {
            nearest = b;
            distance = d;
        }
    }
    return nearest;
}

// The first invoice, paid in two parts from its payments panel: too much refused, 400.00 in cash
// on the 18th of last month, the rest by bank transfer today; the list then tells it paid.
void payTheFirstInTwoParts(RealApp& app)
{
    quorvane::testing::openFromTheInvoiceList(app, firstInvoice());
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    openThePayments(app, QStringLiteral("Payments"), QStringLiteral("EUR 1,200.00 remaining"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    EXPECT_TRUE(app.shows(QStringLiteral("No payments recorded yet."))) << shown(app).toStdString();
    scrollToThePayments(app);
    app.screenshot(QStringLiteral("payments-none"));
    app.click(QStringLiteral("Record payment"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Save payment"), kSlow)) << shown(app).toStdString();
    // The form offers what is left to pay.
    auto* amount = app.window().findChild<QWidget*>(QStringLiteral("invoicePaymentAmountField"));
    ASSERT_NE(amount, nullptr) << shown(app).toStdString();
    EXPECT_EQ(amount->property("text").toString(), QStringLiteral("1200.00"));
    // More than is owed is refused, and nothing is recorded.
    app.fill(QStringLiteral("Amount"), QStringLiteral("1500"), QStringLiteral("Save payment"));
    app.click(QStringLiteral("Save payment"));
    expectMessage(app, QStringLiteral("Enter an amount greater than zero and no more than the remaining balance."));
    app.screenshot(QStringLiteral("payment-too-much"));
    EXPECT_TRUE(app.shows(QStringLiteral("No payments recorded yet."))) << shown(app).toStdString();

    fillThePayment(app, {QStringLiteral("400"), QStringLiteral("Cash"), QStringLiteral("Receipt 17"), dayOfTheCashPayment()},
        QStringLiteral("Save payment"), QStringLiteral("payment-cash"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    app.click(QStringLiteral("Save payment"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Partially paid"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("EUR 800.00 remaining"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(shownDay(dayOfTheCashPayment()) + QStringLiteral(" · Cash"))) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Receipt 17"))) << shown(app).toStdString();
    scrollToThePayments(app);
    app.screenshot(QStringLiteral("payment-cash-saved"));

    // The rest: the form offers 800.00 now.
    app.click(QStringLiteral("Record payment"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Save payment"), kSlow)) << shown(app).toStdString();
    amount = app.window().findChild<QWidget*>(QStringLiteral("invoicePaymentAmountField"));
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->property("text").toString(), QStringLiteral("800.00"));
    // The form keeps the last payment's day and method: this one came otherwise.
    auto* date = app.window().findChild<QPushButton*>(QStringLiteral("invoicePaymentDate"));
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(date->text(), shownDay(dayOfTheCashPayment()));
    fillThePayment(app, {QStringLiteral("800.00"), QStringLiteral("Bank transfer"), QString(), dayOfTheTransfer()},
        QStringLiteral("Save payment"), QStringLiteral("payment-transfer"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    app.click(QStringLiteral("Save payment"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("EUR 0.00 remaining"), kSlow)) << shown(app).toStdString();
    EXPECT_FALSE(app.shows(QStringLiteral("Partially paid"))) << shown(app).toStdString();
    EXPECT_FALSE(app.shows(QStringLiteral("Record payment"))) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(shownDay(dayOfTheTransfer()) + QStringLiteral(" · Bank transfer"))) << shown(app).toStdString();
    // Paid in full, the invoice is paid: the editor says so at once.
    expectTheEditorsStatus(app, QStringLiteral("Paid"));
    scrollToThePayments(app);
    app.screenshot(QStringLiteral("payment-rest-saved"));
    ASSERT_TRUE(app.waitForAnswers());
    app.click(QStringLiteral("Cancel"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Edit Invoice"), kSlow)) << shown(app).toStdString();
    expectInRow(app, firstInvoice(), QStringLiteral("Paid"));
    app.screenshot(QStringLiteral("first-paid"));
}

// The cash payment voided: it stays in the history, struck through, and what it paid is owed again.
void voidTheCashPayment(RealApp& app)
{
    quorvane::testing::openFromTheInvoiceList(app, firstInvoice());
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    openThePayments(app, QStringLiteral("Payments"), QStringLiteral("EUR 0.00 remaining"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const QString cash = shownDay(dayOfTheCashPayment()) + QStringLiteral(" · Cash");
    QToolButton* undo = voidButtonOf(app, cash);
    ASSERT_NE(undo, nullptr) << shown(app).toStdString();
    quorvane::testing::hover(app, undo, undo->rect().center());
    EXPECT_TRUE(app.waitFor(QStringLiteral("Void payment"), kSlow)) << shown(app).toStdString();
    app.click(undo);
    ASSERT_TRUE(app.waitFor(
        QStringLiteral("Void this payment? Its amount will return to the outstanding balance. The entry will remain in the history."), kSlow))
        << shown(app).toStdString();
    app.screenshot(QStringLiteral("void-question"));
    // The question's own button: the payment's icon button is named alike, in its tooltip.
    QPushButton* confirm = nullptr;
    for (QWidget* w : app.findAll(QStringLiteral("Void payment")))
        if (auto* b = qobject_cast<QPushButton*>(w))
            confirm = b;
    ASSERT_NE(confirm, nullptr) << shown(app).toStdString();
    app.click(confirm);
    ASSERT_TRUE(app.waitFor(cash + QStringLiteral(" · Voided"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("EUR 400.00 remaining"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Partially paid"))) << shown(app).toStdString();
    EXPECT_EQ(voidButtonOf(app, cash + QStringLiteral(" · Voided")), voidButtonOf(app, shownDay(dayOfTheTransfer()) + QStringLiteral(" · Bank transfer")))
        << "a voided payment has no void button of its own";
    // Owed again, it is no longer paid: sent, or overdue once its 30 days have run out.
    const bool overdue = dayOfTheFirstInvoice().addDays(30) < today();
    expectTheEditorsStatus(app, overdue ? QStringLiteral("Overdue") : QStringLiteral("Sent"));
    scrollToThePayments(app);
    app.screenshot(QStringLiteral("cash-voided"));
    ASSERT_TRUE(app.waitForAnswers());
    app.click(QStringLiteral("Cancel"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Edit Invoice"), kSlow)) << shown(app).toStdString();
    EXPECT_FALSE(readsIn(rowCells(app, firstInvoice()), QStringLiteral("Paid"))) << rowCells(app, firstInvoice()).join(u'|').toStdString();
    app.screenshot(QStringLiteral("first-open-again"));
}

// The second invoice with its credit note: the panel counts the note off the total, and the
// customer's payment of what is left settles it; its PDF is kept.
void payTheCreditedOne(RealApp& app, const quorvane::testing::UrlCapture& desktop)
{
    quorvane::testing::openFromTheInvoiceList(app, secondInvoice());
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    openThePayments(app, QStringLiteral("Payments"), QStringLiteral("EUR 480.00 remaining"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    EXPECT_TRUE(app.shows(QStringLiteral("Credit Note %1 · %2").arg(creditNote(), shownDay(today()))))
        << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("\u2212EUR 120.00"))) << shown(app).toStdString();
    expectFigure(app, QStringLiteral("Adjusted total"), QStringLiteral("EUR 480.00"));
    scrollToThePayments(app);
    app.screenshot(QStringLiteral("credited-payments"));
    app.click(QStringLiteral("Record payment"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Save payment"), kSlow)) << shown(app).toStdString();
    auto* amount = app.window().findChild<QWidget*>(QStringLiteral("invoicePaymentAmountField"));
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->property("text").toString(), QStringLiteral("480.00"));
    app.click(QStringLiteral("Save payment"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("EUR 0.00 remaining"), kSlow)) << shown(app).toStdString();
    expectTheEditorsStatus(app, QStringLiteral("Paid"));
    scrollToThePayments(app);
    app.screenshot(QStringLiteral("credited-paid"));
    // Its PDF kept, for the customer's file.
    ASSERT_TRUE(app.waitForAnswers());
    qsizetype seen = desktop.opened.size();
    app.click(QStringLiteral("Generate & Save as PDF"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Generate anyway"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Generate anyway"));
    const QString pdf = nextOpenedFile(desktop, seen);
    ASSERT_TRUE(pdf.endsWith(QStringLiteral(".pdf"))) << pdf.toStdString() << "\n" << shown(app).toStdString();
    quorvane::testing::expectInPdf(pdf, {QStringLiteral("Invoice No. ") + secondInvoice(), QStringLiteral("Transport Sofia - Ruse"),
                                            QStringLiteral("EUR 600.00")});
    ASSERT_TRUE(app.waitForAnswers());
    app.click(QStringLiteral("Cancel"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Edit Invoice"), kSlow)) << shown(app).toStdString();
    expectInRow(app, secondInvoice(), QStringLiteral("Paid"));
}

// The section of the header whose heading reads `title`, with or without its filter and sort
// marks after it; -1 when none does.
int sectionTitled(const QHeaderView& header, const QString& title)
{
    for (int i = 0; i < header.count(); ++i) {
        const QString heading = header.model()->headerData(i, Qt::Horizontal).toString();
        if (heading == title || heading.startsWith(title + u' '))
            return i;
    }
    return -1;
}

// The table's column `title` brought into view as a person does it on a narrow window: the
// horizontal scroll bar clicked beside its handle, on the column's side, until its middle shows.
void bringTheColumnIntoView(RealApp& app, const QString& title)
{
    QTableView* table = quorvane::testing::invoiceTable(app);
    ASSERT_NE(table, nullptr) << shown(app).toStdString();
    QHeaderView* header = table->horizontalHeader();
    const int section = sectionTitled(*header, title);
    ASSERT_GE(section, 0) << title.toStdString();
    const auto middle = [&] { return header->sectionViewportPosition(section) + header->sectionSize(section) / 2; };
    const auto shows = [&] { return middle() > 0 && middle() < header->viewport()->width(); };
    QScrollBar* bar = table->horizontalScrollBar();
    for (int click = 0; click < 12 && !shows(); ++click) {
        app.click(bar, QPoint(middle() <= 0 ? 24 : bar->width() - 24, bar->height() / 2));
        QTest::qWait(0);
    }
    ASSERT_TRUE(shows()) << title.toStdString() << " stays out of view";
}

// The sort and filter popup of the table's column `title`, from a click on its heading: its
// Apply button reads `apply`.
void openTheColumnFilter(RealApp& app, const QString& title, const QString& apply = QStringLiteral("Apply"))
{
    bringTheColumnIntoView(app, title);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    QHeaderView* header = quorvane::testing::invoiceTable(app)->horizontalHeader();
    const int section = sectionTitled(*header, title);
    app.click(header->viewport(), QPoint(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2));
    ASSERT_TRUE(app.waitFor(apply, kSlow)) << shown(app).toStdString();
}

// The list sorted from the popup of its column `title` by the popup's `entry`; the popup goes.
// A popup in Bulgarian (its Apply not "Apply") is checked for English on the way.
void sortFromTheHeading(RealApp& app, const QString& title, const QString& entry, const QString& apply, const QString& shot)
{
    openTheColumnFilter(app, title, apply);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    app.screenshot(shot);
    if (apply != QStringLiteral("Apply"))
        expectBulgarianOnly(app);
    app.click(entry);
    ASSERT_TRUE(app.waitUntilGone(apply, kSlow)) << shown(app).toStdString();
}

// The list's Sort: by creation, oldest first (the sort button `button` reading `column`; the
// dialog's title and answer in the language walked).
struct SortTexts {
    QString column;
    QString title;
    QString answer;
};

void sortTheList(RealApp& app, const SortTexts& texts, const QString& shot)
{
    auto* sort = app.window().findChild<QToolButton*>(QStringLiteral("invoiceSortButton"));
    ASSERT_TRUE(sort && sort->isVisible()) << shown(app).toStdString();
    EXPECT_EQ(sort->text(), texts.column);
    app.clickMenuEntry(sort, texts.column);
    ASSERT_TRUE(app.waitFor(texts.title, kSlow)) << shown(app).toStdString();
    app.screenshot(shot);
    app.click(texts.answer);
    ASSERT_TRUE(app.waitUntilGone(texts.title, kSlow)) << shown(app).toStdString();
}

// Signed in again after the program was closed and started: ends on the dashboard.
void startedAgain(RealApp& app, const quorvane::testing::JourneyAccount& account)
{
    app.restart();
    quorvane::testing::watchMessages(&app.window());
    const QString signIn = quorvane::testing::SignUpTexts::english().signIn;
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.shows(QStringLiteral("Quick Actions")) || app.find(signIn); }, kSlow))
        << shown(app).toStdString();
    if (!app.shows(QStringLiteral("Quick Actions")))
        quorvane::testing::signIn(app, account);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Quick Actions"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers());
}

// The invoices in the order they were made, kept over a restart; every payment as it was.
void theOrderAndThePaymentsKept(RealApp& app, const quorvane::testing::JourneyAccount& account)
{
    const QStringList invoices{firstInvoice(), secondInvoice()};
    ASSERT_TRUE(QTest::qWaitFor([&] { return numbersInTheList(app, invoices) == QStringList{invoices[1], invoices[0]}; }, kSlow))
        << numbersInTheList(app, invoices).join(u' ').toStdString();
    // By number from the number's heading, each way, then by creation from the Sort button.
    sortFromTheHeading(app, QStringLiteral("Invoice #"), QStringLiteral("A to Z"), QStringLiteral("Apply"), QStringLiteral("heading-sort"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    EXPECT_TRUE(QTest::qWaitFor([&] { return numbersInTheList(app, invoices) == invoices; }, kSlow))
        << numbersInTheList(app, invoices).join(u' ').toStdString();
    sortFromTheHeading(app, QStringLiteral("Invoice #"), QStringLiteral("Z to A"), QStringLiteral("Apply"), QStringLiteral("heading-sorted-a-to-z"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    EXPECT_TRUE(QTest::qWaitFor([&] { return numbersInTheList(app, invoices) == QStringList{invoices[1], invoices[0]}; }, kSlow))
        << numbersInTheList(app, invoices).join(u' ').toStdString();
    sortTheList(app, {QStringLiteral("Created"), QStringLiteral("Sort Created"), QStringLiteral("Oldest First")}, QStringLiteral("sort-dialog"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    EXPECT_TRUE(QTest::qWaitFor([&] { return numbersInTheList(app, invoices) == invoices; }, kSlow))
        << numbersInTheList(app, invoices).join(u' ').toStdString();
    app.screenshot(QStringLiteral("sorted-oldest-first"));

    startedAgain(app, account);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    app.click(QStringLiteral("Finance"));
    app.click(QStringLiteral("Invoicing"));
    ASSERT_TRUE(app.waitFor(creditNote(), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return numbersInTheList(app, invoices) == invoices; }, kSlow))
        << numbersInTheList(app, invoices).join(u' ').toStdString();
    app.screenshot(QStringLiteral("sorted-after-restart"));
    quorvane::testing::openFromTheInvoiceList(app, firstInvoice());
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    openThePayments(app, QStringLiteral("Payments"), QStringLiteral("EUR 400.00 remaining"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    EXPECT_TRUE(app.shows(shownDay(dayOfTheCashPayment()) + QStringLiteral(" · Cash · Voided"))) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(shownDay(dayOfTheTransfer()) + QStringLiteral(" · Bank transfer"))) << shown(app).toStdString();
    expectFigure(app, QStringLiteral("Paid"), QStringLiteral("EUR 800.00"));
    scrollToThePayments(app);
    app.screenshot(QStringLiteral("payments-after-restart"));
    ASSERT_TRUE(app.waitForAnswers());
    app.click(QStringLiteral("Cancel"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Edit Invoice"), kSlow)) << shown(app).toStdString();
}

// Every document selected from the header's box (`selected` counts them) and exported to a
// spreadsheet from the selection bar's `entry`: the file the desktop opens; empty when none opened.
QString exportTheSpreadsheet(RealApp& app, const quorvane::testing::UrlCapture& desktop, const QString& selected, const QString& entry,
    const QString& done)
{
    QTableView* table = quorvane::testing::invoiceTable(app);
    if (!table) {
        ADD_FAILURE() << shown(app).toStdString();
        return {};
    }
    app.click(table->horizontalHeader()->viewport(),
        QPoint(table->horizontalHeader()->sectionViewportPosition(0) + table->horizontalHeader()->sectionSize(0) / 2,
            table->horizontalHeader()->height() / 2));
    if (!app.waitFor(selected, kSlow)) {
        ADD_FAILURE() << shown(app).toStdString();
        return {};
    }
    qsizetype seen = desktop.opened.size();
    // On a narrow window the bar keeps what does not fit in its menu.
    QWidget* exportExcel = app.window().findChild<QWidget*>(QStringLiteral("selectionExportExcel"));
    if (exportExcel && exportExcel->isVisible())
        app.click(exportExcel);
    else
        app.clickMenuEntry(app.window().findChild<QWidget*>(QStringLiteral("selectionMore")), entry);
    const QString file = nextOpenedFile(desktop, seen);
    EXPECT_TRUE(file.endsWith(QStringLiteral(".xlsx"))) << file.toStdString() << "\n" << shown(app).toStdString();
    expectMessage(app, done);
    EXPECT_TRUE(app.waitUntilGone(selected, kSlow)) << shown(app).toStdString();
    return file;
}

// The month in a spreadsheet: both invoices and the credit note, with their status and figures.
void theMonthInASpreadsheet(RealApp& app, const quorvane::testing::UrlCapture& desktop)
{
    const QString file = exportTheSpreadsheet(app, desktop, QStringLiteral("3 selected"), QStringLiteral("Export Excel"), QStringLiteral("Exported 3 document(s) to Excel"));
    ASSERT_FALSE(file.isEmpty());
    EXPECT_TRUE(QFileInfo(file).fileName().startsWith(QStringLiteral("invoices_export_"))) << file.toStdString();
    app.screenshot(QStringLiteral("spreadsheet-exported"));
    const QHash<int, QStringList> rows = quorvane::testing::spreadsheetRows(file);
    ASSERT_EQ(rows.size(), 4) << file.toStdString();
    EXPECT_EQ(rows.value(0), (QStringList{QStringLiteral("Document Type"), QStringLiteral("Invoice Number"),
                                 QStringLiteral("Original Invoice Number"), QStringLiteral("Client Name"), QStringLiteral("Client VAT Number"),
                                 QStringLiteral("Issue Date"), QStringLiteral("Due Date"), QStringLiteral("Status"), QStringLiteral("Currency"),
                                 QStringLiteral("Subtotal (excl. VAT)"), QStringLiteral("VAT Rate (%)"), QStringLiteral("VAT Amount"),
                                 QStringLiteral("Total (incl. VAT)")}));
    QHash<QString, QStringList> byNumber;
    for (int r = 1; r < 4; ++r)
        byNumber.insert(rows.value(r).value(1), rows.value(r));
    const QStringList first = byNumber.value(firstInvoice());
    const QStringList second = byNumber.value(secondInvoice());
    const QStringList note = byNumber.value(creditNote());
    EXPECT_EQ(first.value(0), QStringLiteral("Invoice"));
    EXPECT_EQ(first.value(3), QStringLiteral("Balkan Cargo OOD"));
    EXPECT_EQ(first.value(5), shownDay(dayOfTheFirstInvoice()));
    EXPECT_NE(first.value(7), QStringLiteral("PAID")) << first.join(u'|').toStdString();
    EXPECT_EQ(first.mid(8), (QStringList{QStringLiteral("EUR"), QStringLiteral("1000"), QStringLiteral("20"), QStringLiteral("200"),
                                QStringLiteral("1200")})) << first.join(u'|').toStdString();
    EXPECT_EQ(second.value(7), QStringLiteral("PAID")) << second.join(u'|').toStdString();
    EXPECT_EQ(second.value(12), QStringLiteral("600")) << second.join(u'|').toStdString();
    EXPECT_EQ(note.value(0), QStringLiteral("Credit Note")) << note.join(u'|').toStdString();
    EXPECT_EQ(note.value(2), secondInvoice()) << note.join(u'|').toStdString();
    EXPECT_EQ(note.value(12), QStringLiteral("120")) << note.join(u'|').toStdString();
    EXPECT_TRUE(first.value(2).isEmpty()) << first.join(u'|').toStdString();
}

// The second invoice opened from the list, now that it has its PDF: its actions, and the credit
// note against it with its figure.
void theCreditNoteOnItsInvoice(RealApp& app)
{
    ASSERT_TRUE(app.waitFor(secondInvoice(), kSlow)) << shown(app).toStdString();
    app.doubleClickItem(secondInvoice());
    ASSERT_TRUE(app.waitFor(QStringLiteral("Invoice ") + secondInvoice(), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Choose an action:"))) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Open PDF"))) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("Related credit/debit notes"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.waitFor(QStringLiteral("Credit Note #") + creditNote(), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("SENT · -EUR 120.00"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("invoice-actions-related-notes"));
    app.click(QStringLiteral("Cancel"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Related credit/debit notes"), kSlow)) << shown(app).toStdString();
}

// The selection bar's Update Status set to `status` (its menu's entry).
void updateTheSelectionTo(RealApp& app, const QString& status)
{
    QWidget* update = app.window().findChild<QWidget*>(QStringLiteral("selectionUpdateStatus"));
    ASSERT_TRUE(update && update->isVisible()) << shown(app).toStdString();
    app.clickMenuEntry(update, status);
}

void bringTheColumnIntoView(RealApp& app, const QString& title);

// The status cell of the list's row `number` clicked (the column brought into view first) and
// `status` picked from its menu.
void setTheStatusFromItsCell(RealApp& app, const QString& number, const QString& status)
{
    bringTheColumnIntoView(app, QStringLiteral("Status"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    QTableView* table = quorvane::testing::invoiceTable(app);
    QModelIndex cell;
    const QAbstractItemModel* model = table->model();
    for (int r = 0; r < model->rowCount() && !cell.isValid(); ++r) {
        bool ours = false;
        for (int c = 0; c < model->columnCount(); ++c)
            ours = ours || model->index(r, c).data().toString() == number;
        for (int c = 0; ours && c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal).toString().startsWith(QStringLiteral("Status")))
                cell = model->index(r, c);
    }
    ASSERT_TRUE(cell.isValid()) << number.toStdString() << ": " << shown(app).toStdString();
    app.click(table->viewport(), table->visualRect(cell).center());
    app.clickItem(status);
    expectInRow(app, number, status);
}

// A copy of the second invoice made from its row's menu by mistake: saved, then cancelled from the
// selection bar (the credit note ticked with it is refused first), and deleted after the question.
void aCopyMadeByMistake(RealApp& app)
{
    const QString copy = numberOfTheMonth(3);
    quorvane::testing::openRowMenu(app, secondInvoice());
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    app.clickItem(QStringLiteral("Duplicate Invoice"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Create Debit Invoice"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Preparing invoice..."), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(copy, kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.everyShownText().contains(QStringLiteral("Transport Sofia - Ruse"))) << shown(app).toStdString();
    EXPECT_TRUE(app.waitFor(QStringLiteral("EUR 600.00"), kSlow)) << shown(app).toStdString();
    // A copy keeps the original's status: this one is not paid yet.
    expectTheEditorsStatus(app, QStringLiteral("Paid"));
    app.click(app.window().findChild<QComboBox*>(QStringLiteral("invoiceStatusSelector")));
    app.clickItem(QStringLiteral("Draft"));
    expectTheEditorsStatus(app, QStringLiteral("Draft"));
    app.screenshot(QStringLiteral("copy"));
    app.click(QStringLiteral("Save Invoice"));
    expectMessage(app, QStringLiteral("Invoice %1 saved successfully").arg(copy));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Create Debit Invoice"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(copy, kSlow)) << shown(app).toStdString();
    expectInRow(app, copy, QStringLiteral("Draft"));
    expectFigure(app, QStringLiteral("Total Revenue (gross)"), QStringLiteral("2,280.00 EUR"));

    // Marked paid from its status cell, without a payment: its panel says so, and still takes one.
    setTheStatusFromItsCell(app, copy, QStringLiteral("Paid"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    app.screenshot(QStringLiteral("copy-marked-paid"));
    bringTheColumnIntoView(app, QStringLiteral("Invoice #"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    quorvane::testing::openFromTheInvoiceList(app, copy);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    openThePayments(app, QStringLiteral("Payments"), QStringLiteral("Paid"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    EXPECT_TRUE(app.shows(QStringLiteral("Marked paid without itemized payments. Recording a partial payment will reopen the balance.")))
        << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Record payment"))) << shown(app).toStdString();
    expectFigure(app, QStringLiteral("remaining"), QStringLiteral("EUR 600.00"));
    scrollToThePayments(app);
    app.screenshot(QStringLiteral("copy-paid-without-payments"));
    ASSERT_TRUE(app.waitForAnswers());
    app.click(QStringLiteral("Cancel"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Edit Invoice"), kSlow)) << shown(app).toStdString();

    // Left out of the month's figures from its row's menu, and its menu then offers it back.
    app.click(QStringLiteral("Finance"));
    expectFigure(app, QStringLiteral("Revenue (gross)"), QStringLiteral("2,280.00 EUR"));
    app.click(QStringLiteral("Invoicing"));
    quorvane::testing::openRowMenu(app, copy);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    app.clickItem(QStringLiteral("Exclude from analytics"));
    expectMessage(app, QStringLiteral("Invoice excluded from analytics"));
    app.click(QStringLiteral("Finance"));
    expectFigure(app, QStringLiteral("Revenue (gross)"), QStringLiteral("1,680.00 EUR"));
    app.screenshot(QStringLiteral("copy-left-out-of-the-figures"));
    app.click(QStringLiteral("Invoicing"));
    quorvane::testing::openRowMenu(app, copy);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    EXPECT_TRUE(app.waitFor(QStringLiteral("Include in analytics"), kSlow)) << shown(app).toStdString();
    // Escape, which the open menu takes.
    if (QWidget* menu = QApplication::activePopupWidget())
        QTest::keyClick(menu, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([] { return !QApplication::activePopupWidget(); }, kSlow)) << shown(app).toStdString();

    // The copy and the credit note ticked together: a status is for invoices only.
    quorvane::testing::tickInvoiceRow(app, copy);
    quorvane::testing::tickInvoiceRow(app, creditNote());
    ASSERT_TRUE(app.waitFor(QStringLiteral("2 selected"), kSlow)) << shown(app).toStdString();
    updateTheSelectionTo(app, QStringLiteral("Cancelled"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    expectMessage(app, QStringLiteral("Bulk status updates is available for invoice rows only. Remove the 1 selected note row(s) and try again."));
    app.screenshot(QStringLiteral("status-of-a-note-refused"));
    expectInRow(app, copy, QStringLiteral("Paid"));
    quorvane::testing::tickInvoiceRow(app, creditNote());
    ASSERT_TRUE(app.waitFor(QStringLiteral("1 selected"), kSlow)) << shown(app).toStdString();
    updateTheSelectionTo(app, QStringLiteral("Cancelled"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    expectMessage(app, QStringLiteral("Updated 1 invoice(s) to Cancelled"));
    expectInRow(app, copy, QStringLiteral("Cancelled"));
    app.screenshot(QStringLiteral("copy-cancelled"));

    // Deleted: asked first, from the selection bar and from its row's menu; nothing goes while the
    // question is cancelled.
    quorvane::testing::tickInvoiceRow(app, copy);
    ASSERT_TRUE(app.waitFor(QStringLiteral("1 selected"), kSlow)) << shown(app).toStdString();
    app.click(app.window().findChild<QWidget*>(QStringLiteral("selectionDelete")));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Are you sure you want to delete 1 invoice(s)?"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Delete Invoices"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("bulk-delete-question"));
    app.click(QStringLiteral("Cancel"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Delete Invoices"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("1 selected"))) << shown(app).toStdString();
    app.click(QStringLiteral("Clear Selection"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("1 selected"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(readsIn(rowCells(app, copy), QStringLiteral("Cancelled"))) << rowCells(app, copy).join(u'|').toStdString();
    quorvane::testing::openRowMenu(app, copy);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    app.clickItem(QStringLiteral("Delete"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Are you sure you want to delete invoice #%1?").arg(copy), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Delete Invoice"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("delete-question"));
    app.click(QStringLiteral("Cancel"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Delete Invoice"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(copy)) << shown(app).toStdString();
    quorvane::testing::openRowMenu(app, copy);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    app.clickItem(QStringLiteral("Delete"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Delete Invoice"), kSlow)) << shown(app).toStdString();
    clickButton(app, QStringLiteral("Delete"));
    ASSERT_TRUE(app.waitUntilGone(copy, kSlow)) << shown(app).toStdString();
    expectFigure(app, QStringLiteral("Total Revenue (gross)"), QStringLiteral("1,680.00 EUR"));
    app.screenshot(QStringLiteral("copy-deleted"));
}

// Whether the list shows its cards (the grid) rather than its table.
bool showsTheGrid(const RealApp& app)
{
    for (QWidget* card : app.window().findChildren<QWidget*>(QStringLiteral("invoiceGridCard")))
        if (card->isVisible())
            return true;
    return false;
}

// Waits until the cards' list says it is loading no more of them: all of them came.
void expectTheCardsLoaded(const RealApp& app)
{
    EXPECT_TRUE(QTest::qWaitFor([&] {
        for (QWidget* bar : app.window().findChildren<QWidget*>(QStringLiteral("invoiceCardGridLoadingMore")))
            if (bar->isVisible())
                return false;
        return true;
    }, kSlow)) << "the cards' list goes on loading: " << shown(app).toStdString();
}

// The paid invoices alone, from the status column's filter, shown as cards; both kept over a
// restart. With the filter cleared the credit note is back, and the list is a table again.
void thePaidOnesAsCards(RealApp& app, const quorvane::testing::JourneyAccount& account)
{
    openTheColumnFilter(app, QStringLiteral("Status"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Loading"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Clear All"));
    app.clickItem(QStringLiteral("Paid"));
    app.screenshot(QStringLiteral("status-filter"));
    app.click(QStringLiteral("Apply"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Apply"), kSlow)) << shown(app).toStdString();
    const QStringList documents{firstInvoice(), secondInvoice(), creditNote()};
    EXPECT_TRUE(QTest::qWaitFor([&] { return numbersInTheList(app, documents) == QStringList{secondInvoice()}; }, kSlow))
        << numbersInTheList(app, documents).join(u' ').toStdString();
    EXPECT_TRUE(app.waitFor(QStringLiteral("Filtered: showing 1 of 3 invoices"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("status-filtered"));
    app.click(QStringLiteral("Grid View"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return showsTheGrid(app); }, kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.waitFor(QStringLiteral("Invoice ") + secondInvoice(), kSlow)) << shown(app).toStdString();
    EXPECT_FALSE(app.shows(QStringLiteral("Invoice ") + firstInvoice())) << shown(app).toStdString();
    expectTheCardsLoaded(app);
    app.screenshot(QStringLiteral("paid-as-cards"));

    startedAgain(app, account);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    app.click(QStringLiteral("Finance"));
    app.click(QStringLiteral("Invoicing"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return showsTheGrid(app); }, kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.waitFor(QStringLiteral("Invoice ") + secondInvoice(), kSlow)) << shown(app).toStdString();
    EXPECT_FALSE(app.shows(QStringLiteral("Invoice ") + firstInvoice())) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Filtered: showing 1 of 3 invoices"))) << shown(app).toStdString();
    expectTheCardsLoaded(app);
    app.screenshot(QStringLiteral("paid-as-cards-after-restart"));

    // Every document again: with the credit note among them the list is a table, cards or not.
    app.click(QStringLiteral("Clear All Filters"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return numbersInTheList(app, documents).size() == 3; }, kSlow))
        << numbersInTheList(app, documents).join(u' ').toStdString();
    EXPECT_FALSE(showsTheGrid(app)) << shown(app).toStdString();
    EXPECT_NE(quorvane::testing::invoiceTable(app), nullptr);
    EXPECT_FALSE(app.shows(QStringLiteral("Filtered: showing"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("filters-cleared"));
    app.click(QStringLiteral("Table View"));
}

// In Bulgarian at 1024 px: the list sorted newest first again, the first invoice's payments read
// and its last 400.00 paid by card, then the month's spreadsheet with Bulgarian headings.
void inBulgarian(RealApp& app, const quorvane::testing::UrlCapture& desktop)
{
    quorvane::testing::inBulgarianAt1024(app);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    quorvane::testing::bulgarianMessages().clear();
    app.click(QStringLiteral("Финанси"));
    app.click(QStringLiteral("Фактуриране"));
    ASSERT_TRUE(app.waitFor(creditNote(), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("invoices-bg"));
    expectBulgarianOnly(app);
    sortTheList(app, {QStringLiteral("Създадена"), QStringLiteral("Сортирай Създадена"), QStringLiteral("Най-нови първо")},
        QStringLiteral("sort-dialog-bg"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    expectBulgarianOnly(app);
    const QStringList invoices{firstInvoice(), secondInvoice()};
    EXPECT_TRUE(QTest::qWaitFor([&] { return numbersInTheList(app, invoices) == QStringList{invoices[1], invoices[0]}; }, kSlow))
        << numbersInTheList(app, invoices).join(u' ').toStdString();
    sortFromTheHeading(app, QStringLiteral("Фактура №"), QStringLiteral("А до Я"), QStringLiteral("Приложи"), QStringLiteral("heading-sort-bg"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    EXPECT_TRUE(QTest::qWaitFor([&] { return numbersInTheList(app, invoices) == invoices; }, kSlow))
        << numbersInTheList(app, invoices).join(u' ').toStdString();

    app.doubleClickItem(firstInvoice());
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.find(QStringLiteral("Редактирай фактура")) || app.find(QStringLiteral("Преглед на PDF в реално време")); }, kSlow))
        << shown(app).toStdString();
    if (app.find(QStringLiteral("Редактирай фактура")))
        app.click(QStringLiteral("Редактирай фактура"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Подготовка на фактурата..."), kSlow)) << shown(app).toStdString();
    openThePayments(app, QStringLiteral("Плащания"), QStringLiteral("EUR 400.00 остатък"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    EXPECT_TRUE(app.shows(QStringLiteral("Частично платена"))) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(shownDay(dayOfTheCashPayment()) + QStringLiteral(" · В брой · Анулирано"))) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(shownDay(dayOfTheTransfer()) + QStringLiteral(" · Банков превод"))) << shown(app).toStdString();
    scrollToThePayments(app);
    app.screenshot(QStringLiteral("payments-bg"));
    expectBulgarianOnly(app);
    app.click(QStringLiteral("Запиши плащане"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Запази плащането"), kSlow)) << shown(app).toStdString();
    fillThePayment(app, {QStringLiteral("400"), QStringLiteral("Карта"), QString(), QDate()}, QStringLiteral("Запази плащането"),
        QStringLiteral("payment-card-bg"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    expectBulgarianOnly(app);
    app.click(QStringLiteral("Запази плащането"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("EUR 0.00 остатък"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(shownDay(today()) + QStringLiteral(" · Карта"))) << shown(app).toStdString();
    expectTheEditorsStatus(app, QStringLiteral("Платена"));
    scrollToThePayments(app);
    app.screenshot(QStringLiteral("payments-paid-bg"));
    expectBulgarianOnly(app);
    ASSERT_TRUE(app.waitForAnswers());
    app.click(QStringLiteral("Отказ"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Преглед на PDF в реално време"), kSlow)) << shown(app).toStdString();
    expectInRow(app, firstInvoice(), QStringLiteral("Платена"));

    const QString file = exportTheSpreadsheet(app, desktop, QStringLiteral("3 избрани"), QStringLiteral("Експорт в Excel"),
        QStringLiteral("Експортирани 3 документ(а) в Excel"));
    ASSERT_FALSE(file.isEmpty());
    app.screenshot(QStringLiteral("spreadsheet-exported-bg"));
    expectBulgarianOnly(app);
    const QHash<int, QStringList> rows = quorvane::testing::spreadsheetRows(file);
    ASSERT_EQ(rows.size(), 4) << file.toStdString();
    EXPECT_EQ(rows.value(0).mid(0, 4), (QStringList{QStringLiteral("Вид документ"), QStringLiteral("Номер на фактура"),
                                           QStringLiteral("Номер на оригинална фактура"), QStringLiteral("Име на клиента")}));
    EXPECT_EQ(rows.value(0).value(12), QStringLiteral("Общо (с ДДС)"));
    for (int r = 1; r < 4; ++r) {
        if (rows.value(r).value(1) == firstInvoice()) {
            EXPECT_EQ(rows.value(r).value(7), QStringLiteral("PAID")) << rows.value(r).join(u'|').toStdString();
        }
    }
}

void walk(RealApp& app, const quorvane::testing::UrlCapture& desktop)
{
    quorvane::testing::JourneyAccount account;
    quorvane::testing::startCompany(app, account);
    quorvane::testing::watchMessages(&app.window());
    quorvane::testing::addCustomer(app, QStringLiteral("Balkan Cargo OOD"), QStringLiteral("office@balkancargo.bg"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());

    invoiceATransport(app, 1, firstInvoice(), QStringLiteral("Transport Sofia - Varna"), QStringLiteral("1000"), QStringLiteral("EUR 1200.00"),
        dayOfTheFirstInvoice());
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    invoiceATransport(app, 2, secondInvoice(), QStringLiteral("Transport Sofia - Ruse"), QStringLiteral("500"), QStringLiteral("EUR 600.00"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    creditTheDamagedPallet(app, desktop);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    payTheFirstInTwoParts(app);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    voidTheCashPayment(app);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    payTheCreditedOne(app, desktop);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    theOrderAndThePaymentsKept(app, account);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    theMonthInASpreadsheet(app, desktop);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    theCreditNoteOnItsInvoice(app);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    aCopyMadeByMistake(app);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    thePaidOnesAsCards(app, account);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    inBulgarian(app, desktop);
}

} // namespace

TEST(LedgerJourney, PaymentsCreditNotesAndTheListThroughTheRealWindow)
{
    // What the application hands to the desktop: the PDFs and spreadsheets it opens, and the pages
    // it opens in the browser.
    quorvane::testing::UrlCapture desktop({QStringLiteral("file"), QStringLiteral("http"), QStringLiteral("https")});
    RealApp app(QStringLiteral("ledger"));
    quorvane::testing::walkThrough(app, [&] { walk(app, desktop); });
    quorvane::testing::expectNoneRefusedOnTheWay();
}
