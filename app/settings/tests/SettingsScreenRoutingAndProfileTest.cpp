// The company routing provider row and the personal profile against the real local backend: the
// owner saves the provider, a member's row is disabled and its forced save refused, an admin is
// refused by the server; the profile saves and warns before unsaved edits are left.

#include "core/backend/BackendErrors.h"
#include "core/runtime/Json.h"
#include "core/ui/MessageHost.h"
#include "domain/catalogue/RoutingEnums.h"
#include "settings/tests/SettingsScreenFixture.h"
#include "settings/ui/RoutingProviderSetting.h"
#include "settings/ui/SettingsScreen.h"
#include "testing/TestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <optional>
#include <utility>

namespace quorvane {
namespace {

using testing::SettingsScreenTest;
using testing::runTask;

// Runs through three roles on one company, each with its own client. The stored value carries over
// from step to step: ptv at first, tomtom by a click, then hybrid, which the refused saves must
// leave in place.
TEST_F(SettingsScreenTest, RoutingProviderOwnerSavesOthersAreRefused)
{
    ProviderContainer& container = openAccount(*client, userId);
    waitForData(container);
    auto window = testing::makeWindow(QSize(900, 400));
    auto* row = new RoutingProviderSetting(container, window.get());
    row->resize(900, 300);
    window->show();
    // Nothing has been saved yet, so ptv is what a new company shows. The control is waited for as
    // well, since the lines below use it at once.
    ASSERT_TRUE(testing::eventually([&] {
        return row->provider() == RoutingProvider::ptv && row->findChild<QWidget*>(u"company-routing-provider"_qs);
    }));
    QWidget* control = testing::child(row, "company-routing-provider");
    EXPECT_EQ(control->property("value").toString(), u"ptv"_qs);
    EXPECT_TRUE(control->isEnabled());
    EXPECT_TRUE(testing::child<QPushButton>(control, "routingProvider-ptv")->isChecked());
    // The label differs from the stored name: the segment for hybrid reads Compare.
    EXPECT_EQ(testing::child<QPushButton>(control, "routingProvider-hybrid")->text(), u"Compare"_qs);

    // A tap on a segment stores its member name and the row follows the stored value.
    testing::click(testing::child(control, "routingProvider-tomtom"));
    ASSERT_TRUE(testing::eventually([&] {
        // The control is looked up again through the row, here and in the later waits, so the test
        // does not depend on the old widget surviving a save. Being enabled again is part of the
        // condition.
        QWidget* shown = row->findChild<QWidget*>(u"company-routing-provider"_qs);
        return row->provider() == RoutingProvider::tomtom && shown && shown->isEnabled() &&
            shown->property("value").toString() == u"tomtom"_qs;
    }));
    // Read from the database and not from the row, which could show a choice that was not stored.
    EXPECT_EQ(seed.value(u"select routing_provider from public.company_settings where company_id = $1"_qs,
                  Json::array({companyId.toStdString()})),
        u"tomtom"_qs);
    // Calls the save without a click. runTask returns when it has finished, so the database is
    // read without polling; the control may follow later and is waited for.
    runTask(row->saveProvider(RoutingProvider::hybrid));
    EXPECT_EQ(seed.value(u"select routing_provider from public.company_settings where company_id = $1"_qs,
                  Json::array({companyId.toStdString()})),
        u"hybrid"_qs);
    ASSERT_TRUE(testing::eventually([&] {
        QWidget* shown = row->findChild<QWidget*>(u"company-routing-provider"_qs);
        return shown && shown->property("value").toString() == u"hybrid"_qs;
    }));

    // The segments stand side by side from 440 wide, one above the other below it.
    const auto placed = [&](bool sideBySide) {
        // Checks the property and the real positions: equal tops for side by side, strictly
        // growing tops for stacked. A missing control or segment counts as not placed yet, so the
        // surrounding wait tries again.
        QWidget* shown = row->findChild<QWidget*>(u"company-routing-provider"_qs);
        if (!shown || shown->property("sideBySide").toBool() != sideBySide)
            return false;
        int tops[3] = {};
        int i = 0;
        for (const char* name : {"routingProvider-ptv", "routingProvider-tomtom", "routingProvider-hybrid"}) {
            QWidget* segment = shown->findChild<QWidget*>(QString::fromLatin1(name));
            if (!segment)
                return false;
            tops[i++] = segment->geometry().top();
        }
        return sideBySide ? tops[0] == tops[1] && tops[1] == tops[2] : tops[0] < tops[1] && tops[1] < tops[2];
    };
    EXPECT_TRUE(testing::eventually([&] { return placed(true); }));
    // The row has a margin of 16 on each side, so a width of 471 leaves the segments 439, one
    // short of the limit, and 472 leaves exactly 440. A change to the margin has to be made here
    // too.
    row->resize(16 + 439 + 16, 400);
    EXPECT_TRUE(testing::eventually([&] { return placed(false); }));
    row->resize(16 + 440 + 16, 400);
    EXPECT_TRUE(testing::eventually([&] { return placed(true); }));

    // A member's row is disabled with the owner note; a save forced through it is refused by the
    // server, reported, and the stored provider stays shown.
    auto memberClient = testing::newBackendClient();
    const QString member = signIn(*memberClient, u"member"_qs, u"Mila"_qs);
    ProviderContainer& memberAccount = openAccount(*memberClient, member);
    waitForData(memberAccount);
    auto memberWindow = testing::makeWindow(QSize(600, 400));
    // The host stands in the same window as the row and exists before the save, so that the
    // refusal has somewhere to be shown.
    auto* messages = new MessageHost(memberWindow.get(), testing::systemClock());
    auto* memberRow = new RoutingProviderSetting(memberAccount, memberWindow.get());
    memberRow->resize(600, 300);
    memberWindow->show();
    // The member sees hybrid, the value the owner stored last, which shows that the row reads the
    // company's setting and not one of its own.
    ASSERT_TRUE(testing::eventually([&] {
        QWidget* shown = memberRow->findChild<QWidget*>(u"company-routing-provider"_qs);
        return shown && shown->property("value").toString() == u"hybrid"_qs &&
            memberRow->findChild<QWidget*>(u"routingOwnerOnly"_qs);
    }));
    EXPECT_FALSE(testing::child(memberRow, "company-routing-provider")->isEnabled());
    // Goes around the disabled control to reach the server's own check. The row turns the refusal
    // into a message; an exception passed on by runTask would end the test here.
    runTask(memberRow->saveProvider(RoutingProvider::ptv));
    EXPECT_EQ(messages->currentText(), u"Could not save the routing provider. Your previous selection is retained."_qs);
    EXPECT_EQ(memberRow->provider(), RoutingProvider::hybrid);
    // The row may still be redrawing after the refusal, so this waits until the saving mark is
    // gone and the control is back, disabled and on the old value.
    ASSERT_TRUE(testing::eventually([&] {
        QWidget* shown = memberRow->findChild<QWidget*>(u"company-routing-provider"_qs);
        return shown && shown->property("value").toString() == u"hybrid"_qs && !shown->isEnabled() &&
            !memberRow->findChild<QWidget*>(u"routingSaving"_qs);
    }));
    EXPECT_EQ(seed.value(u"select routing_provider from public.company_settings where company_id = $1"_qs,
                  Json::array({companyId.toStdString()})),
        u"hybrid"_qs);

    // An admin sees the owner-only note, and the server refuses the change anyway.
    auto adminClient = testing::newBackendClient();
    // No account is opened for the admin: the calls go straight to the server, with no widget in
    // between.
    signIn(*adminClient, u"admin"_qs, u"Admin"_qs);
    Json arguments = {{"p_company_id", companyId.toStdString()}, {"p_provider", "hybrid"}};
    // The provider asked for is the one already stored, so the database could not tell a refusal
    // from a success; the exception is what proves it.
    EXPECT_THROW(runTask(adminClient->rpc(u"set_company_routing_provider"_qs, arguments).execute()), BackendException);
    EXPECT_THROW(runTask(adminClient->rpc(u"set_company_attachment_payment_terms_enabled"_qs,
                     {{"p_company_id", companyId.toStdString()}, {"p_enabled", true}})
                         .execute()),
        BackendException);
    // The same call with the same arguments succeeds for the owner, so the refusal above came from
    // the role and not from a malformed request.
    runTask(client->rpc(u"set_company_attachment_payment_terms_enabled"_qs,
        {{"p_company_id", companyId.toStdString()}, {"p_enabled", true}}).execute());
    // The cast makes the boolean a string, which PostgreSQL writes as true.
    EXPECT_EQ(seed.value(u"select attachment_payment_terms_enabled::text from public.company_settings where company_id = $1"_qs,
                  Json::array({companyId.toStdString()})),
        u"true"_qs);
}

// Covers one edit from start to end: typed, kept when leaving is cancelled, saved, then left
// without a question. The steps build on each other, so their order matters.
TEST_F(SettingsScreenTest, PersonalProfileSavesAndWarnsBeforeLeavingUnsavedEdits)
{
    ProviderContainer& container = openAccount(*client, userId);
    waitForData(container);
    auto window = testing::makeWindow(QSize(1100, 700));
    auto* screen = new SettingsScreen(context(container), SettingsSection::personal, std::nullopt, std::nullopt,
        std::nullopt, window.get());
    screen->resize(window->size());
    window->show();
    auto* name = testing::child<QLineEdit>(screen, "profileName");
    // The field exists before the profile has loaded. Text set earlier could be overwritten by the
    // arriving name.
    ASSERT_TRUE(testing::eventually([&] { return name->text() == u"Olga Petrova"_qs; }));
    // The spaces around the name are deliberate: the stored value is expected without them.
    name->setText(u"  Olga P. Petrova "_qs);
    EXPECT_TRUE(screen->hasUnsavedChanges());
    // Leaving asks first; dismissing the question keeps the page.
    screen->navigateTo(SettingsSection::billing, false);
    ASSERT_TRUE(testing::eventually([&] { return window->findChild<QWidget*>(u"confirmSheetCancel"_qs) != nullptr; }));
    testing::click(window->findChild<QWidget*>(u"confirmSheetCancel"_qs));
    // The cancel's posted work is handled: no navigation.
    QTest::qWait(0);
    // The edit is still in the field after the cancel, and the save below stores it.
    EXPECT_TRUE(navigations.isEmpty());

    testing::click(testing::child(screen, "profileSave"));
    ASSERT_TRUE(testing::eventually([&] {
        return seed.value(u"select name from public.profiles where id = $1"_qs, Json::array({userId.toStdString()})) ==
            u"Olga P. Petrova"_qs;
    }));
    // The database can hold the new name before the reply reaches the screen, so the unsaved mark
    // is waited for separately.
    ASSERT_TRUE(testing::eventually([&] { return !screen->hasUnsavedChanges(); }));
    // With nothing unsaved the screen navigates at once, so the entry is checked without a wait.
    // The false is the `push` argument handed through.
    screen->navigateTo(SettingsSection::billing, false);
    EXPECT_EQ(navigations.last(), std::make_pair(u"/settings/billing"_qs, false));

    // An empty name is refused on the spot: the error is expected right after the click, with no
    // wait for the server.
    name->setText(QString());
    testing::click(testing::child(screen, "profileSave"));
    EXPECT_EQ(testing::child<QLabel>(screen, "profileNameError")->text(), u"Please enter your name"_qs);
}

} // namespace
} // namespace quorvane
