/*
 * Turns the cargo read from a document into at most one goods line, and narrows the import issues
 * to those that still block saving for the editor's stops, both computed from the arguments alone,
 * with no shared state.
 */
#include "work_orders/import/TripOcrImport.h"

#include <cmath>

namespace quorvane {

using namespace Qt::StringLiterals;

std::optional<Goods> goodsFromExtractedCargo(const std::optional<TripOcrGoods>& cargo, Instant now)
{
    if (!cargo)
        return std::nullopt;
    const auto measure = [](const std::optional<double>& value) {
        return value && std::isfinite(*value) && *value > 0 ? *value : 0.0;
    };
    const QString description = cargo->description.value_or(QString()).trimmed();
    const bool hazardous = cargo->hazardous.value_or(false);
    const bool chilled = cargo->temperatureControlled.value_or(false);
    Goods goods;
    // A count of 0 becomes none rather than staying 0, so it cannot pass for a real count in the
    // emptiness check below.
    goods.quantity = cargo->quantity && *cargo->quantity >= 1 ? cargo->quantity : std::nullopt;
    goods.type = GoodsType::other;
    goods.subType = GoodsSubType::otherGoods;
    goods.weight = measure(cargo->weight);
    goods.weightUnit = WeightUnit::kg;
    goods.length = measure(cargo->lengthCm);
    goods.width = measure(cargo->widthCm);
    goods.height = measure(cargo->heightCm);
    goods.cbm = measure(cargo->volume);
    goods.loadingMeters = measure(cargo->loadingMeters);
    goods.isCustomCbm = goods.cbm > 0;
    const bool measured = goods.weight > 0 || goods.length > 0 || goods.width > 0 || goods.height > 0 || goods.cbm > 0
        || goods.loadingMeters > 0;
    // Type, sub-type and weight unit are fixed values, so they say nothing about whether goods
    // were read. A flag alone is enough: hazardous with nothing else gives a line whose
    // information is "Hazardous cargo".
    if (description.isEmpty() && !measured && !goods.quantity && !hazardous && !chilled)
        return std::nullopt;
    QStringList info;
    if (!description.isEmpty())
        info.append(description);
    if (hazardous)
        info.append(u"Hazardous cargo"_s);
    if (chilled)
        info.append(u"Temperature controlled"_s);
    if (!info.isEmpty())
        goods.additionalInfo = info.join(u" • "_s);
    // The id rests on `now` alone, so two calls with the same instant give equal ids, whatever the
    // cargo.
    goods.id = u"ocr-goods-"_s + QString::number(now.microsSinceEpoch());
    return goods;
}

QStringList openTripImportIssueCodes(const QList<TripImportIssue>& issues, const QList<std::optional<ActivityType>>& stopKinds)
{
    // A stop without a kind is an empty optional, which equals no wrapped kind and so settles
    // nothing.
    const auto has = [&](ActivityType kind) { return stopKinds.contains(std::optional<ActivityType>(kind)); };
    QStringList open;
    for (const TripImportIssue& issue : issues) {
        if (!issue.blocksSave)
            continue;
        if (issue.code == u"missing-loading" && has(ActivityType::loading))
            continue;
        if (issue.code == u"missing-unloading" && has(ActivityType::unloading))
            continue;
        // Blocking issues with other codes stay open whatever the stops are; the order of the
        // issues and repeated codes are kept.
        open.append(issue.code);
    }
    return open;
}

} // namespace quorvane
