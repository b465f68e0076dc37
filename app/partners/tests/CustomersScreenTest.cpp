// The customers page against the local backend, driven by object name, in its three layouts: the
// master-detail view with its search, count, details, statistics and saved trucks; the list panel
// with the profile sheet and the swipe deletion; the compact cards with their actions, links and
// swipe; the form's checks and a save that a double click cannot repeat; pictures of each in both
// themes and languages.

#include "UrlCapture.h"
#include "core/auth/AccountSession.h"
#include "core/auth/AuthProviders.h"
#include "core/backend/AuthClient.h"
#include "core/encryption/EncryptionService.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/ui/StillPicture.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/ItemListView.h"
#include "core/ui/MessageHost.h"
#include "core/ui/SystemOpener.h"
#include "core/ui/ThemeAccess.h"
#include "domain/common/DomainRevisions.h"
#include "domain/customers/CustomerDataProviders.h"
#include "domain/tests/catalogue/TripStops.h"
#include "partners/api/CustomerProviders.h"
#include "partners/api/CustomerTrips.h"
#include "partners/customers/CustomerActionsNotifier.h"
#include "partners/customers/CustomerFormRules.h"
#include "partners/api/CustomerListPages.h"
#include "partners/ui/CustomerCardDelegate.h"
#include "partners/ui/CustomerFormDialog.h"
#include "partners/ui/CustomerListWidgets.h"
#include "partners/ui/CustomerRowsModel.h"
#include "partners/ui/CustomersScreen.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"
#include "work_orders/repository/CustomerTripsOverride.h"
#include "testing/ExpectedWarnings.h"

#include <QApplication>
#include <QMouseEvent>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QDesktopServices>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::child;
using testing::click;
using testing::eventually;
using testing::eventuallyChild;
using testing::runTask;
using Json = nlohmann::json;

TEST(CustomerFormRules, FieldChecks)
{
    // The checks answer a pair of texts, or nothing when the input passes. Turning "nothing" into
    // an empty string lets accepted and refused inputs share one table.
    const auto en = [](const std::optional<TextPair>& message) {
        return message ? std::string(message->en) : std::string();
    };
    EXPECT_EQ(en(customerNameError(u""_qs)), "Please enter customer name");
    // Just the empty text is refused here: a name of blanks passes this check.
    EXPECT_EQ(en(customerNameError(u"  "_qs)), "");
    // The domain's last part needs two letters or more, so "acme.b" fails while the long
    // "acme.logistics" passes. The last address looks like the second but begins with a Cyrillic
    // "о", which must be refused; retyping it in Latin letters would turn the case into a valid
    // address.
    const std::pair<const char*, const char*> emails[] = {
        {"", "Please enter email"}, {"office@acme.bg", ""}, {"a.b-c_d@mail.example.info", ""},
        {"dispatch@acme.logistics", ""}, {"office@acme.b", "Please enter a valid email"},
        {"office@acme", "Please enter a valid email"},
        {"оffice@acme.bg", "Please enter a valid email"}};
    for (const auto& [text, message] : emails)
        EXPECT_EQ(en(customerEmailError(QString::fromUtf8(text))), message) << text;
    // Digits are counted, not characters: "+359 (88) 12 34" has nine and passes, "12-34-56" is
    // eight characters long but has six digits, and the last one has sixteen. An empty number
    // passes, as the phone is optional.
    const std::pair<const char*, const char*> phones[] = {
        {"", ""}, {"+359 (88) 12 34", ""}, {"12-34-56", "Phone number must be 7-15 digits"},
        {"1234567890123456", "Phone number must be 7-15 digits"}};
    for (const auto& [text, message] : phones)
        EXPECT_EQ(en(customerPhoneError(QString::fromUtf8(text))), message) << text;
    // The shortest accepted IBAN has 15 characters, and the next one is a character shorter.
    // "BGA0..." is long enough but has a letter where a check digit belongs, and it gets the
    // country code message. Blanks between groups are tolerated.
    const std::pair<const char*, const char*> ibans[] = {
        {"", ""}, {"BG80BNBG9661102", ""}, {"BG80BNBG966110", "IBAN must be 15-34 characters"},
        {"BGA0BNBG96611020", "IBAN must start with country code (e.g., BG)"}, {"BG80 BNBG 9661 1020", ""}};
    for (const auto& [text, message] : ibans)
        EXPECT_EQ(en(customerIbanError(QString::fromUtf8(text))), message) << text;
    // Four characters is the least that passes: "BG12" does and "BG1" does not. "1234" has the
    // length but no country letters. The longest sample has 15 characters, the most that the input
    // filter in the next test lets through.
    const std::pair<const char*, const char*> vats[] = {
        {"", ""}, {"BG1", "VAT number is too short"}, {"BG12", ""}, {"1234", "VAT must start with country code"},
        {"BG123456789", ""}, {"BG1234567890123", ""}};
    for (const auto& [text, message] : vats)
        EXPECT_EQ(en(customerVatError(QString::fromUtf8(text))), message) << text;
}

TEST(CustomerFormRules, TypedInputIsFilteredThenLimited)
{
    using F = CustomerFieldInput;
    // `cursor` counts in the text as edited, before anything is removed; `cursorAfter` counts in
    // the filtered result. An empty `before` stands for a paste into an empty field.
    struct Case {
        F field;
        const char* before;
        const char* edited;
        int cursor;
        const char* text;
        int cursorAfter;
    };
    // Characters dropped before the cursor pull it back: in the IBAN row the cursor is at 27, five
    // blanks go, and it ends at 22. Filtering comes before the limit, so a pasted VAT number loses
    // its blank first and is then cut to 15 characters; the other way round it would come out one
    // short.
    const Case cases[] = {
        {F::vat, "", "bg 2034-56", 10, "BG203456", 8},            // pasted: blanks and hyphens dropped, upper-cased
        {F::vat, "BG12", "BGx12", 3, "BGX12", 3},                  // typed in the middle: the cursor stays after it
        {F::vat, "BG1234567890123", "BG12345678901234", 16, "BG1234567890123", 15}, // a sixteenth is refused
        {F::vat, "BG12", "BG12 3456789012345678", 21, "BG1234567890123", 15}, // cut to 15
        {F::iban, "", "bg80 bnbg 9661 1020 1234 56", 27, "BG80BNBG96611020123456", 22},
        {F::phone, "", "+359 (88) 123-45abc", 19, "+359 (88) 123-45", 16}, // letters cannot be typed
        {F::phone, "12345678901234567890", "123456789012345678901", 21, "12345678901234567890", 20},
    };
    for (const Case& c : cases) {
        const QString before = QString::fromUtf8(c.before);
        // Both values carry a collapsed selection, with its start equal to its end, which is a
        // plain cursor. The old value has it at the end of the text, where it stands before a key
        // is typed there.
        const TextFieldValue result = formatCustomerFieldInput(c.field, TextFieldValue{before, {int(before.size()), int(before.size())}, {}},
            TextFieldValue{QString::fromUtf8(c.edited), {c.cursor, c.cursor}, {}});
        EXPECT_EQ(result.text, QString::fromUtf8(c.text)) << c.edited;
        EXPECT_EQ(result.selection.end, c.cursorAfter) << c.edited;
    }
}

TEST(CustomerListRules, SearchSortAndLayout)
{
    Customer acme;
    acme.id = u"c0ffee00-0000-4000-8000-000000000001"_qs;
    acme.name = u"Acme Транс"_qs;
    acme.vatNumber = u"BG123456789"_qs;
    // The letters "kyx" occur in this number and nowhere else in the two customers. The query
    // "kyx" below expects no match, which pins down that the EIK is not searched.
    acme.eik = u"204567kyx"_qs;
    acme.email = u"office@acme.bg"_qs;
    acme.phoneNumber = u"+359 88 123"_qs;
    acme.responsiblePerson = u"Ivan Petrov"_qs;
    acme.address = u"Sofia, Vitosha 1"_qs;
    acme.iban = u"BG80BNBG96611020345678"_qs;
    Customer other;
    other.id = u"c0ffee00-0000-4000-8000-000000000002"_qs;
    // The name consists partly of regular expression characters. Taken as a pattern, the query
    // "(.*)" would match both customers; the expected single match shows that it is compared as
    // plain text.
    other.name = u"Other (.*)"_qs;
    const QList<Customer> all{acme, other};
    // Queries with letters that are no hex digits, so that the ids do not match by chance.
    const std::pair<const char*, int> cases[] = {
        {"", 2},         {"   ", 2},       {"  ACME транс ", 1}, {"bg1234", 1},   {"OFFICE@", 1},  {"88 123", 1},
        {"petrov", 1},   {"vitosha", 1},   {"BNBG9661", 1},      {"(.*)", 1},     {"zzz", 0},
        {"000000000002", 1}, {"kyx", 0}};
    // Blanks around a query are dropped and case is ignored, for Cyrillic too: "  ACME транс "
    // finds "Acme Транс". Blanks inside it count, as in "88 123". The query of zeros ending in 2
    // finds the second customer by its id.
    for (const auto& [query, count] : cases)
        EXPECT_EQ(filterCustomersBySearch(all, QString::fromUtf8(query)).size(), count) << query;
    EXPECT_EQ(filterCustomersBySearch(all, u"  "_qs), all) << "a blank query keeps the list and its order";

    // The order follows character codes and not a language's alphabet: the empty name comes first,
    // "Zeta" stands before "alp" because capitals have lower codes, "alp" before the longer
    // "alpha", and Cyrillic after Latin.
    QList<Customer> unsorted;
    for (const char* name : {"alpha", "Жеко", "Zeta", "alp", ""}) {
        Customer c;
        c.name = QString::fromUtf8(name);
        unsorted.append(c);
    }
    QStringList sorted;
    for (const Customer& c : sortCustomersByName(unsorted))
        sorted << c.name;
    EXPECT_EQ(sorted, (QStringList{u""_qs, u"Zeta"_qs, u"alp"_qs, u"alpha"_qs, u"Жеко"_qs}));

    // Both borders belong to the list layout: compact ends just below 600 and master-detail begins
    // just above 900. The tests that open the page rely on this when they choose window widths of
    // 420, 800, 1000 and 1200.
    const std::pair<double, CustomersLayout> widths[] = {{599.5, CustomersLayout::compact}, {600, CustomersLayout::list},
                                                         {900, CustomersLayout::list}, {900.5, CustomersLayout::masterDetail}};
    for (const auto& [width, layout] : widths)
        EXPECT_EQ(pageLayoutForWidth(width), layout) << width;

    // An empty name has no letter to show and gets a question mark. A lower-case first letter is
    // raised, also outside the basic Cyrillic range, as with "ё".
    EXPECT_EQ(customerAvatarLetter(u""_qs), u"?"_qs);
    EXPECT_EQ(customerAvatarLetter(u"ёлка"_qs), u"Ё"_qs);
}

