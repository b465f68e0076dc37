// The local preferences of the settings screen without a window: defaults, what the store holds
// after a save, refused writes and values outside the allowed set (both fail, so the status never
// shows "Saved" for nothing written), the legacy key moved under the account, the GPS key, and
// the labels of the stored values.

#include "core/runtime/AppErrors.h"
#include "settings/prefs/LocalPreference.h"
#include "settings/prefs/PreferenceLabels.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/RunTask.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::runTask;

// Every holder and seeded entry built through scoped() ends in this text, so what a test puts into
// the store and what a holder looks up meet under one key.
constexpr char kScope[] = "company_c1.user_u1";

// Joins the base key and the scope with a dot, so a base key "k" gives "k.company_c1.user_u1". The
// holders take the finished key as an argument, so these tests build it themselves, for the GPS
// preference too, although gpsMapModeKey gives that one a different form.
QString scoped(const LocalPreferenceDefinition& definition)
{
    return QString::fromLatin1(definition.baseKey) + u'.' + QString::fromLatin1(kScope);
}

// Loads each listed preference from an empty store and checks both the fallback value and that
// falling back leaves the store alone.
TEST(PreferenceTest, DefaultsOnAFreshDevice)
{
    testing::MemoryPreferenceStore store;
    // Values are compared in text form, so a boolean preference appears here as "true" or "false".
    // The pairs hold pointers, so the loop works on the shared definitions and can name the base
    // key when a case fails.
    const std::pair<const LocalPreferenceDefinition*, QString> cases[] = {
        {&preferenceDefinitions::invoiceLanguage, u"en"_qs}, {&preferenceDefinitions::invoicePaymentMethod, u"none"_qs},
        {&preferenceDefinitions::invoiceQuantityType, u"none"_qs}, {&preferenceDefinitions::invoiceNumberingMode, u"monthly"_qs},
        {&preferenceDefinitions::invoiceAmountInWords, u"true"_qs}, {&preferenceDefinitions::invoicePaymentTerms, u"true"_qs},
        {&preferenceDefinitions::invoiceEmailAttachments, u"false"_qs}, {&preferenceDefinitions::invoiceWorkOrderNumber, u"true"_qs},
        {&preferenceDefinitions::invoiceLoadComment, u"false"_qs}, {&preferenceDefinitions::invoiceTruckNumber, u"true"_qs},
        {&preferenceDefinitions::workOrderLanguage, u"en"_qs}, {&preferenceDefinitions::gpsMapMode, u"normal"_qs},
    };
    // The holder is new for each case but the store is shared, so a write made by one load would
    // still be counted after the loop.
    for (const auto& [definition, expected] : cases) {
        LocalPreference holder(*definition, scoped(*definition), store.factory());
        runTask(holder.load());
        EXPECT_EQ(holder.value(), expected) << definition->baseKey;
    }
    // Twelve loads and no write: a default is only reported, never stored as if the user had
    // chosen it.
    EXPECT_EQ(store.writes, 0);
}

// Walks one preference through a good save and an unsupported value, then checks the refused write
// over several definitions. The parts share one store, so their order matters.
TEST(PreferenceTest, SavesStoreThenPublishAndRefusalsFailVisibly)
{
    testing::MemoryPreferenceStore store;
    LocalPreference method(preferenceDefinitions::invoicePaymentMethod, scoped(preferenceDefinitions::invoicePaymentMethod), store.factory());
    // The load comes before the signal is connected, so the counter sees only what the saves
    // publish.
    runTask(method.load());
    int changes = 0;
    QObject::connect(&method, &LocalPreference::valueChanged, [&] { ++changes; });
    runTask(method.save(u"bank_transfer"_qs));
    EXPECT_EQ(store.values.value(scoped(preferenceDefinitions::invoicePaymentMethod)).toString(), u"bank_transfer"_qs);
    EXPECT_EQ(method.value(), u"bank_transfer"_qs);
    // One save publishes exactly one change; a second signal for the same value would show here.
    EXPECT_EQ(changes, 1);

    // A value outside the set writes nothing and fails (it used to report success).
    const int writes = store.writes;
    // runTask passes on the exception of the task it runs. ADD_FAILURE is reached only if the save
    // returned normally, and an exception of another type leaves the test body and fails it as
    // well.
    try {
        runTask(method.save(u"card"_qs));
        ADD_FAILURE() << "an unsupported value was accepted";
    } catch (const StateError& error) {
        EXPECT_EQ(error.message(), u"Unsupported value: card"_qs);
    }
    // Comparing the count with the one taken before the attempt shows that the check comes ahead
    // of the store, not after a write.
    EXPECT_EQ(store.writes, writes);
    EXPECT_EQ(method.value(), u"bank_transfer"_qs);

    // A refused write keeps the old value and names the preference.
    store.failWrites = true;
    // The error text belongs to the definition. The numbering mode and the truck number share the
    // general invoice text, while the languages, the payment method and the GPS map each have
    // their own.
    const std::pair<const LocalPreferenceDefinition*, QString> refusals[] = {
        {&preferenceDefinitions::invoiceLanguage, u"Could not save invoice language preference"_qs},
        {&preferenceDefinitions::invoicePaymentMethod, u"Could not save invoice payment preference"_qs},
        {&preferenceDefinitions::invoiceNumberingMode, u"Could not save invoice preference"_qs},
        {&preferenceDefinitions::invoiceTruckNumber, u"Could not save invoice preference"_qs},
        {&preferenceDefinitions::workOrderLanguage, u"Could not save work-order language preference"_qs},
        {&preferenceDefinitions::gpsMapMode, u"Could not save GPS map preference"_qs},
    };
    for (const auto& [definition, text] : refusals) {
        LocalPreference holder(*definition, scoped(*definition), store.factory());
        // Loading still works while writes are refused. It also sets the value to compare with
        // later: the payment method starts from the "bank_transfer" saved above, not from its
        // default.
        runTask(holder.load());
        const QString before = holder.value();
        // The new value has to pass the allowed-value check, or the save would fail before it
        // reached the refusing store. An empty allowed list is treated as a boolean and flipped,
        // so the truck number goes from "true" to "false"; otherwise the last allowed entry is
        // used.
        const QString other = definition->allowed.isEmpty() ? (before == u"true" ? u"false"_qs : u"true"_qs) : definition->allowed.last();
        try {
            runTask(holder.save(other));
            ADD_FAILURE() << definition->baseKey;
        } catch (const StateError& error) {
            EXPECT_EQ(error.message(), text);
        }
        // The holder takes a new value only after the store has accepted it, so a refusal leaves
        // nothing to roll back.
        EXPECT_EQ(holder.value(), before) << definition->baseKey;
    }
}

