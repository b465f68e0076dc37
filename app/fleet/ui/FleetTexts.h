/*
 * Fixed interface wording for the fleet screens, held as compile-time pairs with the English text
 * first and the Bulgarian second. A pair holds no choice of language; the code that shows it picks
 * one side, so a change of meaning has to be made in both. Being inline, each constant is one
 * object shared by the sources that include it.
 */
#pragma once

#include "core/runtime/TextPair.h"

namespace quorvane::fleetTexts {

inline constexpr TextPair subtitle{"Vehicles, maintenance and documents", "Автомобили, поддръжка и документи"};
inline constexpr TextPair addVehicle{"Add Vehicle", "Добави превозно средство"};
inline constexpr TextPair assignments{"Assignments", "Назначения"};
inline constexpr TextPair searchHint{"Search fleet (plate number, make, model, worker, etc.)",
    "Търсене във флота (номер, марка, модел, служител и др.)"};
inline constexpr TextPair filterVehicles{"Filter Vehicles", "Филтрирай превозни средства"};
inline constexpr TextPair addFirst{"Add your first truck to get started", "Добавете първия си камион за да започнете"};
inline constexpr TextPair deleteTruck{"Delete Truck", "Изтрий камион"};
inline constexpr TextPair deleteTrucks{"Delete Trucks", "Изтрий камиони"};

// Vehicle facts.
inline constexpr TextPair mileage{"Mileage", "Пробег"};
// Same English as emissionClass further down but a shorter Bulgarian form, so replacing one with
// the other changes what Bulgarian users read.
inline constexpr TextPair emission{"Emission class", "Екокласа"};

// Overview.
inline constexpr TextPair totalVehicles{"Total vehicles", "Общо превозни средства"};
inline constexpr TextPair trailers{"Trailers", "Ремаркета"};
inline constexpr TextPair withDriver{"With a driver", "С шофьор"};
inline constexpr TextPair withoutDriver{"Without a driver", "Без шофьор"};


// The truck details pages.
inline constexpr TextPair truckNotFound{"Truck not found", "Камионът не е намерен"};
inline constexpr TextPair truckNotFoundText{"The truck you are looking for could not be found.",
    "Камионът, който търсите, не може да бъде намерен."};
inline constexpr TextPair returnToFleet{"Return to Fleet", "Обратно към флота"};
inline constexpr TextPair truckDetailsLoadError{"Error loading truck details", "Грешка при зареждане на детайли за камион"};
// FleetVehicleCard spells out the same pair itself, so new wording here does not reach the card.
inline constexpr TextPair nextFullService{"Next Full Service", "Следващо пълно обслужване"};

// The vehicle forms.
inline constexpr TextPair makeOrBrand{"Make/brand", "Марка"};
inline constexpr TextPair makeSearchHint{"Search brands...", "Търсене на марки..."};
inline constexpr TextPair yearHint{"Select year", "Изберете година"};
// Ends in a colon and a space, so text appended to it needs no separator.
inline constexpr TextPair makesLoadError{"Error loading makes: ", "Грешка при зареждане на марките: "};
inline constexpr TextPair selectBrand{"Please select a brand", "Моля, изберете марка"};
inline constexpr TextPair selectYear{"Please select a year", "Моля, изберете година"};
inline constexpr TextPair dimensionsCm{"Dimensions (cm)", "Размери (см)"};
inline constexpr TextPair weightKg{"Weight (kg)", "Тегло (кг)"};
inline constexpr TextPair emissionClass{"Emission class", "Екологичен клас"};
inline constexpr TextPair enterWeight{"Enter weight", "Въведете тегло"};
// The leading space belongs to the text: a number goes directly in front, 3 giving "3 axles".
inline constexpr TextPair axlesSuffix{" axles", " оси"};

} // namespace quorvane::fleetTexts
