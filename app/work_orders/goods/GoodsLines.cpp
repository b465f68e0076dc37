/*
 * Converts goods lines to dialog texts and back, and derives the totals, texts and stop
 * assignments of the goods list, all with functions that keep no state. Numbers stay as typed text
 * in the fields until goodsFromDialogFields reads them. validateGoodsFields has to pass before
 * that, because reading turns an unreadable decimal into 0. After a change of size or quantity
 * text, recalculateGoodsVolume must run, since both the shown volume and the saved one depend on
 * calculatedVolume.
 */
#include "work_orders/goods/GoodsLines.h"

#include "core/shell/CommonTexts.h"
#include "core/shell/CountText.h"
#include "core/util/NumberText.h"

#include <cmath>

namespace quorvane {

namespace {

// Half a unit of the third decimal, the precision in which the calculated volume is written. A
// calculated 1.23456 is shown as 1.235, which is 0.00044 away and so still counts as calculated.
constexpr double kVolumeTolerance = 0.0005;
// Packing and unpacking must use the same prefix. Stored lines contain it, so with another one
// their descriptions would no longer be split off.
const QString kGoodsPrefix = u"Goods: "_qs;

// Text that does not parse counts as 0, which the volume calculation treats as a missing size.
double numberOrZero(const QString& text)
{
    return parseDecimalText(text).value_or(0.0);
}

// The whole trimmed text must be an integer: " 12 " gives 12, while "12.5" and "12 pcs" give none.
std::optional<qint64> wholeNumber(const QString& text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

QString threeDecimals(double value)
{
    return QString::number(value, 'f', 3);
}

// A sub type without a standard size leaves length and width alone, so going from a Euro pallet to
// a custom pallet starts at 120.0 and 80.0. The height is not touched.
void applyStandardSize(GoodsDialogFields& fields)
{
    if (const auto size = defaultPalletDimensions(fields.subType)) {
        fields.length = shortestDecimalText(size->first);
        fields.width = shortestDecimalText(size->second);
    }
}

// An optional field may be empty or 0, while a required one needs a number above 0. So "0" passes
// as a height but is invalid as the length of a custom pallet. Empty text is tested first, to
// report it as required and not as invalid.
std::optional<TextPair> decimalFault(const QString& text, bool required)
{
    if (text.trimmed().isEmpty())
        return required ? std::optional<TextPair>(commonTexts::required) : std::nullopt;
    const std::optional<double> value = parseDecimalText(text);
    if (!value || *value < 0 || (required && *value == 0))
        return commonTexts::invalid;
    return std::nullopt;
}

} // namespace

QString weightUnitLabel(WeightUnit unit, Language language)
{
    return (unit == WeightUnit::t ? TextPair{"t", "т"} : TextPair{"kg", "кг"}).pick(language);
}

TextPair goodsTypeLabel(GoodsType type)
{
    switch (type) {
    case GoodsType::palletized: return {"Palletized goods", "Палетизирани стоки"};
    case GoodsType::looseCargo: return {"Loose cargo / general cargo", "Насипен / общ товар"};
    case GoodsType::bigBags: return {"Big bags", "Биг бегове"};
    case GoodsType::dangerousGoods: return {"Dangerous goods (ADR)", "Опасни товари (ADR)"};
    case GoodsType::other: return {"Other", "Друго"};
    }
    // The switch has no default label, so compilers that warn about unhandled enumerators can
    // point out a new one. Only a value outside the listed cases gets here.
    return {};
}

TextPair goodsSubTypeLabel(GoodsSubType subType)
{
    switch (subType) {
    case GoodsSubType::euroPallet: return {"Euro pallet (120 × 80 cm)", "Европалет (120 × 80 см)"};
    case GoodsSubType::industrialPallet: return {"Industrial pallet (120 × 100 cm)", "Индустриален палет (120 × 100 см)"};
    case GoodsSubType::halfPallet: return {"Half pallet (80 × 60 cm)", "Полупалет (80 × 60 см)"};
    case GoodsSubType::blockPallet: return {"Block pallet (120 × 100 cm)", "Блок палет (120 × 100 см)"};
    case GoodsSubType::customPallet: return {"Custom pallet size", "Палет с размер по избор"};
    case GoodsSubType::boxesCrates: return {"Boxes / crates", "Кутии / каси"};
    case GoodsSubType::barrels: return {"Barrels", "Бъчви"};
    case GoodsSubType::machinery: return {"Machinery", "Машини"};
    case GoodsSubType::furniture: return {"Furniture", "Мебели"};
    case GoodsSubType::standardBigBag: return {"Standard big bag", "Стандартен биг бег"};
    case GoodsSubType::bulkBigBag: return {"Bulk big bag", "Биг бег за насипни материали"};
    case GoodsSubType::explosives: return {"Explosives", "Експлозиви"};
    case GoodsSubType::gases: return {"Gases", "Газове"};
    case GoodsSubType::flammableLiquids: return {"Flammable liquids", "Запалими течности"};
    case GoodsSubType::corrosives: return {"Corrosives", "Корозивни вещества"};
    case GoodsSubType::otherGoods: return {"Other", "Друго"};
    }
    return {};
}

// The order matters: setGoodsType selects the first entry. It takes it with constFirst, so each
// type needs at least one sub type.
QList<GoodsSubType> goodsSubTypesOf(GoodsType type)
{
    using S = GoodsSubType;
    switch (type) {
    case GoodsType::palletized: return {S::euroPallet, S::industrialPallet, S::halfPallet, S::blockPallet, S::customPallet};
    case GoodsType::looseCargo: return {S::boxesCrates, S::barrels, S::machinery, S::furniture};
    case GoodsType::bigBags: return {S::standardBigBag, S::bulkBigBag};
    case GoodsType::dangerousGoods: return {S::explosives, S::gases, S::flammableLiquids, S::corrosives};
    case GoodsType::other: return {S::otherGoods};
    }
    return {};
}

std::optional<std::pair<double, double>> defaultPalletDimensions(GoodsSubType subType)
{
    switch (subType) {
    case GoodsSubType::euroPallet: return std::pair(120.0, 80.0);
    case GoodsSubType::industrialPallet: return std::pair(120.0, 100.0);
    case GoodsSubType::halfPallet: return std::pair(80.0, 60.0);
    case GoodsSubType::blockPallet: return std::pair(120.0, 100.0);
    case GoodsSubType::standardBigBag: return std::pair(90.0, 90.0);
    case GoodsSubType::bulkBigBag: return std::pair(100.0, 100.0);
    default: return std::nullopt;
    }
}

// For 1.92, one decimal gives "1.9", which reads back as another number, and two give "1.92",
// which matches. A value too small for 17 decimals, such as 1e-20, ends as a row of zeros.
QString shortestDecimalText(double value)
{
    // The fewest decimals (at least one) that read back to the same number.
    for (int decimals = 1; decimals < 17; ++decimals) {
        const QString text = QString::number(value, 'f', decimals);
        if (text.toDouble() == value)
            return text;
    }
    return QString::number(value, 'f', 17);
}

// Both branches end with a recalculation, so calculatedVolume is valid when the fields are handed
// out. For a stored line, the texts are filled first and whether its volume follows the
// calculation is decided last.
GoodsDialogFields goodsDialogFieldsFor(const std::optional<Goods>& line)
{
    GoodsDialogFields fields;
    if (!line) {
        applyStandardSize(fields);
        recalculateGoodsVolume(fields);
        return fields;
    }
    fields.type = line->type;
    fields.subType = line->subType;
    fields.weightUnit = line->weightUnit;
    // A line without a quantity gets an empty text, which goodsFromDialogFields reads back as no
    // quantity.
    fields.quantity = line->quantity ? QString::number(*line->quantity) : QString();
    fields.weight = shortestDecimalText(line->weight);
    fields.length = shortestDecimalText(line->length);
    fields.width = shortestDecimalText(line->width);
    fields.height = shortestDecimalText(line->height);
    fields.volume = shortestDecimalText(line->cbm);
    fields.loadingMeters = line->loadingMeters > 0 ? shortestDecimalText(line->loadingMeters) : QString();
    const auto [description, info] = unpackGoodsAdditionalInfo(line->type, line->additionalInfo);
    fields.description = description;
    fields.additionalInfo = info;
    // Following is off during this recalculation, or it would overwrite the stored volume text
    // before the comparison below. With 120 × 80 × 100 and quantity 2 the calculation gives 1.92:
    // a stored 1.92 goes on following it, a stored 2.5 does not.
    fields.volumeFollowsCalculation = false;
    recalculateGoodsVolume(fields);
    fields.volumeFollowsCalculation = !line->isCustomCbm && std::abs(line->cbm - fields.calculatedVolume) <= kVolumeTolerance;
    // Length and width alone do not expand the section, since standard sizes fill them without the
    // user typing anything.
    fields.dimensionsExpanded = line->subType == GoodsSubType::customPallet || line->height > 0 || line->cbm > 0
        || line->loadingMeters > 0;
    return fields;
}

void recalculateGoodsVolume(GoodsDialogFields& fields)
{
    const double length = numberOrZero(fields.length);
    const double width = numberOrZero(fields.width);
    const double height = numberOrZero(fields.height);
    const std::optional<qint64> quantity = wholeNumber(fields.quantity);
    // Dividing by 1000000 turns cubic centimetres into cubic metres. Any size or quantity that is
    // missing or not above 0 makes the result 0, and the quantity is dereferenced only after it
    // has passed that test.
    fields.calculatedVolume = (length > 0 && width > 0 && height > 0 && quantity.value_or(0) > 0)
        ? length * width * height * double(*quantity) / 1000000.0
        : 0.0;
    // A result of 0 empties the text instead of showing "0.000", so an incomplete size does not
    // look like a volume.
    if (fields.volumeFollowsCalculation)
        fields.volume = fields.calculatedVolume > 0 ? threeDecimals(fields.calculatedVolume) : QString();
}

// Clearing the text hands the volume back to the calculation. The text itself stays empty until
// the next recalculation, and a save before that takes calculatedVolume.
void setGoodsVolumeText(GoodsDialogFields& fields, const QString& text)
{
    fields.volume = text;
    fields.volumeFollowsCalculation = text.trimmed().isEmpty();
}

// Takes calculatedVolume as it stands, so the fields must have been recalculated since their last
// change. Here a 0 does appear as "0.000".
void useCalculatedGoodsVolume(GoodsDialogFields& fields)
{
    fields.volumeFollowsCalculation = true;
    fields.volume = threeDecimals(fields.calculatedVolume);
}

void setGoodsType(GoodsDialogFields& fields, GoodsType type)
{
    fields.type = type;
    fields.subType = goodsSubTypesOf(type).constFirst();
    // Only an Other line stores a description; packGoodsAdditionalInfo ignores it for the other
    // types.
    if (type != GoodsType::other)
        fields.description.clear();
    applyStandardSize(fields);
    recalculateGoodsVolume(fields);
}

void setGoodsSubType(GoodsDialogFields& fields, GoodsSubType subType)
{
    fields.subType = subType;
    applyStandardSize(fields);
    recalculateGoodsVolume(fields);
    // A custom pallet's length and width are required, so their fields must be in view. Other sub
    // types leave the section as it is.
    if (subType == GoodsSubType::customPallet)
        fields.dimensionsExpanded = true;
}

QList<GoodsFieldError> validateGoodsFields(GoodsDialogFields& fields)
{
    QList<GoodsFieldError> errors;
    if (fields.type == GoodsType::other && fields.description.trimmed().isEmpty())
        errors.append({GoodsField::description, commonTexts::required});
    // The quantity may be left out, but a typed one must be a whole number from 1 up, so "0" and
    // "1.5" are both invalid.
    if (!fields.quantity.trimmed().isEmpty()) {
        const std::optional<qint64> quantity = wholeNumber(fields.quantity);
        if (!quantity || *quantity < 1)
            errors.append({GoodsField::quantity, commonTexts::invalid});
    }
    const bool custom = fields.subType == GoodsSubType::customPallet;
    // `text` refers to the strings in `fields`, which outlive this table.
    const struct {
        GoodsField field;
        const QString& text;
        bool required;
    } decimals[] = {
        {GoodsField::weight, fields.weight, false},
        {GoodsField::length, fields.length, custom},
        {GoodsField::width, fields.width, custom},
        {GoodsField::height, fields.height, false},
        {GoodsField::volume, fields.volume, false},
        {GoodsField::loadingMeters, fields.loadingMeters, false},
    };
    for (const auto& d : decimals) {
        if (const auto fault = decimalFault(d.text, d.required))
            errors.append({d.field, *fault});
    }
    // On a custom pallet any fault expands the section, also one of the quantity or weight.
    if (!errors.isEmpty() && custom)
        fields.dimensionsExpanded = true;
    return errors;
}

Goods goodsFromDialogFields(const GoodsDialogFields& fields, const std::optional<Goods>& editing,
    const std::function<QString()>& newId)
{
    Goods goods;
    // An edited line keeps its id because the stop rows refer to it; `newId` is called only for an
    // added line.
    goods.id = editing ? editing->id : newId();
    goods.quantity = fields.quantity.trimmed().isEmpty() ? std::nullopt : wholeNumber(fields.quantity);
    goods.type = fields.type;
    goods.subType = fields.type == GoodsType::other ? GoodsSubType::otherGoods : fields.subType;
    goods.weightUnit = fields.weightUnit;
    goods.weight = numberOrZero(fields.weight);
    goods.length = numberOrZero(fields.length);
    goods.width = numberOrZero(fields.width);
    goods.height = numberOrZero(fields.height);
    goods.loadingMeters = numberOrZero(fields.loadingMeters);
    // Text written by the calculation counts as typed too, so the record gets the rounded number
    // the user saw. The comparison then tells the two apart: against a calculated 1.92, "1.920" is
    // not custom, while "2" is 0.08 away and is.
    const bool volumeTyped = !fields.volume.trimmed().isEmpty();
    goods.cbm = volumeTyped ? numberOrZero(fields.volume) : fields.calculatedVolume;
    goods.isCustomCbm = volumeTyped && std::abs(goods.cbm - fields.calculatedVolume) > kVolumeTolerance;
    goods.additionalInfo = packGoodsAdditionalInfo(fields.type, fields.description, fields.additionalInfo);
    return goods;
}

// An Other line with description "Sand" and information "Dry" becomes "Goods: Sand", a line break
// and "Dry". The description is trimmed, the information is kept as typed, and nothing at all is
// stored as no value instead of an empty text.
std::optional<QString> packGoodsAdditionalInfo(GoodsType type, const QString& description, const QString& additionalInfo)
{
    const QString trimmed = description.trimmed();
    if (type == GoodsType::other && !trimmed.isEmpty()) {
        QString packed = kGoodsPrefix + trimmed;
        if (!additionalInfo.isEmpty())
            packed += u'\n' + additionalInfo;
        return packed;
    }
    if (additionalInfo.isEmpty())
        return std::nullopt;
    return additionalInfo;
}

// Splits at the first line break only, so later breaks stay within the additional information.
// Text of another type, or without the prefix, is returned whole as additional information.
std::pair<QString, QString> unpackGoodsAdditionalInfo(GoodsType type, const std::optional<QString>& additionalInfo)
{
    const QString info = additionalInfo.value_or(QString());
    if (type != GoodsType::other || !info.startsWith(kGoodsPrefix))
        return {QString(), info};
    const qsizetype lineEnd = info.indexOf(u'\n');
    if (lineEnd < 0)
        return {info.mid(kGoodsPrefix.size()), QString()};
    return {info.mid(kGoodsPrefix.size(), lineEnd - kGoodsPrefix.size()), info.mid(lineEnd + 1)};
}

GoodsTotals goodsTotals(const QList<Goods>& goods)
{
    GoodsTotals totals;
    totals.items = int(goods.size());
    for (const Goods& line : goods) {
        // A line without a quantity counts as one piece. Weight, volume and loading metres are
        // totals of the line and are not multiplied: 2 t with quantity 5 adds 5 pieces and 2000
        // kg.
        totals.quantity += line.quantity.value_or(1);
        totals.weightKg += line.weightUnit == WeightUnit::t ? line.weight * 1000 : line.weight;
        totals.volume += line.cbm;
        totals.loadingMeters += line.loadingMeters;
    }
    return totals;
}

QString goodsSummaryText(const QList<Goods>& goods, Language language)
{
    if (goods.isEmpty())
        return TextPair{"No cargo added yet", "Все още няма добавен товар"}.pick(language);
    const GoodsTotals totals = goodsTotals(goods);
    QString text = countText(totals.items, {" item", " артикул"}, {" items", " артикула"}, language);
    // The summary leaves the weight out when no line has one. Tonnes are already converted, so a
    // single line of 2.5 t reads "1 item · 2500.0 kg".
    if (totals.weightKg > 0)
        text += QString::fromUtf8(" · ") + QString::number(totals.weightKg, 'f', 1) + u' ' + weightUnitLabel(WeightUnit::kg, language);
    return text;
}

QString goodsDimensionText(const Goods& line)
{
    // Standard sizes fill length and width by themselves, so without a height they are shown only
    // for a custom pallet.
    if (!(line.length > 0 && line.width > 0 && (line.height > 0 || line.subType == GoodsSubType::customPallet)))
        return {};
    QStringList parts{formatTruncatedDecimal(line.length, 2), formatTruncatedDecimal(line.width, 2)};
    if (line.height > 0)
        parts.append(formatTruncatedDecimal(line.height, 2));
    return parts.join(u"×"_qs);
}

QString goodsAssignedText(int stops)
{
    return u"Assigned to "_qs + QString::number(stops) + (stops == 1 ? u" activity"_qs : u" activities"_qs);
}

// Counts stops, not entries: an id that stands twice in one row adds 1.
int goodsStopCount(const QList<ActivityFormRow>& rows, const QString& goodsId)
{
    int count = 0;
    for (const ActivityFormRow& row : rows)
        count += row.assignedGoodsIds && row.assignedGoodsIds->contains(goodsId) ? 1 : 0;
    return count;
}

QList<QString> existingAssignedGoodsIds(const ActivityFormRow& row, const QList<Goods>& goods)
{
    QList<QString> existing;
    for (const QString& id : row.assignedGoodsIds.value_or(QList<QString>())) {
        for (const Goods& line : goods) {
            if (line.id == id) {
                existing.append(id);
                // Without the break, two lines with the same id would add it twice. The result
                // must not outgrow the row's list, because pruneStopGoods compares only the sizes.
                break;
            }
        }
    }
    return existing;
}

// Assigning an id that the row already holds adds no second entry.
ActivityFormRow withGoodsAssigned(ActivityFormRow row, const QString& goodsId)
{
    QList<QString> ids = row.assignedGoodsIds.value_or(QList<QString>());
    if (!ids.contains(goodsId))
        ids.append(goodsId);
    row.assignedGoodsIds = ids;
    return row;
}

// The returned row has a list even when the given one had none, and it may be empty.
ActivityFormRow withGoodsUnassigned(ActivityFormRow row, const QString& goodsId)
{
    QList<QString> ids = row.assignedGoodsIds.value_or(QList<QString>());
    ids.removeAll(goodsId);
    row.assignedGoodsIds = ids;
    return row;
}

QList<Goods> goodsAvailableForStop(const ActivityFormRow& row, const QList<Goods>& goods)
{
    QList<Goods> available;
    const QList<QString> held = row.assignedGoodsIds.value_or(QList<QString>());
    for (const Goods& line : goods) {
        if (!held.contains(line.id))
            available.append(line);
    }
    return available;
}

QList<ActivityFormRow> pruneDeletedGoods(QList<ActivityFormRow> rows, const QString& goodsId)
{
    for (ActivityFormRow& row : rows) {
        // Testing for the list first keeps a row without one as it is, instead of giving it an
        // empty list.
        if (row.assignedGoodsIds && row.assignedGoodsIds->contains(goodsId))
            row.assignedGoodsIds->removeAll(goodsId);
    }
    return rows;
}

} // namespace quorvane
