/*
 * Holds the built-in sizes and weights of truck and trailer profiles and writes a chosen profile
 * into a form's number texts. The two tables are built on first use and shared by reference, while
 * the lookups by key hand out a copy of the row they find. Filling a form goes through those
 * lookups, so a key takes effect only when the table of its own kind holds it. Reading a field's
 * text back as a number is the way in the other direction.
 */
#include "fleet/logic/VehiclePresets.h"

namespace quorvane {

const QList<TruckPreset>& truckPresets()
{
    static const QList<TruckPreset> presets{
        {"EUR_TRAILER_TRUCK", 400, 1650, 255, 400, 11500, 15000, 40000, 40000, AxleCount::five,
            {"Heavy Truck (40t)", "Тежък камион (40 т)"}},
        {"EUR_TRUCK_40T", 400, 1650, 255, 400, 11500, 15000, 40000, 40000, AxleCount::five,
            {"Heavy Truck (40t)", "Тежък камион (40 т)"}},
        {"EUR_TRUCK_11_99T", 350, 1200, 255, 350, 7000, 12000, 12000, 12000, AxleCount::two,
            {"Medium Truck (12t)", "Среден камион (12 т)"}},
        {"EUR_TRUCK_7_49T", 320, 850, 250, 320, 4000, 7000, 7490, 7490, AxleCount::two,
            {"Light Truck (7.5t)", "Лек камион (7,5 т)"}},
        {"EUR_VAN", 254, 600, 200, 140, 2000, 2100, 3490, 3490, AxleCount::two,
            {"3.5T Van / Small Truck", "Фургон 3,5 т / малък камион"}},
        {"EUR_CAR", 150, 450, 180, 120, 1000, 1500, 2000, 2000, AxleCount::two, {"Car", "Автомобил"}},
        {"custom", 0, 0, 0, 0, 0, 0, 0, 0, AxleCount::two, {"Custom", "Персонализиран"}},
    };
    return presets;
}

const QList<TrailerPreset>& trailerPresets()
{
    // The numbers go in by position: height, length, width, then axle load, empty weight and total
    // weight. In the tanker's row 8500 is the empty weight and 30000 the total.
    static const QList<TrailerPreset> presets{
        {"EUR_SEMI_TRAILER", 400, 1360, 255, 9000, 7000, 27000, {"Semi-trailer", "Полуремарке"}},
        {"EUR_TANKER_TRAILER", 400, 1360, 255, 9000, 8500, 30000, {"Tanker", "Цистерна"}},
        {"EUR_CURTAINSIDER", 400, 1360, 255, 9000, 6500, 27000, {"Curtainsider", "Щора"}},
        {"EUR_REFRIGERATED", 400, 1360, 255, 9000, 9000, 27000, {"Refrigerated trailer", "Хладилно ремарке"}},
        {"EUR_FLATBED", 150, 1360, 255, 9000, 5500, 27000, {"Flatbed", "Платформа"}},
        {"EUR_BOX_TRAILER", 400, 1360, 255, 9000, 7500, 27000, {"Box trailer", "Фургон"}},
        {"custom", 0, 0, 0, 0, 0, 0, {"Custom", "Персонализиран"}},
    };
    return presets;
}

// Keys must match exactly, including case: "EUR_VAN" finds its row, "eur_van" gives none.
std::optional<TruckPreset> truckPreset(const QString& key)
{
    for (const TruckPreset& preset : truckPresets()) {
        if (key == QLatin1String(preset.key))
            return preset;
    }
    return std::nullopt;
}

std::optional<TrailerPreset> trailerPreset(const QString& key)
{
    for (const TrailerPreset& preset : trailerPresets()) {
        if (key == QLatin1String(preset.key))
            return preset;
    }
    return std::nullopt;
}

VehicleDimensions applyVehiclePreset(VehicleDimensions fields, const QString& key, bool trailer)
{
    const auto text = [](int value) { return QString::number(value); };
    if (!trailer) {
        const std::optional<TruckPreset> preset = truckPreset(key);
        if (!preset)
            return fields;
        // "custom" is a row like the others, not an unknown key: it writes "0" into all eight
        // texts and sets two axles.
        fields.heightCm = text(preset->heightCm);
        fields.lengthCm = text(preset->lengthCm);
        fields.widthCm = text(preset->widthCm);
        fields.heightAboveFrontAxleCm = text(preset->heightAboveFrontAxleCm);
        fields.maxAxleLoadKg = text(preset->maxAxleLoadKg);
        fields.emptyWeightKg = text(preset->emptyWeightKg);
        fields.totalPermittedWeightKg = text(preset->totalPermittedWeightKg);
        fields.technicallyPermittedWeightKg = text(preset->technicallyPermittedWeightKg);
        fields.emissionClass = EmissionClass::euro6;
        fields.axleCount = preset->axles;
        return fields;
    }
    const std::optional<TrailerPreset> preset = trailerPreset(key);
    if (!preset)
        return fields;
    fields.heightCm = text(preset->heightCm);
    fields.lengthCm = text(preset->lengthCm);
    fields.widthCm = text(preset->widthCm);
    fields.heightAboveFrontAxleCm = QStringLiteral("0");
    fields.maxAxleLoadKg = text(preset->maxAxleLoadKg);
    fields.emptyWeightKg = text(preset->emptyWeightKg);
    fields.totalPermittedWeightKg = text(preset->totalPermittedWeightKg);
    // A trailer row carries a single weight limit, so it fills both texts: a semi-trailer gets
    // "27000" twice.
    fields.technicallyPermittedWeightKg = text(preset->totalPermittedWeightKg);
    fields.axleCount = AxleCount::three;
    return fields;
}

// Spaces around the number are allowed, so " 400 " gives 400. "12.5", "7t" and a figure too large
// for 64 bits fail the conversion and give none. Zero and negative numbers pass, so a caller that
// needs a positive figure checks that itself.
std::optional<qint64> parseWholeNumber(const QString& text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok, 10);
    return ok ? std::optional(value) : std::nullopt;
}

} // namespace quorvane
