// The customers page against the local backend, driven by object name: the list with its search,
// the selected customer's data, statistics and saved trucks, the form's checks and a save that a
// double click cannot repeat, and a soft delete after its question; pictures of the page in both
// themes and languages.

#include "core/auth/AuthProviders.h"
#include "core/backend/AuthClient.h"
#include "core/encryption/CiphertextCache.h"
#include "core/encryption/EncryptionService.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/MessageHost.h"
#include "partners/customers/CustomerFormRules.h"
#include "partners/customers/CustomerProviders.h"
#include "partners/ui/CustomerFormDialog.h"
#include "partners/ui/CustomersScreen.h"
#include "testing/RunTask.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::child;
using testing::click;
using testing::eventually;
using testing::eventuallyChild;
using testing::kTestPassword;
using testing::runTask;
using Json = nlohmann::json;

TEST(CustomerFormRules, FieldChecks)
{
    const auto en = [](const std::optional<TextPair>& message) {
        return message ? std::string(message->en) : std::string();
    };
    EXPECT_EQ(en(customerNameError(u""_qs)), "Please enter customer name");
    EXPECT_EQ(en(customerNameError(u"  "_qs)), "");
    const std::pair<const char*, const char*> emails[] = {
        {"", "Please enter email"}, {"office@acme.bg", ""}, {"a.b-c_d@mail.example.info", ""},
        {"office@acme.bgbgb", "Please enter a valid email"}, {"office@acme", "Please enter a valid email"},
        {"оffice@acme.bg", "Please enter a valid email"}};
    for (const auto& [text, message] : emails)
        EXPECT_EQ(en(customerEmailError(QString::fromUtf8(text))), message) << text;
    const std::pair<const char*, const char*> phones[] = {
        {"", ""}, {"+359 (88) 12 34", ""}, {"12-34-56", "Phone number must be 7-15 digits"},
        {"1234567890123456", "Phone number must be 7-15 digits"}};
    for (const auto& [text, message] : phones)
        EXPECT_EQ(en(customerPhoneError(QString::fromUtf8(text))), message) << text;
    const std::pair<const char*, const char*> ibans[] = {
        {"", ""}, {"BG80BNBG9661102", ""}, {"BG80BNBG966110", "IBAN must be 15-34 characters"},
        {"BGA0BNBG96611020", "IBAN must start with country code (e.g., BG)"}, {"BG80 BNBG 9661 1020", ""}};
    for (const auto& [text, message] : ibans)
        EXPECT_EQ(en(customerIbanError(QString::fromUtf8(text))), message) << text;
    const std::pair<const char*, const char*> vats[] = {
        {"", ""}, {"BG1", "VAT number is too short"}, {"BG12", ""}, {"1234", "VAT must start with country code"},
        {"BG123456789", ""}, {"BG1234567890123", ""}};
    for (const auto& [text, message] : vats)
        EXPECT_EQ(en(customerVatError(QString::fromUtf8(text))), message) << text;
    EXPECT_EQ(customerUpperAlnum(u"bg 123-45.6"_qs), u"BG123456"_qs);
}

TEST(CustomerFormRules, SearchMatchesNameVatEikEmailAndPhone)
{
    Customer acme;
    acme.name = u"Acme Транс"_qs;
    acme.vatNumber = u"BG123456789"_qs;
    acme.email = u"office@acme.bg"_qs;
    acme.phoneNumber = u"+359 88 123"_qs;
    Customer other;
    other.name = u"Other (.*)"_qs;
    const QList<Customer> all{acme, other};
    const std::pair<const char*, int> cases[] = {{"", 2},       {"транс", 1}, {"bg1234", 1}, {"OFFICE@", 1},
                                                 {"88 123", 1}, {"(.*)", 1},  {"zzz", 0}};
    for (const auto& [query, count] : cases)
        EXPECT_EQ(filterCustomers(all, QString::fromUtf8(query)).size(), count) << query;
}

class CustomersScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing::ensureFonts();
        // The company key is process-wide: each test's user starts without the previous one's.
        EncryptionService::instance().clear();
        CiphertextCache::instance().clear();
        companyId = seed.createCompany(u"Customer Screens"_qs);
        const QString email = testing::uniqueEmail(u"customers"_qs);
        userId = seed.createUser(email, kTestPassword);
        seed.addMember(companyId, userId, u"owner"_qs);
        seed.exec(u"insert into public.profiles (id, name, company_id) values ($1, 'Dispatcher', $2)"_qs,
                  Json::array({userId.toStdString(), companyId.toStdString()}));
        runTask(client->auth().signInWithPassword(email, kTestPassword));
        app = std::make_unique<ProviderContainer>(
            std::vector<ProviderOverride>{overrideBackendClient(*client), overrideCustomersRepository()});
        account = std::make_unique<ProviderContainer>(
            *app, ProviderScope::account, std::vector<ProviderOverride>{accountUserIdProvider.overrideWithValue(userId)});
        subscription = account->listen(customersListProvider);
    }

    QString addCustomer(const char* name, const char* vat)
    {
        return *seed.value(u"insert into public.customers (company_id, name, email, vat_number) values ($1, $2, '', $3) returning id"_qs,
                           Json::array({companyId.toStdString(), name, vat}));
    }

    CustomersScreen* open(QWidget* window)
    {
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* screen = new CustomersScreen({account.get(), {}}, window);
        layout->addWidget(screen);
        new MessageHost(window);
        window->setAutoFillBackground(true);
        window->show();
        return screen;
    }

    static int selectableRows(QListWidget* list)
    {
        int count = 0;
        for (int i = 0; i < list->count(); ++i)
            count += (list->item(i)->flags() & Qt::ItemIsSelectable) ? 1 : 0;
        return count;
    }

    testing::AccountSeed seed;
    std::unique_ptr<BackendClient> client = testing::newBackendClient();
    std::unique_ptr<ProviderContainer> app;
    std::unique_ptr<ProviderContainer> account;
    std::unique_ptr<ProviderSubscription> subscription;
    QString companyId;
    QString userId;
};