TEST(CustomerListRules, LinksAreEncoded)
{
    // Only the address is data: a "?" or "&" cannot add a subject, recipients or a body.
    const QUrl mail = customerEmailUrl(u"a?cc=x@evil.bg&body=hi"_qs);
    EXPECT_EQ(mail.scheme(), u"mailto"_qs);
    EXPECT_FALSE(mail.hasQuery());
    // The question mark is the character that would start a query, so it must be escaped. Once it
    // is, "=" and "&" are ordinary characters of the address and may stay as they are.
    EXPECT_EQ(mail.toString(QUrl::FullyEncoded), u"mailto:a%3Fcc=x@evil.bg&body=hi"_qs);
    EXPECT_EQ(customerEmailUrl(u"office@acme.bg"_qs).toString(), u"mailto:office@acme.bg"_qs);
    // What remains of a phone number is its plus sign and its digits; blanks, brackets, the hyphen
    // and the letters of "ext" are dropped.
    EXPECT_EQ(customerPhoneUrl(u"+359 (88) 123-45 ext"_qs).toString(), u"tel:+3598812345"_qs);
}

TEST(CustomerTripRules, TiersPlacesRoutesAndRates)
{
    // A tier starts at its limit exactly: 4999.99 is still Bronze while 5000 is Silver, and
    // likewise 19999.99 and 20000 for Gold.
    const std::pair<double, const char*> tiers[] = {{0, "Bronze"},      {4999.99, "Bronze"}, {5000, "Silver"},
                                                    {19999.99, "Silver"}, {20000, "Gold"},   {50000, "Platinum"}};
    for (const auto& [value, name] : tiers)
        EXPECT_EQ(customerTierOf(value).name, QString::fromLatin1(name)) << value;

    // The town is normally the part before the country, less its postcode: "4000 Plovdiv" gives
    // "Plovdiv". When that part is a bare postcode, the part before it is used ("Street 1"), and
    // the postcode itself is used when nothing stands before it ("1000").
    const std::pair<const char*, const char*> places[] = {
        {"ul. Vasil Levski 5, 4000 Plovdiv, Bulgaria", "Plovdiv"}, {"Sofia, Bulgaria", "Sofia"},
        {"  Ruse  ", "Ruse"}, {"1000, Bulgaria", "1000"}, {"Street 1, 1000 , BG", "Street 1"}};
    for (const auto& [address, name] : places)
        EXPECT_EQ(shortPlaceName(QString::fromUtf8(address)), QString::fromUtf8(name)) << address;

    const auto stop = [](TripActivityType type, const char* address) { return testing::tripStop(type, address); };
    Trip trip;
    // The second argument chooses the language, true for English and false for Bulgarian; the same
    // flag is used for the status labels below.
    EXPECT_EQ(routeSummary(trip, true), u"No route data"_qs);
    EXPECT_EQ(routeSummary(trip, false), u"Няма данни за маршрути"_qs);
    trip.activities = {stop(TripActivityType::midpoint, "A, 1000 Sofia, BG"), stop(TripActivityType::midpoint, "B, 4000 Plovdiv, BG")};
    EXPECT_EQ(routeSummary(trip, true), u"Sofia → Plovdiv"_qs) << "no loading or unloading: first and last stop";
    // A loading and an unloading take precedence over the outer stops, so Varna and Burgas are
    // passed over. Both remaining places are Ruse, which would otherwise read "Ruse → Ruse".
    trip.activities = {stop(TripActivityType::midpoint, "Varna"), stop(TripActivityType::loading, "Ruse"),
                       stop(TripActivityType::unloading, "Ruse"), stop(TripActivityType::midpoint, "Burgas")};
    EXPECT_EQ(routeSummary(trip, true), u"Ruse"_qs) << "one place without an arrow";
    // A work order saved while a stop lacked its time keeps its stops only as the editor's rows.
    Trip rowsOnly;
    // `activities` stays empty here, so the route has to come from these raw rows, whose stop type
    // is text. The addresses are shortened as above: "1000 Sofia" becomes "Sofia" and "9000 Varna"
    // becomes "Varna".
    rowsOnly.activityFormRows = QList<quorvane::Json>{quorvane::Json{{"type", "loading"}, {"address", "bul. Vitosha 1, 1000 Sofia, Bulgaria"}},
        quorvane::Json{{"type", "unloading"}, {"address", "Port Varna, 9000 Varna, Bulgaria"}}};
    EXPECT_EQ(routeSummary(rowsOnly, false), u"Sofia → Varna"_qs);

    EXPECT_EQ(tripStatusLabel(u"in_progress"_qs, true), u"In Progress"_qs);
    EXPECT_EQ(tripStatusLabel(u"cancelled"_qs, false), u"Отменена"_qs);
    EXPECT_EQ(tripStatusLabel(u"on_hold"_qs, true), u"on_hold"_qs) << "an unknown status as it is stored";

    const Instant now = Instant::parseIso(u"2026-12-17T12:00:00Z"_qs).value();
    // A span shorter than a month counts as one whole month: seven work orders within an hour are
    // 7 a month, not thousands. Sixty days count as two months, so ten work orders make 5.
    EXPECT_DOUBLE_EQ(tripsPerMonth(7, now.addSecs(-3600), now), 7.0);
    EXPECT_DOUBLE_EQ(tripsPerMonth(10, now.addSecs(-60LL * 86400), now), 5.0);

    Trip unpriced;
    // Without any price the text is still a full amount, zero in EUR. With a configuration its own
    // currency is shown and the total is rounded to two places: 99.999 becomes 100.00.
    EXPECT_EQ(tripAmountText(unpriced), u"0.00 EUR"_qs);
    PricingConfiguration pricing;
    pricing.calculatedTotal = 99.999;
    pricing.currency = u"BGN"_qs;
    unpriced.pricingConfiguration = pricing;
    EXPECT_EQ(tripAmountText(unpriced), u"100.00 BGN"_qs);

    // `open` has no stops and counts as upcoming, as does `later` with its stop a minute ahead.
    // `past` is a copy whose stop lies a minute back and is left out, hence two of the three.
    Trip open;
    Trip later = open;
    later.activities = {stop(TripActivityType::loading, "Ruse")};
    later.activities[0].dateTime = now.addSecs(60);
    Trip past = later;
    past.activities[0].dateTime = now.addSecs(-60);
    EXPECT_EQ(upcomingTrips({open, later, past}, now).size(), 2);
}

TEST(CustomerProfileRules, AddressUsageGroups)
{
    const auto usage = [](const char* address, const char* type, qint64 count) {
        AddressCustomerUsage u;
        u.addressId = QString::fromLatin1(address);
        u.activityType = QString::fromLatin1(type);
        u.usageCount = count;
        u.addressText = u"Text "_qs + u.addressId;
        return u;
    };
    // Uses of one address are spread over several entries and mixed with others, so grouping has
    // to go by id and not by neighbours. For "b" the two loadings add up, 5 + 1 = 6, while the
    // waypoint of "c" still makes a group, one with both counts at zero.
    const QList<AddressUsageGroup> groups = groupAddressUsages(
        {usage("a", "unloading", 10), usage("b", "loading", 5), usage("a", "loading", 2), usage("c", "waypoint", 4),
         usage("b", "loading", 1)});
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[0].addressId, u"a"_qs);
    EXPECT_EQ(std::pair(groups[0].loading, groups[0].unloading), std::pair(qint64(2), qint64(10)));
    EXPECT_EQ(std::pair(groups[1].loading, groups[1].unloading), std::pair(qint64(6), qint64(0)));
    EXPECT_EQ(std::pair(groups[2].loading, groups[2].unloading), std::pair(qint64(0), qint64(0)))
        << "other stop kinds count in neither";
}