TEST(PreferenceTest, StoredValuesLoadAndTheLegacyAttachmentFlagMovesUnderTheAccount)
{
    testing::MemoryPreferenceStore store;
    store.values.insert(scoped(preferenceDefinitions::invoiceQuantityType), u"count"_qs);
    // "de" lies under the right key but is not a value this preference takes, so the load below
    // has to give the default "en".
    store.values.insert(scoped(preferenceDefinitions::invoiceLanguage), u"de"_qs);
    store.values.insert(scoped(preferenceDefinitions::invoiceAmountInWords), u"false"_qs);
    // This older entry has no account in its key and holds a real boolean, not text. After the
    // load it is expected under the scoped key as the text "true".
    store.values.insert(u"invoice_email_custom_attachments"_qs, true);

    LocalPreference quantity(preferenceDefinitions::invoiceQuantityType, scoped(preferenceDefinitions::invoiceQuantityType), store.factory());
    LocalPreference language(preferenceDefinitions::invoiceLanguage, scoped(preferenceDefinitions::invoiceLanguage), store.factory());
    LocalPreference words(preferenceDefinitions::invoiceAmountInWords, scoped(preferenceDefinitions::invoiceAmountInWords), store.factory());
    LocalPreference attachments(preferenceDefinitions::invoiceEmailAttachments, scoped(preferenceDefinitions::invoiceEmailAttachments), store.factory());
    // The list holds pointers because the holders are QObjects and cannot be copied.
    for (LocalPreference* holder : {&quantity, &language, &words, &attachments})
        runTask(holder->load());
    EXPECT_EQ(quantity.value(), u"count"_qs);
    EXPECT_EQ(language.value(), u"en"_qs);
    EXPECT_FALSE(words.boolValue());
    EXPECT_TRUE(attachments.boolValue());
    EXPECT_EQ(store.values.value(scoped(preferenceDefinitions::invoiceEmailAttachments)).toString(), u"true"_qs);
}

