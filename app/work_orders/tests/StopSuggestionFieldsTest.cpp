// The company-name and address inputs of a stop against the local backend and the fake place
// search: what they offer on focus and while typing, literal matching of typed text, choices and
// what they report, stale answers, typed coordinates, and pictures of both lists in both themes
// and languages.

#include "core/auth/AuthProviders.h"
#include "core/backend/AuthClient.h"
#include "core/runtime/FutureProvider.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/SuggestionOverlay.h"
#include "partners/api/PlacesProviders.h"
#include "partners/tests/PartnersAccountTest.h"
#include "testing/FakeHttpServer.h"
#include "testing/RunTask.h"
#include "testing/fakes/PlacesFake.h"
#include "work_orders/ui/AddressSearchField.h"
#include "work_orders/ui/StopSuggestionFields.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QUuid>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::eventually;
using testing::kTestPassword;
using testing::runTask;
using Json = nlohmann::json;

class StopSuggestionFieldsTest : public testing::PartnersAccountTest {
protected:
    void SetUp() override { signIn(u"Stop Suggestions"_qs, u"stops"_qs); }

    // `id` is the entry's own when given, a new one otherwise.
    QString addEntry(const char* company, const char* address, const char* lastUsed, int usage = 1, const QString& id = {})
    {
        return *seed.value(u"insert into public.addresses (id, company_id, company_name, address, lat, lng, place_id, "
                           "usage_count, last_used_at) values (coalesce($6::uuid, gen_random_uuid()), $1, $2, $3, "
                           "42.6977, 23.3219, 'book-place', $4, $5) returning id"_qs,
                           Json::array({companyId.toStdString(), company, address, usage, lastUsed,
                                        id.isEmpty() ? Json() : Json(id.toStdString())}));
    }

    QString addCustomer(const char* name)
    {
        return *seed.value(u"insert into public.customers (company_id, name) values ($1, $2) returning id"_qs,
                           Json::array({companyId.toStdString(), name}));
    }

    void addSaved(const QString& customer, const char* address, const char* locationCompany, int usage)
    {
        seed.exec(u"insert into public.customer_saved_addresses (customer_id, company_id, address, lat, lng, "
                  "location_company_name, usage_count) values ($1, $2, $3, 42.1, 24.7, $4, $5)"_qs,
                  Json::array({customer.toStdString(), companyId.toStdString(), address,
                               locationCompany ? Json(locationCompany) : Json(), usage}));
    }

    // A window with the field and a second input to move the focus to.
    template<typename Field>
    Field* open(std::unique_ptr<QWidget>& window, QLineEdit*& other, Language language = Language::english)
    {
        window = testing::makeWindow(QSize(480, 460), language);
        window->setObjectName(u"stopFieldsWindow"_qs);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(16, 16, 16, 16);
        auto* field = new Field(*account, window.get());
        layout->addWidget(field);
        other = new QLineEdit(window.get());
        other->setObjectName(u"otherInput"_qs);
        layout->addWidget(other);
        layout->addStretch();
        window->setAutoFillBackground(true);
        window->show();
        QApplication::setActiveWindow(window.get());
        return field;
    }

    static QStringList rowTitles(SuggestionOverlay* overlay, const char* rowName)
    {
        QStringList out;
        if (!overlay)
            return out;
        for (QWidget* row : overlay->findChildren<QWidget*>(QString::fromLatin1(rowName)))
            if (!row->isHidden())
                out << testing::toolTipText(row->findChild<QLabel*>(u"suggestionTitle"_qs));
        return out;
    }

    static QStringList headers(SuggestionOverlay* overlay)
    {
        QStringList out;
        if (!overlay)
            return out;
        for (QLabel* label : overlay->findChildren<QLabel*>(u"suggestionHeaderText"_qs))
            if (!label->parentWidget()->isHidden())
                out << label->text();
        return out;
    }

    static void clickRow(SuggestionOverlay* overlay, const char* rowName, int index)
    {
        ASSERT_NE(overlay, nullptr);
        QList<QWidget*> rows;
        for (QWidget* row : overlay->findChildren<QWidget*>(QString::fromLatin1(rowName)))
            if (!row->isHidden())
                rows << row;
        ASSERT_LT(index, rows.size());
        QTest::mouseClick(rows[index], Qt::LeftButton, Qt::NoModifier, rows[index]->rect().center());
    }