// Gives each test a new company with a signed-in member and the two nested provider containers the
// page reads from. The static helpers look widgets up at the moment of the call, because a change
// of theme, language or layout rebuilds the page and leaves earlier pointers behind.
class CustomersScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing::ensureFonts();
        // The company key is process-wide: each test's user starts without the previous one's.
        companyId = seed.createCompany(u"Customer Screens"_qs);
        // Signing in comes before the containers are built: the client they are given has to carry
        // this member's session, and the account container is built for the user id returned here.
        userId = seed.signInMember(*client, companyId, u"customers"_qs);
        app = std::make_unique<ProviderContainer>(
            std::vector<ProviderOverride>{overrideBackendClient(*client), overrideCustomersRepository(),
                                          customerTripsServiceProvider.overrideWith(makeCustomerTripsService)}, testing::systemClock());
        // The account container is built on top of `app` and must not outlive it. The test that
        // ends the account drops this one alone and leaves `app` standing.
        account = std::make_unique<ProviderContainer>(
            *app, ProviderScope::account, std::vector<ProviderOverride>{accountUserIdProvider.overrideWithValue(userId)});
        // A listener of the test's own on the customers list, next to whatever the page listens
        // to. It belongs to the account container and therefore has to be let go before that one.
        subscription = account->listen(customersListProvider);
    }

    // Returns the new customer's id. An omitted phone or address is stored as SQL null, whereas an
    // omitted e-mail is stored as an empty string; the compact test checks that neither kind
    // brings up an action.
    QString addCustomer(const char* name, const char* vat, const char* email = "", const char* phone = nullptr,
                        const char* address = nullptr)
    {
        // The row goes in by SQL and so past the repository: its values are plain text, no search
        // tokens are written with it, and no provider is told of it. Customers therefore have to
        // be added before the page opens, or a test must cause a new read.
        return *seed.value(u"insert into public.customers (company_id, name, email, vat_number, phone_number, address) "
                           "values ($1, $2, $3, $4, $5, $6) returning id"_qs,
                           Json::array({companyId.toStdString(), name, email, vat, phone ? Json(phone) : Json(),
                                        address ? Json(address) : Json()}));
    }

    // The page is a child of `window`, which deletes it. The page holds plain pointers to the
    // fixture's account container and opener; a window that is local to a test body goes before
    // the fixture's members do.
    CustomersScreen* open(QWidget* window)
    {
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        PageContext services;
        services.account = account.get();
        services.opener = &opener;
        auto* screen = new CustomersScreen(std::move(services), window);
        layout->addWidget(screen);
        new MessageHost(window, testing::systemClock());
        window->setAutoFillBackground(true);
        window->show();
        return screen;
    }

    // Null while no list is shown, which callers have to expect during a rebuild. Views that were
    // replaced can still be among the children, so the first child found is not necessarily the
    // one on screen.
    static CustomerRowsView* visibleRows(QWidget* screen)
    {
        for (CustomerRowsView* rows : screen->findChildren<CustomerRowsView*>())
            if (rows->isVisible())
                return rows;
        return nullptr;
    }

    // The shown rows once they list `count` customers; null when they do not in time.
    static CustomerRowsView* shownRows(QWidget* screen, int count)
    {
        // Looked up again at each attempt, since the view found first may be hidden by a rebuild
        // before its rows arrive. The count alone decides, so a test that expects an unchanged
        // number of rows learns nothing about a reload from it.
        CustomerRowsView* rows = nullptr;
        const bool listed = eventually([&] {
            rows = visibleRows(screen);
            return rows && rows->rowsModel()->rowCount() == count;
        }, 15000);
        return listed ? rows : nullptr;
    }

    // The card of the customer that `match` picks on the page's shown list (the list reloads).
    template<typename Match>
    static QModelIndex visibleCard(CompactCustomersScreen* page, Match match)
    {
        // Cleared again at the start of each attempt, so that an index found before a reload is
        // not handed out after it. On a timeout the result is an invalid index, which callers
        // check; with a predicate that accepts everything this simply waits for a non-empty list.
        QModelIndex found;
        eventually([&] {
            found = QModelIndex();
            const CustomerRowsModel* model = page->cardsModel();
            if (!page->cardList()->isVisible())
                return false;
            for (int row = 0; row < model->rowCount(); ++row)
                if (match(model->customerAt(row)))
                    found = model->index(row);
            return found.isValid();
        });
        return found;
    }

    // Gives -1 for a customer that is not listed, so tests wait for the expected number of rows
    // first. A row number holds until the next reload or sort and should be used at once.
    static int rowOf(CustomerRowsView* rows, const QString& id)
    {
        for (int i = 0; i < rows->rowsModel()->rowCount(); ++i)
            if (rows->rowsModel()->customerAt(i).id == id)
                return i;
        return -1;
    }

    // An item view receives its mouse events on the viewport, and the rectangles passed in here
    // (`visualRect`, `buttonRect`) are in the viewport's coordinates as well.
    static void clickAt(CustomerRowsView* rows, QPoint at)
    {
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }

    // Drags the row from its end to its start.
    static void swipe(QWidget* target, QRect rect)
    {
        // The pointer travels in steps of 20 pixels, as a finger would, instead of jumping. For a
        // row from 0 to 399 it is pressed at 389, moves through 369, 349 and so on down to 29, and
        // is released at 10.
        const int y = rect.center().y();
        QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, QPoint(rect.right() - 10, y));
        for (int x = rect.right() - 30; x > rect.left() + 10; x -= 20)
            QTest::mouseMove(target, QPoint(x, y));
        QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, QPoint(rect.left() + 10, y));
    }

    // Sheets and pages that were closed or rebuilt may linger hidden until deleted: the shown one.
    static QPushButton* visibleButton(QWidget* window, const char* name)
    {
        // Waits for a visible button and takes the last one of that name: when a sheet has been
        // opened twice, the later one is meant.
        return testing::eventuallyLastChild<QPushButton>(window, name, [](QPushButton* button) { return button->isVisible(); });
    }

    // Links go through the desktop services to this handler, never to an application.
    struct CapturingOpener final : SystemOpener {
        // Always yes, so that link actions work on a test machine which has no mail or phone
        // application.
        bool canOpenUrl(const QUrl&) override { return true; }
        // Uses Qt's own entry point, where a handler set for a URL scheme takes the link over. A
        // test that follows links has to have its `UrlCapture` in place first.
        bool openUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }
        Result openFile(const QString&) override { return {}; }
        QCoro::Task<> offerToSave(QWidget*, const QString&) override { co_return; }
    };
    // The page gets a pointer to this, so it is a member and not a local of `open`, which returns
    // while the page lives on.
    CapturingOpener opener;

    testing::AccountSeed seed;
    std::unique_ptr<BackendClient> client = testing::newBackendClient();
    // Members are destroyed from the last to the first: the subscription, then the account
    // container, then the `app` container beneath it, then the client they use. Changing the order
    // of these declarations changes that order as well.
    std::unique_ptr<ProviderContainer> app;
    std::unique_ptr<ProviderContainer> account;
    std::unique_ptr<ProviderSubscription> subscription;
    QString companyId;
    QString userId;
};

// A customer's addresses used, read again each time its profile shows them.
TEST_F(CustomersScreenTest, AddressesUsedShowTheUsesSinceTheLastLook)
{
    const QString acme = addCustomer("Acme Used", "BG111111119");
    // The second customer exists to be selected in between: leaving the first profile and coming
    // back is what makes its addresses show, and be read, a second time.
    const QString beta = addCustomer("Beta Used", "BG222222228");
    auto window = testing::makeWindow(QSize(1200, 760));
    CustomersScreen* screen = open(window.get());
    CustomerRowsView* rows = nullptr;
    ASSERT_TRUE(eventually([&] { return (rows = visibleRows(screen)) && rows->rowsModel()->rowCount() == 2; }, 15000));
    // Takes the rows anew for each selection, because the view may have been replaced since the
    // last one.
    const auto select = [&](const QString& id) {
        rows = visibleRows(screen);
        clickAt(rows, rows->visualRect(rows->rowsModel()->index(rowOf(rows, id))).center());
    };
    // An empty text stands both for a missing chip and for a hidden one, so a chip left over from
    // an earlier profile does not count as shown.
    const auto loadingChip = [&] {
        auto* chip = screen->findChild<QLabel*>(u"customerAddressLoadingChip"_qs);
        return chip && chip->isVisible() ? chip->text() : QString();
    };
    select(acme);
    // The empty answer must really have arrived before anything is added. Otherwise the first read
    // could already see the new use, and the test would pass without a second read. The selection
    // is compared too, so that the section belongs to the right customer.
    ASSERT_TRUE(eventually([&] {
        for (QWidget* section : screen->findChildren<QWidget*>(u"customerAddressesUsed"_qs)) {
            auto* empty = section->isVisible() ? section->findChild<QLabel*>(u"profileSectionEmpty"_qs) : nullptr;
            if (empty && empty->text() == u"No addresses recorded yet"_qs)
                return screen->selection() && screen->selection()->id == acme;
        }
        return false;
    }, 15000));
    EXPECT_EQ(loadingChip(), QString());

    select(beta);
    ASSERT_TRUE(eventually([&] { return screen->selection() && screen->selection()->id == beta; }));
    // The address and its use are added while the other customer is shown, straight in the
    // database, so nothing in the program hears of the change. Returning to the profile is the one
    // thing that can bring it up.
    const QString place = *seed.value(u"insert into public.addresses (company_id, company_name, address) "
                                      "values ($1, 'Plant South', 'Stara Zagora 2') returning id"_qs,
                                      Json::array({companyId.toStdString()}));
    seed.exec(u"insert into public.address_customer_usages (address_id, customer_id, activity_type, usage_count) values ($1, $2, 'loading', 1)"_qs,
              Json::array({place.toStdString(), acme.toStdString()}));
    select(acme);
    EXPECT_TRUE(eventually([&] { return loadingChip() == u"Loading (1x)"_qs; }, 15000)) << loadingChip().toStdString();
}

