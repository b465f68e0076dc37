/*
 * Maps the keys of vehicle profiles to the words, icons and pictures the forms show for them. Each
 * display has its own table, because the same key can be worded differently in each and the tables
 * do not cover the same keys. The tables are built on first use and handed out by reference or
 * searched by key. Texts used in more than one place are shared constants, so a change to one of
 * them shows wherever it is used.
 */
#include "fleet/logic/VehicleProfileLabels.h"

#include "core/runtime/MaterialIconCodes.h"
#include "fleet/logic/FleetSharedTexts.h"

namespace quorvane {

namespace {

constexpr TextPair kHeavy{"Heavy Truck (40t)", "Тежък камион (40 т)"};
constexpr TextPair kMedium{"Medium Truck (12t)", "Среден камион (12 т)"};
// Used for the name in use and for the description's title. The type card of the same key is
// worded "Light Truck (7.5t)" instead.
constexpr TextPair kLightTitle{"7.5 Tonne Light Truck", "Лек камион 7,5 тона"};
constexpr TextPair kVan{"3.5T Van / Small Truck", "Фургон 3,5 т / малък камион"};
constexpr TextPair kCustom{"Custom", "Персонализиран"};
constexpr TextPair kNoProfile{"No profile selected", "Няма избран профил"};

// The 40-tonne description uses both languages of this text, the one for trucks over 12 tonnes
// only the English half. A change to the English therefore shows in both, a change to the
// Bulgarian in one.
constexpr TextPair kHeavyText{
    "Heavy-duty trucks and tractor units over 12 tonnes. The most common category for long-haul transport. Tractor "
    "units connect to semi-trailers via fifth wheel coupling. Combined weight can exceed 40 tonnes. Requires C+E "
    "license in most EU countries. Essential for international freight and heavy cargo.",
    "Тежкотоварни камиони и влекачи над 12 тона. Най-разпространената категория за международен транспорт. Влекачите "
    "се свързват с полуремаркета чрез седлово устройство. Общото тегло може да надхвърли 40 тона. В повечето страни "
    "от ЕС е необходима книжка C+E."};
} // namespace

const QList<VehicleTypeChoice>& truckTypeChoices()
{
    // The order of the rows is the order of the cards. EUR_TRAILER_TRUCK has no card here, though
    // it has a chip and a name below.
    static const QList<VehicleTypeChoice> choices{
        {"EUR_TRUCK_7_49T", materialIcon::localShipping, {"Light Truck (7.5t)", "Лек камион (7,5 т)"}},
        {"EUR_TRUCK_11_99T", materialIcon::localShipping, kMedium},
        {"EUR_TRUCK_40T", materialIcon::fireTruck, kHeavy},
        {"EUR_CAR", materialIcon::directionsCar, fleetSharedTexts::car},
        {"EUR_VAN", materialIcon::airportShuttle, kVan},
        {"custom", materialIcon::tune, kCustom},
    };
    return choices;
}

const QList<VehicleTypeChoice>& trailerTypeChoices()
{
    // These names also serve vehicleProfileUsingName for trailers, so rewording a card rewords the
    // profile name in use.
    static const QList<VehicleTypeChoice> choices{
        {"EUR_SEMI_TRAILER", materialIcon::rvHookup, {"Semi-trailer", "Полуремарке"}},
        {"EUR_CURTAINSIDER", materialIcon::rvHookup, {"Curtainsider", "Щора"}},
        {"EUR_BOX_TRAILER", materialIcon::inventory2, {"Box trailer", "Фургон"}},
        {"EUR_REFRIGERATED", materialIcon::acUnit, {"Refrigerated trailer", "Хладилно ремарке"}},
        {"EUR_TANKER_TRAILER", materialIcon::localGasStation, {"Tanker", "Цистерна"}},
        {"EUR_FLATBED", materialIcon::viewAgenda, {"Flatbed", "Платформа"}},
        {"custom", materialIcon::settings, kCustom},
    };
    return choices;
}

const QList<VehicleProfileChip>& vehicleProfileChips(bool trailer)
{
    // Chip labels are written out on their own and may differ from the card for the same key:
    // EUR_VAN is "3.5T Van" here and "3.5T Van / Small Truck" on its card.
    static const QList<VehicleProfileChip> trucks{{"EUR_TRAILER_TRUCK", "Semi-trailer Truck (40t)"},
        {"EUR_TRUCK_40T", "Heavy Truck (40t)"}, {"EUR_TRUCK_11_99T", "Medium Truck (12t)"},
        {"EUR_TRUCK_7_49T", "Light Truck (7.5t)"}, {"EUR_VAN", "3.5T Van"}, {"EUR_CAR", "Car"}};
    static const QList<VehicleProfileChip> trailers{{"EUR_SEMI_TRAILER", "Standard Semi-Trailer"},
        {"EUR_TANKER_TRAILER", "Tanker Trailer"}, {"EUR_CURTAINSIDER", "Curtainsider Trailer"},
        {"EUR_REFRIGERATED", "Refrigerated Trailer"}, {"EUR_FLATBED", "Flatbed Trailer"}, {"EUR_BOX_TRAILER", "Box Trailer"},
        {"custom", "Custom"}};
    return trailer ? trailers : trucks;
}

// Searches only the names of the given kind, so a truck key asked for as a trailer gives "No
// profile selected". "custom" is known to both kinds but reads "Custom" for a trailer and "Custom
// configuration" for a truck.
QString vehicleProfileUsingName(const QString& key, bool trailer, Language language)
{
    if (trailer) {
        for (const VehicleTypeChoice& choice : trailerTypeChoices()) {
            if (key == QLatin1String(choice.key))
                return choice.name.pick(language);
        }
        return kNoProfile.pick(language);
    }
    // Trucks need a table apart from their cards: it adds EUR_TRAILER_TRUCK, which shares its name
    // with EUR_TRUCK_40T, and words the 7.5-tonne and custom profiles differently.
    static const QList<std::pair<const char*, TextPair>> names{
        {"EUR_TRAILER_TRUCK", kHeavy},
        {"EUR_TRUCK_40T", kHeavy},
        {"EUR_TRUCK_11_99T", kMedium},
        {"EUR_TRUCK_7_49T", kLightTitle},
        {"EUR_VAN", kVan},
        {"EUR_CAR", fleetSharedTexts::car},
        {"custom", {"Custom configuration", "Персонализирана конфигурация"}},
    };
    for (const auto& [id, name] : names) {
        if (key == QLatin1String(id))
            return name.pick(language);
    }
    // Reached for an empty key as well as for an unknown one.
    return kNoProfile.pick(language);
}

// Compares keys exactly and returns a copy of the entry. EUR_VAN, EUR_CAR, EUR_TRAILER_TRUCK and
// "custom" have no entry, so callers must be ready for none even with a valid truck key.
std::optional<VehicleProfileDescription> vehicleProfileDescription(const QString& key)
{
    // EUR_TRUCK_LT_12T and EUR_TRUCK_GT_12T are described here although the cards, chips and names
    // above do not list them. They share their pictures with the 12-tonne and 40-tonne entries, so
    // replacing a picture file changes two descriptions.
    static const QList<std::pair<const char*, VehicleProfileDescription>> descriptions{
        {"EUR_TRUCK_7_49T",
            {kLightTitle,
                {"Light truck with a maximum gross vehicle weight of 7.5 tonnes. Commonly used for regional deliveries and "
                 "medium loads. Requires C1 license in most EU countries.",
                    "Лек камион с максимална допустима обща маса 7,5 тона. Обикновено се използва за регионални доставки и "
                    "средни товари. В повечето страни от ЕС е необходима книжка C1."},
                "images/truck_7_5t.png"}},
        {"EUR_TRUCK_11_99T",
            {kMedium,
                {"Medium-duty rigid trucks with a gross vehicle weight up to 12 tonnes. Available in 2 or 3 axle "
                 "configurations. Requires C1 (up to 7.5T) or C license. Ideal for regional deliveries, furniture, "
                 "appliances, and construction materials.",
                    "Среднотоварни камиони с обща маса до 12 тона. Предлагат се с 2 или 3 оси. Необходима е книжка C1 (до "
                    "7,5 т) или C. Подходящи са за регионални доставки, мебели, уреди и строителни материали."},
                "images/truck_12t.png"}},
        {"EUR_TRUCK_40T", {kHeavy, kHeavyText, "images/truck_18t_tractor.png"}},
        {"EUR_TRUCK_LT_12T",
            {{"Trucks Under 12 Tonnes (<12T)", "Камиони до 12 тона (<12 т)"},
                {"Medium-duty rigid trucks with a gross vehicle weight up to 12 tonnes. Includes 7.5T and 12T trucks in "
                 "the same road tax bracket. Available in 2 or 3 axle configurations. Requires C1 (up to 7.5T) or C "
                 "license. Ideal for regional deliveries, furniture, appliances, and construction materials.",
                    "Среднотоварни камиони с обща маса до 12 тона. Включва камиони 7,5 и 12 тона в една и съща категория "
                    "за пътен данък. Предлагат се с 2 или 3 оси. Необходима е книжка C1 (до 7,5 т) или C."},
                "images/truck_12t.png"}},
        {"EUR_TRUCK_GT_12T",
            {{"Heavy Trucks Over 12 Tonnes (>12T)", "Тежки камиони над 12 тона (>12 т)"},
                {kHeavyText.en,
                    "Тежкотоварни камиони и влекачи над 12 тона. Най-разпространената категория за международен "
                    "транспорт. Влекачите се свързват с полуремаркета чрез седлово устройство. Общото тегло може да "
                    "надхвърли 40 тона. Необходима е книжка C+E."},
                "images/truck_18t_tractor.png"}},
    };
    for (const auto& [id, description] : descriptions) {
        if (key == QLatin1String(id))
            return description;
    }
    return std::nullopt;
}

} // namespace quorvane