    template<typename Field>
    void typeAndWait(Field* field, const QString& text)
    {
        const int before = field->searchesFinished();
        field->input()->clear();
        QTest::keyClicks(field->input(), text);
        ASSERT_TRUE(eventually([&] { return field->searchesFinished() > before && !field->isLoading(); }));
    }

    void picture(QWidget* window, const QString& name, const std::function<void()>& reopen)
    {
        for (bool dark : {false, true}) {
            for (Language language : {Language::english, Language::bulgarian}) {
                const AppTheme theme = dark ? buildDarkTheme() : buildLightTheme();
                QApplication::setPalette(theme.qpalette());
                applyTheme(theme, window);
                window->setStyleSheet(window->styleSheet() + u"QWidget#stopFieldsWindow { background: %1; }"_qs.arg(
                                                                  cssColor(theme.scheme.surface)));
                AppStrings::setScope(window, language);
                reopen();
                EXPECT_TRUE(window->grab().save(QDir(testing::screenshotDir())
                                                    .filePath(u"%1-%2-%3.png"_qs.arg(
                                                        name, dark ? u"dark"_qs : u"light"_qs,
                                                        language == Language::english ? u"en"_qs : u"bg"_qs))));
            }
        }
        QApplication::setPalette(buildLightTheme().qpalette());
        applyTheme(buildLightTheme(), window);
        AppStrings::setScope(window, Language::english);
    }

};

TEST_F(StopSuggestionFieldsTest, CompanyNameOffersSavedCompaniesAndReportsTheChoice)
{
    addEntry("Acme Logistics", "Old depot 1, Sofia", "2026-01-01T00:00:00Z", 5);
    addEntry("Acme Logistics", "New depot 2, Sofia", "2026-06-01T00:00:00Z", 1);
    addEntry("Globex", "Industrial zone 4, Plovdiv", "2026-05-01T00:00:00Z", 3);
    // Two entries used as much and as lately, which the read gives in the order of their ids: the
    // id that sorts first goes to the name that sorts last, so that only their names order them.
    QStringList ids{QUuid::createUuid().toString(QUuid::WithoutBraces), QUuid::createUuid().toString(QUuid::WithoutBraces)};
    ids.sort();
    addEntry("100% Fresh_Foods", "Market 9, Varna", "2026-04-01T00:00:00Z", 2, ids[0]);
    addEntry("100 Fresh Foods", "Market 10, Varna", "2026-04-01T00:00:00Z", 2, ids[1]);
    addEntry("Back\\slash Ltd", "Port 1, Burgas", "2026-03-01T00:00:00Z", 1);

    std::unique_ptr<QWidget> window;
    QLineEdit* other = nullptr;
    auto* field = open<CompanyNameSuggestField>(window, other);
    field->input()->setPlaceholderText(AppStrings::of(window.get())(stopFieldTexts::companyHint));
    QList<Address> chosen;
    QList<std::optional<QString>> edits;
    QObject::connect(field, &CompanyNameSuggestField::selected, [&](const Address& a) { chosen << a; });
    QObject::connect(field, &CompanyNameSuggestField::changed, [&](const std::optional<QString>& t) { edits << t; });

    // Focus on the empty input: one row per company, the one used last standing for Acme.
    field->input()->setFocus();
    ASSERT_TRUE(eventually([&] { return field->isOverlayShown(); }));
    EXPECT_EQ(headers(field->overlay()), QStringList{u"Saved Companies"_qs});
    QStringList offered;
    for (const Address& a : field->suggestions())
        offered << a.companyName;
    EXPECT_EQ(offered, (QStringList{u"Acme Logistics"_qs, u"Globex"_qs, u"100 Fresh Foods"_qs, u"100% Fresh_Foods"_qs,
                           u"Back\\slash Ltd"_qs}));
    EXPECT_EQ(field->suggestions().value(0).address, u"New depot 2, Sofia"_qs);

    picture(window.get(), u"stop-company-suggestions"_qs, [&] {
        field->input()->setPlaceholderText(AppStrings::of(window.get())(stopFieldTexts::companyHint));
        other->setFocus();
        ASSERT_TRUE(eventually([&] { return !field->isOverlayShown(); }));
        field->input()->setFocus();
        ASSERT_TRUE(eventually([&] { return field->isOverlayShown() && !field->isLoading(); }));
        // The header in the window's language.
        EXPECT_EQ(headers(field->overlay()), QStringList{AppStrings::of(window.get()).isEnglish() ? u"Saved Companies"_qs
                                                                                             : QString::fromUtf8("Запазени фирми")});
    });

    // Typed wildcards and the escape character match only themselves.
    struct Case {
        QString typed;
        QStringList companies;
    };
    const Case cases[] = {
        {u"%"_qs, {u"100% Fresh_Foods"_qs}},
        {u"_"_qs, {u"100% Fresh_Foods"_qs}},
        {u"h_F"_qs, {u"100% Fresh_Foods"_qs}},
        {u"\\"_qs, {u"Back\\slash Ltd"_qs}},
        {u"acme"_qs, {u"Acme Logistics"_qs}},
    };
    for (const Case& c : cases) {
        typeAndWait(field, c.typed);
        QStringList names;
        for (const Address& a : field->suggestions())
            names << a.companyName;
        EXPECT_EQ(names, c.companies) << c.typed.toStdString();
    }
    EXPECT_EQ(edits.last(), std::optional<QString>(u"acme"_qs));

    // A search with no result hides the list and leaves the text as typed.
    typeAndWait(field, u"Nobody"_qs);
    EXPECT_FALSE(field->isOverlayShown());
    EXPECT_EQ(field->input()->text(), u"Nobody"_qs);

    typeAndWait(field, u"Glob"_qs);
    ASSERT_TRUE(field->isOverlayShown());
    clickRow(field->overlay(), "companySuggestion", 0);
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0].companyName, u"Globex"_qs);
    EXPECT_EQ(chosen[0].address, u"Industrial zone 4, Plovdiv"_qs);
    EXPECT_EQ(field->input()->text(), u"Globex"_qs);
    EXPECT_FALSE(field->isOverlayShown());
    EXPECT_FALSE(field->input()->hasFocus());
}