// Values stored by older versions under the bare key move under the account's key on the first
// load, for every invoice preference but the work-order number; the bare entry stays, and a
// language or payment method the preference does not take stays behind.
TEST(PreferenceTest, EveryOlderUnscopedInvoiceValueMovesUnderTheAccount)
{
    namespace d = preferenceDefinitions;
    // The legacy value is a QVariant because older entries hold either text or a boolean; the
    // loaded value is text in both cases. The last field tells whether the scoped key must exist
    // after the load.
    struct Case {
        const LocalPreferenceDefinition* definition;
        QVariant legacy;
        QString loaded;
        bool moved;
    };
    // The work-order number is the exception: its bare entry says false, yet the load gives the
    // default "true" and creates no scoped entry.
    const Case cases[] = {
        {&d::invoiceDefaultTaxRate, u"9"_qs, u"9"_qs, true},
        {&d::invoiceQuantityType, u"hours"_qs, u"hours"_qs, true},
        {&d::invoiceTruckNumber, false, u"false"_qs, true},
        {&d::invoiceLoadComment, true, u"true"_qs, true},
        {&d::invoicePaymentTerms, false, u"false"_qs, true},
        {&d::invoiceAmountInWords, false, u"false"_qs, true},
        {&d::invoiceLanguage, u"bg"_qs, u"bg"_qs, true},
        {&d::invoiceNumberingMode, u"consecutive"_qs, u"consecutive"_qs, true},
        {&d::invoiceLastUsedNumber, u"417"_qs, u"417"_qs, true},
        {&d::invoicePaymentMethod, u"cash"_qs, u"cash"_qs, true},
        {&d::invoiceWorkOrderNumber, false, u"true"_qs, false},
    };
    for (const Case& c : cases) {
        // Each case gets its own store, so a scoped key found afterwards can only come from this
        // load.
        testing::MemoryPreferenceStore store;
        const QString bare = QString::fromLatin1(c.definition->baseKey);
        store.values.insert(bare, c.legacy);
        LocalPreference holder(*c.definition, scoped(*c.definition), store.factory());
        runTask(holder.load());
        EXPECT_EQ(holder.value(), c.loaded) << c.definition->baseKey;
        EXPECT_EQ(store.values.contains(scoped(*c.definition)), c.moved) << c.definition->baseKey;
        if (c.moved) {
            EXPECT_EQ(store.values.value(scoped(*c.definition)).toString(), c.loaded) << c.definition->baseKey;
        }
        EXPECT_TRUE(store.values.contains(bare)) << c.definition->baseKey;
    }

    // A scoped value wins; an unknown language is neither taken nor moved.
    testing::MemoryPreferenceStore store;
    // "cash" on its own would move, as the table above shows, so the "bank_transfer" result below
    // can only come from the scoped entry being looked at first.
    store.values.insert(u"invoice_language"_qs, u"de"_qs);
    store.values.insert(u"invoice_payment_method"_qs, u"cash"_qs);
    store.values.insert(scoped(d::invoicePaymentMethod), u"bank_transfer"_qs);
    LocalPreference language(d::invoiceLanguage, scoped(d::invoiceLanguage), store.factory());
    LocalPreference method(d::invoicePaymentMethod, scoped(d::invoicePaymentMethod), store.factory());
    runTask(language.load());
    runTask(method.load());
    EXPECT_EQ(language.value(), u"en"_qs);
    // The default "en" is not written in place of the rejected "de" either.
    EXPECT_FALSE(store.values.contains(scoped(d::invoiceLanguage)));
    EXPECT_EQ(method.value(), u"bank_transfer"_qs);
}

TEST(PreferenceTest, GpsKeyFollowsTheUserAcrossCompanies)
{
    // Only the user part of the scope reaches the key, so companies c1 and c2 both give the ending
    // "_u1", and a scope without a company works too. The guest user and an empty scope fall back
    // to the key without an ending.
    const std::pair<QString, QString> cases[] = {
        {u"company_c1.user_u1"_qs, u"gps_default_map_mode_u1"_qs},
        {u"company_c2.user_u1"_qs, u"gps_default_map_mode_u1"_qs},
        {u"no_company.user_guest"_qs, u"gps_default_map_mode"_qs},
        {u"user_u7"_qs, u"gps_default_map_mode_u7"_qs},
        {u""_qs, u"gps_default_map_mode"_qs},
    };
    for (const auto& [scope, key] : cases)
        EXPECT_EQ(gpsMapModeKey(scope), key) << scope.toStdString();
}

TEST(PreferenceTest, Labels)
{
    // Each row holds the stored type, the omit flag, then the English and Bulgarian labels. The
    // flag blanks the label of "count", while "none" is blank without it.
    const std::tuple<QString, bool, QString, QString> units[] = {
        {u"count"_qs, false, u"count"_qs, u"бр."_qs}, {u"count"_qs, true, u""_qs, u""_qs},
        {u"tonnes"_qs, false, u"tonnes"_qs, u"тона"_qs}, {u"hours"_qs, false, u"hours"_qs, u"часа"_qs},
        {u"litres"_qs, false, u"litres"_qs, u"литра"_qs}, {u"none"_qs, false, u""_qs, u""_qs},
    };
    for (const auto& [type, omit, en, bg] : units) {
        EXPECT_EQ(quantityUnitLabel(Language::english, type, omit), en);
        EXPECT_EQ(quantityUnitLabel(Language::bulgarian, type, omit), bg);
    }
    // The label functions take the stored value, so a renamed stored value needs its label changed
    // along with it.
    EXPECT_EQ(invoicePaymentMethodLabel(Language::bulgarian, u"bank_transfer"_qs), u"Банков превод"_qs);
    EXPECT_EQ(invoicePaymentMethodLabel(Language::english, u"none"_qs), u"None"_qs);
    EXPECT_EQ(invoiceNumberingModeLabel(Language::english, u"consecutive"_qs), u"Consecutive"_qs);
    EXPECT_EQ(gpsMapModeLabel(Language::bulgarian, u"satellite"_qs), u"Сателитна"_qs);
}

} // namespace
} // namespace quorvane
