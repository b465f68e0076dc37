// The settings screen's rules without a window: locations and sections, who sees what, the
// search index and its matching, the card summaries, and the save status on a manual clock.

#include "core/auth/AccountError.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/Json.h"
#include "settings/data/CompanySettingsFeed.h"
#include "settings/data/SettingsSaveStatusNotifier.h"
#include "settings/shell/BankAccountRules.h"
#include "settings/shell/PersonalProfileRules.h"
#include "settings/api/SettingsSections.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"

#include <QCoreApplication>

#include <coroutine>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace std::chrono_literals;

// Builds the destinations for the given account, then the index from them, and keeps the matching
// titles in index order. The lists compared below therefore check order as well as content, and a
// section hidden from the account cannot turn up in a search.
QStringList titlesMatching(Language language, const QString& query, bool admin = false,
    std::optional<QString> role = QStringLiteral("owner"))
{
    QStringList out;
    for (const SettingsSearchEntry& e : buildSettingsSearchIndex(language, buildSettingsDestinations(language, admin, role)))
        if (settingsSearchMatches(e, query))
            out.append(e.title);
    return out;
}

TEST(SettingsLogicTest, LocationsAndSections)
{
    // An absent and an empty anchor both leave the query part out. The anchor is percent-encoded,
    // so "a b&c" becomes "a%20b%26c"; a bare "&" would end the anchor and begin another parameter.
    const std::tuple<SettingsSection, std::optional<QString>, QString> cases[] = {
        {SettingsSection::overview, std::nullopt, u"/settings"_qs},
        {SettingsSection::operations, u"routing"_qs, u"/settings/operations?anchor=routing"_qs},
        {SettingsSection::companyVerification, std::nullopt, u"/settings/company-verification"_qs},
        {SettingsSection::invoicing, u""_qs, u"/settings/invoicing"_qs},
        {SettingsSection::general, u"a b&c"_qs, u"/settings/general?anchor=a%20b%26c"_qs},
    };
    for (const auto& [section, anchor, location] : cases) {
        EXPECT_EQ(settingsLocation(section, anchor), location);
    }
}

// The sections in the order the hub and the pickers index by, each read back from its stored value
// and its text form; a route segment is not a stored value.
TEST(SettingsLogicTest, SectionsOrderStoredValuesAndSegments)
{
    // The names are gathered in enum order while each value is checked, so the comparison after
    // the loop fixes the order too. Inserting or moving a section changes this list.
    QStringList names;
    for (SettingsSection section : enumValues<SettingsSection>()) {
        names.append(enumName(section));
        EXPECT_EQ(enumFromStored<SettingsSection>(storedValue(section)), section) << names.last().toStdString();
        EXPECT_EQ(enumTextForm(section), u"SettingsSection."_qs + names.last());
    }
    EXPECT_EQ(names, (QStringList{u"overview"_qs, u"personal"_qs, u"company"_qs, u"billing"_qs, u"team"_qs, u"general"_qs,
                         u"invoicing"_qs, u"operations"_qs, u"audit"_qs, u"companyVerification"_qs}));
    // The overview has an empty segment because its location is plain "/settings".
    EXPECT_EQ(settingsSectionSegment(SettingsSection::overview), u""_qs);
    EXPECT_EQ(settingsSectionSegment(SettingsSection::personal), u"personal"_qs);
    EXPECT_EQ(settingsSectionSegment(SettingsSection::companyVerification), u"company-verification"_qs);
    // The stored value and the route segment of this section are spelled differently, so text
    // taken from a route cannot be read back as a stored value.
    EXPECT_EQ(enumFromStored<SettingsSection>(u"company-verification"), std::nullopt);
    // Reading a stored value is case-sensitive: the section is named "audit", and "Audit" gives
    // nothing.
    EXPECT_EQ(enumFromStored<SettingsSection>(u"Audit"), std::nullopt);
}

TEST(SettingsLogicTest, VisibilityByRoleAndAdministrator)
{
    // Returns the visible sections in the order they are built, so the checks below can use both
    // the count and the position.
    const auto sections = [](bool admin, std::optional<QString> role) {
        QList<SettingsSection> out;
        for (const SettingsDestination& d : buildSettingsDestinations(Language::english, admin, role))
            out.append(d.section);
        return out;
    };
    EXPECT_EQ(sections(false, u"driver"_qs).size(), 8);
    EXPECT_FALSE(sections(false, u"driver"_qs).contains(SettingsSection::audit));
    // An account without a role is treated like a driver here: the audit section stays hidden.
    EXPECT_FALSE(sections(false, std::nullopt).contains(SettingsSection::audit));
    // The administrator flag opens both restricted sections even though the role is a plain
    // member.
    const QList<SettingsSection> admin = sections(true, u"member"_qs);
    // ASSERT stops the test on a wrong size, since indexing positions 8 and 9 of a shorter list
    // would be out of range.
    ASSERT_EQ(admin.size(), 10);
    EXPECT_EQ(admin[8], SettingsSection::audit);
    EXPECT_EQ(admin[9], SettingsSection::companyVerification);
}