TEST_F(StopSuggestionFieldsTest, CompanyNameDropsAnswersAfterChoiceOrFocusLoss)
{
    addEntry("Acme Logistics", "Depot 1", "2026-01-01T00:00:00Z");
    std::unique_ptr<QWidget> window;
    QLineEdit* other = nullptr;
    auto* field = open<CompanyNameSuggestField>(window, other);
    field->input()->setFocus();
    ASSERT_TRUE(eventually([&] { return field->isOverlayShown() && !field->isLoading(); }));
    const Address first = field->suggestions().first();

    // Choosing while a search runs: its answer is dropped and the list stays closed.
    int finished = field->searchesFinished();
    auto search = field->loadSuggestions(field->input()->text());
    field->chooseSuggestion(first);
    ASSERT_TRUE(eventually([&] { return field->searchesFinished() > finished; }));
    EXPECT_FALSE(field->isOverlayShown());
    EXPECT_TRUE(field->suggestions().isEmpty());

    // Tabbing out closes the list after a moment; coming back before that keeps it and searches.
    field->input()->setFocus();
    ASSERT_TRUE(eventually([&] { return field->isOverlayShown() && !field->isLoading(); }));
    finished = field->searchesFinished();
    other->setFocus();
    field->input()->setFocus();
    // Past the overlay's hide delay: with the focus kept it stays shown.
    QTest::qWait(CompanyNameSuggestField::kHideDelayMs + 100);
    EXPECT_TRUE(field->isOverlayShown());
    ASSERT_TRUE(eventually([&] { return field->searchesFinished() > finished; }));
    other->setFocus();
    EXPECT_TRUE(field->isOverlayShown());
    ASSERT_TRUE(eventually([&] { return !field->isOverlayShown(); }));
}