// A long IBAN and e-mail in a narrow master-detail layout: the details stay within their card
// (no sideways scrolling, the Edit button whole), each value whole or cut with an ellipsis.
TEST_F(CustomersScreenTest, LongValuesStayWithinTheDetailsCard)
{
    const QString wide = addCustomer("Malta Shipping", "MT12345678", "operations.department@maltashipping-logistics.com.mt");
    // `addCustomer` takes neither of these columns, so they are set afterwards. The IBAN has 31
    // characters and no blank, which leaves word wrapping no place to break it.
    seed.exec(u"update public.customers set iban = 'MT84MALT011000012345MTLCAST001S', current_mol = 'Ivan Petrov' where id = $1"_qs,
              Json::array({wide.toStdString()}));
    // Wide enough for master-detail, which begins above 900, yet little more, so the details get
    // one of the narrowest widths this layout allows.
    auto window = testing::makeWindow(QSize(1000, 760));
    CustomersScreen* screen = open(window.get());
    ASSERT_EQ(screen->currentLayout(), CustomersLayout::masterDetail);
    CustomerRowsView* rows = nullptr;
    ASSERT_TRUE(eventually([&] { return (rows = visibleRows(screen)) && rows->rowsModel()->rowCount() == 1; }, 15000));
    clickAt(rows, rows->visualRect(rows->rowsModel()->index(rowOf(rows, wide))).center());
    QLabel* iban = nullptr;
    // The label is found by the start of its text, since all values share one object name and a
    // long value may be shown shortened.
    ASSERT_TRUE(eventually([&] {
        for (QLabel* value : screen->findChildren<QLabel*>(u"customerInfoValue"_qs)) {
            if (value->isVisible() && value->text().startsWith(u"MT84"_qs))
                iban = value;
        }
        return iban != nullptr;
    }, 15000));
    // Lets pending layout events run, so that the widths measured below are the final ones.
    QCoreApplication::processEvents();
    auto* card = child<QWidget>(screen, "customerDetailCard");
    // Compares the content's width with the viewport's instead of asking for a scroll bar: content
    // that is too wide counts as sideways scrolling even where the bar is switched off.
    const auto sideways = [&] {
        for (QScrollArea* area : card->findChildren<QScrollArea*>()) {
            if (area->isVisible() && area->widget() && area->widget()->width() > area->viewport()->width())
                return true;
        }
        return false;
    };
    EXPECT_TRUE(eventually([&] { return !sideways(); })) << "the details scroll sideways";
    for (QPushButton* button : card->findChildren<QPushButton*>()) {
        if (button->isVisible() && button->text() == u"Edit"_qs) {
            // The button may sit several widgets deep, so its position is translated into the
            // card's coordinates before the two rectangles are compared.
            const QRect shown(button->mapTo(card, QPoint(0, 0)), button->size());
            EXPECT_TRUE(card->rect().contains(shown)) << "the Edit button cut by the card's edge";
        }
    }
    for (QLabel* value : screen->findChildren<QLabel*>(u"customerInfoValue"_qs)) {
        if (!value->isVisible())
            continue;
        const QFontMetrics metrics(value->font());
        // With word wrapping, the measured width exceeds the label only when a single unbreakable
        // piece is too long for it. A value that was cut to fit passes, because the text measured
        // is the one the label holds.
        const QRect needed = metrics.boundingRect(value->contentsRect(), Qt::TextWordWrap, value->text());
        EXPECT_LE(needed.width(), value->contentsRect().width()) << value->text().toStdString();
    }
}

