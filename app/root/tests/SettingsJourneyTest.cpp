// An office manager setting the company up in the settings, through the real window: the company
// and its VAT number, the invoices' numbering, the bank accounts the invoices print, the default
// currency, the overdue-invoice reminders, the look of the program kept over a restart, and the
// audit trail of it all; then the same screens in Bulgarian at 1024 px. Only clicks on what is
// shown, typed keys, Enter and Tab; each step checks what the user sees and leaves a picture in
// <build>/screenshots/settings/.
#include "BulgarianWalk.h"
#include "JourneySteps.h"
#include "RealApp.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/ui/OutsideScopeReads.h"

#include "core/ui/MessageHost.h"
#include "partners/tests/UrlCapture.h"
#include "root/MainWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using quorvane::testing::RealApp;
using quorvane::testing::expectBulgarianOnly;
using quorvane::testing::expectMessage;
using quorvane::testing::kSlow;
using quorvane::testing::shown;

namespace {

// Waits until the input `label` names holds `text` (a box's current item, an edit's text).
bool fieldShows(const RealApp& app, const QString& label, const QString& text)
{
    return QTest::qWaitFor([&] {
        QWidget* field = app.field(label);
        if (auto* box = qobject_cast<QComboBox*>(field))
            return box->currentText() == text;
        if (auto* edit = qobject_cast<QLineEdit*>(field))
            return edit->text() == text;
        return false;
    }, kSlow);
}

// The settings' save status passes "Saving" and comes to "Saved", then goes.
void savedWithTheStatus(RealApp& app, const QString& saved, const QString& shot)
{
    ASSERT_TRUE(app.waitFor(saved, kSlow)) << shown(app).toStdString();
    app.screenshot(shot);
    EXPECT_TRUE(app.waitUntilGone(saved, kSlow)) << shown(app).toStdString();
}

// A VAT number the register does not know is refused on the onboarding's card, with its reason,
// and so is one too short to be one; then the company is created from a good one.
void theCompanyFromItsVatNumber(RealApp& app, quorvane::testing::JourneyAccount& account)
{
    quorvane::testing::registerAccount(app, account, QStringLiteral("Vesela"), QStringLiteral("Dimova"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    app.fill(QStringLiteral("EU VAT number"), QStringLiteral("BG"));
    app.click(QStringLiteral("Validate and create"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Enter a valid EU VAT number to continue."), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("vat-too-short"));
    app.fill(QStringLiteral("EU VAT number"), QStringLiteral("BG000000000"));
    app.click(QStringLiteral("Validate and create"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.shows(QStringLiteral("The provided VAT number is not valid")); }, kSlow))
        << shown(app).toStdString();
    EXPECT_FALSE(app.shows(QStringLiteral("Enter a valid EU VAT number to continue."))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("vat-not-valid"));
    quorvane::testing::createTheCompany(app, account);
}

// The settings' overview: every section a card, the company pending, no bank account yet, the
// system's look in English.
void theOverview(RealApp& app, const QString& company)
{
    app.click(QStringLiteral("Settings"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Settings at a glance"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("No bank accounts"), kSlow)) << shown(app).toStdString();
    for (const QString& text : {QStringLiteral("Personal profile"), QStringLiteral("Company details"), QStringLiteral("Billing & banks"),
             QStringLiteral("Team Management"), QStringLiteral("General"), QStringLiteral("Invoicing"), QStringLiteral("Operations"),
             QStringLiteral("Audit Trail"), company + QStringLiteral(" · Pending"), QStringLiteral("Vesela Dimova"),
             QStringLiteral("System · English")})
        EXPECT_TRUE(app.waitFor(text, kSlow)) << text.toStdString() << " not on " << shown(app).toStdString();
    app.screenshot(QStringLiteral("overview"));
}

// The items the settings' search lists now, each by its first line.
QStringList searchResults()
{
    QStringList titles;
    QWidget* page = QApplication::activeModalWidget();
    if (auto* list = page ? page->findChild<QListWidget*>(QStringLiteral("settingsSearchResults")) : nullptr; list && list->isVisible())
        for (int i = 0; i < list->count(); ++i)
            titles << list->item(i)->text().section(u'\n', 0, 0);
    return titles;
}

// The settings searched by words a user has in mind: each query lists what it finds, one that
// finds nothing says so, and a row chosen opens its section at its group.
void theSearch(RealApp& app)
{
    app.click(app.findNear(QStringLiteral("Settings at a glance"), QStringLiteral("Search settings")));
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, kSlow)) << shown(app).toStdString();
    const struct {
        QString query;
        QStringList found;
    } queries[] = {
        {QStringLiteral("iban"), {QStringLiteral("Billing & banks")}},
        {QStringLiteral(" PDF "), {QStringLiteral("Invoicing"), QStringLiteral("Invoice / Credit / Debit Note language"), QStringLiteral("Show amount in words")}},
        {QStringLiteral("lorry park"), {}},
        {QStringLiteral("ptv"), {QStringLiteral("Routing provider")}},
    };
    for (const auto& [query, found] : queries) {
        app.press(Qt::Key_A, Qt::ControlModifier);
        app.type(query);
        EXPECT_TRUE(QTest::qWaitFor([&] { return searchResults() == found; }, kSlow))
            << query.toStdString() << ": " << searchResults().join(u'|').toStdString();
        if (found.isEmpty()) {
            EXPECT_TRUE(app.waitFor(QStringLiteral("No matching settings found"), kSlow)) << shown(app).toStdString();
        }
        app.screenshot(QStringLiteral("search-") + query.trimmed().replace(u' ', u'-'));
    }
    app.clickItem(QStringLiteral("Routing provider"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Work-order documents, maps, and scanner integration"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers());
    EXPECT_TRUE(app.shows(QStringLiteral("Applies to routing and maps for the entire company. Saved routes remain unchanged.")))
        << shown(app).toStdString();
    app.screenshot(QStringLiteral("search-chosen"));
}

// The company's details: its VAT number as the register gave it, and the user's default
// currency changed.
void theCompanyDetails(RealApp& app, const quorvane::testing::JourneyAccount& account)
{
    app.click(QStringLiteral("Company details"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("VAT: ") + account.vatNumber, kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(fieldShows(app, QStringLiteral("Default Currency"), QStringLiteral("EUR - Euro"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("company-details"));
    app.click(app.field(QStringLiteral("Default Currency")));
    app.clickItem(QStringLiteral("CHF - Swiss Franc"));
    expectMessage(app, QStringLiteral("Default currency updated successfully"));
    EXPECT_TRUE(fieldShows(app, QStringLiteral("Default Currency"), QStringLiteral("CHF - Swiss Franc"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("default-currency"));
    // A new work order is priced in it.
    quorvane::testing::beginTheFirstWorkOrder(app);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ASSERT_TRUE(app.waitFor(QStringLiteral("Total price (CHF)"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("work-order-in-francs"));
    quorvane::testing::cancelWithoutSaving(app, QStringLiteral("Add Work Order"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    app.click(QStringLiteral("Settings"));
}

// The bank account form filled: its bank, codes and currency.
struct BankAccount {
    QString bank;
    QString swift;
    QString iban;
    QString currency;
};

void fillTheBankAccount(RealApp& app, const BankAccount& account)
{
    app.fill(QStringLiteral("Enter bank name"), account.bank);
    app.fill(QStringLiteral("Enter BIC/SWIFT code"), account.swift);
    app.fill(QStringLiteral("Enter IBAN"), account.iban);
    app.click(app.field(QStringLiteral("Currency")));
    app.clickItem(account.currency);
}

// Two bank accounts added, the second one's bank renamed, the first deleted after the question.
void theBankAccounts(RealApp& app)
{
    app.click(QStringLiteral("Billing & banks"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("No Bank Accounts"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Add Bank Account"));
    // A bank account without its bank is refused.
    app.click(QStringLiteral("Add Account"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Please enter a bank name"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("bank-name-required"));
    fillTheBankAccount(app, {QStringLiteral("First Investment Bank"), QStringLiteral("FINVBGSF"), QStringLiteral("BG18FINV91501017534825"),
                                QStringLiteral("EUR - Euro")});
    app.click(QStringLiteral("Add Account"));
    expectMessage(app, QStringLiteral("Bank account added successfully"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("First Investment Bank"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Add New"));
    fillTheBankAccount(app, {QStringLiteral("UniCredit Bulbank"), QStringLiteral("UNCRBGSF"), QStringLiteral("BG80UNCR70001523123123"),
                                QStringLiteral("CHF - Swiss Franc")});
    app.screenshot(QStringLiteral("second-bank-account"));
    app.click(QStringLiteral("Add Account"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("UniCredit Bulbank"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("two-bank-accounts"));

    app.clickNear(QStringLiteral("UniCredit Bulbank"), QStringLiteral("Edit"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Edit Bank Account"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(fieldShows(app, QStringLiteral("Currency"), QStringLiteral("CHF - Swiss Franc"))) << shown(app).toStdString();
    app.fill(QStringLiteral("Enter bank name"), QStringLiteral("UniCredit Bulbank AD"));
    app.screenshot(QStringLiteral("bank-account-edited"));
    app.click(QStringLiteral("Save Changes"));
    expectMessage(app, QStringLiteral("Bank account updated successfully"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("UniCredit Bulbank AD"), kSlow)) << shown(app).toStdString();

    app.clickNear(QStringLiteral("First Investment Bank"), QStringLiteral("Delete"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Are you sure you want to delete this bank account?"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("bank-account-delete-asked"));
    app.clickNear(QStringLiteral("Are you sure you want to delete this bank account?"), QStringLiteral("Delete"));
    expectMessage(app, QStringLiteral("Bank account deleted successfully"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("First Investment Bank"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("UniCredit Bulbank AD"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("bank-account-deleted"));
}

// Consecutive numbering from 150 on, saved as it is typed.
void theNumbering(RealApp& app)
{
    app.click(QStringLiteral("Invoicing"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Invoice numbering"), kSlow)) << shown(app).toStdString();
    EXPECT_FALSE(app.shows(QStringLiteral("Last used invoice number"))) << shown(app).toStdString();
    app.click(app.field(QStringLiteral("Invoice numbering")));
    app.clickItem(QStringLiteral("Consecutive"));
    savedWithTheStatus(app, QStringLiteral("✓ Saved"), QStringLiteral("numbering-consecutive"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Last used invoice number"), kSlow)) << shown(app).toStdString();
    app.fill(QStringLiteral("Last used invoice number"), QStringLiteral("150"));
    app.press(Qt::Key_Tab);
    savedWithTheStatus(app, QStringLiteral("✓ Saved"), QStringLiteral("last-used-number"));
}

// The overdue reminders switched on once the scheduler runs and Gmail sends for the company: the
// days refused out of 1 to 365, then 7 saved.
void theReminders(RealApp& app, const quorvane::testing::UrlCapture& desktop)
{
    quorvane::testing::AccountSeed seed;
    seed.exec(QStringLiteral("insert into public.worker_heartbeats (name, last_seen) values ('invoice_reminders', now()) "
                             "on conflict (name) do update set last_seen = now()"));
    quorvane::testing::connectGmail(app, desktop);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    app.click(QStringLiteral("Invoicing"));
    // The section as it was read before: the reminders' state asked again from their history.
    ASSERT_TRUE(app.waitFor(QStringLiteral("Connect Gmail before enabling reminders."), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Recent reminder activity"));
    app.click(QStringLiteral("Refresh"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Automatic reminder service is ready."), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("Sender: ") + QStringLiteral("dispatch.sofia@gmail.com"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.waitFor(QStringLiteral("No reminder attempts yet."), kSlow)) << shown(app).toStdString();
    auto* reminders = app.window().findChild<QCheckBox*>(QStringLiteral("remindersSwitch"));
    ASSERT_NE(reminders, nullptr) << shown(app).toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return reminders->isEnabled(); }, kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("reminders-ready"));
    app.click(reminders);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Days"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(fieldShows(app, QStringLiteral("Days"), QStringLiteral("4"))) << shown(app).toStdString();
    savedWithTheStatus(app, QStringLiteral("✓ Saved"), QStringLiteral("reminders-on"));
    for (const QString& days : {QStringLiteral("0"), QStringLiteral("366")}) {
        app.fill(QStringLiteral("Days"), days);
        ASSERT_TRUE(app.waitFor(QStringLiteral("Enter 1–365 days"), kSlow)) << days.toStdString() << ": " << shown(app).toStdString();
        app.screenshot(QStringLiteral("reminder-days-") + days);
    }
    app.fill(QStringLiteral("Days"), QStringLiteral("7"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Saving"), kSlow)) << shown(app).toStdString();
    EXPECT_FALSE(app.shows(QStringLiteral("Enter 1–365 days"))) << shown(app).toStdString();
    savedWithTheStatus(app, QStringLiteral("✓ Saved"), QStringLiteral("reminder-days-7"));
}

// The company's first invoice takes the number after the last used one; its PDF prints the bank
// account left.
void theNextInvoice(RealApp& app, const quorvane::testing::UrlCapture& desktop)
{
    quorvane::testing::aFirstDebitInvoiceByHand(app);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    quorvane::testing::expectShownAfter(app, QStringLiteral("Invoice Number"), {QStringLiteral("0000000151"), QStringLiteral("(Auto)")});
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    app.fill(QStringLiteral("Business"), QStringLiteral("Balkan Cargo OOD"));
    app.fill(QStringLiteral("Description"), QStringLiteral("Sofia - Varna, full truck"));
    app.fill(QStringLiteral("Quantity"), QStringLiteral("1"));
    app.fill(QStringLiteral("Unit Price"), QStringLiteral("800"));
    app.screenshot(QStringLiteral("invoice-151"));
    const QString pdf = quorvane::testing::savedInvoicesPdf(app, desktop, QStringLiteral("0000000151"));
    ASSERT_FALSE(pdf.isEmpty());
    quorvane::testing::expectInPdf(pdf, {QStringLiteral("0000000151"), QStringLiteral("UniCredit Bulbank"),
                                            QStringLiteral("IBAN: BG80UNCR70001523123123"), QStringLiteral("UNCRBGSF")});
    EXPECT_FALSE(quorvane::testing::pdfText(pdf).contains(QStringLiteral("First Investment"))) << pdf.toStdString();
    app.click(QStringLiteral("Cancel"));
    ASSERT_TRUE(app.waitForAnswers());
    if (app.find(QStringLiteral("Discard Changes")))
        app.click(QStringLiteral("Discard Changes"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Edit Invoice"), kSlow)) << shown(app).toStdString();
}

// The program closed and started again: the session is kept for one run only, so the user signs
// in again (in the language the program starts in); ends once the dashboard shows its
// `dashboard` text.
void restartedAndSignedIn(RealApp& app, const quorvane::testing::JourneyAccount& account,
    const quorvane::testing::SignUpTexts& texts, const QString& dashboard)
{
    app.restart();
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.shows(dashboard) || app.find(texts.signIn); }, kSlow)) << shown(app).toStdString();
    if (!app.shows(dashboard)) {
        app.fill(texts.email, account.email);
        app.fill(texts.password, account.password);
        app.press(Qt::Key_Return);
    }
    ASSERT_TRUE(app.waitFor(dashboard, kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers());
}

// Dark from the General section; the program closed and started again keeps it, and every
// setting of the walk.
void keptOverARestart(RealApp& app, const quorvane::testing::JourneyAccount& account)
{
    app.click(QStringLiteral("Settings"));
    app.click(QStringLiteral("General"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("App appearance and interface language"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Dark"));
    ASSERT_TRUE(app.waitForThemeSettled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return quorvane::testing::isDark(app); }, kSlow));
    app.screenshot(QStringLiteral("dark"));

    restartedAndSignedIn(app, account, quorvane::testing::SignUpTexts::english(), QStringLiteral("Quick Actions"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    EXPECT_TRUE(quorvane::testing::isDark(app));
    app.screenshot(QStringLiteral("restarted"));
    app.click(QStringLiteral("Settings"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Dark · English"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.waitFor(QStringLiteral("1 bank account(s)"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("General"));
    auto* dark = qobject_cast<QAbstractButton*>(app.find(QStringLiteral("Dark")));
    ASSERT_NE(dark, nullptr) << shown(app).toStdString();
    EXPECT_TRUE(dark->isChecked());
    app.click(QStringLiteral("Company details"));
    EXPECT_TRUE(fieldShows(app, QStringLiteral("Default Currency"), QStringLiteral("CHF - Swiss Franc"))) << shown(app).toStdString();
    app.click(QStringLiteral("Invoicing"));
    EXPECT_TRUE(fieldShows(app, QStringLiteral("Invoice numbering"), QStringLiteral("Consecutive"))) << shown(app).toStdString();
    EXPECT_TRUE(fieldShows(app, QStringLiteral("Last used invoice number"), QStringLiteral("150"))) << shown(app).toStdString();
    EXPECT_TRUE(fieldShows(app, QStringLiteral("Days"), QStringLiteral("7"))) << shown(app).toStdString();
    app.scrollIntoView(app.field(QStringLiteral("Days")));
    app.screenshot(QStringLiteral("invoicing-kept"));
}

// The audit trail shows the bank accounts' changes and the company's settings, named by the
// company, under the settings' area, and one account's alone when the user searches its bank.
void theAuditTrail(RealApp& app)
{
    app.click(QStringLiteral("Audit Trail"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Search person, item, or action"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("Invoice 0000000151 · Created"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers());
    app.screenshot(QStringLiteral("audit-trail"));
    app.click(QStringLiteral("Filters"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Show results"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("All areas"));
    app.clickItem(QStringLiteral("Settings"));
    ASSERT_TRUE(QTest::qWaitFor([] { return !QApplication::activePopupWidget(); }, kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Show results"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Filters (1)"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Invoice 0000000151 · Created"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers());
    for (const QString& row : {QStringLiteral("Bank account First Investment Bank · Created"),
             QStringLiteral("Bank account First Investment Bank · Deleted"), QStringLiteral("Bank account UniCredit Bulbank · Created"),
             QStringLiteral("Bank account UniCredit Bulbank AD · Updated"),
             QStringLiteral("Company settings ТРАНСПОРТ ДЕМО ЕООД · Created")})
        EXPECT_TRUE(app.waitFor(row, kSlow)) << row.toStdString() << " not on " << shown(app).toStdString();
    app.screenshot(QStringLiteral("audit-settings"));
    app.fill(QStringLiteral("Search person, item, or action"), QStringLiteral("First Investment"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Bank account UniCredit Bulbank AD · Updated"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.waitFor(QStringLiteral("Bank account First Investment Bank · Deleted"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("audit-searched"));
}

// The settings in Bulgarian at 1024 px, section by section.
void inBulgarian(RealApp& app, const quorvane::testing::JourneyAccount& account)
{
    quorvane::testing::switchToBulgarianAtTheLeastWidth(app);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    app.screenshot(QStringLiteral("general-bg"));
    expectBulgarianOnly(app);
    // Each section by its title in the sidebar, a text of its own that shows it open, its picture.
    struct Section {
        QString title;
        QString shows;
        QString shot;
    };
    const Section sections[] = {{QStringLiteral("Преглед"), QStringLiteral("Настройки с един поглед"), QStringLiteral("overview-bg")},
        {QStringLiteral("Данни за фирмата"), QStringLiteral("Валута по подразбиране"), QStringLiteral("company-bg")},
        {QStringLiteral("Плащания и банки"), QStringLiteral("UniCredit Bulbank AD"), QStringLiteral("bank-accounts-bg")},
        {QStringLiteral("Фактуриране"), QStringLiteral("Последно използван номер"), QStringLiteral("invoicing-bg")},
        {QStringLiteral("Операции"), QStringLiteral("Език на заявката"), QStringLiteral("operations-bg")},
        {QStringLiteral("Одитна следа"), QStringLiteral("Търси човек, запис или действие"), QStringLiteral("audit-bg")}};
    // The search in Bulgarian: the bank's codes are found by their own words.
    app.click(app.findNear(QStringLiteral("Настройки"), QStringLiteral("Търсене в настройките")));
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, kSlow)) << shown(app).toStdString();
    app.type(QStringLiteral("swift"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return searchResults() == QStringList{QStringLiteral("Плащания и банки")}; }, kSlow))
        << searchResults().join(u'|').toStdString();
    app.screenshot(QStringLiteral("search-bg"));
    expectBulgarianOnly(app);
    app.clickItem(QStringLiteral("Плащания и банки"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Банкови сметки за финансовите документи"), kSlow)) << shown(app).toStdString();
    for (const Section& section : sections) {
        app.click(section.title);
        ASSERT_TRUE(app.waitFor(section.shows, kSlow)) << section.shows.toStdString() << " not on " << shown(app).toStdString();
        ASSERT_TRUE(app.waitForAnswers());
        app.scrollIntoView(app.find(section.shows));
        app.screenshot(section.shot);
        // The section fits the window: nothing of it is behind a scroll bar to the side.
        for (QScrollArea* area : app.window().findChildren<QScrollArea*>())
            EXPECT_FALSE(area->isVisible() && area->horizontalScrollBar()->isVisible())
                << section.shot.toStdString() << ": " << area->objectName().toStdString() << " scrolls sideways";
        expectBulgarianOnly(app);
    }

    // The reminders' days refused out of range in Bulgarian too; the stored 7 typed back is no change.
    app.click(QStringLiteral("Фактуриране"));
    QLineEdit* days = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        days = app.window().findChild<QLineEdit*>(QStringLiteral("reminderDays"));
        return days && days->isVisible() && days->text() == QStringLiteral("7");
    }, kSlow)) << (days ? days->text().toStdString() + (days->isVisible() ? " shown" : " hidden") : "no field");
    const auto typeDays = [&](const QString& text) {
        app.click(days);
        app.press(Qt::Key_A, Qt::ControlModifier);
        app.type(text);
    };
    typeDays(QStringLiteral("0"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Въведете 1–365 дни"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("reminder-days-0-bg"));
    expectBulgarianOnly(app);
    typeDays(QStringLiteral("7"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Въведете 1–365 дни"), kSlow)) << shown(app).toStdString();
    app.press(Qt::Key_Tab);
    ASSERT_TRUE(app.waitForAnswers());

    // Closed and started again, the program speaks Bulgarian, dark, at the width it was left.
    restartedAndSignedIn(app, account, quorvane::testing::SignUpTexts::bulgarian(), QStringLiteral("Бързи действия"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    EXPECT_TRUE(quorvane::testing::isDark(app));
    EXPECT_EQ(app.window().width(), 1024);
    app.screenshot(QStringLiteral("restarted-bg"));
    expectBulgarianOnly(app);
    app.click(QStringLiteral("Настройки"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Тъмна · Български"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("overview-restarted-bg"));
    expectBulgarianOnly(app);
}

void walk(RealApp& app, const quorvane::testing::UrlCapture& desktop)
{
    quorvane::testing::watchMessages(&app.window());
    quorvane::testing::JourneyAccount account;
    theCompanyFromItsVatNumber(app, account);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    theOverview(app, QStringLiteral("ТРАНСПОРТ ДЕМО ЕООД"));
    theSearch(app);
    app.click(QStringLiteral("Overview"));
    theCompanyDetails(app, account);
    theBankAccounts(app);
    theNumbering(app);
    theReminders(app, desktop);
    theNextInvoice(app, desktop);
    keptOverARestart(app, account);
    theAuditTrail(app);
    inBulgarian(app, account);
}

} // namespace

TEST(SettingsJourney, AnOfficeManagerSetsTheCompanyUp)
{
    // The first failed check ends the walk: every later step stands on the ones before it.
    GTEST_FLAG_SET(throw_on_failure, true);
    // What the application hands to the desktop: the PDFs it opens, the browser's consent page.
    quorvane::testing::UrlCapture desktop({QStringLiteral("file"), QStringLiteral("http"), QStringLiteral("https")});
    quorvane::testing::OutsideScopeReads outsideScopeReads;
    RealApp app(QStringLiteral("settings"));
    quorvane::testing::walkThrough(app, [&] { walk(app, desktop); });
    quorvane::testing::expectTheWalksEnd(outsideScopeReads);
}