TEST_F(CustomersScreenTest, ListSearchDetailsAndPictures)
{
    const QString acme = addCustomer("Acme Логистик", "BG123456789");
    addCustomer("Beta Cargo", "RO1234567");
    seed.exec(u"insert into public.customer_trucks (company_id, customer_id, plate_number, make, usage_count, is_default) "
              "values ($1, $2, 'CB 1234 AB', 'Volvo', 3, true)"_qs,
              Json::array({companyId.toStdString(), acme.toStdString()}));
    seed.exec(u"insert into public.trips (company_id, customer_id, status, pricing_configuration) "
              "values ($1, $2, 'completed', '{\"calculatedTotal\": 1250.5}')"_qs,
              Json::array({companyId.toStdString(), acme.toStdString()}));

    auto window = testing::makeWindow(QSize(1200, 760));
    CustomersScreen* screen = open(window.get());
    auto* list = child<QListWidget>(screen, "customerList");
    ASSERT_TRUE(eventually([&] { return selectableRows(list) == 2; }));
    EXPECT_EQ(child<QLabel>(screen, "customersCount")->text(), u"2 total"_qs);

    QTest::keyClicks(child<QLineEdit>(screen, "customerSearchField"), u"ro12"_qs);
    ASSERT_TRUE(eventually([&] { return selectableRows(list) == 1; }));
    child<QLineEdit>(screen, "customerSearchField")->clear();
    ASSERT_TRUE(eventually([&] { return selectableRows(list) == 2; }));

    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->data(Qt::UserRole).toString() == acme)
            list->setCurrentRow(i);
    ASSERT_TRUE(screen->selection());
    EXPECT_EQ(child<QLabel>(screen, "customerDetailName")->text(), u"Acme Логистик"_qs);
    EXPECT_EQ(child<QLabel>(screen, "customerDetailName")->textFormat(), Qt::PlainText);
    ASSERT_TRUE(eventuallyChild<QLabel>(screen, "customerStatsText", [](QLabel* found) { return found->text().contains(u"1250.50"_qs); }));
    ASSERT_TRUE(eventually([&] {
        auto* box = screen->findChild<QWidget*>(u"customerSavedTrucks"_qs);
        auto* title = box ? box->findChild<QLabel*>(u"savedAssetTitle"_qs) : nullptr;
        auto* subtitle = box ? box->findChild<QLabel*>(u"savedAssetSubtitle"_qs) : nullptr;
        return title && title->text() == u"CB 1234 AB"_qs && subtitle && subtitle->text() == u"Volvo"_qs
            && box->findChild<QLabel*>(u"savedAssetDefault"_qs);
    }));

    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        const bool english = suffix.endsWith(u"en");
        ASSERT_TRUE(eventually([&] {
            auto* stats = screen->findChild<QLabel*>(u"customerStatsText"_qs);
            return stats && stats->isVisible() && stats->text().contains(u"1250.50"_qs)
                && child<QLabel>(screen, "customersTitle")->text() == (english ? u"Customers"_qs : u"Клиенти"_qs);
        }));
        EXPECT_TRUE(window->grab().save(QDir(testing::screenshotDir()).filePath(u"customers-"_qs + suffix + u".png"_qs)));
    });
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
    EXPECT_TRUE(child<QLabel>(form, "customerFormError")->text().contains(u"Please enter customer name"_qs));
    QTest::keyClicks(child<QLineEdit>(form, "customerNameField"), u"  Gamma Freight "_qs);
    QTest::keyClicks(child<QLineEdit>(form, "customerEmailField"), u"office@gamma.bg"_qs);
    QTest::keyClicks(child<QLineEdit>(form, "customerVatField"), u"bg 2034-56789"_qs);
    EXPECT_EQ(child<QLineEdit>(form, "customerVatField")->text(), u"BG203456789"_qs);
    QTest::keyClicks(child<QLineEdit>(form, "customerMolField"), u"Georgi Georgiev"_qs);

    // The form reads its texts when it is built: one per theme and language for the pictures.
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        CustomerFormDialog picture(*account, std::nullopt, window.get());
        picture.show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(picture.grab().save(QDir(testing::screenshotDir()).filePath(u"customer-form-"_qs + suffix + u".png"_qs)));
    });
    auto* submit = child<QPushButton>(form, "customerFormSubmit");
    click(submit);
    EXPECT_FALSE(submit->isEnabled()) << child<QLabel>(form, "customerFormError")->text().toStdString();
    click(submit);
    QPointer<CustomerFormDialog> closing(form);
    ASSERT_TRUE(eventually([&] { return !closing || !closing->isVisible(); }, 15000));
    EXPECT_EQ(seed.value(u"select count(*)::text from public.customers where company_id = $1"_qs,
                         Json::array({companyId.toStdString()})), u"1"_qs);
    EXPECT_EQ(seed.value(u"select name || '|' || current_mol from public.customers where company_id = $1"_qs,
                         Json::array({companyId.toStdString()})), u"Gamma Freight|Georgi Georgiev"_qs);

    auto* list = child<QListWidget>(screen, "customerList");
    ASSERT_TRUE(eventually([&] { return selectableRows(list) == 1; }, 15000));
    list->setCurrentRow(0);
    click(child<QPushButton>(screen, "customerDeleteButton"));
    QPushButton* confirm = nullptr;
    ASSERT_TRUE(eventually([&] {
        confirm = window->findChild<QPushButton*>(u"confirmSheetConfirm"_qs);
        return confirm && confirm->isVisible();
    }));
    click(confirm);
    ASSERT_TRUE(eventually([&] { return selectableRows(list) == 0 && !screen->selection(); }, 15000));
    EXPECT_EQ(seed.value(u"select is_deleted::text from public.customers where company_id = $1"_qs,
                         Json::array({companyId.toStdString()})), u"true"_qs);
    EXPECT_FALSE(screen->selection());
}

} // namespace
} // namespace quorvane
