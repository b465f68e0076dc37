/*
 * Looks up a company by VAT number in VIES and, for an invoice's client, tries the stored
 * customers first. lookupVatNumber asks whether to use a stored match and otherwise calls
 * lookupCompanyByVat, which drives the screen's progress and messages and hands the result to a
 * callback. If a stored customer was found but declined, the accepted result is also written to
 * its record. The screen can close during an await, so its lifetime object is checked before the
 * screen is used again.
 */
#include "partners/api/VatLookupService.h"

#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "domain/catalogue/DomainErrors.h"
#include "domain/customers/CustomersRepository.h"
#include "partners/api/MatchingNormalForms.h"
#include "partners/api/ViesClient.h"

#include <QLoggingCategory>
#include <QPointer>

namespace quorvane {

namespace {
Q_LOGGING_CATEGORY(lcVatLookup, "quorvane.vies.lookup")

// Latin letters and digits only, upper-cased.
QString upperAlnum(const QString& text)
{
    QString out;
    for (QChar c : text) {
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            out.append(c.toUpper());
    }
    return out;
}
} // namespace

// Joins the present parts, as in "Main St 1, 1000, Sofia, BG". Without any of them the result is
// empty and not just the country code, so updateCustomerAfterVatLookup keeps the stored address.
QString vatLookupAddress(const std::optional<QString>& street, const std::optional<QString>& postalCode,
    const std::optional<QString>& city, const QString& countryCode)
{
    QStringList parts;
    for (const auto& part : {street, postalCode, city}) {
        if (part && !part->trimmed().isEmpty())
            parts << part->trimmed();
    }
    if (parts.isEmpty())
        return {};
    parts << countryCode;
    return parts.join(QStringLiteral(", "));
}

QCoro::Task<void> VatLookupService::lookupCompanyByVat(VatLookupScreen& screen,
    std::function<void(const TextPair&, QString)> onError, std::function<void(const VatLookupResult&)> onResult,
    std::optional<QString> requesterVat, QString vatText)
{
    QPointer<QObject> mounted(screen.lifetimeObject());
    if (!mounted)
        co_return;
    if (vatText.isEmpty()) {
        screen.showMessage(vatLookupTexts::enterVatService);
        co_return;
    }
    // Two characters are the country prefix, so at least one more is needed: "BG" is refused,
    // "BG1" goes on to the service.
    if (vatText.size() <= 2) {
        if (onError)
            onError(vatLookupTexts::invalidFormat, {});
        screen.showMessage(vatLookupTexts::invalidFormat);
        co_return;
    }
    screen.showProgress();
    const QString prefix = vatText.left(2).toUpper();
    const QString number = vatText.mid(2);
    std::optional<QString> requesterPrefix;
    std::optional<QString> requesterNumber;
    if (requesterVat) {
        const QString cleaned = upperAlnum(*requesterVat);
        // "bg 123" becomes "BG123" and splits into "BG" and "123". Anything shorter than 3
        // characters leaves both parts unset, and the check runs without a requester.
        if (cleaned.size() >= 3) {
            requesterPrefix = cleaned.left(2);
            requesterNumber = cleaned.mid(2);
        }
    }
    std::optional<VatCheckResult> result;
    TextPair failureText = commonTexts::errorValidatingVatNumber;
    QString failureDetail;
    try {
        auto check = m_vies.checkVatNumberVies(prefix, number, requesterPrefix, requesterNumber);
        // The first matching handler wins, so the general std::exception comes last.
        result = co_await std::move(check);
    } catch (const VatServiceBusyException&) {
        failureText = commonTexts::busy;
    } catch (const VatCheckException& e) {
        failureDetail = e.message(AppStrings::of(mounted.data()).language());
    } catch (const std::exception& e) {
        failureDetail = QString::fromUtf8(e.what());
    }
    // The progress is closed after this test and before any message, on success and failure alike.
    if (!mounted)
        co_return;
    screen.closeProgress();
    if (!result) {
        if (onError)
            onError(failureText, failureDetail);
        screen.showMessage(failureText, failureDetail);
        co_return;
    }
    VatLookupResult found;
    found.address = vatLookupAddress(result->street, result->postalCode, result->city, result->countryCode);
    found.companyName = result->companyName.value_or(QString());
    found.eik = eikFromBulgarianVat(vatText);
    if (onResult)
        onResult(found);
    // The callback runs the caller's code, which may have closed the screen.
    if (!mounted)
        co_return;
    screen.showMessage(result->hasCompanyDetails() ? vatLookupTexts::validated : commonTexts::partial);
}

QCoro::Task<void> lookupVatNumber(InvoiceVatLookupEditor& editor, CustomersRepository& customers,
    VatLookupService& service)
{
    QPointer<QObject> mounted(editor.lifetimeObject());
    const QString vatText = editor.clientVatText().trimmed();
    if (vatText.isEmpty()) {
        editor.showMessage(vatLookupTexts::enterVat);
        co_return;
    }
    std::optional<Customer> stored;
    try {
        auto find = customers.findCustomerByVatNumber(vatText);
        stored = co_await std::move(find);
    } catch (const std::exception& e) {
        // A failed search is not fatal: stored stays empty and the lookup goes on as for an
        // unknown customer.
        qCWarning(lcVatLookup).noquote() << QStringLiteral("Stored customer lookup failed; checking VIES: ") + QString::fromUtf8(e.what());
    }
    if (!mounted)
        co_return;
    if (stored) {
        auto ask = editor.askUseStoredCustomer(*stored);
        const std::optional<bool> useStored = co_await std::move(ask);
        // No answer ends the whole lookup, while a plain no continues to VIES with stored still
        // set.
        if (!mounted || !useStored)
            co_return;
        if (*useStored) {
            editor.applyStoredCustomer(*stored);
            editor.showMessage(vatLookupTexts::storedLoaded);
            co_return;
        }
    }
    // A late answer for a number the user has since changed is dropped.
    std::optional<VatLookupResult> applied;
    // Refers to the local applied, which is sound because this coroutine awaits the lookup before
    // it ends.
    auto onResult = [&editor, &applied, mounted, vatText](const VatLookupResult& result) {
        if (!mounted || editor.clientVatText().trimmed() != vatText)
            return;
        editor.applyVatResult(result);
        applied = result;
    };
    auto lookup = service.lookupCompanyByVat(editor, {}, onResult, editor.requesterVat(), vatText);
    co_await std::move(lookup);
    // Both are set only when the user declined the stored data and the result reached the editor.
    if (applied && stored) {
        auto update = updateCustomerAfterVatLookup(customers, stored->id, *applied);
        co_await std::move(update);
    }
}

QCoro::Task<void> updateCustomerAfterVatLookup(CustomersRepository& customers, QString customerId,
    VatLookupResult result)
{
    try {
        auto read = customers.getCustomer(customerId);
        // Read afresh, so the write starts from the current record and not from the copy found
        // earlier.
        Customer customer = co_await std::move(read);
        // Empty values leave the stored field as it was.
        if (!result.companyName.isEmpty())
            customer.name = result.companyName;
        if (!result.address.isEmpty())
            customer.address = result.address;
        if (result.eik)
            customer.eik = result.eik;
        auto write = customers.updateCustomer(customer);
        co_await std::move(write);
    } catch (const std::exception& e) {
        // Only logged: the editor already has the result, so a failed update doesn't undo it.
        qCWarning(lcVatLookup).noquote() << QStringLiteral("Could not update customer after VAT lookup: ") + QString::fromUtf8(e.what());
    }
}

} // namespace quorvane