TEST(SettingsLogicTest, SearchIndexAndMatching)
{
    // The query is not part of the title it finds, so an entry also matches on text that the
    // result list does not show.
    EXPECT_EQ(titlesMatching(Language::english, u"iban"_qs), (QStringList{u"Billing & banks"_qs}));
    // The spaces around the query are dropped and case is ignored. One word can find a section
    // together with single rows inside it.
    EXPECT_EQ(titlesMatching(Language::english, u"  PDF "_qs),
        (QStringList{u"Invoicing"_qs, u"Invoice / Credit / Debit Note language"_qs, u"Show amount in words"_qs}));
    EXPECT_EQ(titlesMatching(Language::english, u"ptv"_qs), (QStringList{u"Routing provider"_qs}));
    EXPECT_EQ(titlesMatching(Language::bulgarian, u"забрани"_qs), (QStringList{u"Забрани за движение"_qs}));
    EXPECT_EQ(titlesMatching(Language::bulgarian, u"TomTom"_qs).size(), 1);
    // A Latin term has to work in the Bulgarian index as well, where the title found is Bulgarian.
    EXPECT_EQ(titlesMatching(Language::bulgarian, u"swift"_qs), (QStringList{u"Плащания и банки"_qs}));
    EXPECT_EQ(titlesMatching(Language::english, u"settings"_qs).size(), 8); // every destination, no row
    // An empty query matches every entry, which makes the size of the index visible: 7 + 15 = 22
    // for a driver and 9 + 15 = 24 for an administrator. The first number is one below the 8 and
    // 10 visible destinations checked in the visibility test, so one destination has no entry of
    // its own.
    EXPECT_EQ(titlesMatching(Language::english, QString(), false, u"driver"_qs).size(), 7 + 15);
    EXPECT_EQ(titlesMatching(Language::english, QString(), true, u"member"_qs).size(), 9 + 15);

    // The index is kept in a variable because the iterator found below points into it.
    const auto index = buildSettingsSearchIndex(Language::english, buildSettingsDestinations(Language::english, false, u"owner"_qs));
    const auto routing = std::find_if(index.cbegin(), index.cend(), [](const auto& e) { return e.title == u"Routing provider"_qs; });
    // The lines after this dereference the iterator, so a missing entry has to end the test here.
    ASSERT_NE(routing, index.cend());
    // This is the same anchor that the location test turns into
    // "/settings/operations?anchor=routing", so a search result can lead to the row and not just
    // to its section.
    EXPECT_EQ(routing->anchor, u"routing"_qs);
    EXPECT_EQ(routing->sectionTitle, u"Operations"_qs);
}

