#pragma once

// The invoice editor's VAT-number lookup: a stored customer with that number first (the user may
// take its data), else the EU VIES check, whose answer fills the client block and brings a stored
// customer up to date. The editor implements the small interface below.

#include "core/runtime/TextPair.h"
#include "domain/catalogue/CustomerRecords.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class CustomersRepository;
class ViesClient;

// What a VIES answer gives the client block.
struct VatLookupResult {
    QString address; // street, postal code, city and country code, empty when none is known
    QString companyName;
    std::optional<QString> eik;
};

// The screen that asks: messages for 4 s and the progress dialog, while it is on screen.
class VatLookupScreen {
public:
    virtual ~VatLookupScreen() = default;
    // The object whose destruction ends the screen; nothing is shown after it.
    virtual QObject* lifetimeObject() = 0;
    virtual void showMessage(const TextPair& text, const QString& detail = {}) = 0;
    // "Validating VAT number..." that a tap outside does not close.
    virtual void showProgress() = 0;
    virtual void closeProgress() = 0;
};

class InvoiceVatLookupEditor : public VatLookupScreen {
public:
    virtual QString clientVatText() const = 0;
    // The existing-customer question: true "Use This Data", false "Update from API", none closed.
    virtual QCoro::Task<std::optional<bool>> askUseStoredCustomer(const Customer& customer) = 0;
    virtual void applyStoredCustomer(const Customer& customer) = 0;
    // The company's own VAT number when its profile is loaded and marked valid.
    virtual std::optional<QString> requesterVat() const = 0;
    // Fills address, name and EIK (the non-empty ones), the currency and the preview.
    virtual void applyVatResult(const VatLookupResult& result) = 0;
};

namespace vatLookupTexts {
inline constexpr TextPair enterVat{"Please enter a VAT number", "Въведете номер по ДДС"};
inline constexpr TextPair enterVatService{"Please enter a VAT number", "Моля, въведете ДДС номер"};
inline constexpr TextPair invalidFormat{"Invalid VAT number format", "Невалиден формат на ДДС номер"};
inline constexpr TextPair storedLoaded{"Customer data loaded", "Данните за клиента са заредени"};
inline constexpr TextPair validated{"VAT number validated and details updated",
                                    "ДДС номерът е потвърден и данните са обновени"};
} // namespace vatLookupTexts

class VatLookupService {
public:
    explicit VatLookupService(ViesClient& vies) : m_vies(vies) {}

    // Checks `vatText` with VIES. A failure reaches `onError` with its message (the busy text or
    // "Error validating VAT number: " and the reason) and is shown; a success reaches `onResult`.
    QCoro::Task<void> lookupCompanyByVat(VatLookupScreen& screen, std::function<void(const TextPair&, QString)> onError,
        std::function<void(const VatLookupResult&)> onResult, std::optional<QString> requesterVat, QString vatText);

private:
    ViesClient& m_vies;
};

// The street, postal code and city present, joined by ", ", then the country code when any of
// them was there.
QString vatLookupAddress(const std::optional<QString>& street, const std::optional<QString>& postalCode,
    const std::optional<QString>& city, const QString& countryCode);

// The editor's lookup button.
QCoro::Task<void> lookupVatNumber(InvoiceVatLookupEditor& editor, CustomersRepository& customers,
    VatLookupService& service);

// Brings a stored customer's name, address and EIK in line with a lookup (the non-empty values);
// a failure is only logged.
QCoro::Task<void> updateCustomerAfterVatLookup(CustomersRepository& customers, QString customerId,
    VatLookupResult result);

} // namespace quorvane
