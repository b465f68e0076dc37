// A new user's team and paperwork through the real window, as a person does it: only clicks on
// what is shown, typed keys, Enter, Escape and Tab. Each step checks what the user sees and leaves
// a picture in <build>/screenshots/team/.
#include "BulgarianWalk.h"
#include "JourneySteps.h"
#include "RealApp.h"

#include "core/tests/auth/AccountTestBackend.h"
#include "partners/tests/UrlCapture.h"
#include "core/ui/ItemListView.h"
#include "root/MainWindow.h"
#include "team/ui/TeamMemberDelegate.h"
#include "testing/SamplePdf.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorvane;
using quorvane::testing::JourneyAccount;
using quorvane::testing::kSlow;
using quorvane::testing::shown;
using quorvane::testing::signIn;
using quorvane::testing::RealApp;
using quorvane::testing::expectBulgarianOnly;

namespace {

void signOut(RealApp& app)
{
    quorvane::testing::signOut(app, quorvane::testing::SignUpTexts::english());
}

// The code that the dialog of a sent invitation shows, to be passed on.
QString invitationCodeShown()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        if (auto* label = modal->findChild<QLabel*>(QStringLiteral("invitationSentCode")))
            return label->text().trimmed();
    return {};
}

// The team members' list of the settings' Team Management.
ItemListView* memberList(const RealApp& app)
{
    for (QWidget* top : app.reachableWindows())
        for (auto* list : top->findChildren<ItemListView*>())
            if (list->isVisible() && list->objectName() == QLatin1String("membersList"))
                return list;
    return nullptr;
}

// Clicks the more button drawn at the end of the member row that names `name`.
void openMemberMenu(RealApp& app, const QString& name)
{
    ItemListView* list = nullptr;
    QModelIndex row;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        list = memberList(app);
        if (!list)
            return false;
        const QModelIndexList found = list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchContains);
        if (found.isEmpty())
            return false;
        row = found.first();
        return true;
    }, kSlow)) << shown(app).toStdString();
    const QRect more = list->areaRect(row, TeamMemberDelegate::more);
    ASSERT_TRUE(more.isValid());
    app.click(list->viewport(), more.center());
}

void walk(RealApp& app, const quorvane::testing::UrlCapture& desktop);
void companyOnTheInvoice(RealApp& app, const quorvane::testing::UrlCapture& desktop, const QString& number);
void inBulgarianAtTheLeastWidth(RealApp& app, const QStringList& numbers);
void anAdminInvitesAndRevokesInBulgarian(RealApp& app, const JourneyAccount& admin);
void inviteAColleague(RealApp& app, const JourneyAccount& owner, JourneyAccount& colleague);
void bulkImportWorkOrders(RealApp& app, QStringList& numbers);
void workOrderList(RealApp& app, const QStringList& numbers);
void bulkImportInvoices(RealApp& app);

} // namespace

TEST(TeamJourney, ANewUsersTeamAndPaperworkThroughTheRealWindow)
{
    // What the application hands to the desktop: the PDFs it opens.
    quorvane::testing::UrlCapture desktop({QStringLiteral("file")});
    RealApp app(QStringLiteral("team"));
    quorvane::testing::walkThrough(app, [&] { walk(app, desktop); });
    quorvane::testing::expectNoneRefusedOnTheWay();
}