TEST(SettingsLogicTest, CardSummaries)
{
    // A state nobody has filled in yet reads as loading, not as an empty list.
    BankAccountsState loading;
    BankAccountsState empty{false, std::nullopt, std::nullopt, true};
    BankAccountsState one{false, std::nullopt, QList<BankAccount>{BankAccount{}}, false};
    // The card shows a general "Unavailable"; the error text itself does not reach the summary.
    BankAccountsState failed{false, u"boom"_qs, std::nullopt, false};
    EXPECT_EQ(bankAccountsSummary(loading, Language::english), u"Loading"_qs);
    EXPECT_EQ(bankAccountsSummary(empty, Language::english), u"No bank accounts"_qs);
    EXPECT_EQ(bankAccountsSummary(one, Language::english), u"1 bank account(s)"_qs);
    EXPECT_EQ(bankAccountsSummary(one, Language::bulgarian), u"Банкови сметки: 1"_qs);
    EXPECT_EQ(bankAccountsSummary(failed, Language::english), u"Unavailable"_qs);

    // The review of the company's row decides, whatever the VAT lookup said of the number.
    CompanyProfile profile;
    profile.companyName = u"Trans BG"_qs;
    profile.isValid = true;
    Company company;
    company.verificationStatus = u"pending_vat_verification"_qs;
    // The two inputs are set against each other: a valid number with a pending review gives
    // "Pending", and below an invalid number with a finished review gives the approved label. A
    // summary that used isValid would fail both checks.
    EXPECT_EQ(companySummary(CompanyProfileStateSuccess{profile}, company, Language::english), u"Trans BG · Pending"_qs);
    company.verificationStatus = u"verified"_qs;
    profile.isValid = false;
    EXPECT_EQ(companySummary(CompanyProfileStateSuccess{profile}, company, Language::bulgarian), u"Trans BG · Одобрена"_qs);
    // Without a company row there is no review to report, so the name stands alone, without the
    // separator dot.
    EXPECT_EQ(companySummary(CompanyProfileStateSuccess{profile}, std::nullopt, Language::english), u"Trans BG"_qs);
    // The profile state is decided first: with no profile, even a verified company reads as not
    // configured.
    EXPECT_EQ(companySummary(CompanyProfileStateEmpty{}, company, Language::english), u"Not configured"_qs);

    EXPECT_EQ(generalSettingsSummary(u"system"_qs, u"bg"_qs, Language::bulgarian), u"Системна · Български"_qs);
    EXPECT_EQ(generalSettingsSummary(u"dark"_qs, u"en"_qs, Language::english), u"Dark · English"_qs);
    // A language code that is not supported is shown as English.
    EXPECT_EQ(generalSettingsSummary(u"light"_qs, u"de"_qs, Language::english), u"Light · English"_qs);
}

TEST(SettingsLogicTest, PersonalProfileFieldChecks)
{
    // A missing name and a name of spaces get different messages. The limit is inclusive: 50
    // characters pass and 51 do not. A null message marks a name that must be accepted.
    const std::pair<QString, const char*> names[] = {{QString(), "Please enter your name"},
        {u"   "_qs, "Name cannot be only whitespace"}, {QString(51, u'a'), "Name cannot be longer than 50 characters"},
        {QString(50, u'a'), nullptr}, {u"Olga"_qs, nullptr}};
    // fromLatin1 turns a null pointer into a null string, which equals the empty string used when
    // the check returns nothing. Accepted names can therefore share the comparison with rejected
    // ones.
    for (const auto& [name, message] : names)
        EXPECT_EQ(validateProfileName(name) ? validateProfileName(name)->english() : QString(), QString::fromLatin1(message));
    // The phone is optional, and its limit is inclusive as well: 20 characters pass, 21 fail.
    EXPECT_FALSE(validateProfilePhone(QString()));
    EXPECT_FALSE(validateProfilePhone(QString(20, u'1')));
    EXPECT_TRUE(validateProfilePhone(QString(21, u'1')));
}

// The payment-term dates come only from the company's one row holding a boolean.
TEST(SettingsLogicTest, AttachmentPaymentTermsRowCheck)
{
    const QString company = u"c1"_qs;
    const QString unavailable = u"Company settings are unavailable."_qs;
    const QString noValue = u"Attachment payment-term settings are unavailable."_qs;
    // The failure text depends on how far the check gets. If there is not exactly one row for the
    // company, the settings as a whole are unavailable, even when two rows agree or a lone object
    // comes without its array. If the row is there but its value is missing, null or the text
    // "true", only the payment-term setting is.
    const std::tuple<const char*, std::optional<bool>, QString> cases[] = {
        {R"([{"company_id":"c1","attachment_payment_terms_enabled":true}])", true, {}},
        {R"([{"company_id":"c1","attachment_payment_terms_enabled":false}])", false, {}},
        {R"([{"company_id":"c1","attachment_payment_terms_enabled":null}])", std::nullopt, noValue},
        {R"([{"company_id":"c1","attachment_payment_terms_enabled":"true"}])", std::nullopt, noValue},
        {R"([{"company_id":"c1"}])", std::nullopt, noValue},
        {R"([])", std::nullopt, unavailable},
        {R"([{"company_id":"c2","attachment_payment_terms_enabled":true}])", std::nullopt, unavailable},
        {R"([{"company_id":"c1","attachment_payment_terms_enabled":true},{"company_id":"c1","attachment_payment_terms_enabled":true}])",
            std::nullopt, unavailable},
        {R"({"company_id":"c1","attachment_payment_terms_enabled":true})", std::nullopt, unavailable},
    };
    for (const auto& [rows, value, failure] : cases) {
        SCOPED_TRACE(rows);
        const Json json = Json::parse(rows);
        // This asks whether a value is expected, not whether it is true, so the row holding false
        // is also checked here and not as a failure.
        if (value) {
            EXPECT_EQ(attachmentPaymentTermsFromRows(json, company), *value);
            continue;
        }
        try {
            attachmentPaymentTermsFromRows(json, company);
            ADD_FAILURE() << "accepted";
        } catch (const StateError& error) {
            EXPECT_EQ(error.message(), failure);
        }
    }
}

