/*
 * Defines the choices of truck route planning and turns them into the codes and English texts used
 * outside the program. Each mapping is a compile-time table built with enumRows, and the functions
 * at the end look a value up in it by enumIndex. A new enumerator therefore needs a row in its
 * table too; the rows stand in the order of the enumerators. The progress record is separate from
 * these tables and is a plain value that can be compared.
 */
#pragma once

// Routing.

#include "core/enums/EnumSupport.h"

#include <array>

namespace quorvane {

QUORVANE_ENUM(RoutingProvider, ptv, tomtom, hybrid);

// Each mode also has a routing code (routingModeCode) and an English description.
QUORVANE_ENUM_TABLE(RoutingMode,
    (fastest, label("Fastest Route", "Най-бърз маршрут")),
    (costEfficient, label("Cost Efficient Route", "Икономичен маршрут")),
    (cheapest, label("Cheapest Route", "Най-евтин маршрут")),
    (shortest, label("Shortest Route", "Най-кратък маршрут")));

QUORVANE_ENUM(TruckRouteAccessKind, cityEstimate, suggestedApproach);

// The labels are the English and Bulgarian texts of each stage.
QUORVANE_ENUM_TABLE(TruckRouteProgressStage,
    (preparingLocations, label("Checking stop locations", "Проверка на местата за спиране")),
    (findingTruckApproach, label("Finding a truck approach", "Търсене на достъп за камион")),
    (preparingMap, label("Preparing the map", "Подготовка на картата")),
    (calculatingTruckRoutes, label("Calculating truck routes", "Изчисляване на маршрути за камион")));

// The stage and leg counts of a running route calculation (approachAttempt 0: no approach search
// is shown).
struct RouteCalculationProgress {
    // A default value starts at the last stage declared, not the first, so code that reports an
    // earlier stage has to set it.
    TruckRouteProgressStage stage = TruckRouteProgressStage::calculatingTruckRoutes;
    int completedLegs = 0;
    // Zero until set, so a fraction such as completedLegs / totalLegs needs a test for zero first.
    int totalLegs = 0;
    int approachAttempt = 0;
    // Compares all four members, so two reports differ as soon as one count or the stage does.
    friend bool operator==(const RouteCalculationProgress&, const RouteCalculationProgress&) = default;
};

// The hybrid here is a kind of drive and has nothing to do with RoutingProvider::hybrid.
QUORVANE_ENUM(FuelType, diesel, petrol, electric, hybrid);

// Stored by name; each has a code (emissionClassCode).
QUORVANE_ENUM(EmissionClass, euro1, euro2, euro3, euro4, euro5, euro6);

// Stored by name; each carries its number of axles (axleCountNumber).
QUORVANE_ENUM(AxleCount, two, three, four, five);

// Each has a code (empty for none) and an English label.
QUORVANE_ENUM(TunnelRestrictionCode, none, b, c, d, e);

// Each has a code and an English label.
QUORVANE_ENUM(LowEmissionZoneApproval, deGreen, deYellow, deRed, frCritAir0, frCritAir1, frCritAir2,
              frCritAir3, frCritAir4, atEuroClean);

namespace enum_detail {
// The views point into string literals, which live as long as the program, so a row owns no text.
// A row filled from a temporary string would dangle.
struct RoutingModeFields {
    std::string_view code;
    std::string_view description;
};

// The codes are not unique: fastest and cheapest both give "FAST", so a mode cannot be recovered
// from its code. Store the mode itself where the difference matters.
inline constexpr auto routingModeFields = enumRows<RoutingMode, RoutingModeFields>({
    {RoutingMode::fastest,
     {"FAST", "⚡ Calculates the route with the shortest travel time, considering speed limits and traffic"}},
    {RoutingMode::costEfficient,
     {"MONETARY", "💰 Calculates the most cost-effective route considering fuel costs, tolls, and time"}},
    // The routing service has no code of its own for this mode.
    {RoutingMode::cheapest,
     {"FAST", "💸 Calculates the cheapest route by avoiding toll roads and highways"}},
    {RoutingMode::shortest,
     {"SHORTEST", "📏 Calculates the route with the absolute minimum geographical distance"}},
});

// The code is not the stored name: euro5 is stored, while "EURO_5" is the code, so the two cannot
// be swapped.
inline constexpr auto emissionClassCodes = enumRows<EmissionClass, std::string_view>({
    {EmissionClass::euro1, "EURO_1"},
    {EmissionClass::euro2, "EURO_2"},
    {EmissionClass::euro3, "EURO_3"},
    {EmissionClass::euro4, "EURO_4"},
    {EmissionClass::euro5, "EURO_5"},
    {EmissionClass::euro6, "EURO_6"},
});

// The first enumerator stands for two axles, so the number has to come from this table and not
// from the position in the enumeration.
inline constexpr auto axleCountNumbers = enumRows<AxleCount, int>({
    {AxleCount::two, 2},
    {AxleCount::three, 3},
    {AxleCount::four, 4},
    {AxleCount::five, 5},
});

// The row shape shared by the tunnel and low emission zone tables.
struct CodeAndLabel {
    std::string_view code;
    std::string_view englishLabel;
};

// By their labels the categories run from the fewest goods barred to the most: C adds to B, D adds
// to C, and E bars nearly all. The row for none has an empty code but a real label, so an empty
// code means no restriction rather than a failed look-up.
inline constexpr auto tunnelRestrictionFields = enumRows<TunnelRestrictionCode, CodeAndLabel>({
    {TunnelRestrictionCode::none, {"", "No Restriction"}},
    {TunnelRestrictionCode::b,
     {"B", "Category B - Tunnel closed for goods that may cause major explosions"}},
    {TunnelRestrictionCode::c,
     {"C", "Category C - Tunnel closed for goods in B plus those that may cause very large "
           "explosions or release toxic substances"}},
    {TunnelRestrictionCode::d,
     {"D", "Category D - Tunnel closed for goods in C plus those that may cause large fire"}},
    {TunnelRestrictionCode::e,
     {"E", "Category E - Tunnel closed for all ADR goods except UN2919, UN3291, UN3331, UN3373"}},
});

// The code starts with the country: DE for Germany, FR for France, AT for Austria. The approvals
// of all three share one enumeration, so a value by itself tells where it applies.
inline constexpr auto lowEmissionZoneFields = enumRows<LowEmissionZoneApproval, CodeAndLabel>({
    {LowEmissionZoneApproval::deGreen, {"DE_GREEN", "Germany - Green Badge"}},
    {LowEmissionZoneApproval::deYellow, {"DE_YELLOW", "Germany - Yellow Badge"}},
    {LowEmissionZoneApproval::deRed, {"DE_RED", "Germany - Red Badge"}},
    {LowEmissionZoneApproval::frCritAir0, {"FR_CRIT_AIR_0", "France - Crit'Air 0 (Electric/Hydrogen)"}},
    {LowEmissionZoneApproval::frCritAir1, {"FR_CRIT_AIR_1", "France - Crit'Air 1"}},
    {LowEmissionZoneApproval::frCritAir2, {"FR_CRIT_AIR_2", "France - Crit'Air 2"}},
    {LowEmissionZoneApproval::frCritAir3, {"FR_CRIT_AIR_3", "France - Crit'Air 3"}},
    {LowEmissionZoneApproval::frCritAir4, {"FR_CRIT_AIR_4", "France - Crit'Air 4"}},
    {LowEmissionZoneApproval::atEuroClean, {"AT_EURO_CLEAN", "Austria - Umweltzone"}},
});
} // namespace enum_detail

// The routing service's code: "FAST", "MONETARY" or "SHORTEST" (cheapest sends "FAST" too).
inline QString routingModeCode(RoutingMode mode)
{
    return enum_detail::text(enum_detail::routingModeFields[enumIndex(mode)].code);
}

// The text opens with an emoji and is meant for display, not for use as a key.
inline QString routingModeDescription(RoutingMode mode)
{
    return enum_detail::text(enum_detail::routingModeFields[enumIndex(mode)].description);
}

// "EURO_1" to "EURO_6".
inline QString emissionClassCode(EmissionClass emissionClass)
{
    return enum_detail::text(enum_detail::emissionClassCodes[enumIndex(emissionClass)]);
}

// Being constexpr and returning an int, it can be used in constant expressions, unlike the
// functions here that return a QString. AxleCount::three gives 3.
constexpr int axleCountNumber(AxleCount count)
{
    return enum_detail::axleCountNumbers[enumIndex(count)];
}

// "B" to "E"; empty for none.
inline QString tunnelRestrictionCodeText(TunnelRestrictionCode code)
{
    return enum_detail::text(enum_detail::tunnelRestrictionFields[enumIndex(code)].code);
}

// Gives "No Restriction" for none, so there is a text to show even where the code is empty.
inline QString tunnelRestrictionEnglishLabel(TunnelRestrictionCode code)
{
    return enum_detail::text(enum_detail::tunnelRestrictionFields[enumIndex(code)].englishLabel);
}

// "DE_GREEN" ... "AT_EURO_CLEAN".
inline QString lowEmissionZoneApprovalCode(LowEmissionZoneApproval approval)
{
    return enum_detail::text(enum_detail::lowEmissionZoneFields[enumIndex(approval)].code);
}

// Gives the country and the badge in one text, such as "Germany - Green Badge" for deGreen.
inline QString lowEmissionZoneApprovalEnglishLabel(LowEmissionZoneApproval approval)
{
    return enum_detail::text(enum_detail::lowEmissionZoneFields[enumIndex(approval)].englishLabel);
}

} // namespace quorvane