TEST_F(CustomersScreenTest, MasterDetailSearchDetailsDeleteAndPictures)
{
    const QString acme = addCustomer("Acme Логистик", "BG123456789", "office@acme.bg", "+359 88 123 4567", "Sofia, Vitosha 1");
    addCustomer("Beta Cargo", "RO1234567");
    seed.exec(u"insert into public.customer_trucks (company_id, customer_id, plate_number, make, usage_count, is_default) "
              "values ($1, $2, 'CB 1234 AB', 'Volvo', 3, true)"_qs,
              Json::array({companyId.toStdString(), acme.toStdString()}));
    // The total is left in plain text so that the statistics view can add it up. It carries no
    // currency, which is why the amounts below are expected in EUR.
    seed.exec(u"insert into public.trips (company_id, customer_id, trip_number, status, pricing_configuration) "
              "values ($1, $2, 'T-7', 'completed', '{\"calculatedTotal\": 1250.5}')"_qs,
              Json::array({companyId.toStdString(), acme.toStdString()}));
    const QString place = *seed.value(u"insert into public.addresses (company_id, company_name, address) "
                                      "values ($1, 'Plant North', 'Ruse, Industrial 4') returning id"_qs,
                                      Json::array({companyId.toStdString()}));
    // Two rows for one address, one for each kind of stop. The profile is expected to join them
    // into a single entry with a loading and an unloading chip, both "(3x)".
    for (const char* type : {"loading", "unloading"})
        seed.exec(u"insert into public.address_customer_usages (address_id, customer_id, activity_type, usage_count) "
                  "values ($1, $2, $3, 3)"_qs,
                  Json::array({place.toStdString(), acme.toStdString(), type}));

    auto window = testing::makeWindow(QSize(1200, 760));
    CustomersScreen* screen = open(window.get());
    ASSERT_EQ(screen->currentLayout(), CustomersLayout::masterDetail);
    // The page is built again when it takes the window's theme: the rows are looked up anew.
    CustomerRowsView* rows = nullptr;
    // Hides the fixture's helper of the same name: this one stores the current view in `rows` and
    // answers whether the count was reached, so each successful wait also renews the pointer used
    // for clicking.
    const auto shownRows = [&](int count) {
        return eventually([&] {
            rows = visibleRows(screen);
            return rows && rows->rowsModel()->rowCount() == count;
        }, 15000);
    };
    ASSERT_TRUE(shownRows(2));
    EXPECT_EQ(child<QLabel>(screen, "customersCount")->text(), u"2 total"_qs);
    EXPECT_TRUE(child<QWidget>(screen, "customerDetailPlaceholder")->isVisible());

    clickAt(rows, rows->visualRect(rows->rowsModel()->index(rowOf(rows, acme))).center());
    // The selection is there as soon as the click returns; what the pane shows about the customer
    // arrives later and is waited for.
    ASSERT_TRUE(screen->selection());
    ASSERT_TRUE(eventually([&] {
        auto* name = screen->findChild<QLabel*>(u"customerDetailName"_qs);
        return name && name->isVisible() && name->text() == u"Acme Логистик"_qs;
    }));
    // Names are typed by users. As plain text, a name that contains tags is shown literally and
    // not interpreted as markup.
    EXPECT_EQ(child<QLabel>(screen, "customerDetailName")->textFormat(), Qt::PlainText);
    // Three separate reads have to arrive, so they are awaited together. A lifetime value of
    // 1250.50 lies below the 5000 where Silver starts, hence Bronze.
    ASSERT_TRUE(eventually([&] {
        auto* value = screen->findChild<QLabel*>(u"customerLifetimeValue"_qs);
        auto* amount = screen->findChild<QLabel*>(u"customerTripAmount"_qs);
        auto* tier = screen->findChild<QLabel*>(u"customerTier"_qs);
        return value && value->text() == u"1250.50 EUR"_qs && amount && amount->text() == u"1250.50 EUR"_qs && tier
            && tier->text() == u"Bronze"_qs;
    }));
    ASSERT_TRUE(eventually([&] {
        auto* box = screen->findChild<QWidget*>(u"customerSavedTrucks"_qs);
        auto* title = box ? box->findChild<QLabel*>(u"savedAssetTitle"_qs) : nullptr;
        return title && title->text() == u"CB 1234 AB"_qs && box->findChild<QLabel*>(u"savedAssetDefault"_qs);
    }));
    ASSERT_TRUE(eventually([&] {
        auto* loading = screen->findChild<QLabel*>(u"customerAddressLoadingChip"_qs);
        auto* unloading = screen->findChild<QLabel*>(u"customerAddressUnloadingChip"_qs);
        return loading && unloading && loading->text() == u"Loading (3x)"_qs && unloading->text() == u"Unloading (3x)"_qs;
    }));

    // A search that hides the selected customer keeps it in the detail pane.
    QTest::keyClicks(child<QLineEdit>(screen, "customerSearchField"), u"ro12"_qs);
    // The typed "ro12" matches Beta Cargo's VAT number RO1234567 regardless of case and nothing of
    // the selected customer.
    ASSERT_TRUE(shownRows(1));
    EXPECT_EQ(child<QLabel>(screen, "customersCount")->text(), u"1 total"_qs);
    EXPECT_EQ(child<QLabel>(screen, "customerDetailName")->text(), u"Acme Логистик"_qs);
    child<QLineEdit>(screen, "customerSearchField")->clear();
    ASSERT_TRUE(shownRows(2));
    // Clearing the field has to empty the shared query as well; a leftover would filter the list
    // again at the next rebuild.
    EXPECT_EQ(account->read(customerSearchQueryProvider), QString());

    // A theme or language rebuilds the view: the list keeps 30 % of the width beside the details
    // without a resize, and the two cards never overlap.
    const auto cardsSplitThreeToSeven = [&] {
        // The last visible card of each kind is taken, and both must have the same parent:
        // geometries can be compared within one parent only, and in the middle of a rebuild the
        // two could come from different pages. The tolerance of one point either way leaves room
        // for whole pixels and spacing.
        QWidget* list = nullptr;
        QWidget* detail = nullptr;
        for (QWidget* w : screen->findChildren<QWidget*>(u"customerListCard"_qs))
            list = w->isVisible() ? w : list;
        for (QWidget* w : screen->findChildren<QWidget*>(u"customerDetailCard"_qs))
            detail = w->isVisible() ? w : detail;
        if (!list || !detail || list->parentWidget() != detail->parentWidget())
            return false;
        const double share = double(list->width()) / (list->width() + detail->width());
        return list->geometry().right() < detail->geometry().left() && share > 0.29 && share < 0.31;
    };
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        const bool english = suffix.endsWith(u"en");
        // Everything the picture shows has to be in place before it is taken: the figures, the
        // title in the new language, the address chips, the split and the carriers' data. A
        // picture taken earlier would show a loading state, different from run to run.
        ASSERT_TRUE(eventually([&] {
            auto* stats = screen->findChild<QLabel*>(u"customerLifetimeValue"_qs);
            auto* title = screen->findChild<QLabel*>(u"customersTitle"_qs);
            return stats && stats->isVisible() && stats->text() == u"1250.50 EUR"_qs && title
                && title->text() == (english ? u"Customers"_qs : u"Клиенти"_qs)
                && screen->findChild<QLabel*>(u"customerAddressLoadingChip"_qs) && cardsSplitThreeToSeven()
                && account->read(customerContractorsProvider(acme)).hasValue();
        }));
        // The cleared search fades its clear button out.
        EXPECT_TRUE(testing::untilStill(window.get())) << suffix.toStdString();
        EXPECT_TRUE(window->grab().save(QDir(testing::screenshotDir()).filePath(u"customers-"_qs + suffix + u".png"_qs)));
        // The details scroll down only, also as narrow as beside the navigation of a 1280-pixel window.
        for (const int width : {1200, 1030}) {
            window->resize(width, 760);
            // The first pass delivers the resize, and the second picks up events that were posted
            // while the first one ran.
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            QScrollArea* details = nullptr;
            for (QScrollArea* area : screen->findChildren<QScrollArea*>())
                if (area->isVisible() && area->widget() && area->widget()->findChild<QLabel*>(u"customerDetailName"_qs))
                    details = area;
            ASSERT_NE(details, nullptr);
            EXPECT_FALSE(details->horizontalScrollBar()->isVisible()) << suffix.toStdString() << " at " << width << ": "
                << details->widget()->minimumSizeHint().width() << " in " << details->viewport()->width();
        }
        // Back to the starting width, so that the next theme and the clicks after the loop meet
        // the same geometry.
        window->resize(1200, 760);
        QCoreApplication::processEvents();
    });

    // The row's bin asks; Cancel keeps the customer, Delete soft-deletes it and empties the pane.
    ASSERT_TRUE(shownRows(2));
    // The row number is kept for both clicks on the bin: cancelling deletes nothing, so the
    // customer must still be in the same row.
    const int row = rowOf(rows, acme);
    clickAt(rows, rows->buttonRect(row, CustomerRowsView::Button::remove).center());
    click(visibleButton(window.get(), "customerDeleteCancel"));
    clickAt(rows, rows->buttonRect(row, CustomerRowsView::Button::remove).center());
    auto* question = window->findChild<QLabel*>(u"customerDeleteQuestion"_qs);
    ASSERT_TRUE(eventually([&] { return (question = window->findChild<QLabel*>(u"customerDeleteQuestion"_qs)); }));
    EXPECT_EQ(question->text(), u"Are you sure you want to delete Acme Логистик?"_qs);
    EXPECT_EQ(question->textFormat(), Qt::PlainText);
    click(visibleButton(window.get(), "customerDeleteConfirm"));
    // The shorter list comes first, because it shows that the deletion went through and the list
    // was read again. The selection is checked after that, without waiting.
    ASSERT_TRUE(shownRows(1));
    EXPECT_FALSE(screen->selection());
    EXPECT_TRUE(eventually([&] {
        auto* placeholder = screen->findChild<QWidget*>(u"customerDetailPlaceholder"_qs);
        return placeholder && placeholder->isVisible();
    }));
    // The row still exists and is merely marked. A real deletion would leave this query without a
    // result.
    EXPECT_EQ(seed.value(u"select is_deleted::text from public.customers where id = $1"_qs, Json::array({acme.toStdString()})),
              u"true"_qs);
}

// The account ends (a sign-out) while the row's deletion question is open, the page still shown;
// confirmed afterwards, the customer stays and nothing of the ended account is read.
// A profile opened before the customer's first work order shows it, and the statistics it makes,
// once a work order is saved (which counts a change of the work orders), without a press on
// Refresh: the profile may have stayed open all the while.
TEST_F(CustomersScreenTest, AnOpenProfileShowsTheWorkOrdersSavedSinceItOpened)
{
    const QString acme = addCustomer("Acme Logistics", "BG123456789");
    auto window = testing::makeWindow(QSize(1200, 760));
    CustomersScreen* screen = open(window.get());
    CustomerRowsView* rows = shownRows(screen, 1);
    ASSERT_TRUE(rows);
    clickAt(rows, rows->visualRect(rows->rowsModel()->index(rowOf(rows, acme))).center());
    // The empty state has to be on screen before the work order is added; otherwise the first read
    // might already include it and prove nothing about a refresh.
    ASSERT_TRUE(eventually([&] {
        auto* empty = screen->findChild<QLabel*>(u"customerTripsEmpty"_qs);
        return empty && empty->isVisible();
    }));
    // Without work orders there are no statistics, and the label is absent altogether, not hidden
    // or zero.
    ASSERT_FALSE(screen->findChild<QLabel*>(u"customerLifetimeValue"_qs));

    seed.exec(u"insert into public.trips (company_id, customer_id, trip_number, status, pricing_configuration) "
              "values ($1, $2, 'T-8', 'active', '{\"calculatedTotal\": 640}')"_qs,
              Json::array({companyId.toStdString(), acme.toStdString()}));
    // The insert above bypasses the program, so this stands in for the signal that saving a work
    // order gives. It is what makes the open profile read both its list and its statistics again.
    bumpTripsRevision(*account);
    EXPECT_TRUE(eventually([&] {
        auto* value = screen->findChild<QLabel*>(u"customerLifetimeValue"_qs);
        auto* amount = screen->findChild<QLabel*>(u"customerTripAmount"_qs);
        return value && value->isVisible() && value->text() == u"640.00 EUR"_qs && amount && amount->isVisible();
    }, 15000));
}

TEST_F(CustomersScreenTest, ACustomerConfirmedForDeletionAfterTheAccountEndedStays)
{
    // The failures it drives are logged where they are handled.
    const quorvane::testing::ExpectedWarning expectedWarning(QStringLiteral("customerSearchTokenFill failed: the owner of this work went"), false);
    const QString acme = addCustomer("Acme Logistics", "BG123456789");
    auto window = testing::makeWindow(QSize(1200, 760));
    CustomersScreen* screen = open(window.get());
    CustomerRowsView* rows = shownRows(screen, 1);
    ASSERT_TRUE(rows);
    clickAt(rows, rows->buttonRect(rowOf(rows, acme), CustomerRowsView::Button::remove).center());
    // Guarded, because the click may close the question and delete the button with it; the pointer
    // then turns null, which the wait below accepts as closed.
    QPointer<QPushButton> confirm = visibleButton(window.get(), "customerDeleteConfirm");
    ASSERT_TRUE(confirm);
    // The listener goes first because it belongs to the container. From here on the page and its
    // open question are still on screen while the account they were opened for is gone, and
    // confirming must neither crash nor reach the backend.
    subscription.reset();
    account.reset();
    click(confirm);
    ASSERT_TRUE(eventually([&] { return !confirm || !confirm->isVisible(); }));
    // A deletion the answer started would have reached the backend by now.
    QTest::qWait(300);
    EXPECT_EQ(seed.value(u"select is_deleted::text from public.customers where id = $1"_qs, Json::array({acme.toStdString()})),
              u"false"_qs);
}