namespace {

void walk(RealApp& app, const quorvane::testing::UrlCapture& desktop)
{
    JourneyAccount owner;
    quorvane::testing::startCompany(app, owner);
    JourneyAccount colleague;
    inviteAColleague(app, owner, colleague);
    QStringList numbers;
    bulkImportWorkOrders(app, numbers);
    bulkImportInvoices(app);
    workOrderList(app, numbers);
    companyOnTheInvoice(app, desktop, numbers.value(0));
    inBulgarianAtTheLeastWidth(app, numbers);
    anAdminInvitesAndRevokesInBulgarian(app, colleague);
}

// The owner invites a colleague from Team Management; the colleague registers, joins with the
// code the owner passed on and sees the company; the owner makes the colleague an admin.
void inviteAColleague(RealApp& app, const JourneyAccount& owner, JourneyAccount& colleague)
{
    app.click(QStringLiteral("Settings"));
    app.click(QStringLiteral("Team Management"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Team Members"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("No pending invitations"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("team"));

    colleague.email = quorvane::testing::uniqueEmail(QStringLiteral("colleague"));
    app.click(QStringLiteral("Invite Team Member"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Send Invitation")));
    // Send without an address keeps the form, saying why.
    app.click(QStringLiteral("Send Invitation"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Enter your email address.")));
    app.fill(QStringLiteral("Email Address"), colleague.email);
    ASSERT_TRUE(app.shows(QStringLiteral("Members can view and edit company data")));
    app.screenshot(QStringLiteral("invite"));
    app.click(QStringLiteral("Send Invitation"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Invitation Sent"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Invitation created for ") + colleague.email));
    // The code the owner reads off the dialog and passes on.
    const QString code = invitationCodeShown();
    ASSERT_EQ(code.size(), 8) << code.toStdString();
    app.screenshot(QStringLiteral("invitation-sent"));
    app.click(QStringLiteral("Done"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Invitation Sent")));
    // Pending, with its code and role.
    ASSERT_TRUE(app.waitFor(colleague.email, kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Code: ") + code)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("invitation-pending"));

    // The colleague, on the same machine: a new account that joins with the code.
    signOut(app);
    quorvane::testing::registerAccount(app, colleague, QStringLiteral("Nikolay"), QStringLiteral("Petrov"));
    app.fill(QStringLiteral("Invitation Code"), code.toLower());
    app.screenshot(QStringLiteral("join-code"));
    app.click(QStringLiteral("Join company"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Invitation Details"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Role: Member"))) << shown(app).toStdString();
    const QString companyLine = [&] {
        for (const QString& text : app.visibleTexts())
            if (text.startsWith(QStringLiteral("Company: ")))
                return text;
        return QString();
    }();
    EXPECT_FALSE(companyLine.isEmpty() || companyLine.endsWith(QStringLiteral("Unknown"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("join-details"));
    app.click(QStringLiteral("Accept Invitation"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Quick Actions"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.waitFor(QStringLiteral("Successfully joined the company as Member"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("colleague-dashboard"));
    // A member sees the team but does not manage it.
    app.click(QStringLiteral("Settings"));
    app.click(QStringLiteral("Team Management"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Team Members"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return memberList(app) && memberList(app)->model()->rowCount() == 2; }, kSlow))
        << shown(app).toStdString();
    EXPECT_FALSE(app.find(QStringLiteral("Invite Team Member")));
    app.screenshot(QStringLiteral("colleague-team"));
    signOut(app);

    // The owner again: the colleague is a member, made an admin.
    signIn(app, owner);
    app.click(QStringLiteral("Settings"));
    app.click(QStringLiteral("Team Management"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("No pending invitations"), kSlow)) << shown(app).toStdString();
    openMemberMenu(app, QStringLiteral("Nikolay Petrov"));
    app.clickItem(QStringLiteral("Promote to Admin"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Updated Nikolay Petrov to Admin"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("colleague-promoted"));
    openMemberMenu(app, QStringLiteral("Nikolay Petrov"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Demote to Member"))) << shown(app).toStdString();
    // Escape closes the menu: the key goes to the open popup, as the window system hands it over.
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Demote to Member")));
}

// Picks `files` (in one folder) in the system's file dialog that the screen opened: their names
// typed where the dialog has put the focus, each in quotes as the dialog takes several.
void pickInTheFileDialog(RealApp& app, const QStringList& files)
{
    ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr; }, kSlow))
        << shown(app).toStdString();
    app.screenshot(QStringLiteral("file-dialog"));
    if (files.size() == 1) {
        app.type(files.first());
    } else {
        app.type(QFileInfo(files.first()).absolutePath() + u'/');
        app.press(Qt::Key_Return);
        QStringList quoted;
        for (const QString& file : files)
            quoted << u'"' + QFileInfo(file).fileName() + u'"';
        app.type(quoted.join(u' '));
    }
    app.press(Qt::Key_Return);
}

// Two transport orders and a damaged file imported at once from the work-order list: the two become
// work orders, listed; the damaged one is named with why, and nothing else is lost.
void bulkImportWorkOrders(RealApp& app, QStringList& numbers)
{
    app.click(QStringLiteral("Transport"));
    app.click(QStringLiteral("Work Orders"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Add"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("work-orders-empty"));
    app.click(QStringLiteral("Add"));
    app.click(QStringLiteral("Bulk Import Work Orders"));
    const QString first = app.folder().write(QStringLiteral("imports/order-1001.pdf"), quorvane::testing::samplePdf(1, QStringLiteral("Transport order 1001")));
    const QString second = app.folder().write(QStringLiteral("imports/order-1002.pdf"), quorvane::testing::samplePdf(1, QStringLiteral("Transport order 1002")));
    // A photo cut off after its signature: no picture to keep as the order's document.
    const QString damaged = app.folder().write(QStringLiteral("imports/order-1003.png"), QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR cut off"));
    pickInTheFileDialog(app, {first, second, damaged});
    ASSERT_TRUE(app.waitFor(QStringLiteral("Bulk Import Overview"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("order-1003.png"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Total: 3")));
    EXPECT_TRUE(app.shows(QStringLiteral("Successful: 2"))) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Failed: 1"))) << shown(app).toStdString();
    static const QRegularExpression number(QStringLiteral("^Work Order #: (\\d{6}-\\d{5})$"));
    for (const QString& text : app.visibleTexts())
        if (const QRegularExpressionMatch m = number.match(text); m.hasMatch())
            numbers << m.captured(1);
    ASSERT_EQ(numbers.size(), 2) << shown(app).toStdString();
    app.screenshot(QStringLiteral("bulk-import-overview"));
    app.click(QStringLiteral("Close"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Bulk Import Overview"), kSlow));
    for (const QString& imported : numbers)
        EXPECT_TRUE(app.waitFor(imported, kSlow)) << shown(app).toStdString();
    // The totals count both, each at its price.
    EXPECT_TRUE(app.waitFor(QStringLiteral("1,700.00 EUR"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("bulk-imported"));
}

// An invoice document and a damaged photo imported at once from the dashboard's quick action: the
// invoice is read and stored, the photo named with why.
void bulkImportInvoices(RealApp& app)
{
    app.click(QStringLiteral("Dashboard"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Quick Actions"), kSlow)) << shown(app).toStdString();
    const QString invoice = app.folder().write(QStringLiteral("invoices/invoice-0001.pdf"), quorvane::testing::samplePdf(1, QStringLiteral("Invoice 0001")));
    const QString damaged = app.folder().write(QStringLiteral("invoices/invoice-0002.png"), QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR cut off"));
    app.click(QStringLiteral("Bulk Import Invoices"));
    pickInTheFileDialog(app, {invoice, damaged});
    ASSERT_TRUE(app.waitFor(QStringLiteral("Bulk Import Overview"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("invoice-0002.png"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Successful: 1"))) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Failed: 1"))) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Failed to decode image"))) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("600.00 EUR"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("invoices-bulk-import-overview"));
    app.click(QStringLiteral("Close"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Bulk Import Overview"), kSlow)) << shown(app).toStdString();
    // Listed among the invoices.
    app.click(QStringLiteral("Invoicing"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("FAKE-0001"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("invoices-imported"));
    app.click(QStringLiteral("Transport"));
    app.click(QStringLiteral("Work Orders"));
}

// Whether the list shows `first` above `second`.
bool listedAbove(const RealApp& app, const QString& first, const QString& second)
{
    const QStringList texts = app.visibleTexts();
    const qsizetype a = texts.indexOf(first);
    const qsizetype b = texts.indexOf(second);
    return a >= 0 && b >= 0 && a < b;
}

// The work-order list as a user narrows and orders it: the search, the order of creation both ways,
// the filter of the number column; then one order's price changed in its quick edit.
void workOrderList(RealApp& app, const QStringList& numbers)
{
    ASSERT_EQ(numbers.size(), 2);
    const QString& older = numbers.at(0);
    const QString& newer = numbers.at(1);
    const QString search = QStringLiteral("Search work orders (number, route, driver, truck, etc.)");
    app.fill(search, newer.right(5));
    ASSERT_TRUE(app.waitUntilGone(older, kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(newer, kSlow)) << shown(app).toStdString();
    EXPECT_FALSE(app.shows(older));
    app.screenshot(QStringLiteral("work-orders-searched"));
    app.fill(search, QString());
    ASSERT_TRUE(app.waitFor(older, kSlow)) << shown(app).toStdString();

    app.clickMenuEntry(QStringLiteral("Loading: Newest First"), QStringLiteral("Created: Oldest First"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return listedAbove(app, older, newer); }, kSlow)) << shown(app).toStdString();
    app.clickMenuEntry(QStringLiteral("Created: Oldest First"), QStringLiteral("Created: Newest First"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return listedAbove(app, newer, older); }, kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("work-orders-sorted"));

    app.clickHeader(QStringLiteral("WO #"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Apply"), kSlow)) << shown(app).toStdString();
    // Every number ticked at first; cleared, then the older one ticked alone.
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Loading"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Clear All"));
    app.clickItem(older);
    app.screenshot(QStringLiteral("work-orders-column-filter"));
    app.click(QStringLiteral("Apply"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Apply"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitUntilGone(newer, kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(older, kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.waitFor(QStringLiteral("850.00 EUR"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("work-orders-column-filtered"));

    // The order's price corrected in its quick edit, from its detail.
    app.clickItem(older);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Activity Timeline"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("work-order-detail"));
    app.click(QStringLiteral("Edit price"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Save"), kSlow)) << shown(app).toStdString();
    app.fill(QStringLiteral("Total price (EUR)"), QStringLiteral("920"));
    app.screenshot(QStringLiteral("work-order-quick-edit"));
    app.click(QStringLiteral("Save"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Total price (EUR)"), kSlow)) << shown(app).toStdString();
    // The detail and the list's totals show the new price.
    ASSERT_TRUE(app.waitFor(QStringLiteral("920.00 EUR"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !app.shows(QStringLiteral("850.00 EUR")); }, kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("work-order-price-changed"));
    app.click(QStringLiteral("Clear All Filters"));
    ASSERT_TRUE(app.waitFor(newer, kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.waitFor(QStringLiteral("1,770.00 EUR"), kSlow)) << shown(app).toStdString();
}

// The company's contact and bank account entered in the settings, then shown on the PDF of an
// invoice of one of its work orders.
void companyOnTheInvoice(RealApp& app, const quorvane::testing::UrlCapture& desktop, const QString& number)
{
    app.click(QStringLiteral("Settings"));
    app.click(QStringLiteral("Company details"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("MOL (Materially Responsible Person)"), kSlow)) << shown(app).toStdString();
    app.fill(QStringLiteral("Enter MOL name"), QStringLiteral("Vesela Dimova"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("MOL saved"), kSlow)) << shown(app).toStdString();
    app.fill(QStringLiteral("Enter company email"), QStringLiteral("office@transport-demo.bg"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Email saved"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("company-details"));

    app.click(QStringLiteral("Billing & banks"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("No Bank Accounts"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Add Bank Account"));
    app.fill(QStringLiteral("Enter bank name"), QStringLiteral("First Investment Bank"));
    app.fill(QStringLiteral("Enter BIC/SWIFT code"), QStringLiteral("FINVBGSF"));
    app.fill(QStringLiteral("Enter IBAN"), QStringLiteral("BG18FINV91501017534825"));
    // The box shows "Select a currency" as its placeholder, which the helpers do not read as its text.
    app.click(app.field(QStringLiteral("Currency")));
    app.clickItem(QStringLiteral("EUR - Euro"));
    app.screenshot(QStringLiteral("bank-account-form"));
    app.click(QStringLiteral("Add Account"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Bank account added successfully"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("First Investment Bank"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.find(QStringLiteral("Manage your bank accounts for invoices and payments."))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("bank-accounts"));

    // The invoice of the work order, from its detail.
    app.click(QStringLiteral("Transport"));
    app.click(QStringLiteral("Work Orders"));
    app.clickItem(number);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Activity Timeline"), kSlow)) << shown(app).toStdString();
    app.clickNear(QStringLiteral("Edit"), QStringLiteral("Invoice"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Linked work orders (1)"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("invoice-editor"));
    // Saved, the editor goes back to the work order's detail; the invoice's PDF is made from its
    // editor, opened again from the invoicing.
    const QString invoiceNumber = quorvane::testing::saveTheInvoiceAndGoBack(app, QStringLiteral("Create Debit Invoice"));
    ASSERT_FALSE(invoiceNumber.isEmpty());
    ASSERT_TRUE(app.waitFor(QStringLiteral("Activity Timeline"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Finance"));
    app.click(QStringLiteral("Invoicing"));
    quorvane::testing::openFromTheInvoiceList(app, invoiceNumber);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    qsizetype seen = desktop.opened.size();
    app.click(QStringLiteral("Generate & Save as PDF"));
    const auto asked = [&] { return app.find(QStringLiteral("Generate anyway")) || desktop.opened.size() > seen; };
    ASSERT_TRUE(QTest::qWaitFor(asked, kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("invoice-pdf-asked"));
    if (app.find(QStringLiteral("Generate anyway")))
        app.click(QStringLiteral("Generate anyway"));
    const QString pdf = quorvane::testing::nextOpenedFile(desktop, seen);
    ASSERT_TRUE(pdf.endsWith(QStringLiteral(".pdf"))) << pdf.toStdString() << "\n" << shown(app).toStdString();
    app.screenshot(QStringLiteral("invoice-pdf"));
    const QString text = quorvane::testing::pdfText(pdf);
    // The bank's name may wrap in its narrow column.
    for (const QString& part : {QStringLiteral("Bank: First Investment"), QStringLiteral("IBAN: BG18FINV91501017534825"),
             QStringLiteral("FINVBGSF"), QStringLiteral("Currency: EUR"), QStringLiteral("MOL: Vesela Dimova"),
             QStringLiteral("Email: office@transport-demo.bg"), QStringLiteral("EUR 1,104.00")})
        EXPECT_TRUE(text.contains(part)) << part.toStdString() << " not in the invoice PDF:\n" << text.toStdString();
}

// In Bulgarian, in a window at its least width: the work-order list searched and sorted, then a
// second colleague invited, registered and joined, every screen on the way in Bulgarian only.
void inBulgarianAtTheLeastWidth(RealApp& app, const QStringList& numbers)
{
    app.click(QStringLiteral("Cancel"));
    app.waitForAnswers();
    if (app.find(QStringLiteral("Discard Changes")))
        app.click(QStringLiteral("Discard Changes"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Edit Invoice"), kSlow)) << shown(app).toStdString();
    quorvane::testing::switchToBulgarianAtTheLeastWidth(app);
    app.screenshot(QStringLiteral("settings-bg-narrow"));
    expectBulgarianOnly(app);

    app.click(QStringLiteral("Транспорт"));
    app.click(QStringLiteral("Заявки"));
    ASSERT_TRUE(app.waitFor(numbers.value(0), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(numbers.value(1), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("work-orders-bg-narrow"));
    expectBulgarianOnly(app);
    app.clickHeader(QStringLiteral("Заявка №"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Приложи"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("work-orders-column-filter-bg-narrow"));
    expectBulgarianOnly(app);
    app.click(QStringLiteral("Отказ"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Приложи"), kSlow)) << shown(app).toStdString();

    app.click(QStringLiteral("Настройки"));
    app.click(QStringLiteral("Управление на екипа"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Членове на екипа"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("Nikolay Petrov"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("team-bg-narrow"));
    expectBulgarianOnly(app);
    JourneyAccount second;
    second.email = quorvane::testing::uniqueEmail(QStringLiteral("colleague"));
    app.click(QStringLiteral("Покани член на екипа"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Изпрати покана")));
    app.fill(QStringLiteral("Имейл адрес"), second.email);
    app.screenshot(QStringLiteral("invite-bg-narrow"));
    expectBulgarianOnly(app);
    app.click(QStringLiteral("Изпрати покана"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Поканата е изпратена"), kSlow)) << shown(app).toStdString();
    const QString code = invitationCodeShown();
    ASSERT_EQ(code.size(), 8) << code.toStdString();
    app.screenshot(QStringLiteral("invitation-sent-bg-narrow"));
    expectBulgarianOnly(app);
    app.click(QStringLiteral("Готово"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.shows(QStringLiteral("Код: ") + code); }, kSlow)) << shown(app).toStdString();
    expectBulgarianOnly(app);

    const quorvane::testing::SignUpTexts bulgarian = quorvane::testing::SignUpTexts::bulgarian();
    quorvane::testing::signOut(app, bulgarian);
    expectBulgarianOnly(app);
    quorvane::testing::registerAccount(app, second, QStringLiteral("Mira"), QStringLiteral("Koleva"), bulgarian);
    expectBulgarianOnly(app);
    // A code mistyped first: said so on the join screen, where the right one is typed again.
    app.fill(QStringLiteral("Код за покана"), QStringLiteral("ZZZZ9999"));
    app.click(QStringLiteral("Присъедини се към компанията"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Невалиден или изтекъл код за покана"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("join-wrong-code-bg-narrow"));
    expectBulgarianOnly(app);
    app.fill(QStringLiteral("Код за покана"), code);
    app.press(Qt::Key_Return);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Данни за поканата"), kSlow)) << shown(app).toStdString();
    EXPECT_FALSE(app.shows(QStringLiteral("Невалиден или изтекъл код за покана"))) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Роля: Член"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("join-details-bg-narrow"));
    expectBulgarianOnly(app);
    app.click(QStringLiteral("Приеми поканата"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Бързи действия"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.waitFor(QStringLiteral("Успешно се присъединихте към компанията като Член"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("joined-bg-narrow"));
    expectBulgarianOnly(app);
}

// The colleague made an admin signs in (in Bulgarian), invites someone and takes the invitation
// back before it is used.
void anAdminInvitesAndRevokesInBulgarian(RealApp& app, const JourneyAccount& admin)
{
    const quorvane::testing::SignUpTexts bulgarian = quorvane::testing::SignUpTexts::bulgarian();
    quorvane::testing::signOut(app, bulgarian);
    app.fill(bulgarian.email, admin.email);
    app.fill(bulgarian.password, admin.password);
    app.press(Qt::Key_Return);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Бързи действия"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Настройки"));
    app.click(QStringLiteral("Управление на екипа"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Mira Koleva"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Покани член на екипа"));
    const QString invited = quorvane::testing::uniqueEmail(QStringLiteral("invited"));
    app.fill(QStringLiteral("Имейл адрес"), invited);
    app.click(QStringLiteral("Администратор"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Администраторите могат да канят и управляват членове на екипа")));
    app.click(QStringLiteral("Изпрати покана"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Поканата е изпратена"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Готово"));
    ASSERT_TRUE(app.waitFor(invited, kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("admin-invited-bg-narrow"));
    expectBulgarianOnly(app);
    app.clickNear(invited, QStringLiteral("Отмени поканата"));
    const QString question = QStringLiteral("Сигурни ли сте, че искате да отмените поканата за ") + invited + u'?';
    ASSERT_TRUE(app.waitFor(question, kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("revoke-bg-narrow"));
    expectBulgarianOnly(app);
    app.clickNear(question, QStringLiteral("Отмени поканата"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Поканата е отменена"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitUntilGone(invited, kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.waitFor(QStringLiteral("Няма чакащи покани"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("revoked-bg-narrow"));
    expectBulgarianOnly(app);

    // A transport order and a damaged photo imported at once on the Bulgarian work-order list.
    app.click(QStringLiteral("Транспорт"));
    app.click(QStringLiteral("Заявки"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Добави"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Добави"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Групов импорт на заявки"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("new-work-order-options-bg-narrow"));
    expectBulgarianOnly(app);
    app.click(QStringLiteral("Групов импорт на заявки"));
    const QString order = app.folder().write(QStringLiteral("imports-bg/order-2001.pdf"), quorvane::testing::samplePdf(1, QStringLiteral("Transport order 2001")));
    const QString damaged = app.folder().write(QStringLiteral("imports-bg/order-2002.png"), QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR cut off"));
    pickInTheFileDialog(app, {order, damaged});
    ASSERT_TRUE(app.waitFor(QStringLiteral("Преглед на груповия импорт"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("order-2002.png"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Успешни: 1"))) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Неуспешни: 1"))) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Изображението не може да бъде декодирано"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("bulk-import-overview-bg-narrow"));
    expectBulgarianOnly(app);
    app.click(QStringLiteral("Затвори"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Преглед на груповия импорт"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("bulk-imported-bg-narrow"));
    expectBulgarianOnly(app);
}

} // namespace
