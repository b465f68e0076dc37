#pragma once

// What the editor keeps of a work order read from a document before it goes into the form: the
// imported values (ExtractedOrderFormBuffer), and the small steps of applying them that decide
// what lands where: the driver's phone, the payment terms and the forwarder mode. Every
// application is numbered, so that a later one makes an earlier one's late steps stop.

#include "domain/catalogue/WorkOrderEnums.h"
#include "work_orders/editor/EditorSmallRules.h"
#include "work_orders/api/RouteDraftState.h"

#include <QList>
#include <QString>
#include <QTime>

#include <functional>
#include <optional>

namespace quorvane {

class ProviderContainer;

struct ExtractedOrderFormBuffer {
    QString tripNumber;
    QString issuingPartyName;
    QString otherPartyName;
    QString customPaymentDays;
    QString truckPlate;
    QString trailerPlate;
    QString driverName;
    // The price, written with two decimals.
    QString price;
    // "30", "45", "90" or "custom".
    std::optional<QString> paymentTerms;
    std::optional<QString> currency;

    // One entry per imported stop.
    QList<QString> stopAddresses;
    QList<QString> stopCompanyNames;
    QList<QString> stopReferences;
    QList<std::optional<QString>> stopPlaceIds;
    QList<std::optional<QString>> stopPlaceNames;
    QList<std::optional<QString>> stopCountryCodes;
    QList<std::optional<QStringList>> stopAddressSuggestions;
    QList<std::optional<QString>> stopComments;
    QList<bool> stopNeedsReview;
    QList<StopPlanIssue> stopPlanIssues;
    QList<QString> stopTypes;
    QList<std::optional<Instant>> stopDateTimes;
    QList<ActivityTimeType> stopTimeTypes;
    QList<std::optional<QTime>> stopSlotEnds;
};

class ExtractedOrderApplier {
public:
    explicit ExtractedOrderApplier(ProviderContainer& container) : m_container(container) {}

    // Starts the next application; its number stays current until another one starts.
    int beginApplication() { return ++m_applications; }
    bool isCurrentApplication(int number) const { return number == m_applications; }
    int applications() const { return m_applications; }

    ExtractedOrderFormBuffer& buffer() { return m_buffer; }

    // The extracted phone, else the picked driver's, as digits and "+" only; none without one.
    std::optional<QString> driverPhone(const std::optional<QString>& extractedPhone) const;
    // The buffer's terms into the customer's (own order) or the supplier's (forwarded) terms; a
    // custom choice whose days do not read as a number changes nothing.
    void applyPaymentTerms();
    void applySupplierPaymentTerms();
    // Carrier: own order; forwarder: forwarded; unknown: the switch as it is.
    bool forwarderMode(TripOcrOrderMode mode) const;

private:
    template <typename Choice, typename Custom>
    void applyTerms(const Choice& choice, const Custom& custom);

    ProviderContainer& m_container;
    ExtractedOrderFormBuffer m_buffer;
    int m_applications = 0;
};

} // namespace quorvane