TEST(SettingsLogicTest, BankAccountDialogRules)
{
    const QStringList& options = currencyChoices();
    // The size is asserted before the list is indexed. The 33 entries include the separator, which
    // sits second, right after the euro.
    ASSERT_EQ(options.size(), 33);
    EXPECT_EQ(options[0], u"EUR - Euro"_qs);
    EXPECT_TRUE(isCurrencySeparatorChoice(options[1]));
    EXPECT_EQ(options.last(), u"ZAR - South African Rand"_qs);
    // The entry an account opens on: its own, EUR for a currency not in the list, none without one.
    const std::pair<std::optional<QString>, std::optional<QString>> opens[] = {{u"USD"_qs, u"USD - US Dollar"_qs},
        {u"BGN"_qs, u"EUR - Euro"_qs}, {u"EUR"_qs, u"EUR - Euro"_qs}, {std::nullopt, std::nullopt}};
    for (const auto& [currency, option] : opens)
        EXPECT_EQ(initialCurrencyOption(currency), option) << currency.value_or(u"none"_qs).toStdString();

    // Only capital Latin letters and digits are kept. Small letters are dropped, not converted, so
    // "unCRbgsf" leaves "CR"; spaces, dashes and slashes go too.
    const std::pair<QString, QString> codes[] = {{u"BG80 BNBG 9661 1020 3456 78"_qs, u"BG80BNBG96611020345678"_qs},
        {u"unCRbgsf"_qs, u"CR"_qs}, {u"FINV-BG/SF"_qs, u"FINVBGSF"_qs}, {QString(), QString()}};
    for (const auto& [typed, kept] : codes)
        EXPECT_EQ(bankCodeCharacters(typed), kept) << typed.toStdString();

    // A new account: an empty id, the name as typed, empty codes and no currency: absent.
    const BankAccount added = bankAccountFromDialog(std::nullopt, {u"  "_qs, QString(), QString(), std::nullopt});
    EXPECT_EQ(added.id, QString());
    EXPECT_EQ(added.bankName, u"  "_qs);
    // The codes and the currency are optional values, and one check covers all three: each must be
    // absent, not present with empty text.
    EXPECT_FALSE(added.swiftCode || added.iban || added.currency);
    // An edit keeps the id and times; an emptied SWIFT code becomes absent; the separator is no currency.
    BankAccount stored;
    // The stored account has every field that the edit below keeps, replaces or clears, so a value
    // carried over by mistake would show.
    stored.id = u"acc-1"_qs;
    stored.bankName = u"First Investment Bank"_qs;
    stored.swiftCode = u"FINVBGSF"_qs;
    stored.currency = u"BGN"_qs;
    stored.createdAt = testing::systemClock().now();
    // The dialog values are the name, the SWIFT code, the IBAN and the chosen currency entry, in
    // that order.
    const BankAccount edited = bankAccountFromDialog(stored, {u"Fibank"_qs, QString(), u"BG80BNBG96611020345678"_qs, u"USD - US Dollar"_qs});
    EXPECT_EQ(edited.id, u"acc-1"_qs);
    EXPECT_EQ(edited.createdAt, stored.createdAt);
    EXPECT_EQ(edited.bankName, u"Fibank"_qs);
    EXPECT_FALSE(edited.swiftCode);
    EXPECT_EQ(edited.iban, u"BG80BNBG96611020345678"_qs);
    // Only the code is stored, so the entry "USD - US Dollar" becomes "USD".
    EXPECT_EQ(edited.currency, u"USD"_qs);
    EXPECT_FALSE(bankAccountFromDialog(stored, {u"Fibank"_qs, QString(), QString(), options[1]}).currency);
}

// An action that ends when the test says so.
struct Gate {
    // Once set, this stays set, so a later wait() on the same gate passes straight through.
    bool done = false;
    bool fail = false;
    // There is room for one suspended caller. A second wait() on a closed gate would overwrite the
    // first handle, which is why each pending run below has its own gate.
    std::coroutine_handle<> waiting;