TEST_F(CustomersScreenTest, ListPanelSheetAndSwipeDelete)
{
    const QString acme = addCustomer("Acme Логистик", "BG123456789", "office@acme.bg", "+359 88 123 4567", "Sofia, Vitosha 1");
    addCustomer("Beta Cargo", "RO1234567");
    // Between the borders of 600 and 900, where the page is a list without a pane beside it and a
    // profile opens in a sheet.
    auto window = testing::makeWindow(QSize(800, 700));
    CustomersScreen* screen = open(window.get());
    ASSERT_TRUE(eventually([&] { return screen->currentLayout() == CustomersLayout::list; }));
    CustomerRowsView* rows = nullptr;
    const auto shownRows = [&](int count) {
        return eventually([&] {
            rows = visibleRows(screen);
            return rows && rows->rowsModel()->rowCount() == count;
        }, 15000);
    };
    ASSERT_TRUE(shownRows(2));
    // The search field must share the rows' parent: it is part of the list panel in this layout
    // too.
    ASSERT_NE(rows->parentWidget()->findChild<CustomerSearchField*>(), nullptr);

    // A tap shows the profile in a sheet, pictured in each theme and language as it opens there.
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        const QString title = suffix.endsWith(u"en") ? u"Customers"_qs : u"Клиенти"_qs;
        ASSERT_TRUE(eventually([&] {
            for (QLabel* label : screen->findChildren<QLabel*>(u"customersTitle"_qs))
                if (label->isVisible() && label->text() == title)
                    return true;
            return false;
        }));
        // The switch of theme rebuilt the page, so this wait is also what points `rows` at the new
        // view before it is clicked.
        ASSERT_TRUE(shownRows(2));
        clickAt(rows, rows->visualRect(rows->rowsModel()->index(rowOf(rows, acme))).center());
        QWidget* sheet = nullptr;
        // Sheets of earlier rounds may still be around, hidden. The contact section is awaited
        // too, since a sheet can be visible before its content is.
        ASSERT_TRUE(eventually([&] {
            sheet = nullptr;
            for (QWidget* candidate : window->findChildren<QWidget*>(u"customerDetailsSheet"_qs))
                if (candidate->isVisible())
                    sheet = candidate;
            return sheet && sheet->findChild<QWidget*>(u"customerSheetContact"_qs);
        }));
        EXPECT_EQ(sheet->findChild<QWidget*>(u"customerSheetBusiness"_qs) != nullptr, true);
        EXPECT_TRUE(window->grab().save(QDir(testing::screenshotDir()).filePath(u"customer-details-sheet-"_qs + suffix + u".png"_qs)));
        // Each round has to end with its sheet closed, because the next one takes whichever sheet
        // is visible. The guard covers the case that closing also deletes it.
        QPointer<QWidget> closing(sheet);
        QTest::keyClick(sheet, Qt::Key_Escape);
        ASSERT_TRUE(eventually([&] { return !closing || !closing->isVisible(); }));
    });

    // The sheet opens at 65 % of the window and is dragged between 95 % and 20 %, where it closes.
    {
        clickAt(rows, rows->visualRect(rows->rowsModel()->index(rowOf(rows, acme))).center());
        QWidget* sheet = testing::eventuallyShown(u"customerDetailsSheet"_qs);
        ASSERT_NE(sheet, nullptr);
        auto* panel = sheet->findChild<QWidget*>(u"bottomSheetPanel"_qs);
        ASSERT_TRUE(panel);
        const int full = sheet->height();
        // The product is cut to whole pixels, and the limits below are computed the same way;
        // rounding in one place and cutting in the other could differ by a pixel.
        EXPECT_EQ(panel->height(), int(full * 0.65));
        // Presses 4 pixels below the panel's top edge, where the sheet is gripped, and moves by
        // `by` pixels, upwards when negative. The events are sent directly and handled before the
        // call returns, so the panel's height can be read right after it.
        const auto drag = [&](int by) {
            const QPoint start(panel->geometry().center().x(), panel->geometry().top() + 4);
            const QPoint end = start + QPoint(0, by);
            QMouseEvent press(QEvent::MouseButtonPress, start, sheet->mapToGlobal(start), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(sheet, &press);
            QMouseEvent move(QEvent::MouseMove, end, sheet->mapToGlobal(end), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(sheet, &move);
            QMouseEvent release(QEvent::MouseButtonRelease, end, sheet->mapToGlobal(end), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(sheet, &release);
        };
        drag(-full);
        EXPECT_EQ(panel->height(), int(full * 0.95)) << "never above 95 %";
        // Half the sheet's height further down from 95 % leaves about 45 %, between the two
        // limits, and the panel has to stay there. Both terms are cut separately, just as the two
        // drags were.
        drag(int(full * 0.5));
        EXPECT_EQ(panel->height(), int(full * 0.95) - int(full * 0.5)) << "no snapping";
        QPointer<QWidget> closing(sheet);
        // From 45 % a pull by the full height goes far below the 20 % limit, which closes the
        // sheet instead of leaving a sliver.
        drag(full);
        ASSERT_TRUE(eventually([&] { return !closing || !closing->isVisible(); })) << "dragged down to 20 % it closes";
    }

    // A swipe towards the start asks once, then deletes and says so.
    ASSERT_TRUE(shownRows(2));
    swipe(rows->viewport(), rows->visualRect(rows->rowsModel()->index(rowOf(rows, acme))));
    click(visibleButton(window.get(), "customerDeleteConfirm"));
    // The database is asked repeatedly, because the confirmation returns before the deletion has
    // reached the backend.
    ASSERT_TRUE(eventually([&] {
        return seed.value(u"select is_deleted::text from public.customers where id = $1"_qs, Json::array({acme.toStdString()}))
            == u"true"_qs;
    }, 15000));
    ASSERT_TRUE(shownRows(1)) << (rows ? rows->rowsModel()->rowCount() : -1) << " rows, list of "
                              << account->read(customersListProvider).value().size();
    // Labels are searched by text across the whole window, since the message is shown over the
    // page and not inside it.
    EXPECT_TRUE(eventually([&] {
        for (QLabel* label : window->findChildren<QLabel*>())
            if (label->isVisible() && label->text() == u"Acme Логистик deleted"_qs)
                return true;
        return false;
    }));
}

TEST_F(CustomersScreenTest, CompactCardsActionsLinksAndSwipe)
{
    const QString acme = addCustomer("alpha Логистик", "BG123456789", "office@acme.bg", "+359 (88) 123-4567", "Sofia, Vitosha 1");
    addCustomer("Zeta Cargo", "RO1234567");
    addCustomer("Жеко Транс", "BG999999999");
    // In place before anything is clicked, so that no link leaves the test. `opened` refers to the
    // list inside `links` and grows with each link followed.
    testing::UrlCapture links({u"mailto"_qs, u"tel"_qs, u"geo"_qs});
    QList<QUrl>& opened = links.opened;

    auto window = testing::makeWindow(QSize(420, 800));
    CustomersScreen* screen = open(window.get());
    // Waits for the built cards as well as for the layout, because the compact page exists before
    // its customers have arrived.
    ASSERT_TRUE(eventually([&] { return screen->compactScreen() && screen->compactScreen()->builtCards() == 3; }));
    CompactCustomersScreen* compact = screen->compactScreen();
    ItemListView* cards = compact->cardList();
    ASSERT_TRUE(eventually([&] { return compact->cardsModel()->rowCount() == 3 && cards->isVisible(); }));
    // By character code, as in the sorting rules above: the capital Z comes before the small a,
    // and Cyrillic comes last. "Zeta Cargo" in row 0 is also the customer that has neither phone
    // nor e-mail.
    EXPECT_EQ(compact->cardsModel()->customerAt(0).name, u"Zeta Cargo"_qs);
    EXPECT_EQ(compact->cardsModel()->customerAt(1).name, u"alpha Логистик"_qs);
    EXPECT_EQ(compact->cardsModel()->customerAt(2).name, u"Жеко Транс"_qs);
    EXPECT_TRUE(cards->areaRect(compact->cardsModel()->index(0), CustomerCardDelegate::call).isEmpty()) << "no phone, no call action";
    EXPECT_TRUE(cards->areaRect(compact->cardsModel()->index(0), CustomerCardDelegate::email).isEmpty());
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        // The page takes the theme and language once its deferred rebuild ran.
        const QString title = suffix.endsWith(u"en") ? u"Customers"_qs : u"Клиенти"_qs;
        ASSERT_TRUE(eventually([&] {
            bool titled = false;
            for (QLabel* label : compact->findChildren<QLabel*>())
                titled = titled || (label->isVisible() && label->text() == title);
            // A predicate that accepts any customer: the title alone could be right while the
            // rebuilt list is still empty.
            return titled && visibleCard(compact, [](const Customer&) { return true; }).isValid();
        }));
        EXPECT_TRUE(window->grab().save(QDir(testing::screenshotDir()).filePath(u"customers-compact-"_qs + suffix + u".png"_qs)));
    });

    // The card's call button and the actions sheet's entries open their links.
    QModelIndex alpha = visibleCard(compact, [&](const Customer& c) { return c.id == acme; });
    ASSERT_TRUE(alpha.isValid());
    // A copy, since the index and its row are good only until the list reloads, while the customer
    // is used again after several rebuilds.
    const Customer alphaCustomer = compact->cardsModel()->customerAt(alpha.row());
    click(cards, alpha, CustomerCardDelegate::call);
    ASSERT_EQ(opened.size(), 1);
    // The stored "+359 (88) 123-4567" is dialled without its blanks, brackets and hyphen.
    EXPECT_EQ(opened.back(), QUrl(u"tel:+359881234567"_qs));
    compact->showActions(alphaCustomer);
    QWidget* actions = nullptr;
    ASSERT_TRUE(eventually([&] { return (actions = window->findChild<QWidget*>(u"customerActionsSheet"_qs)) && actions->isVisible(); }));
    // The sheet grows to the actions added to it: each shows whole, without scrolling.
    auto* actionsScroll = actions->findChild<QScrollArea*>();
    ASSERT_NE(actionsScroll, nullptr);
    auto* lastAction = child<QPushButton>(actions, "customerActionDelete");
    // Shown whole means that the scroll area is at least as high as its content asks for and has
    // no scroll bar. Checking the last entry matters most, as it is the first to fall below the
    // edge when the sheet does not grow.
    EXPECT_TRUE(eventually([&] {
        return lastAction->isVisible() && actionsScroll->height() >= actionsScroll->widget()->sizeHint().height()
            && !actionsScroll->verticalScrollBar()->isVisible();
    })) << actionsScroll->height() << " px of " << actionsScroll->widget()->sizeHint().height();
    testing::expectButtonsWhole(actions);
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        QCoreApplication::processEvents();
        EXPECT_TRUE(window->grab().save(QDir(testing::screenshotDir()).filePath(u"customer-actions-sheet-"_qs + suffix + u".png"_qs)));
        // The sheet stays open across the switch: its entries take the new theme and language
        // (built in the light theme, they kept its dark text on the dark sheet).
        const AppTheme& theme = themeOf(actions);
        const auto* view = child<QPushButton>(actions, "customerActionView");
        // The colour is read from the icon itself: an icon is painted once in a given colour, so
        // it keeps the old one unless it is made again for the new theme.
        EXPECT_EQ(testing::iconInk(view->icon()), theme.scheme.onSurface.rgb()) << qPrintable(suffix);
        EXPECT_EQ(testing::iconInk(lastAction->icon()), theme.scheme.error.rgb()) << qPrintable(suffix);
        EXPECT_EQ(view->text(), AppStrings::of(actions)(commonTexts::viewDetails)) << qPrintable(suffix);
        EXPECT_EQ(child<QPushButton>(actions, "customerActionPhone")->text(),
                  AppStrings::of(actions)(commonTexts::phone) + u": +359 (88) 123-4567"_qs)
            << qPrintable(suffix);
    });
    EXPECT_EQ(child<QPushButton>(actions, "customerActionEmail")->text(), u"Email: office@acme.bg"_qs);
    click(child<QPushButton>(actions, "customerActionEmail"));
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened.back(), QUrl(u"mailto:office@acme.bg"_qs));
    compact->showActions(alphaCustomer);
    // The sheet was opened a second time for this entry, and the one before may still exist
    // hidden, so the visible button is taken instead of the first of that name.
    click(visibleButton(window.get(), "customerActionMaps"));
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened.back().scheme(), u"geo"_qs);
    EXPECT_TRUE(opened.back().toString().contains(u"Vitosha"_qs));

    // A customer without phone and address has neither entry.
    const QModelIndex zeta = visibleCard(compact, [](const Customer& c) { return c.name.startsWith(u"Zeta"); });
    ASSERT_TRUE(zeta.isValid());
    compact->showActions(compact->cardsModel()->customerAt(zeta.row()));
    // The newest sheet is the last child of that name. Its Delete entry is awaited because the
    // checks below look for entries that are absent, and they would pass just as well on a sheet
    // not yet filled.
    ASSERT_TRUE(eventually([&] {
        const QList<QWidget*> sheet = window->findChildren<QWidget*>(u"customerActionsSheet"_qs);
        return !sheet.isEmpty() && sheet.back()->isVisible() && sheet.back()->findChild<QPushButton*>(u"customerActionDelete"_qs);
    }));
    QWidget* zetaSheet = window->findChildren<QWidget*>(u"customerActionsSheet"_qs).back();
    EXPECT_EQ(zetaSheet->findChild<QPushButton*>(u"customerActionPhone"_qs), nullptr);
    EXPECT_EQ(zetaSheet->findChild<QPushButton*>(u"customerActionMaps"_qs), nullptr);
    EXPECT_EQ(zetaSheet->findChild<QPushButton*>(u"customerActionEmail"_qs), nullptr) << "an empty e-mail has no entry";
    QTest::keyClick(zetaSheet, Qt::Key_Escape);

    // The card's swipe asks once; confirmed, the customer is deleted without a second question.
    alpha = visibleCard(compact, [&](const Customer& c) { return c.id == acme; });
    ASSERT_TRUE(alpha.isValid());
    // The swipe goes over the card's body area and not the whole item, so that it starts on the
    // card itself.
    swipe(cards->viewport(), cards->areaRect(alpha, ItemDelegate::body));
    click(visibleButton(window.get(), "customerDeleteConfirm"));
    // The page has to drop the card by reading its list again; the flag in the database is looked
    // at afterwards.
    ASSERT_TRUE(eventually([&] { return compact->builtCards() == 2; }, 15000));
    EXPECT_EQ(seed.value(u"select is_deleted::text from public.customers where id = $1"_qs, Json::array({acme.toStdString()})),
              u"true"_qs);
}

