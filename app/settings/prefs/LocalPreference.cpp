/*
 * A fixed definition (allowed texts, default, failure text, numeric range) is paired here with one
 * full key in a store that opens asynchronously. Loading reads that key, then the definition's
 * legacy key, and publishes either a value that fits or the default. Saving checks the value,
 * writes it and publishes it last, so valueChanged is not emitted for a refused write. Truth
 * values and numbers are held as text; the allowed list and the numeric flag decide which rule
 * applies.
 */
#include "settings/prefs/LocalPreference.h"

#include "core/runtime/AppErrors.h"

#include <QPointer>

namespace quorvane {

namespace preferenceDefinitions {
const LocalPreferenceDefinition invoiceLanguage{"invoice_language", {u"en"_qs, u"bg"_qs}, u"en"_qs,
    "Could not save invoice language preference", "invoice_language"};
const LocalPreferenceDefinition invoicePaymentMethod{"invoice_payment_method", {u"cash"_qs, u"bank_transfer"_qs, u"none"_qs},
    u"none"_qs, "Could not save invoice payment preference", "invoice_payment_method"};
const LocalPreferenceDefinition invoiceQuantityType{"invoice_default_quantity_type",
    {u"count"_qs, u"tonnes"_qs, u"hours"_qs, u"litres"_qs, u"none"_qs}, u"none"_qs, "Could not save invoice preference",
    "invoice_default_quantity_type"};
const LocalPreferenceDefinition invoiceNumberingMode{"invoice_numbering_mode", {u"monthly"_qs, u"consecutive"_qs}, u"monthly"_qs,
    "Could not save invoice preference", "invoice_numbering_mode"};
// An empty allowed list with numeric left false is what makes isBoolean() true, so "true" and
// "false" are the values taken here.
const LocalPreferenceDefinition invoiceAmountInWords{"invoice_show_amount_in_words", {}, u"true"_qs, "Could not save invoice preference",
    "invoice_show_amount_in_words"};
const LocalPreferenceDefinition invoicePaymentTerms{"invoice_show_payment_terms", {}, u"true"_qs, "Could not save invoice preference",
    "invoice_show_payment_terms"};
const LocalPreferenceDefinition invoiceEmailAttachments{"invoice_email_custom_attachments", {}, u"false"_qs,
    "Could not save invoice preference", "invoice_email_custom_attachments"};
const LocalPreferenceDefinition invoiceWorkOrderNumber{"invoice_show_work_order_number_in_description", {}, u"true"_qs,
    "Could not save invoice preference"};
const LocalPreferenceDefinition invoiceLoadComment{"invoice_include_work_order_load_comment", {}, u"false"_qs,
    "Could not save invoice preference", "invoice_include_work_order_load_comment"};
const LocalPreferenceDefinition invoiceTruckNumber{"invoice_show_truck_number_in_description", {}, u"true"_qs,
    "Could not save invoice preference", "invoice_show_truck_number_in_description"};
// Its holder is built on this base key itself, so a legacy fallback would look up the same entry.
const LocalPreferenceDefinition workOrderLanguage{"work_order_language", {u"en"_qs, u"bg"_qs}, u"en"_qs,
    "Could not save work-order language preference"};
const LocalPreferenceDefinition gpsMapMode{"gps_default_map_mode", {u"normal"_qs, u"satellite"_qs}, u"normal"_qs,
    "Could not save GPS map preference"};
// Numeric from 0 to 100 with fractions: "19.5" is accepted and "101" refused. The empty default
// stands for no rate.
const LocalPreferenceDefinition invoiceDefaultTaxRate{"invoice_default_tax_rate", {}, QString(), "Could not save invoice preference",
    "invoice_default_tax_rate", true, 0, 100, false};
// The bound 1e15 lies below 2^53 (about 9.007e15), so each whole number accepted here converts to
// double exactly.
const LocalPreferenceDefinition invoiceLastUsedNumber{"invoice_last_used_number", {}, QString(), "Could not save invoice preference",
    "invoice_last_used_number", true, 0, 1e15, true};
} // namespace preferenceDefinitions

QString gpsMapModeKey(const QString& scopeKey)
{
    QString user;
    // The offsets are the lengths of the markers: "user_42" gives mid(5) = "42", and in
    // "company_7.user_42" the marker is at 9, so mid(15) = "42". The dot keeps a longer word
    // ending in "user_" from matching.
    if (scopeKey.startsWith(u"user_"))
        user = scopeKey.mid(5);
    else if (const qsizetype at = scopeKey.indexOf(u".user_"); at >= 0)
        user = scopeKey.mid(at + 6);
    if (user.isEmpty() || user == u"guest")
        return QStringLiteral("gps_default_map_mode");
    return QStringLiteral("gps_default_map_mode_") + user;
}

namespace {
// Takes a native boolean or the words "true" and "false", because this class itself writes the
// words. Other text gives none, which sends load() on to the legacy key or the default.
std::optional<bool> readTruth(const PreferenceStore& store, const QString& key)
{
    if (const std::optional<bool> flag = store.readBool(key))
        return flag;
    const std::optional<QString> text = store.readString(key);
    if (text == u"true")
        return true;
    if (text == u"false")
        return false;
    return std::nullopt;
}
} // namespace

// The definition is kept by reference, so it must outlive the holder. The value starts as the
// default, so it can be read before load() has run.
LocalPreference::LocalPreference(const LocalPreferenceDefinition& definition, QString key, PreferenceStoreFactory store, QObject* parent)
    : QObject(parent), m_definition(definition), m_key(std::move(key)), m_store(std::move(store)), m_value(definition.defaultValue)
{
}

QCoro::Task<void> LocalPreference::load()
{
    QPointer<LocalPreference> self(this);
    const std::shared_ptr<PreferenceStore> store = co_await m_store();
    // The holder may be destroyed while the store opens; no member may be touched after that.
    if (!self)
        co_return;
    std::optional<QString> found;
    if (isBoolean()) {
        std::optional<bool> flag = readTruth(*store, m_key);
        if (!flag && m_definition.legacyKey) {
            const QString legacy = QString::fromLatin1(m_definition.legacyKey);
            if (legacy != m_key) {
                flag = readTruth(*store, legacy);
                // Moved under this account's key, so the next account does not inherit it.
                if (flag)
                    store->writeString(m_key, *flag ? QStringLiteral("true") : QStringLiteral("false"));
            }
        }
        // The found value is used even if the copy above was refused; the key then stays empty and
        // the next load reads the legacy entry again.
        if (flag)
            found = *flag ? QStringLiteral("true") : QStringLiteral("false");
    } else {
        std::optional<QString> text = store->readString(m_key);
        // The legacy key is read only when the own key is absent. A stored but unaccepted value
        // ends in the default instead.
        if (!text && m_definition.legacyKey) {
            const QString legacy = QString::fromLatin1(m_definition.legacyKey);
            if (legacy != m_key) {
                // accepts() passes an empty text for a numeric preference, so emptiness is tested
                // separately and an empty legacy entry is not copied.
                text = store->readString(legacy);
                // Only a value this preference takes is moved; anything else stays behind.
                if (text && !text->isEmpty() && accepts(*text))
                    store->writeString(m_key, *text);
            }
        }
        if (text && accepts(*text))
            found = text;
    }
    // Set before publishing so that slots of valueChanged already see isLoaded() true. A stored
    // value equal to the default emits nothing, so the signal cannot serve as the end of loading.
    m_loaded = true;
    publish(found.value_or(m_definition.defaultValue));
}

QCoro::Task<void> LocalPreference::save(QString value)
{
    // Checked before the store is opened, so an unsupported value causes no write.
    if (!accepts(value))
        throw StateError(QStringLiteral("Unsupported value: %1").arg(value));
    QPointer<LocalPreference> self(this);
    const std::shared_ptr<PreferenceStore> store = co_await m_store();
    if (!store->writeString(m_key, value))
        throw StateError(QString::fromLatin1(m_definition.failureText));
    if (self)
        publish(value);
}

bool LocalPreference::accepts(const QString& value) const
{
    // This test has to come before the allowed list, which is empty for truth values and would
    // refuse both words.
    if (isBoolean())
        return value == u"true" || value == u"false";
    if (!m_definition.numeric)
        return m_definition.allowed.contains(value);
    if (value.isEmpty())
        return true;
    bool ok = false;
    // toLongLong refuses "12.5", so a fraction fails through ok rather than being cut to 12. NaN
    // fails the range comparisons.
    const double number = m_definition.integer ? double(value.toLongLong(&ok)) : value.toDouble(&ok);
    return ok && number >= m_definition.minimum && number <= m_definition.maximum;
}

std::optional<double> LocalPreference::number() const
{
    bool ok = false;
    const double value = m_value.toDouble(&ok);
    // An empty value does not parse, so a cleared preference gives none rather than 0.
    return m_definition.numeric && ok ? std::optional(value) : std::nullopt;
}

void LocalPreference::publish(const QString& value)
{
    if (value == m_value)
        return;
    // Assigned before the signal so that slots calling value() read the new text.
    m_value = value;
    emit valueChanged();
}

} // namespace quorvane
