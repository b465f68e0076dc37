// A new user's invoicing in depth through the real window, as a person does it: only clicks on
// what is shown, typed keys, Enter, Escape and Tab. Each step checks what the user sees and leaves
// a picture in <build>/screenshots/finance/.
#include "BulgarianWalk.h"
#include "JourneySteps.h"
#include "RealApp.h"
#include "core/util/SofiaTime.h"
#include "testing/TestSupport.h"

#include "partners/tests/UrlCapture.h"
#include "testing/SamplePdf.h"
#include "root/MainWindow.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

using namespace quorvane;
using quorvane::testing::RealApp;
using quorvane::testing::clickButton;
using quorvane::testing::enterByHand;
using quorvane::testing::expectBulgarianOnly;
using quorvane::testing::expectFigure;
using quorvane::testing::expectInPdf;
using quorvane::testing::expectMessage;
using quorvane::testing::kSlow;
using quorvane::testing::nextOpenedFile;
using quorvane::testing::numberOfTheMonth;
using quorvane::testing::pdfText;
using quorvane::testing::shown;
using quorvane::testing::shownStartingWith;
using quorvane::testing::tickInvoiceRow;
using quorvane::testing::tickWorkOrders;
using quorvane::testing::aWorkOrderOfToday;

namespace {

// Each of `parts` in `text` (a PDF's), its runs of blanks read as one.
void expectInText(const QString& text, const QStringList& parts)
{
    const QString flat = text.simplified();
    for (const QString& part : parts)
        EXPECT_TRUE(flat.contains(part)) << part.toStdString() << " not in:\n" << text.toStdString();
}

// Clicks the box of the check box `text` where its mark shows, at the left of its row.
void tickBox(RealApp& app, const QString& text)
{
    ASSERT_TRUE(app.waitFor(text, kSlow)) << shown(app).toStdString();
    auto* box = qobject_cast<QAbstractButton*>(app.find(text));
    ASSERT_NE(box, nullptr) << shown(app).toStdString();
    app.click(box, QPoint(8, box->height() / 2));
}

// Clicks the shown input whose name starts with `name`, selects what it holds and types `text`.
void typeInto(RealApp& app, const QString& name, const QString& text)
{
    QWidget* input = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QWidget* w : app.window().findChildren<QWidget*>())
            if (w->isVisible() && w->objectName().startsWith(name) && w->focusPolicy() != Qt::NoFocus) {
                input = w;
                return true;
            }
        return false;
    }, kSlow)) << name.toStdString() << "\n" << shown(app).toStdString();
    app.click(input);
    ASSERT_TRUE(QTest::qWaitFor([&] { return input->hasFocus(); }, kSlow)) << name.toStdString();
    app.press(Qt::Key_A, Qt::ControlModifier);
    app.type(text);
}

// The line of a transport in the editor's first line row, with `taxRate` % VAT.
void fillTheLine(RealApp& app, const QString& description, const QString& price, const QString& taxRate)
{
    app.fill(QStringLiteral("Description"), description);
    app.fill(QStringLiteral("Quantity"), QStringLiteral("1"));
    app.fill(QStringLiteral("Unit Price"), price);
    app.fill(QStringLiteral("Tax Rate:"), taxRate);
}

// The editor's "Proforma" switch turned to `on`: the form is laid out anew with it.
void switchProforma(RealApp& app, bool on)
{
    ASSERT_TRUE(app.waitFor(QStringLiteral("Proforma"), kSlow)) << shown(app).toStdString();
    auto* proforma = qobject_cast<QCheckBox*>(app.find(QStringLiteral("Proforma")));
    ASSERT_NE(proforma, nullptr) << shown(app).toStdString();
    ASSERT_NE(proforma->isChecked(), on);
    app.click(proforma);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        auto* shownNow = qobject_cast<QCheckBox*>(app.find(QStringLiteral("Proforma")));
        return shownNow && shownNow->isChecked() == on;
    }, kSlow)) << shown(app).toStdString();
}