TEST_F(CustomersScreenTest, AddOnceEvenWhenClickedTwiceThenDelete)
{
    auto window = testing::makeWindow(QSize(1200, 760));
    CustomersScreen* screen = open(window.get());
    click(child<QPushButton>(screen, "addCustomerButton"));
    CustomerFormDialog* form = nullptr;
    ASSERT_TRUE(eventually([&] { return (form = window->findChild<CustomerFormDialog*>()) && form->isVisible(); }));
    EXPECT_EQ(form->windowTitle(), u"Add Customer"_qs) << "its own text, not another dialog's of the same name";

    // The checks come first: nothing is written.
    click(child<QPushButton>(form, "customerFormSubmit"));
    // Name and e-mail are both reported after one press: the form does not stop at the first
    // failing field.
    EXPECT_EQ(child<QLabel>(form, "customerNameFieldError")->text(), u"Please enter customer name"_qs);
    EXPECT_EQ(child<QLabel>(form, "customerEmailFieldError")->text(), u"Please enter email"_qs);
    EXPECT_FALSE(child<QLabel>(form, "customerPhoneFieldError")->isVisible()) << "an empty phone passes";
    // Above 900 px of window: two columns, the VAT number beside the name.
    const auto at = [&](const char* name) { return child<QWidget>(form, name)->mapTo(form, QPoint()); };
    // The fields may have different parents, so their positions are compared in the form's
    // coordinates. An equal y and a greater x mean the same row, to the right.
    EXPECT_EQ(at("customerVatField").y(), at("customerNameField").y());
    EXPECT_GT(at("customerVatField").x(), at("customerNameField").x());
    // Typed key by key, so the filter runs for each character: "a", "b" and "c" never appear and
    // the digits after them go on at the cursor. The VAT number below goes through its own filter
    // in the same way, losing its blank and hyphen and gaining capitals.
    QTest::keyClicks(child<QLineEdit>(form, "customerPhoneField"), u"+359 (88) abc123"_qs);
    EXPECT_EQ(child<QLineEdit>(form, "customerPhoneField")->text(), u"+359 (88) 123"_qs);
    // The blanks around the name are deliberate: the row read back at the end must hold "Gamma
    // Freight" without them.
    QTest::keyClicks(child<QLineEdit>(form, "customerNameField"), u"  Gamma Freight "_qs);
    QTest::keyClicks(child<QLineEdit>(form, "customerEmailField"), u"office@gamma.bg"_qs);
    EXPECT_FALSE(child<QLabel>(form, "customerNameFieldError")->isVisible()) << "a message goes once its field changes";
    EXPECT_FALSE(child<QLabel>(form, "customerEmailFieldError")->isVisible());
    QTest::keyClicks(child<QLineEdit>(form, "customerVatField"), u"bg 2034-56789"_qs);
    EXPECT_EQ(child<QLineEdit>(form, "customerVatField")->text(), u"BG203456789"_qs);
    QTest::keyClicks(child<QLineEdit>(form, "customerMolField"), u"Georgi Georgiev"_qs);

    // The form reads its texts when it is built: one per theme and language for the pictures.
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        // A separate dialog for each picture, with no customer to edit. The one being filled in
        // stays open behind it and keeps what was typed.
        CustomerFormDialog picture(*account, std::nullopt, window.get());
        picture.show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(picture.grab().save(QDir(testing::screenshotDir()).filePath(u"customer-form-"_qs + suffix + u".png"_qs)));
    });
    auto* submit = child<QPushButton>(form, "customerFormSubmit");
    // A create that fails keeps the dialog open with the reason and Add enabled again; nothing is stored.
    seed.fault({{"kind", "error"}, {"method", "POST"}, {"path", "/rest/v1/customers"}, {"code", "42501"}});
    click(submit);
    // The button alone would not do as a sign of the end, since it is enabled before the click
    // too; the visible message tells that the attempt is over.
    ASSERT_TRUE(eventually([&] { return submit->isEnabled() && child<QLabel>(form, "customerFormError")->isVisible(); }, 15000));
    EXPECT_EQ(child<QLabel>(form, "customerFormError")->text(), u"Error: Failed to get customer ID"_qs);
    EXPECT_TRUE(form->isVisible());
    seed.clearFaults();
    EXPECT_EQ(seed.value(u"select count(*)::text from public.customers where company_id = $1"_qs,
                         Json::array({companyId.toStdString()})), u"0"_qs);
    // The failure stays in the shared state, and the next press has to start a new attempt from
    // there.
    EXPECT_EQ(account->read(customerActionsProvider).state().kind, CustomerActionState::Kind::failed);

    // The first click has to disable the button before it returns. The second then lands on a
    // disabled button, which ignores it, and the count below finds one customer. Were the button
    // disabled later, both clicks would save.
    click(submit);
    EXPECT_FALSE(submit->isEnabled()) << child<QLabel>(form, "customerFormError")->text().toStdString();
    click(submit);
    // The dialog closes itself once the save succeeds and may be deleted then, so it is watched
    // through a guarded pointer.
    QPointer<CustomerFormDialog> closing(form);
    ASSERT_TRUE(eventually([&] { return !closing || !closing->isVisible(); }, 15000));
    EXPECT_EQ(seed.value(u"select count(*)::text from public.customers where company_id = $1"_qs,
                         Json::array({companyId.toStdString()})), u"1"_qs);
    EXPECT_EQ(seed.value(u"select name || '|' || current_mol from public.customers where company_id = $1"_qs,
                         Json::array({companyId.toStdString()})), u"Gamma Freight|Georgi Georgiev"_qs);

    // The saved customer becomes the selected one.
    ASSERT_TRUE(eventually([&] { return screen->selection() && screen->selection()->name == u"Gamma Freight"_qs; }, 15000));
    click(visibleButton(window.get(), "customerDeleteButton"));
    click(visibleButton(window.get(), "customerDeleteConfirm"));
    ASSERT_TRUE(eventually([&] { return !screen->selection(); }, 15000));
    // Asked for by company and not by id, which works because this test has stored exactly one
    // customer.
    EXPECT_EQ(seed.value(u"select is_deleted::text from public.customers where company_id = $1"_qs,
                         Json::array({companyId.toStdString()})), u"true"_qs);
    ASSERT_TRUE(eventually([&] { return screen->findChild<QWidget*>(u"customersEmpty"_qs)->isVisible(); }, 15000));
}

} // namespace
} // namespace quorvane

