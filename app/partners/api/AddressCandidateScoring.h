#pragma once

// Recognising a typed stop address as a place the company already knows: every saved place is
// scored against the text, and the best one may be taken without asking when it is clearly ahead.

#include "domain/catalogue/AddressRecords.h"
#include "domain/catalogue/WorkOrderEnums.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvane {

struct ScoringAddressParts {
    QString normalizedText;
    std::optional<QString> country;
    std::optional<QString> city;
    std::optional<QString> postalCode;
    std::optional<QString> postalDigits;
    std::optional<QString> streetLine;
    std::optional<QString> houseNumber;
    QStringList streetTokens;
};

struct OcrAddressCandidate {
    QString id;
    OcrAddressCandidateSource source = OcrAddressCandidateSource::globalAddress;
    QString address;
    std::optional<QString> companyName;
    std::optional<double> lat;
    std::optional<double> lng;
    std::optional<QString> placeId;
    ScoringAddressParts parts;
    double score = 0;
    QStringList matchReasons;
    QStringList conflicts;
    bool autoSelectable = false;
};

struct AddressCandidateOutcome {
    QList<OcrAddressCandidate> candidates;
    bool autoSelected = false;
    std::optional<QString> reason;

    const OcrAddressCandidate* topCandidate() const { return candidates.isEmpty() ? nullptr : &candidates.first(); }
    const OcrAddressCandidate* selectedCandidate() const { return autoSelected ? topCandidate() : nullptr; }
    bool topHasConflicts() const { return topCandidate() && !topCandidate()->conflicts.isEmpty(); }
    bool hasPlausibleTop() const
    {
        return topCandidate() && (topCandidate()->score >= 0.4 || !topCandidate()->matchReasons.isEmpty());
    }
};

QString normalizeForScoring(const QString& text);
ScoringAddressParts parseScoringAddressParts(const QString& text);

// Scores the address book and the customer's saved places against `address`; the company name
// counts as company and, its words against the saved streets, as site.
AddressCandidateOutcome scoreAddressCandidates(const QList<Address>& addressBook, const QString& address,
                                               const std::optional<QString>& companyName,
                                               const std::optional<QString>& siteName,
                                               const QList<CustomerSavedAddress>& customerSaved = {});

} // namespace quorvane