// Saves the editor's document; ends back on the list once the save's message `saved` showed.
void saveAndClose(RealApp& app, const QString& editor, const QString& saved)
{
    app.click(QStringLiteral("Save Invoice"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Saving invoice..."), kSlow)) << shown(app).toStdString();
    expectMessage(app, saved);
    ASSERT_TRUE(app.waitUntilGone(editor, kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Edit Invoice"), kSlow)) << shown(app).toStdString();
}

// Generates the open invoice's PDF from the editor, past the note on the customer's missing
// details; its text.
QString generateThePdf(RealApp& app, const quorvane::testing::UrlCapture& desktop, const QString& shot)
{
    qsizetype seen = desktop.opened.size();
    app.click(QStringLiteral("Generate & Save as PDF"));
    if (!app.waitFor(QStringLiteral("Generate anyway"), kSlow)) {
        ADD_FAILURE() << shown(app).toStdString();
        return {};
    }
    app.click(QStringLiteral("Generate anyway"));
    const QString pdf = nextOpenedFile(desktop, seen);
    EXPECT_TRUE(pdf.endsWith(QStringLiteral(".pdf"))) << pdf.toStdString() << "\n" << shown(app).toStdString();
    app.screenshot(shot);
    return pdfText(pdf);
}

// Closes the editor with its button `cancel` once it is done with what it was doing (it takes no
// leave while busy); waits until its `title` has gone.
void closeTheEditor(RealApp& app, const QString& cancel, const QString& title)
{
    ASSERT_TRUE(app.waitForAnswers());
    app.click(cancel);
    ASSERT_TRUE(app.waitUntilGone(title, kSlow)) << shown(app).toStdString();
}

// A pro forma for one transport, entered by hand and saved under the month's first number; then
// duplicated from the list, and the copy turned into the invoice under the month's next number.
void aProFormaThenItsInvoice(RealApp& app, const quorvane::testing::UrlCapture& desktop)
{
    app.click(QStringLiteral("Finance"));
    app.click(QStringLiteral("Invoicing"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("No invoices yet"), kSlow)) << shown(app).toStdString();
    enterByHand(app, QStringLiteral("Debit Invoice"), QStringLiteral("How would you like to create the debit invoice?"),
        QStringLiteral("Create Debit Invoice"));
    switchProforma(app, true);
    // A pro forma stays a draft: its status cannot be chosen.
    auto* status = qobject_cast<QComboBox*>(app.find(QStringLiteral("Draft")));
    ASSERT_NE(status, nullptr) << shown(app).toStdString();
    EXPECT_FALSE(status->isEnabled());
    EXPECT_TRUE(app.shows(numberOfTheMonth(1))) << shown(app).toStdString();
    app.fill(QStringLiteral("Business"), QStringLiteral("Balkan Cargo OOD"));
    app.fill(QStringLiteral("Email"), QStringLiteral("office@balkancargo.bg"));
    fillTheLine(app, QStringLiteral("Transport Sofia - Plovdiv"), QStringLiteral("500"), QStringLiteral("20"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("EUR 600.00"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("proforma"));
    saveAndClose(app, QStringLiteral("Create Debit Invoice"), QStringLiteral("Invoice %1 saved successfully").arg(numberOfTheMonth(1)));
    ASSERT_TRUE(app.waitFor(numberOfTheMonth(1), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("proforma-saved"));

    // Its PDF is a pro forma's.
    quorvane::testing::openFromTheInvoiceList(app, numberOfTheMonth(1));
    const QString proformaText = generateThePdf(app, desktop, QStringLiteral("proforma-pdf"));
    expectInText(proformaText, {QStringLiteral("PROFORMA INVOICE"), QStringLiteral("Proforma Invoice No. ") + numberOfTheMonth(1),
        QStringLiteral("EUR 600.00")});
    closeTheEditor(app, QStringLiteral("Cancel"), QStringLiteral("Edit Invoice"));

    // The invoice made from it: the pro forma duplicated from the list for today, with its truck.
    tickInvoiceRow(app, numberOfTheMonth(1));
    ASSERT_TRUE(app.waitFor(QStringLiteral("1 selected"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Duplicate Invoice"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Choose the issue date and due date for the new invoice."), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Keep the original truck"))) << shown(app).toStdString();
    // Another truck asked for, the copy waits for its plate.
    tickBox(app, QStringLiteral("Use another truck"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("The selected truck will be used on the new invoice only."), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Enter or select a truck plate."))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("duplicate-another-truck"));
    tickBox(app, QStringLiteral("Use another truck"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Keep the original truck"), kSlow)) << shown(app).toStdString();
    clickButton(app, QStringLiteral("Duplicate Invoice"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Choose the issue date and due date for the new invoice."), kSlow)) << shown(app).toStdString();
    expectMessage(app, QStringLiteral("Duplicated 1 invoice(s) successfully"));
    QString copy;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(copy = shownStartingWith(app, QStringLiteral("COPY-"))).isEmpty(); }, kSlow))
        << shown(app).toStdString();
    app.screenshot(QStringLiteral("proforma-duplicated"));

    // The copy opened, no longer a pro forma, sent under the month's next number.
    quorvane::testing::openFromTheInvoiceList(app, copy);
    switchProforma(app, false);
    auto* copyStatus = qobject_cast<QComboBox*>(app.find(QStringLiteral("Draft")));
    ASSERT_NE(copyStatus, nullptr) << shown(app).toStdString();
    EXPECT_TRUE(copyStatus->isEnabled());
    app.fill(QStringLiteral("Invoice Number"), numberOfTheMonth(2));
    app.screenshot(QStringLiteral("invoice-from-proforma"));
    saveAndClose(app, QStringLiteral("Edit Invoice"), QStringLiteral("Invoice %1 saved successfully").arg(numberOfTheMonth(2)));
    ASSERT_TRUE(app.waitFor(numberOfTheMonth(2), kSlow)) << shown(app).toStdString();
    EXPECT_FALSE(app.shows(copy)) << shown(app).toStdString();
    // The invoice charges what the pro forma asked for; the pro forma charges nothing.
    expectFigure(app, QStringLiteral("Total Revenue (gross)"), QStringLiteral("600.00 EUR"));
    app.screenshot(QStringLiteral("invoice-from-proforma-saved"));
    quorvane::testing::openFromTheInvoiceList(app, numberOfTheMonth(2));
    const QString invoiceText = generateThePdf(app, desktop, QStringLiteral("invoice-from-proforma-pdf"));
    expectInText(invoiceText, {QStringLiteral("Invoice No. ") + numberOfTheMonth(2), QStringLiteral("EUR 600.00")});
    EXPECT_FALSE(invoiceText.contains(QStringLiteral("PROFORMA"))) << invoiceText.toStdString();
    // Its print asks which copies: both at first; none ticked, nothing can be printed.
    ASSERT_TRUE(app.waitForAnswers());
    app.click(QStringLiteral("Print"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Print Options"), kSlow)) << shown(app).toStdString();
    auto* original = qobject_cast<QCheckBox*>(app.find(QStringLiteral("Original")));
    auto* copyBox = qobject_cast<QCheckBox*>(app.find(QStringLiteral("Copy")));
    ASSERT_TRUE(original && copyBox) << shown(app).toStdString();
    EXPECT_TRUE(original->isChecked());
    EXPECT_TRUE(copyBox->isChecked());
    tickBox(app, QStringLiteral("Original"));
    tickBox(app, QStringLiteral("Copy"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !original->isChecked() && !copyBox->isChecked(); }, kSlow));
    QWidget* print = nullptr;
    for (QWidget* w : app.findAll(QStringLiteral("Print")))
        if (w->window() == original->window())
            print = w;
    ASSERT_NE(print, nullptr) << shown(app).toStdString();
    EXPECT_FALSE(print->isEnabled());
    tickBox(app, QStringLiteral("Original"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return print->isEnabled(); }, kSlow));
    app.screenshot(QStringLiteral("print-options"));
    app.click(QStringLiteral("Cancel"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Print Options"), kSlow)) << shown(app).toStdString();
    closeTheEditor(app, QStringLiteral("Cancel"), QStringLiteral("Edit Invoice"));
}

// An invoice in US dollars: without VAT, its total in euros beside it at the rate of its day (the
// rate source the fakes serve: one dollar 0.91 EUR); its PDF in dollars with the amount in words.
void anInvoiceInDollars(RealApp& app, const quorvane::testing::UrlCapture& desktop)
{
    enterByHand(app, QStringLiteral("Debit Invoice"), QStringLiteral("How would you like to create the debit invoice?"),
        QStringLiteral("Create Debit Invoice"));
    ASSERT_TRUE(app.waitFor(numberOfTheMonth(3), kSlow)) << shown(app).toStdString();
    app.fill(QStringLiteral("Business"), QStringLiteral("Atlantic Freight LLC"));
    app.fill(QStringLiteral("Email"), QStringLiteral("billing@atlanticfreight.com"));
    // The dollar is the last of the currencies offered, below the ten that the list shows.
    auto* currency = qobject_cast<QComboBox*>(app.field(QStringLiteral("Currency")));
    ASSERT_NE(currency, nullptr) << shown(app).toStdString();
    app.click(currency);
    ASSERT_TRUE(app.waitFor(QStringLiteral("SEK"), kSlow)) << shown(app).toStdString();
    app.press(Qt::Key_End);
    app.press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        auto* now = qobject_cast<QComboBox*>(app.field(QStringLiteral("Currency")));
        return now && now->currentText() == QStringLiteral("USD");
    }, kSlow)) << shown(app).toStdString();
    // A foreign currency's invoice carries no VAT unless the user gives it.
    auto* taxRate = qobject_cast<QLineEdit*>(app.field(QStringLiteral("Tax Rate:")));
    ASSERT_NE(taxRate, nullptr) << shown(app).toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return taxRate->text() == QStringLiteral("0"); }, kSlow)) << taxRate->text().toStdString();
    app.fill(QStringLiteral("Description"), QStringLiteral("Transport Sofia - Rotterdam"));
    app.fill(QStringLiteral("Quantity"), QStringLiteral("1"));
    app.fill(QStringLiteral("Unit Price"), QStringLiteral("1250.40"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("USD 1250.40"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("Total in EUR:"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("EUR 1137.86"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("invoice-in-dollars"));
    // Its notes kept as a template for the invoices to come.
    app.fill(QStringLiteral("Notes (optional)"), QStringLiteral("Payment by bank transfer within 30 days. CMR attached."));
    app.click(QStringLiteral("Save as template"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Save Template"), kSlow)) << shown(app).toStdString();
    app.fill(QStringLiteral("Template name"), QStringLiteral("Bank transfer"));
    app.screenshot(QStringLiteral("save-as-template"));
    clickButton(app, QStringLiteral("Save"));
    expectMessage(app, QStringLiteral("Template \"Bank transfer\" saved"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Save Template"), kSlow)) << shown(app).toStdString();
    saveAndClose(app, QStringLiteral("Create Debit Invoice"), QStringLiteral("Invoice %1 saved successfully").arg(numberOfTheMonth(3)));
    ASSERT_TRUE(app.waitFor(numberOfTheMonth(3), kSlow)) << shown(app).toStdString();
    // The list adds it in euros, at the rate it was saved with.
    expectFigure(app, QStringLiteral("Total Revenue (gross)"), QStringLiteral("1,737.86 EUR"));
    app.screenshot(QStringLiteral("invoice-in-dollars-saved"));

    quorvane::testing::openFromTheInvoiceList(app, numberOfTheMonth(3));
    const QString text = generateThePdf(app, desktop, QStringLiteral("invoice-in-dollars-pdf"));
    expectInText(text, {QStringLiteral("Invoice No. ") + numberOfTheMonth(3), QStringLiteral("USD 1,250.40"),
        QStringLiteral("Amount in words: one thousand two hundred fifty dollars and forty cents")});
    closeTheEditor(app, QStringLiteral("Cancel"), QStringLiteral("Edit Invoice"));
}

// Gmail connected, then the invoicing settings' overdue reminders: who sends them, whether the
// service that sends them runs, and their log, empty so far (`texts` in the language walked).
struct ReminderTexts {
    QString settings;
    QString invoicing;
    QString title;
    QString unavailable;
    QString sender;
    QString history;
    QString none;
};

void theOverdueReminders(RealApp& app, const ReminderTexts& texts, const QString& shot)
{
    app.click(texts.settings);
    app.click(texts.invoicing);
    ASSERT_TRUE(app.waitFor(texts.title, kSlow)) << shown(app).toStdString();
    // The backend's sender is the Gmail account connected; the switch waits for its scheduler.
    ASSERT_TRUE(app.waitFor(texts.sender + QStringLiteral(": dispatch.sofia@gmail.com"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(texts.unavailable)) << shown(app).toStdString();
    QWidget* history = app.find(texts.history);
    ASSERT_NE(history, nullptr) << shown(app).toStdString();
    app.click(history);
    ASSERT_TRUE(app.waitFor(texts.none, kSlow)) << shown(app).toStdString();
    app.scrollIntoView(app.find(texts.none));
    app.screenshot(shot);
}

// The payment term started from the day a document is attached: switched on in the invoicing
// settings, then asked when a CMR is attached to the invoice made from the pro forma (due the day
// it was issued): from today, it is due in its 30 days.
void thePaymentTermFromTheAttachment(RealApp& app)
{
    app.click(QStringLiteral("Settings"));
    app.click(QStringLiteral("Invoicing"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Use attachment dates for payment terms"), kSlow)) << shown(app).toStdString();
    QCheckBox* ask = nullptr;
    for (QCheckBox* box : app.window().findChildren<QCheckBox*>())
        if (box->isVisible() && box->text().isEmpty() && box->parentWidget()
            && box->parentWidget()->findChildren<QWidget*>().contains(app.find(QStringLiteral("Use attachment dates for payment terms"))))
            ask = box;
    ASSERT_NE(ask, nullptr) << shown(app).toStdString();
    ASSERT_FALSE(ask->isChecked());
    app.click(ask);
    ASSERT_TRUE(app.waitFor(QStringLiteral("✓ Saved"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("attachment-dates-on"));

    app.click(QStringLiteral("Finance"));
    app.click(QStringLiteral("Invoicing"));
    const QString cmr = app.folder().write(QStringLiteral("cmr-sofia-plovdiv.pdf"), quorvane::testing::samplePdf(1, QStringLiteral("CMR Sofia Plovdiv")));
    quorvane::testing::openTheAttachDialog(app, numberOfTheMonth(2));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    app.click(QStringLiteral("Choose Files"));
    quorvane::testing::chooseFile(app, cmr);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Start payment terms from today?"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Do you want the payment-term countdown to start from the attachment date?"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("payment-term-prompt"));
    clickButton(app, QStringLiteral("Yes"));
    expectMessage(app, QStringLiteral("Attached files to 1 selected invoices"));
    const QString due = sofiaCalendarDay(Instant::nowUtc()).addDays(30).toString(QStringLiteral("dd.MM.yyyy"));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QTableView* table = quorvane::testing::invoiceTable(app);
        if (!table)
            return false;
        for (int r = 0; r < table->model()->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < table->model()->columnCount(); ++c)
                cells << table->model()->index(r, c).data().toString();
            if (cells.contains(numberOfTheMonth(2)) && cells.contains(due))
                return true;
        }
        return false;
    }, kSlow)) << due.toStdString() << "\n" << shown(app).toStdString();
    app.screenshot(QStringLiteral("payment-term-from-today"));
}

// A pro forma in Bulgarian, its notes from the template: saved under the month's next number,
// its PDF a pro forma's in Bulgarian.
void aProFormaFromTheTemplateInBulgarian(RealApp& app, const quorvane::testing::UrlCapture& desktop)
{
    app.clickMenuEntry(QStringLiteral("Добави"), QStringLiteral("Фактура"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Какъв тип фактура искате да създадете?"), kSlow)) << shown(app).toStdString();
    expectBulgarianOnly(app);
    app.click(QStringLiteral("Дебитна фактура"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Как искате да създадете дебитната фактура?"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Ръчно въвеждане"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Създай дебитна фактура"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Подготовка на фактурата..."), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(numberOfTheMonth(5), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("Проформа"), kSlow)) << shown(app).toStdString();
    auto* proforma = qobject_cast<QCheckBox*>(app.find(QStringLiteral("Проформа")));
    ASSERT_NE(proforma, nullptr) << shown(app).toStdString();
    app.click(proforma);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        auto* shownNow = qobject_cast<QCheckBox*>(app.find(QStringLiteral("Проформа")));
        return shownNow && shownNow->isChecked();
    }, kSlow)) << shown(app).toStdString();
    // The customer, picked among the company's own as the name is typed: its e-mail comes with it.
    app.fill(QStringLiteral("Фирма"), QStringLiteral("Balkan"));
    app.click(QStringLiteral("Balkan Cargo OOD"));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        auto* email = qobject_cast<QLineEdit*>(app.field(QStringLiteral("Имейл")));
        return email && email->text() == QStringLiteral("office@balkancargo.bg");
    }, kSlow)) << shown(app).toStdString();
    // At this width the line stands in two lines without its column titles: its boxes are filled
    // in their order, description, quantity, price.
    typeInto(app, QStringLiteral("desc_"), QStringLiteral("Transport Sofia - Burgas"));
    typeInto(app, QStringLiteral("invoiceLineQuantity0"), QStringLiteral("1"));
    typeInto(app, QStringLiteral("invoiceLineUnitPrice0"), QStringLiteral("700"));
    app.fill(QStringLiteral("Данъчна ставка:"), QStringLiteral("20"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("EUR 840.00"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Зареждане на шаблон"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Bank transfer"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("load-template-bg"));
    expectBulgarianOnly(app);
    app.click(QStringLiteral("Bank transfer"));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return app.everyShownText().contains(QStringLiteral("Payment by bank transfer within 30 days. CMR attached."));
    }, kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("proforma-bg"));
    expectBulgarianOnly(app);
    app.click(QStringLiteral("Запази фактура"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Запазване на фактурата..."), kSlow)) << shown(app).toStdString();
    expectMessage(app, QStringLiteral("Фактурата %1 е запазена успешно").arg(numberOfTheMonth(5)));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Преглед на PDF в реално време"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(numberOfTheMonth(5), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("proforma-saved-bg"));
    expectBulgarianOnly(app);

    app.doubleClickItem(numberOfTheMonth(5));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Преглед на PDF в реално време"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Подготовка на фактурата..."), kSlow)) << shown(app).toStdString();
    qsizetype seen = desktop.opened.size();
    app.click(QStringLiteral("Генерирай и запази като PDF"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Генерирай въпреки това"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Генерирай въпреки това"));
    const QString pdf = nextOpenedFile(desktop, seen);
    ASSERT_TRUE(pdf.endsWith(QStringLiteral(".pdf"))) << pdf.toStdString() << "\n" << shown(app).toStdString();
    expectInText(pdfText(pdf), {QStringLiteral("ПРОФОРМА ФАКТУРА"), QStringLiteral("Проформа фактура № ") + numberOfTheMonth(5),
        QStringLiteral("Balkan Cargo OOD"), QStringLiteral("EUR 840.00"), QStringLiteral("Payment by bank transfer within 30 days. CMR attached.")});
    closeTheEditor(app, QStringLiteral("Отказ"), QStringLiteral("Преглед на PDF в реално време"));
}

// The month's invoice that the two work orders make: after the pro forma, its invoice and the one in
// dollars.
constexpr int kInvoiceOfTheWorkOrders = 4;

// The work orders the invoice is made of, and those that cannot go on one invoice with them.
struct WorkOrdersToInvoice {
    QString first;
    QString second;
    // Another customer's, in euros.
    QString otherCustomers;
    // The customer's, in zloty.
    QString inZloty;
};

// The selection bar's ✕: ends once the bar has gone.
void clearTheSelection(RealApp& app)
{
    app.click(QStringLiteral("Clear Selection"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("2 selected"), kSlow)) << shown(app).toStdString();
}

// The pointer rested on the invoice mark at the end of the list's cell of `number` (the mark
// stands at the cell's right, across its middle): its tooltip reads `tip`.
void expectInvoiceMark(RealApp& app, const QString& number, const QString& tip)
{
    QTableView* table = quorvane::testing::invoiceTable(app);
    ASSERT_NE(table, nullptr) << shown(app).toStdString();
    QModelIndex cell;
    for (int r = 0; r < table->model()->rowCount() && !cell.isValid(); ++r)
        for (int c = 1; c < table->model()->columnCount(); ++c)
            if (table->model()->index(r, c).data().toString() == number)
                cell = table->model()->index(r, c);
    ASSERT_TRUE(cell.isValid()) << number.toStdString() << " not in the list: " << shown(app).toStdString();
    const QRect box = table->visualRect(cell);
    quorvane::testing::hover(app, table->viewport(), QPoint(box.right() - 30, box.center().y()));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    EXPECT_TRUE(app.waitFor(tip, kSlow)) << number.toStdString() << ": " << shown(app).toStdString();
    app.screenshot(QStringLiteral("invoice-mark-") + number);
}

// The menu of the ticked row `number`, and its `entry` that invoices the whole selection.
void invoiceTheSelection(RealApp& app, const QString& number, const QString& entry)
{
    quorvane::testing::openRowMenu(app, number);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    app.clickItem(entry);
}

// The four work orders marked completed together from the selection bar, as they are done.
void theWorkOrdersDone(RealApp& app, const WorkOrdersToInvoice& orders)
{
    app.click(QStringLiteral("Transport"));
    app.click(QStringLiteral("Work Orders"));
    tickWorkOrders(app, {orders.first, orders.second, orders.otherCustomers, orders.inZloty}, QStringLiteral("4 selected"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    QWidget* status = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (status = app.window().findChild<QWidget*>(QStringLiteral("workOrderSelectionUpdateStatus"))) && status->isVisible(); }, kSlow))
        << shown(app).toStdString();
    app.clickMenuEntry(status, QStringLiteral("Mark as Completed"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Update"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("work-orders-completed-question"));
    clickButton(app, QStringLiteral("Update"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Status Update Result"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Successful: 4"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("work-orders-completed-result"));
    app.click(QStringLiteral("OK"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Status Update Result"), kSlow)) << shown(app).toStdString();
    // Each row's status reads completed, none active any more.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QStringList texts = app.visibleTexts();
        return texts.count(QStringLiteral("completed")) == 4 && !texts.contains(QStringLiteral("active"));
    }, kSlow)) << shown(app).toStdString();
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
    app.screenshot(QStringLiteral("work-orders-completed"));
}

// Sets that cannot go on one invoice, refused in words: the customer's order with another
// customer's, then with one of its own in zloty.
void setsThatCannotGoOnOneInvoice(RealApp& app, const WorkOrdersToInvoice& orders)
{
    tickWorkOrders(app, {orders.second, orders.otherCustomers}, QStringLiteral("2 selected"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    invoiceTheSelection(app, orders.second, QStringLiteral("Invoice selected (2)"));
    expectMessage(app, QStringLiteral("The selected work orders have different billing customers. Create one invoice per customer."));
    app.screenshot(QStringLiteral("invoice-two-customers-refused"));
    EXPECT_FALSE(app.shows(QStringLiteral("Create Debit Invoice"))) << shown(app).toStdString();

    clearTheSelection(app);
    tickWorkOrders(app, {orders.second, orders.inZloty}, QStringLiteral("2 selected"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    invoiceTheSelection(app, orders.inZloty, QStringLiteral("Invoice selected (2)"));
    expectMessage(app, QStringLiteral("The selected work orders use different currencies (EUR, PLN). Create one invoice per currency."));
    app.screenshot(QStringLiteral("invoice-two-currencies-refused"));
    EXPECT_FALSE(app.shows(QStringLiteral("Create Debit Invoice"))) << shown(app).toStdString();
    clearTheSelection(app);
}

// The invoice of the customer's two work orders, made from the list's selection: a line for each,
// saved under the month's next number and closed; both then marked invoiced in the list.
void oneInvoiceOfTwoWorkOrders(RealApp& app, const WorkOrdersToInvoice& orders)
{
    tickWorkOrders(app, {orders.first, orders.second}, QStringLiteral("2 selected"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    app.screenshot(QStringLiteral("two-work-orders-selected"));
    invoiceTheSelection(app, orders.first, QStringLiteral("Invoice selected (2)"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Create Debit Invoice"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("Linked work orders (2)"), kSlow)) << shown(app).toStdString();
    app.waitForAnswers();
    EXPECT_EQ(app.field(QStringLiteral("Business"))->property("text").toString(), QStringLiteral("Balkan Cargo OOD"));
    const QStringList every = app.everyShownText();
    for (const QString& number : {orders.first, orders.second})
        EXPECT_TRUE(std::any_of(every.begin(), every.end(), [&](const QString& t) { return t.startsWith(QStringLiteral("Transport service: ") + number); }))
            << number.toStdString() << " has no line: " << every.join(u'|').toStdString();
    // 1,000 and 1,500 EUR, with 20 % VAT.
    EXPECT_TRUE(app.waitFor(QStringLiteral("EUR 3000.00"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("invoice-of-two-work-orders"));
    // Saved, the editor goes back to the work-order list; the save completes the linked orders
    // once more (they are done already) and says so.
    app.click(QStringLiteral("Save Invoice"));
    expectMessage(app, QStringLiteral("Invoice %1 saved successfully\nLinked work orders marked as completed, with their stops: 2")
                           .arg(numberOfTheMonth(kInvoiceOfTheWorkOrders)));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Create Debit Invoice"), kSlow)) << shown(app).toStdString();

    // Back on the list, each marked with the invoice it is on.
    ASSERT_TRUE(app.waitFor(orders.first, kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("invoice-of-two-work-orders-saved"));
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
    app.screenshot(QStringLiteral("work-orders-invoiced"));
    for (const QString& number : {orders.first, orders.second})
        expectInvoiceMark(app, number, QStringLiteral("Invoice: ") + numberOfTheMonth(kInvoiceOfTheWorkOrders));
    // The two stay selected as they were invoiced.
    clearTheSelection(app);
}

// An invoiced work order selected with one that is not: refused, naming the invoiced one.
void anInvoicedOneInTheSelection(RealApp& app, const WorkOrdersToInvoice& orders)
{
    tickWorkOrders(app, {orders.first, orders.inZloty}, QStringLiteral("2 selected"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    invoiceTheSelection(app, orders.inZloty, QStringLiteral("Invoice selected (2)"));
    expectMessage(app, QStringLiteral("Already invoiced: %1. Remove them from the selection.").arg(orders.first));
    app.screenshot(QStringLiteral("invoice-already-invoiced-refused"));
    EXPECT_FALSE(app.shows(QStringLiteral("Create Debit Invoice"))) << shown(app).toStdString();
    clearTheSelection(app);
}

// The invoice opened from the invoice list: linked to both work orders; its PDF has both lines.
void theInvoiceOfTwoWorkOrders(RealApp& app, const quorvane::testing::UrlCapture& desktop, const WorkOrdersToInvoice& orders)
{
    app.click(QStringLiteral("Finance"));
    app.click(QStringLiteral("Invoicing"));
    quorvane::testing::openFromTheInvoiceList(app, numberOfTheMonth(kInvoiceOfTheWorkOrders));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ASSERT_TRUE(app.waitFor(QStringLiteral("Linked work orders (2)"), kSlow)) << shown(app).toStdString();
    for (const QString& number : {orders.first, orders.second})
        EXPECT_TRUE(app.waitFor(number, kSlow)) << number.toStdString() << " not linked: " << shown(app).toStdString();
    app.screenshot(QStringLiteral("invoice-of-two-work-orders-links"));
    const QString text = generateThePdf(app, desktop, QStringLiteral("invoice-of-two-work-orders-pdf"));
    expectInText(text, {QStringLiteral("Invoice No. ") + numberOfTheMonth(kInvoiceOfTheWorkOrders), QStringLiteral("Balkan Cargo OOD"),
        QStringLiteral("Transport service: ") + orders.first, QStringLiteral("Transport service: ") + orders.second,
        QStringLiteral("EUR 1,000.00"), QStringLiteral("EUR 1,500.00"), QStringLiteral("EUR 3,000.00")});
    closeTheEditor(app, QStringLiteral("Cancel"), QStringLiteral("Edit Invoice"));
}

// The work orders and their invoice: four orders made and done, the sets that cannot go on one
// invoice refused, the customer's two invoiced together.
void invoicingFromTheWorkOrders(RealApp& app, const quorvane::testing::UrlCapture& desktop, WorkOrdersToInvoice& orders)
{
    app.click(QStringLiteral("Dashboard"));
    quorvane::testing::addCustomer(app, QStringLiteral("Trans Express EOOD"), QStringLiteral("dispatch@transexpress.bg"), QStringLiteral("BG204060801"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    quorvane::testing::addTruck(app, QStringLiteral("CA 1234 AB"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    orders.first = aWorkOrderOfToday(app, QStringLiteral("Balkan Cargo OOD"), QStringLiteral("1000"), QStringLiteral("EUR"));
    ASSERT_FALSE(::testing::Test::HasFailure());
    app.screenshot(QStringLiteral("work-order-saved"));
    orders.second = aWorkOrderOfToday(app, QStringLiteral("Balkan Cargo OOD"), QStringLiteral("1500"), QStringLiteral("EUR"), {orders.first});
    ASSERT_FALSE(::testing::Test::HasFailure());
    orders.otherCustomers = aWorkOrderOfToday(app, QStringLiteral("Trans Express EOOD"), QStringLiteral("800"), QStringLiteral("EUR"),
        {orders.first, orders.second});
    ASSERT_FALSE(::testing::Test::HasFailure());
    orders.inZloty = aWorkOrderOfToday(app, QStringLiteral("Balkan Cargo OOD"), QStringLiteral("4200"), QStringLiteral("PLN"),
        {orders.first, orders.second, orders.otherCustomers});
    ASSERT_FALSE(::testing::Test::HasFailure());
    theWorkOrdersDone(app, orders);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    setsThatCannotGoOnOneInvoice(app, orders);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    oneInvoiceOfTwoWorkOrders(app, orders);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    anInvoicedOneInTheSelection(app, orders);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    theInvoiceOfTwoWorkOrders(app, desktop, orders);
}

// In Bulgarian at the least width, the work-order list: the invoiced order selected with another
// refused in Bulgarian, its mark read in Bulgarian.
void theWorkOrdersInBulgarian(RealApp& app, const WorkOrdersToInvoice& orders)
{
    app.click(QStringLiteral("Транспорт"));
    app.click(QStringLiteral("Заявки"));
    tickWorkOrders(app, {orders.second, orders.otherCustomers}, QStringLiteral("2 избрани"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    app.screenshot(QStringLiteral("work-orders-selected-bg"));
    expectBulgarianOnly(app);
    invoiceTheSelection(app, orders.otherCustomers, QStringLiteral("Фактурирай избраните (2)"));
    expectMessage(app, QStringLiteral("Вече фактурирани: %1. Премахнете ги от избора.").arg(orders.second));
    app.screenshot(QStringLiteral("invoice-already-invoiced-refused-bg"));
    expectBulgarianOnly(app);
    app.click(QStringLiteral("Изчисти избора"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("2 избрани"), kSlow)) << shown(app).toStdString();
    expectInvoiceMark(app, orders.second, QStringLiteral("Фактура: ") + numberOfTheMonth(kInvoiceOfTheWorkOrders));
    expectBulgarianOnly(app);
}

// In Bulgarian at the window's least width: the reminders, the invoices' PDFs set to Bulgarian,
// the dollar invoice's PDF with its amount in Bulgarian words, and a pro forma started from the
// template the dollar invoice's notes were saved as.
void inBulgarian(RealApp& app, const quorvane::testing::UrlCapture& desktop)
{
    quorvane::testing::inBulgarianAt1024(app);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    quorvane::testing::bulgarianMessages().clear();
    theOverdueReminders(app, {QStringLiteral("Настройки"), QStringLiteral("Фактуриране"),
        QStringLiteral("Изпращане на напомняния за просрочени фактури"),
        QStringLiteral("Услугата за автоматични напомняния е недостъпна. Включването е блокирано; текущите настройки са запазени."),
        QStringLiteral("Изпращач"), QStringLiteral("Последни напомняния"), QStringLiteral("Все още няма опити за напомняне.")},
        QStringLiteral("reminders-bg"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    expectBulgarianOnly(app);

    // The invoices' PDFs in Bulgarian from now on.
    auto* language = qobject_cast<QComboBox*>(app.field(QStringLiteral("Език на фактури / кредитни / дебитни известия")));
    ASSERT_NE(language, nullptr) << shown(app).toStdString();
    app.click(language);
    app.clickItem(QStringLiteral("Български"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return language->currentText() == QStringLiteral("Български"); }, kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("document-language-bg"));

    app.click(QStringLiteral("Финанси"));
    app.click(QStringLiteral("Фактуриране"));
    ASSERT_TRUE(app.waitFor(numberOfTheMonth(3), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("invoices-bg"));
    expectBulgarianOnly(app);
    app.doubleClickItem(numberOfTheMonth(3));
    app.click(QStringLiteral("Редактирай фактура"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Подготовка на фактурата..."), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("Общо в EUR:"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("EUR 1137.86"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("invoice-in-dollars-bg"));
    expectBulgarianOnly(app);
    qsizetype seen = desktop.opened.size();
    app.click(QStringLiteral("Генерирай и запази като PDF"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Генерирай въпреки това"), kSlow)) << shown(app).toStdString();
    expectBulgarianOnly(app);
    app.click(QStringLiteral("Генерирай въпреки това"));
    const QString pdf = nextOpenedFile(desktop, seen);
    ASSERT_TRUE(pdf.endsWith(QStringLiteral(".pdf"))) << pdf.toStdString() << "\n" << shown(app).toStdString();
    expectInText(pdfText(pdf), {QStringLiteral("ФАКТУРА"), QStringLiteral("Фактура № ") + numberOfTheMonth(3),
        QStringLiteral("USD 1,250.40"), QStringLiteral("Сума с думи: "), QStringLiteral(" и четиридесет стотинки USD")});
    closeTheEditor(app, QStringLiteral("Отказ"), QStringLiteral("Преглед на PDF в реално време"));
    aProFormaFromTheTemplateInBulgarian(app, desktop);
}

void walk(RealApp& app, const quorvane::testing::UrlCapture& desktop)
{
    quorvane::testing::JourneyAccount account;
    quorvane::testing::startCompany(app, account);
    quorvane::testing::watchMessages(&app.window());

    // The customer, from the dashboard's quick action.
    quorvane::testing::addCustomer(app, QStringLiteral("Balkan Cargo OOD"), QStringLiteral("office@balkancargo.bg"));
    if (::testing::Test::HasFatalFailure())
        return;

    aProFormaThenItsInvoice(app, desktop);
    anInvoiceInDollars(app, desktop);
    quorvane::testing::connectGmail(app, desktop);
    theOverdueReminders(app, {QStringLiteral("Settings"), QStringLiteral("Invoicing"), QStringLiteral("Send overdue invoice reminders"),
        QStringLiteral("Automatic reminder service is unavailable. Enabling is blocked; existing settings are retained."),
        QStringLiteral("Sender"), QStringLiteral("Recent reminder activity"), QStringLiteral("No reminder attempts yet.")},
        QStringLiteral("reminders"));
    thePaymentTermFromTheAttachment(app);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    WorkOrdersToInvoice orders;
    invoicingFromTheWorkOrders(app, desktop, orders);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    inBulgarian(app, desktop);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    theWorkOrdersInBulgarian(app, orders);
}

} // namespace

TEST(FinanceJourney, InvoicingInDepthThroughTheRealWindow)
{
    // What the application hands to the desktop: the PDFs it opens and the pages it opens in the
    // browser.
    quorvane::testing::UrlCapture desktop({QStringLiteral("file"), QStringLiteral("http"), QStringLiteral("https")});
    RealApp app(QStringLiteral("finance"));
    quorvane::testing::walkThrough(app, [&] { walk(app, desktop); });
    quorvane::testing::expectNoneRefusedOnTheWay();
}