TEST_F(StopSuggestionFieldsTest, AddressFieldOffersCompanySavedAndSearchedPlaces)
{
    addEntry("Acme Logistics", "Old depot 1, Sofia", "2026-01-01T00:00:00Z");
    addEntry("Acme Logistics", "New depot 2, Sofia", "2026-06-01T00:00:00Z");
    addEntry("Globex", "Industrial zone 4, Plovdiv", "2026-05-01T00:00:00Z");
    const QString customer = addCustomer("Initech");
    const QString otherCustomer = addCustomer("Umbrella");
    addSaved(customer, "Vitosha warehouse, Sofia", nullptr, 2);
    addSaved(customer, "Industrial zone 4, Plovdiv", "Globex", 1);
    addSaved(otherCustomer, "Lake road 3, Varna", "Umbrella Varna", 7);

    std::unique_ptr<QWidget> window;
    QLineEdit* other = nullptr;
    auto* field = open<AddressSearchField>(window, other);
    QList<AddressSelection> places;
    QList<Address> entries;
    QList<CustomerSavedAddress> savedChoices;
    QObject::connect(field, &AddressSearchField::placeSelected, [&](const AddressSelection& s) { places << s; });
    QObject::connect(field, &AddressSearchField::addressBookEntrySelected, [&](const Address& a) { entries << a; });
    QObject::connect(field, &AddressSearchField::savedAddressSelected,
                     [&](const CustomerSavedAddress& s) { savedChoices << s; });

    // No company, no customer: the company's most used saved addresses, no search.
    field->input()->setFocus();
    ASSERT_TRUE(eventually([&] { return field->isOverlayShown(); }));
    EXPECT_EQ(headers(field->overlay()), QStringList{u"Saved Addresses"_qs});
    EXPECT_EQ(rowTitles(field->overlay(), "savedAddressSuggestion"),
              (QStringList{u"Lake road 3, Varna"_qs, u"Vitosha warehouse, Sofia"_qs, u"Industrial zone 4, Plovdiv"_qs}));
    QStringList badges;
    for (QLabel* badge : field->overlay()->findChildren<QLabel*>(u"suggestionBadge"_qs))
        badges << badge->text();
    EXPECT_EQ(badges, (QStringList{u"7x"_qs, u"2x"_qs})); // a count of 1 has none

    // Only predictions: no "Search Results" header.
    typeAndWait(field, u"Berlin"_qs);
    EXPECT_TRUE(headers(field->overlay()).isEmpty());
    EXPECT_EQ(rowTitles(field->overlay(), "placeSuggestion"), QStringList{u"Lagerstrasse 5, Berlin, Germany"_qs});

    // With the stop's company and customer: all three sections, the company's entries whatever
    // was typed.
    other->setFocus();
    field->setCompanyName(u"Acme Logistics"_qs);
    field->setCustomerId(customer);
    field->input()->setFocus();
    typeAndWait(field, u"Vitosha"_qs);
    EXPECT_EQ(headers(field->overlay()),
              (QStringList{u"Other Acme Logistics Addresses"_qs, u"Saved Addresses"_qs, u"Search Results"_qs}));
    EXPECT_EQ(rowTitles(field->overlay(), "companyAddressSuggestion"),
              (QStringList{u"New depot 2, Sofia"_qs, u"Old depot 1, Sofia"_qs}));
    EXPECT_EQ(rowTitles(field->overlay(), "savedAddressSuggestion"), QStringList{u"Vitosha warehouse, Sofia"_qs});
    EXPECT_FALSE(rowTitles(field->overlay(), "placeSuggestion").isEmpty());

    // Refocusing shows the lists held, in the theme and language of the moment.
    picture(window.get(), u"stop-address-suggestions"_qs, [&] {
        field->input()->setPlaceholderText(AppStrings::of(window.get())(stopFieldTexts::addressHint));
        other->setFocus();
        ASSERT_TRUE(eventually([&] { return !field->isOverlayShown(); }));
        field->input()->setFocus();
        ASSERT_TRUE(eventually([&] { return field->isOverlayShown(); }));
    });
    EXPECT_TRUE(places.isEmpty() && entries.isEmpty() && savedChoices.isEmpty());

    // A saved address that is also in the address book reports the entry, then the place.
    ASSERT_TRUE(field->input()->hasFocus());
    typeAndWait(field, u"zone 4"_qs);
    clickRow(field->overlay(), "savedAddressSuggestion", 0);
    ASSERT_TRUE(eventually([&] { return !places.isEmpty(); }));
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].companyName, u"Globex"_qs);
    EXPECT_TRUE(savedChoices.isEmpty());
    EXPECT_EQ(places.last(), (AddressSelection{u"Industrial zone 4, Plovdiv"_qs, QString(), 42.1, 24.7, std::nullopt, false}));
    EXPECT_FALSE(field->isOverlayShown());
    EXPECT_FALSE(field->input()->hasFocus());

    // A prediction: its text at once, the formatted address with its postal code and the
    // position once the details are in.
    places.clear();
    entries.clear();
    field->input()->setFocus();
    typeAndWait(field, u"Vitosha"_qs);
    clickRow(field->overlay(), "placeSuggestion", 0);
    ASSERT_TRUE(eventually([&] { return !places.isEmpty(); }));
    ASSERT_EQ(places.size(), 1);
    EXPECT_EQ(places[0].placeId, u"fake-vitosha-1"_qs);
    EXPECT_TRUE(places[0].description.contains(u"1000"_qs)) << places[0].description.toStdString();
    EXPECT_EQ(places[0].lat, 42.6951);
    EXPECT_EQ(places[0].countryCode, u"BG"_qs);
    EXPECT_EQ(field->input()->text(), places[0].description);
    EXPECT_FALSE(field->isOverlayShown());

    // An entry of the company: the entry and its place.
    places.clear();
    field->input()->setFocus();
    typeAndWait(field, u"x"_qs);
    clickRow(field->overlay(), "companyAddressSuggestion", 1);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].address, u"Old depot 1, Sofia"_qs);
    ASSERT_EQ(places.size(), 1);
    EXPECT_EQ(places[0], (AddressSelection{u"Old depot 1, Sofia"_qs, u"book-place"_qs, 42.6977, 23.3219, std::nullopt, false}));
}