namespace quorvane {
namespace {

// The list reads a page at a time from the backend, in each layout's order, and the next as its
// end comes into sight; a typed search is the backend's; customers written before the search kept
// tokens get them from the fill-in the page starts, whose progress the line over the list tells.
TEST_F(CustomersScreenTest, TheListReadsItsPagesAsItScrollsAndTellsTheSearchsFillIn)
{
    // The numbers are padded to three digits so that the order by name equals the order by number:
    // unpadded, "Customer 23" would stand next to "Customer 230". Together with the customer added
    // below there are 231, all written by SQL and so without search tokens.
    seed.exec(u"insert into public.customers (company_id, name, email, address) "
              "select $1, 'Customer ' || lpad(g::text, 3, '0'), '', 'Street ' || g from generate_series(1, 230) g"_qs,
              Json::array({companyId.toStdString()}));
    addCustomer("Zeta Логистик", "BG999000111", "zeta@example.bg", "+359 88 999 0001", "Varna, Port 7");
    // Counts in the database and not in the page, so the fill-in's result is checked independently
    // of the progress that it reports.
    const auto withTokens = [&] {
        return seed.value(u"select count(*) from app.customer_search_tokens where company_id = $1"_qs,
                          Json::array({companyId.toStdString()}))->toInt();
    };
    // The stores are held, so that the line stands still while it is looked at.
    seed.fault({{"kind", "delay"}, {"method", "POST"}, {"path", "/rest/v1/rpc/set_customer_search_tokens"},
                {"delay_ms", 5000}, {"times", -1}});

    auto window = testing::makeWindow(QSize(1200, 760));
    CustomersScreen* screen = open(window.get());
    // The page is built again when it takes the window's theme: the line is looked up anew.
    const auto fillLine = [&]() -> QString {
        for (auto* note : screen->findChildren<QWidget*>(u"customerTokenFillNote"_qs))
            if (note->isVisible())
                return note->findChild<QLabel*>(u"customerTokenFillText"_qs)->text();
        return {};
    };
    // The total is known before the first tokens are stored, and as the stores are held back the
    // count of finished customers stays at 0.
    ASSERT_TRUE(eventually([&] { return fillLine() == u"Preparing the search: 0 of 231 customers"_qs; }, 15000))
        << fillLine().toStdString();
    CustomerRowsView* rows = nullptr;
    const auto shownRows = [&](int count) {
        // Besides the count, the page must have stopped loading: scrolling while a read is still
        // under way might not ask for the next page.
        return eventually([&] {
            rows = visibleRows(screen);
            return rows && rows->rowsModel()->rowCount() == count && !screen->pages()->isLoading();
        }, 15000);
    };
    ASSERT_TRUE(shownRows(CustomerListPages::kPage));
    EXPECT_EQ(rows->rowsModel()->customerAt(0).name, u"Zeta Логистик"_qs);
    EXPECT_EQ(rows->rowsModel()->customerAt(1).name, u"Customer 230"_qs) << "by name, descending";
    // The number of all customers is not known yet, so the label gives what has been read with a
    // plus sign. It becomes exact, "231 total", once the last page is in.
    EXPECT_EQ(child<QLabel>(screen, "customersCount")->text(), u"100+ total"_qs);
    testing::saveThemedPictures(window.get(), u"customers-token-fill"_qs);
    // The line is translated while it stands, with the same figures. The language is set back
    // afterwards, because later checks expect English.
    AppStrings::setScope(window.get(), Language::bulgarian);
    EXPECT_TRUE(eventually([&] { return fillLine() == u"Подготовка на търсенето: 0 от 231 клиента"_qs; }))
        << fillLine().toStdString();
    AppStrings::setScope(window.get(), Language::english);

    // Moving the bar to its end brings the end of the list into sight, which is what asks for the
    // next page. The maximum grows with each page, so it is read anew each time.
    const auto scrollToEnd = [&] {
        rows = visibleRows(screen);
        rows->verticalScrollBar()->setValue(rows->verticalScrollBar()->maximum());
    };
    scrollToEnd();
    ASSERT_TRUE(shownRows(2 * CustomerListPages::kPage));
    scrollToEnd();
    // Two full pages of 100 and a last one of 31. The short page is the end, so `hasMore` must now
    // be false.
    ASSERT_TRUE(shownRows(231));
    EXPECT_FALSE(screen->pages()->hasMore());
    EXPECT_EQ(child<QLabel>(screen, "customersCount")->text(), u"231 total"_qs);
    QStringList names;
    for (int i = 0; i < rows->rowsModel()->rowCount(); ++i)
        names << rows->rowsModel()->customerAt(i).name;
    // Names are unique here, so 231 different ones in 231 rows mean that no customer was repeated,
    // and therefore none skipped, where one page ends and the next begins.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), 231) << "every customer once";

    // Searched on the backend by an encrypted column, while the customers still have no tokens
    // and after the fill-in gave them some.
    QLineEdit* search = nullptr;
    for (auto* field : screen->findChildren<QLineEdit*>(u"customerSearchField"_qs))
        if (field->isVisible())
            search = field;
    ASSERT_TRUE(search);
    // Set in capitals against the stored "Varna, Port 7". The tokens are still held back at this
    // point, so the customer has to be found without them.
    search->setText(u"PORT 7"_qs);
    ASSERT_TRUE(shownRows(1));
    EXPECT_EQ(rows->rowsModel()->customerAt(0).name, u"Zeta Логистик"_qs);
    // Lets the held stores through. The line disappears when the fill-in is done, and by then each
    // of the 231 customers must have its row of tokens.
    seed.clearFaults();
    EXPECT_TRUE(eventually([&] { return fillLine().isEmpty(); }, 30000));
    EXPECT_EQ(withTokens(), 231);
    // Matches part of the address: "Street 23" and "Street 230" both contain it, and no other
    // number up to 230 begins with 23. In descending order 230 comes before 023.
    search->setText(u"street 23"_qs);
    ASSERT_TRUE(shownRows(2));
    EXPECT_EQ(rows->rowsModel()->customerAt(0).name, u"Customer 230"_qs);
    EXPECT_EQ(rows->rowsModel()->customerAt(1).name, u"Customer 023"_qs);

    // The compact cards: by name ascending, read further as they scroll.
    search->clear();
    // Below 600 the same page turns into the compact cards. The search was cleared first, or they
    // would list the two matches alone.
    window->resize(420, 760);
    CompactCustomersScreen* compact = nullptr;
    ASSERT_TRUE(eventually([&] {
        compact = screen->compactScreen();
        return compact && compact->cardList()->isVisible() && compact->builtCards() == CustomerListPages::kPage
            && !compact->pages()->isLoading();
    }, 15000));
    // The opposite order from the table's, so this cannot be the first page read earlier turned
    // round: that page ran from Zeta down and did not contain Customer 001.
    EXPECT_EQ(compact->cardsModel()->customerAt(0).name, u"Customer 001"_qs);
    compact->cardList()->verticalScrollBar()->setValue(compact->cardList()->verticalScrollBar()->maximum());
    EXPECT_TRUE(eventually([&] { return compact->builtCards() == 2 * CustomerListPages::kPage; }, 15000));
}

} // namespace
} // namespace quorvane
