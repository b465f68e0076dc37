/*
 * Keeps the pricing of the work order being edited in one account-scoped provider and changes it
 * through small setters. A setter copies the current configuration, alters the copy and hands it
 * to replace(), which recalculates it on request and stores it only if it differs. Price, type and
 * distance changes ask for the recalculation; currency, supplier order number, forwarder mode and
 * reset do not. state() reads the container on every call, so two notifiers on one container see
 * the same pricing.
 */
#include "work_orders/api/WorkOrderEditorProviders.h"

#include "core/auth/AccountProviders.h"
#include "core/models/CompanyRecords.h"
#include "work_orders/records/TripDerivedValues.h"

namespace quorvane {

const Provider<PricingConfiguration> editorPricingProvider{"editorPricingProvider", ProviderScope::account,
    [](Ref&) { return PricingConfiguration::jsonDefaults(); }};

PricingConfiguration EditorPricingNotifier::state() const
{
    return m_container.read(editorPricingProvider);
}

void EditorPricingNotifier::replace(PricingConfiguration next, bool recalculate)
{
    if (recalculate)
        next = pricingRecalculated(next);
    // Compared after the recalculation, so an edit that ends in the stored figures writes nothing
    // to the provider.
    if (next == state())
        return;
    m_container.set(editorPricingProvider, std::move(next));
}

// Field and Value are deduced separately, so a plain double can go into a member of another type
// that accepts it.
template <typename Field, typename Value>
void EditorPricingNotifier::replaceField(Field PricingConfiguration::*field, Value value, bool recalculate)
{
    PricingConfiguration next = state();
    next.*field = std::move(value);
    replace(std::move(next), recalculate);
}

void EditorPricingNotifier::setPricingCurrency(const QString& currency)
{
    replaceField(&PricingConfiguration::currency, currency, false);
}

void EditorPricingNotifier::setPricingRatePrice(double value)
{
    replaceField(&PricingConfiguration::ratePrice, value, true);
}

void EditorPricingNotifier::setPricingSupplierPrice(double value)
{
    replaceField(&PricingConfiguration::supplierPrice, value, true);
}

void EditorPricingNotifier::setPricingClientPrice(double value)
{
    replaceField(&PricingConfiguration::clientPrice, value, true);
}

void EditorPricingNotifier::setPricingPricePerKilometer(double value)
{
    replaceField(&PricingConfiguration::pricePerKilometer, value, true);
}

void EditorPricingNotifier::setPricingType(PricingType type)
{
    replaceField(&PricingConfiguration::pricingType, type, true);
}

void EditorPricingNotifier::setPricingTotalKilometers(double kilometers)
{
    PricingConfiguration next = state();
    // Under any other pricing type the call changes nothing, whereas setPricingDistance stores its
    // kilometres whatever the type.
    if (next.pricingType != PricingType::kilometerBased)
        return;
    next.totalKilometers = kilometers;
    replace(std::move(next), true);
}

void EditorPricingNotifier::setPricingDistance(double kilometers)
{
    replaceField(&PricingConfiguration::totalKilometers, kilometers, true);
}

void EditorPricingNotifier::setPricingSupplierOrderNumber(std::optional<QString> number)
{
    replaceField(&PricingConfiguration::supplierOrderNumber, std::move(number), false);
}

void EditorPricingNotifier::setPricingForwarderMode(bool forwarder)
{
    const PricingConfiguration current = state();
    if (current.isForwarder == forwarder)
        return;
    PricingConfiguration next = current;
    // The namespace is needed: inside this member the plain name finds the member itself, which
    // hides the free function.
    quorvane::setPricingForwarderMode(next, forwarder);
    replace(std::move(next), false);
}

void EditorPricingNotifier::recalculatePricing()
{
    replace(state(), true);
}

void EditorPricingNotifier::resetPricing()
{
    replace(PricingConfiguration::jsonDefaults(), false);
}

void EditorPricingNotifier::applyProfileCurrency()
{
    if (const auto currency = profileDefaultCurrency(m_container))
        setPricingCurrency(*currency);
}

// No profile, no default currency and a currency of blanks only all give none, and
// applyProfileCurrency then leaves the pricing's currency as it stands.
std::optional<QString> profileDefaultCurrency(ProviderContainer& container)
{
    const std::optional<UserProfile> profile = container.read(currentProfileProvider);
    if (!profile || !profile->defaultCurrency || profile->defaultCurrency->trimmed().isEmpty())
        return std::nullopt;
    return profile->defaultCurrency;
}

} // namespace quorvane
