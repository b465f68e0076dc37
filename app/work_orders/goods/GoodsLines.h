#pragma once

// Goods lines of the work-order editor without widgets: the goods dialog's fields and rules (the
// volume that follows the dimensions until the user overrides it, standard sizes, the "Goods: "
// form of an Other line's description, validation, the record it saves), the totals and texts of
// the goods list, and the lines' assignment to stops.

#include "core/runtime/TextPair.h"
#include "domain/catalogue/WorkOrderRecords.h"
#include "work_orders/api/ActivityFormRow.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace quorvane {

TextPair goodsTypeLabel(GoodsType type);
TextPair goodsSubTypeLabel(GoodsSubType subType);
// The unit as a screen shows it: "kg" / "кг", "t" / "т" (the stored value stays "kg" or "t").
QString weightUnitLabel(WeightUnit unit, Language language);
QList<GoodsSubType> goodsSubTypesOf(GoodsType type);
// Length and width in cm of the sub types that have a standard size.
std::optional<std::pair<double, double>> defaultPalletDimensions(GoodsSubType subType);

// 120 -> "120.0", 1.92 -> "1.92", 0 -> "0.0".
QString shortestDecimalText(double value);

// The dialog's editable values as typed.
struct GoodsDialogFields {
    GoodsType type = GoodsType::palletized;
    GoodsSubType subType = GoodsSubType::euroPallet;
    WeightUnit weightUnit = WeightUnit::kg;
    QString quantity, weight, length, width, height, volume, loadingMeters, additionalInfo, description;
    double calculatedVolume = 0;
    bool volumeFollowsCalculation = true;
    bool dimensionsExpanded = false;
};

// Field keys of the dialog whose texts are checked on save.
enum class GoodsField { description, quantity, weight, length, width, height, volume, loadingMeters };

struct GoodsFieldError {
    GoodsField field;
    TextPair message;
    friend bool operator==(const GoodsFieldError& a, const GoodsFieldError& b)
    {
        return a.field == b.field && QByteArray(a.message.en) == QByteArray(b.message.en);
    }
};

// The fields of a new line (standard size of the Euro pallet) or of the line being edited.
GoodsDialogFields goodsDialogFieldsFor(const std::optional<Goods>& line);
// Recomputes calculatedVolume and, while the volume follows it, the volume text.
void recalculateGoodsVolume(GoodsDialogFields& fields);
void setGoodsVolumeText(GoodsDialogFields& fields, const QString& text);
void useCalculatedGoodsVolume(GoodsDialogFields& fields);
void setGoodsType(GoodsDialogFields& fields, GoodsType type);
void setGoodsSubType(GoodsDialogFields& fields, GoodsSubType subType);
// Every fault of the fields; empty when the line can be saved. A fault of a custom pallet's size
// expands the dimensions section.
QList<GoodsFieldError> validateGoodsFields(GoodsDialogFields& fields);
// The saved record; `newId` gives the id of an added line.
Goods goodsFromDialogFields(const GoodsDialogFields& fields, const std::optional<Goods>& editing,
    const std::function<QString()>& newId);

// "Goods: <description>" and the additional information on the lines after it.
std::optional<QString> packGoodsAdditionalInfo(GoodsType type, const QString& description, const QString& additionalInfo);
// The description and the additional information of a stored line.
std::pair<QString, QString> unpackGoodsAdditionalInfo(GoodsType type, const std::optional<QString>& additionalInfo);

struct GoodsTotals {
    int items = 0;
    qint64 quantity = 0;
    double weightKg = 0;
    double volume = 0;
    double loadingMeters = 0;
    friend bool operator==(const GoodsTotals&, const GoodsTotals&) = default;
};
GoodsTotals goodsTotals(const QList<Goods>& goods);
// "3 items · 2500.0 kg", or "No cargo added yet".
QString goodsSummaryText(const QList<Goods>& goods, Language language);
// "120×80" for a line whose size is worth showing, else empty.
QString goodsDimensionText(const Goods& line);
// "Assigned to 2 activities".
QString goodsAssignedText(int stops);
int goodsStopCount(const QList<ActivityFormRow>& rows, const QString& goodsId);

// The row's ids whose line still exists, in their order.
QList<QString> existingAssignedGoodsIds(const ActivityFormRow& row, const QList<Goods>& goods);
ActivityFormRow withGoodsAssigned(ActivityFormRow row, const QString& goodsId);
ActivityFormRow withGoodsUnassigned(ActivityFormRow row, const QString& goodsId);
// The lines a stop does not hold yet, in list order.
QList<Goods> goodsAvailableForStop(const ActivityFormRow& row, const QList<Goods>& goods);
// Every row without the deleted line's id; rows that did not hold it stay as they are.
QList<ActivityFormRow> pruneDeletedGoods(QList<ActivityFormRow> rows, const QString& goodsId);

} // namespace quorvane