    struct Awaiter {
        Gate& gate;
        // An open gate does not suspend at all, so an action on it finishes without a later
        // release().
        bool await_ready() const noexcept { return gate.done; }
        void await_suspend(std::coroutine_handle<> handle) { gate.waiting = handle; }
        void await_resume() const noexcept {}
    };
    // The coroutine works through this gate while it is suspended, so the gate has to outlive the
    // task. The failure flag is read only after the wait is over, which lets release() choose the
    // outcome.
    QCoro::Task<void> wait()
    {
        co_await Awaiter{*this};
        if (fail)
            throw AccountError(u"disk full"_qs);
    }
    // Both flags are set before the resume, because resume() runs the waiting code inside this
    // call and that code reads the failure flag at once.
    void release(bool failing = false)
    {
        fail = failing;
        done = true;
        // The handle is cleared before it is resumed, so a second release() cannot resume a
        // coroutine that has already moved on.
        if (auto handle = std::exchange(waiting, {}))
            handle.resume();
    }
};

class SaveStatusTest : public ::testing::Test {
protected:
    // Declared before the notifier because members are constructed in this order and the notifier
    // is built with the clock; it is also destroyed after it.
    testing::ManualClock clock;
    SettingsSaveStatusNotifier notifier{clock};
};

TEST_F(SaveStatusTest, NewestRunOwnsTheStatusAndSavedTurnsIdleAfterTwoSeconds)
{
    Gate a, b;
    // A QCoro task starts when it is called, so both runs are already waiting at their gates
    // before either result is collected, with B as the newer one.
    auto runA = notifier.run([&] { return a.wait(); });
    auto runB = notifier.run([&] { return b.wait(); });
    EXPECT_EQ(notifier.state().phase, SettingsSavePhase::saving);
    // The older run fails while the newer one is pending. Its own result is false, but the shared
    // status must go on showing the save still under way.
    a.release(true);
    EXPECT_FALSE(testing::runTask(std::move(runA)));
    EXPECT_EQ(notifier.state().phase, SettingsSavePhase::saving);
    b.release();
    EXPECT_TRUE(testing::runTask(std::move(runB)));
    EXPECT_EQ(notifier.state().phase, SettingsSavePhase::saved);
    // The clock moves only when told to, so the limit can be checked to the millisecond: still
    // saved at 1999 ms, idle at 2000 ms.
    clock.advance(1999ms);
    EXPECT_EQ(notifier.state().phase, SettingsSavePhase::saved);
    clock.advance(1ms);
    EXPECT_EQ(notifier.state().phase, SettingsSavePhase::idle);
}

TEST_F(SaveStatusTest, NewRunCancelsTheEarlierResetAndErrorsStayWithTheirRetry)
{
    Gate first;
    // Opened before use, so the run completes without a separate release.
    first.release();
    EXPECT_TRUE(testing::runTask(notifier.run([&] { return first.wait(); })));
    // The first save would reset the status at 2000 ms, so the next run starts with 500 ms of that
    // wait left.
    clock.advance(1500ms);
    int attempts = 0;
    Gate failing;
    failing.release(true);
    EXPECT_FALSE(testing::runTask(notifier.run([&]() {
        ++attempts;
        return failing.wait();
    })));
    // This passes the moment of the first reset. The error is still there, so the new run
    // cancelled that reset, and an error does not expire by itself.
    clock.advance(5s);
    EXPECT_EQ(notifier.state(), (SettingsSaveState{SettingsSavePhase::error, u"disk full"_qs}));
    // The gate is already open, so changing this flag is enough for the next attempt to succeed.
    failing.fail = false;
    testing::runTask(notifier.retry());
    // The second count shows that retry() runs the same action again and does not merely clear the
    // error.
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(notifier.state().phase, SettingsSavePhase::saved);

    SettingsSaveStatusNotifier fresh(clock);
    // With no earlier run there is nothing to repeat, so retry() returns and the status stays
    // idle.
    testing::runTask(fresh.retry());
    EXPECT_EQ(fresh.state().phase, SettingsSavePhase::idle);
}

TEST_F(SaveStatusTest, OlderSuccessAfterNewerFailureLeavesTheError)
{
    Gate a, b;
    auto runA = notifier.run([&] { return a.wait(); });
    auto runB = notifier.run([&] { return b.wait(); });
    // The newer run ends first, and with an error, so the older run is still pending when the
    // status is settled.
    b.release(true);
    EXPECT_FALSE(testing::runTask(std::move(runB)));
    a.release();
    // The older run reports its own success to its caller, yet it no longer owns the status.
    // Showing "saved" here would hide the failure of the latest change.
    EXPECT_TRUE(testing::runTask(std::move(runA)));
    EXPECT_EQ(notifier.state().phase, SettingsSavePhase::error);
}

} // namespace
} // namespace quorvane
