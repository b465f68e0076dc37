#pragma once

// One preference of the device's store, held with its current value: the invoicing defaults
// (kept per company and user), the work-order language (per device) and the GPS map mode (per
// user). A row shows a new value only after the store took it; a refused write or a value
// outside the allowed set fails, so the save status never says "Saved" for nothing written.

#include "core/runtime/PreferenceStore.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

struct LocalPreferenceDefinition {
    const char* baseKey;
    // The stored values a text preference accepts; empty for a truth value.
    QStringList allowed;
    // "true" or "false" for a truth value.
    QString defaultValue;
    // The message of the error raised when the store refuses a write.
    const char* failureText;
    // An unscoped key of older versions, copied under the scoped key when that has no value.
    const char* legacyKey = nullptr;
    // A number in [minimum, maximum] (a whole one when `integer`); the empty value means none.
    bool numeric = false;
    double minimum = 0;
    double maximum = 0;
    bool integer = false;
};

namespace preferenceDefinitions {
extern const LocalPreferenceDefinition invoiceLanguage;
extern const LocalPreferenceDefinition invoicePaymentMethod;
extern const LocalPreferenceDefinition invoiceQuantityType;
extern const LocalPreferenceDefinition invoiceNumberingMode;
extern const LocalPreferenceDefinition invoiceAmountInWords;
extern const LocalPreferenceDefinition invoicePaymentTerms;
extern const LocalPreferenceDefinition invoiceEmailAttachments;
extern const LocalPreferenceDefinition invoiceWorkOrderNumber;
extern const LocalPreferenceDefinition invoiceLoadComment;
extern const LocalPreferenceDefinition invoiceTruckNumber;
extern const LocalPreferenceDefinition workOrderLanguage;
extern const LocalPreferenceDefinition gpsMapMode;
extern const LocalPreferenceDefinition invoiceDefaultTaxRate;
extern const LocalPreferenceDefinition invoiceLastUsedNumber;
} // namespace preferenceDefinitions

// "gps_default_map_mode_<user>" for the user part of a scope key ("…user_<id>"), the bare
// "gps_default_map_mode" for a guest or a key without one: the mode follows the user across
// companies.
QString gpsMapModeKey(const QString& scopeKey);

class LocalPreference : public QObject {
    Q_OBJECT
public:
    // `key` is the full stored key (scoped or plain).
    LocalPreference(const LocalPreferenceDefinition& definition, QString key, PreferenceStoreFactory store, QObject* parent = nullptr);

    const QString& key() const { return m_key; }
    const QString& value() const { return m_value; }
    bool boolValue() const { return m_value == u"true"; }
    bool isBoolean() const { return m_definition.allowed.isEmpty() && !m_definition.numeric; }
    // The number of a numeric preference; none when it holds none.
    std::optional<double> number() const;
    bool isLoaded() const { return m_loaded; }

    // Reads the stored value once (a value outside the allowed set keeps the default).
    QCoro::Task<void> load();
    // Stores `value` and then publishes it. Throws StateError with the preference's failure text
    // when the store refuses, and StateError("Unsupported value: …") for a value outside the set
    // (for a number: not one, or out of range; the empty text clears it).
    QCoro::Task<void> save(QString value);

signals:
    void valueChanged();

private:
    void publish(const QString& value);
    bool accepts(const QString& value) const;

    const LocalPreferenceDefinition& m_definition;
    QString m_key;
    PreferenceStoreFactory m_store;
    QString m_value;
    bool m_loaded = false;
};

} // namespace quorvane
