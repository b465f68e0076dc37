// What a tachograph link suggests from the download, and what its pickers keep for a search.

#include "tachograph/data/TachoLinks.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// The issuing authority defaults to unset, so a case names it only where the authority itself is
// what marks the card as a vehicle unit.
TachoDriver identity(QString cardNumber, std::optional<QString> first, std::optional<QString> last,
                     std::optional<QString> authority = std::nullopt)
{
    TachoDriver driver;
    driver.cardNumber = std::move(cardNumber);
    driver.firstName = std::move(first);
    driver.lastName = std::move(last);
    driver.issuingAuthority = std::move(authority);
    return driver;
}

TachoVehicleUsage usage(QString registration)
{
    TachoVehicleUsage vehicle;
    vehicle.vehicleRegistration = std::move(registration);
    return vehicle;
}

TEST(TachoLinkSuggestions, NamesPlatesAndSearchTextsComeFromTheDownload)
{
    struct Case {
        const char* name;
        TachoDriver identity;
        QList<TachoVehicleUsage> usages;
        bool vehicleUnit;
        QString newWorker;
        QString workerSearch;
        QString truckSearch;
        QString newPlate;
    };
    // A VU_ prefix or the authority "Vehicle unit" is enough to count as a unit. The prefix is
    // dropped for the truck search but kept in the new worker's name: VU_CB1234AB searches for
    // CB1234AB and names "Driver VU_CB1234AB". For a new plate the first usage wins, with its
    // outer spaces cut and inner ones kept; a blank usage falls back to the truck search text, so
    // VU_X gives X.
    const Case cases[] = {
        {"holder", identity(u"0000000123456700"_qs, u" Ivan "_qs, u"Petrov"_qs), {}, false, u"Ivan Petrov"_qs, u"Ivan Petrov"_qs,
            u"Ivan Petrov"_qs, u"Ivan Petrov"_qs},
        {"no names", identity(u"0000000123456700"_qs, std::nullopt, u"  "_qs), {}, false, u"Driver 0000000123456700"_qs, QString(),
            u"0000000123456700"_qs, u"0000000123456700"_qs},
        {"placeholder name", identity(u"C1"_qs, u"API_77"_qs, std::nullopt), {}, false, u"API_77"_qs, QString(), u"API_77"_qs,
            u"API_77"_qs},
        {"unit without usages", identity(u"VU_CB1234AB"_qs, std::nullopt, std::nullopt, u"Vehicle unit"_qs), {}, true,
            u"Driver VU_CB1234AB"_qs, QString(), u"CB1234AB"_qs, u"CB1234AB"_qs},
        {"unit with a usage", identity(u"VU_X"_qs, std::nullopt, std::nullopt), {usage(u" CB 5678 AB "_qs), usage(u"PB1"_qs)}, true,
            u"Driver VU_X"_qs, QString(), u"X"_qs, u"CB 5678 AB"_qs},
        {"blank usage", identity(u"VU_X"_qs, std::nullopt, std::nullopt), {usage(u"  "_qs)}, true, u"Driver VU_X"_qs, QString(), u"X"_qs,
            u"X"_qs},
        {"issued as a unit", identity(u"123"_qs, std::nullopt, std::nullopt, u"Vehicle unit"_qs), {}, true, u"Driver 123"_qs, QString(),
            u"123"_qs, u"123"_qs},
    };
    // The expectations do not stop the loop, so the row's name is streamed to tell which case
    // failed.
    for (const Case& c : cases) {
        EXPECT_EQ(isTachoVehicleUnit(c.identity), c.vehicleUnit) << c.name;
        EXPECT_EQ(tachoNewWorkerName(c.identity, u"Driver"_qs), c.newWorker) << c.name;
        EXPECT_EQ(tachoWorkerSearchText(c.identity), c.workerSearch) << c.name;
        EXPECT_EQ(tachoTruckSearchText(c.identity), c.truckSearch) << c.name;
        EXPECT_EQ(tachoNewTruckPlate(c.identity, c.usages), c.newPlate) << c.name;
    }
    // The fallback word comes from the caller, so the name follows the language in use.
    EXPECT_EQ(tachoNewWorkerName(identity(u"42"_qs, std::nullopt, std::nullopt), u"Шофьор"_qs), u"Шофьор 42"_qs);
}

// The records' ids in their order, comma-joined.
template<typename Record>
QString joinedIds(const QList<Record>& records)
{
    QStringList ids;
    for (const Record& record : records)
        ids << record.id;
    // An empty list joins to an empty string, which Qt compares equal to QString(); that is how
    // "nothing found" is expected below.
    return ids.join(u',');
}

TEST(TachoLinkPickers, AQueryKeepsWhatItIsFoundIn)
{
    Worker ivan;
    ivan.id = u"w1"_qs;
    ivan.name = u"Ivan Petrov"_qs;
    ivan.jobTitle = u"Driver"_qs;
    Worker maria;
    maria.id = u"w2"_qs;
    maria.name = u"Maria Ivanova"_qs;
    const QList<Worker> workers{ivan, maria};
    auto workerIds = [&](const QString& query) { return joinedIds(filterTachoLinkWorkers(workers, query)); };
    EXPECT_EQ(workerIds(QString()), u"w1,w2"_qs);
    // The query is trimmed and compared without case, and may match inside a word: "ivan" is in
    // both the first name and the surname Ivanova.
    EXPECT_EQ(workerIds(u"  IVAN "_qs), u"w1,w2"_qs);
    EXPECT_EQ(workerIds(u"driv"_qs), u"w1"_qs);
    // The whole query must be in the text. Petrov is only a part of "petrova", so it does not
    // match.
    EXPECT_EQ(workerIds(u"petrova"_qs), QString());

    Truck actros;
    actros.id = u"t1"_qs;
    actros.plateNumber = u"CB1234AB"_qs;
    actros.make = u"Mercedes-Benz"_qs;
    actros.model = u"Actros"_qs;
    Truck bare;
    bare.id = u"t2"_qs;
    bare.plateNumber = u"PB9999XX"_qs;
    bare.model = u" "_qs;
    const QList<Truck> trucks{actros, bare};
    auto truckIds = [&](const QString& query) { return joinedIds(filterTachoLinkTrucks(trucks, query)); };
    EXPECT_EQ(truckIds(u""_qs), u"t1,t2"_qs);
    EXPECT_EQ(truckIds(u"cb12"_qs), u"t1"_qs);
    EXPECT_EQ(truckIds(u"ACTROS"_qs), u"t1"_qs);
    // The make counts too, and from its middle: "benz" is found in Mercedes-Benz.
    EXPECT_EQ(truckIds(u"benz"_qs), u"t1"_qs);
    EXPECT_EQ(truckIds(u"9999"_qs), u"t2"_qs);
    EXPECT_EQ(tachoTruckMakeModel(actros), u"Mercedes-Benz Actros"_qs);
    // An unset make and a blank model leave an empty text, with no stray space.
    EXPECT_EQ(tachoTruckMakeModel(bare), QString());
}

} // namespace
} // namespace quorvane
