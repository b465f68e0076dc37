#pragma once

// Which of the company's own records a name or plate from outside the register means: drivers,
// trucks, trailers and customers, each with a score between 0 and 1 and its own threshold. Pure
// computations over lists the caller has loaded.

#include "core/models/Record.h"
#include "domain/catalogue/CustomerRecords.h"
#include "domain/catalogue/FleetRecords.h"
#include "domain/workers/Worker.h"
#include "partners/api/CustomerMatching.h"
#include "partners/api/MatchingNormalForms.h"
#include "partners/api/VehiclePlateMatching.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace quorvane {

struct DriverMatch {
    Worker driver;
    double score = 0;
};

struct TruckMatch {
    Truck truck;
    double score = 0;
};

struct CustomerNameMatch {
    Customer customer;
    double score = 0;
};

// Similarity of two names already in `normalizeMatchName` form: 0.9 when one contains the other,
// 0.8 when at least half of the tokens overlap, else one minus the relative edit distance; halved
// when one name is Cyrillic-only and the other Latin-only.
double nameSimilarity(QStringView a, QStringView b);
// One name has Cyrillic and no Latin letters, the other Latin and no Cyrillic.
bool inDifferentScripts(QStringView a, QStringView b);
// For two plates with different normalized texts: 0.85 when the digit groups are equal and the
// letters differ by at most one edit, else 0.
double platePartsSimilarity(const PlateParts& a, const PlateParts& b);

namespace EntityMatcher {
std::optional<DriverMatch> matchDriver(QStringView name, const QList<Worker>& drivers);
std::optional<TruckMatch> matchTruck(QStringView plate, const QList<Truck>& trucks);
std::optional<TrailerMatch> matchTrailer(QStringView plate, const QList<VehicleRef>& trailers);
std::optional<CompanyMatchResult> matchCustomer(QStringView name, const QList<Customer>& customers);
// Deleted customers take part too; ties go to the more complete record, then by name.
std::optional<CustomerNameMatch> fuzzyMatchCustomer(QStringView name,
    const QList<Customer>& customers);
} // namespace EntityMatcher

// The result is a full match whose customer carries the same company name.
bool isExactCustomerNameMatch(QStringView name, const CompanyMatchResult& result);

} // namespace quorvane