// The focus handed on and straight back while typing (as a rebuild of the form around the field
// does) leaves the typed search owed: it runs, whether it was still waiting for the typing to end
// or already asked; the lists then are those of the typed text.
TEST_F(StopSuggestionFieldsTest, AddressFieldSearchesTheTypedTextWhenTheFocusComesBack)
{
    std::unique_ptr<QWidget> window;
    QLineEdit* other = nullptr;
    auto* field = open<AddressSearchField>(window, other);
    const struct {
        const char* name;
        const char* typed;
        bool asked; // the focus goes while the search waits for its answer
    } cases[] = {
        {"while the typing's wait runs", "Berlin", false},
        {"while the search runs", "Vitosha", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        other->setFocus();
        ASSERT_TRUE(eventually([&] { return !field->isOverlayShown(); }));
        field->input()->clear();
        field->input()->setFocus();
        ASSERT_TRUE(eventually([&] { return field->input()->hasFocus() && !field->isLoading(); }));
        if (c.asked)
            seed.fault({{"kind", "delay"}, {"method", "GET"}, {"path", "/rest/v1/customer_saved_addresses"}, {"delay_ms", 1500},
                {"times", 1}});
        QTest::keyClicks(field->input(), QString::fromLatin1(c.typed));
        if (c.asked) {
            ASSERT_TRUE(eventually([&] { return field->isLoading(); }));
        }
        other->setFocus();
        field->input()->setFocus();
        ASSERT_TRUE(field->input()->hasFocus());
        QStringList places;
        EXPECT_TRUE(eventually([&] {
            places = rowTitles(field->overlay(), "placeSuggestion");
            return field->isOverlayShown() && !places.isEmpty() && places.first().contains(QString::fromLatin1(c.typed));
        }, 10000)) << places.join(u" | "_qs).toStdString();
    }
}

TEST_F(StopSuggestionFieldsTest, AddressFieldEnterTakesTheHighlightedSuggestion)
{
    addEntry("Acme Logistics", "New depot 2, Sofia", "2026-06-01T00:00:00Z");
    const QString customer = addCustomer("Initech");
    addSaved(customer, "Vitosha warehouse, Sofia", nullptr, 2);

    // With the stop's company and customer the rows are: the company's entry, the saved address,
    // then the place predictions; without them only predictions answer a typed place.
    struct Case {
        const char* typed;
        bool withCompany;
        int downs;
        int ups;
        bool pointerLeft; // the highlight cleared as when the pointer leaves the list
        QString placeId;
        double lat;
    };
    const Case cases[] = {
        {"Vitosha", true, 0, 0, false, u"book-place"_qs, 42.6977},     // the first row stands highlighted
        {"Vitosha", true, 1, 0, false, QString(), 42.1},               // the saved address
        {"Vitosha", true, 5, 0, false, u"fake-vitosha-1"_qs, 42.6951}, // down stops at the last row
        {"Vitosha", true, 1, 3, false, u"book-place"_qs, 42.6977},     // up stops at the first row
        {"Berlin", false, 0, 0, true, u"fake-berlin-depot"_qs, 52.52}, // no highlight: the first row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " " + std::to_string(c.downs) + "/" + std::to_string(c.ups));
        std::unique_ptr<QWidget> window;
        QLineEdit* other = nullptr;
        auto* field = open<AddressSearchField>(window, other);
        if (c.withCompany) {
            field->setCompanyName(u"Acme Logistics"_qs);
            field->setCustomerId(customer);
        }
        QList<AddressSelection> places;
        QObject::connect(field, &AddressSearchField::placeSelected, [&](const AddressSelection& s) { places << s; });
        field->input()->setFocus();
        ASSERT_TRUE(eventually([&] { return field->isOverlayShown() && !field->isLoading(); }));
        typeAndWait(field, QString::fromUtf8(c.typed));
        ASSERT_TRUE(field->isOverlayShown());
        EXPECT_EQ(field->overlay()->hoveredIndex(), std::optional<int>(0));
        for (int i = 0; i < c.downs; ++i)
            QTest::keyClick(field->input(), Qt::Key_Down);
        for (int i = 0; i < c.ups; ++i)
            QTest::keyClick(field->input(), Qt::Key_Up);
        if (c.pointerLeft)
            field->overlay()->highlight(std::nullopt);
        QTest::keyClick(field->input(), c.pointerLeft ? Qt::Key_Enter : Qt::Key_Return);
        ASSERT_TRUE(eventually([&] { return !places.isEmpty(); }));
        ASSERT_EQ(places.size(), 1);
        EXPECT_EQ(places[0].placeId, c.placeId);
        ASSERT_TRUE(places[0].lat.has_value());
        EXPECT_EQ(*places[0].lat, c.lat);
        EXPECT_EQ(field->input()->text(), places[0].description);
        EXPECT_FALSE(field->isOverlayShown());
    }
}

TEST_F(StopSuggestionFieldsTest, AddressFieldReportsTypedCoordinatesOncePerFocus)
{
    std::unique_ptr<QWidget> window;
    QLineEdit* other = nullptr;
    auto* field = open<AddressSearchField>(window, other);
    QList<AddressSelection> places;
    QObject::connect(field, &AddressSearchField::placeSelected, [&](const AddressSelection& s) { places << s; });
    field->input()->setFocus();
    field->input()->setText(u"  42.6977, 23.3219 "_qs);
    other->setFocus();
    ASSERT_EQ(places.size(), 1);
    EXPECT_EQ(places[0], (AddressSelection{u"42.6977, 23.3219"_qs, QString(), 42.6977, 23.3219, std::nullopt, false}));

    // Enter reports it; leaving afterwards does not report it again.
    field->input()->setFocus();
    QTest::keyClick(field->input(), Qt::Key_Return);
    EXPECT_EQ(places.size(), 2);
    other->setFocus();
    EXPECT_EQ(places.size(), 2);
    field->input()->setFocus();
    other->setFocus();
    EXPECT_EQ(places.size(), 3); // the flag is reset when the focus returns

    // Other text is left as typed.
    field->input()->setFocus();
    field->input()->setText(u"Sofia"_qs);
    other->setFocus();
    EXPECT_EQ(places.size(), 3);
    EXPECT_EQ(field->input()->text(), u"Sofia"_qs);
}

} // namespace
} // namespace quorvane
