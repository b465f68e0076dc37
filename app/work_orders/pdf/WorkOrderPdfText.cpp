/*
 * Turns the values of a work order into the strings its PDF prints. Labels come from one table by
 * key and language, while amounts, times, goods numbers and packaging each have a formatter that
 * takes its input and returns text. The functions keep no state and can be called in any order.
 * Amounts are rounded on their decimal digits rather than in binary, and stop times are read as
 * UTC so that the machine's time zone never shifts them.
 */
#include "work_orders/pdf/WorkOrderPdfText.h"

#include "work_orders/pdf/DocumentLabels.h"

#include <QTimeZone>

#include <cmath>
#include <cstdio>

namespace quorvane {

namespace {

// Each row is the key, the English text and the Bulgarian text. Colons and trailing blanks belong
// to the text, so trimming a row changes what is printed. The key is what callers look up, so
// renaming one here makes their lookup return the key itself.
constexpr DocumentLabelRow kLabels[] = {
    {"loadingReference", "Loading reference", "Референция за товарене"},
    {"unloadingReference", "Unloading reference", "Референция за разтоварване"},
    {"stopReference", "Reference", "Референция"},
    {"company", "Company: ", "Фирма: "},
    {"vat", "VAT: ", "ДДС: "},
    {"attentionTo", "Attention to: ", "На вниманието на: "},
    {"phone", "Phone: ", "Тел: "},
    {"email", "Email: ", "Email: "},
    {"billingInfo", "Billing and correspondence details:", "Данни за фактуриране и кореспонденция:"},
    {"mol", "MOL: ", "МОЛ: "},
    {"transportWorkOrder", "Transport Work Order", "Заявка за транспорт"},
    {"date", "Date: ", "Дата: "},
    {"driver", "Driver: ", "Шофьор: "},
    {"truck", "Truck: ", "Влекач: "},
    {"trailer", "Trailer: ", "Ремарке: "},
    {"loadingAddress", "Loading address:", "Товарен адрес:"},
    {"unloadingAddress", "Unloading address:", "Разтоварен адрес:"},
    {"loadingDateTime", "Loading date and time:", "Дата и час на товарене:"},
    {"unloadingDateTime", "Unloading date and time:", "Дата и час на разтоварване:"},
    {"comment", "Comment: ", "Коментар: "},
    {"quantity", "Qty", "Брой"},
    {"packaging", "Packaging", "Опаковка"},
    {"additionalInfo", "Add. info", "Доп. информация"},
    {"weightTons", "Weight (t)", "Тегло (т)"},
    {"weight", "Weight", "Тегло"},
    {"dimensionsCm", "Dimensions (cm)", "Размери (см)"},
    {"volume", "Volume", "Кубатура"},
    {"loadingMeters", "Loading m", "Товарни м"},
    {"freight", "Freight: ", "Навло: "},
    {"paymentTerm", "Payment term: ", "Срок на плащане: "},
    {"daysAfterDocuments", "days after document receipt", "дни след получаване на документи"},
    {"additionalRequirements", "Additional requirements", "Допълнителни изисквания"},
    {"signaturesTitle", "SIGNATURES", "ПОДПИСИ / SIGNATURES"},
    {"client", "CLIENT:", "ВЪЗЛОЖИТЕЛ:"},
    {"serviceProvider", "SERVICE PROVIDER:", "ИЗПЪЛНИТЕЛ:"},
    {"name", "Name: ", "Име: "},
    {"signatureAndStamp", "(signature and stamp)", "(подпис и печат)"},
    {"stamp", "stamp", "печат"},
    {"cityPrefix", "", "гр. "},
};

// The shortest decimal text of the value, then rounded half away from zero at two decimals.
QString twoDecimalsHalfAway(double amount)
{
    char shortest[64];
    std::snprintf(shortest, sizeof shortest, "%.17g", amount);
    // Find the shortest form that reads back as the same double.
    for (int precision = 1; precision <= 17; ++precision) {
        char candidate[64];
        std::snprintf(candidate, sizeof candidate, "%.*g", precision, amount);
        // Reading the text back decides: 0.1 matches at precision 1, 1.005 at precision 4.
        // Seventeen significant digits restore any finite double, so for those the loop finds a
        // match.
        if (std::strtod(candidate, nullptr) == amount) {
            std::snprintf(shortest, sizeof shortest, "%s", candidate);
            break;
        }
    }
    // Decimal arithmetic on the text: digits and the position of the point.
    QString text = QString::fromLatin1(shortest);
    // The sign is set aside so that the rounding below works on the magnitude, which makes it half
    // away from zero for both signs.
    bool negative = text.startsWith(u'-');
    if (negative)
        text.remove(0, 1);
    int exponent = 0;
    // %g switches to exponent form when the precision is smaller than the number needs: 1500 comes
    // out as "1.5e+03", giving the text "1.5" and the exponent 3.
    if (const qsizetype e = text.indexOf(u'e'); e >= 0) {
        exponent = text.mid(e + 1).toInt();
        text.truncate(e);
    }
    qsizetype point = text.indexOf(u'.');
    QString digits = text;
    if (point >= 0)
        digits.remove(point, 1);
    else
        point = text.size();
    // `point` counts the digits before the decimal point. For 1500 the digits are "15" and the
    // point moves from 1 to 4; for "1e-05" it moves from 1 to -4.
    point += exponent;
    // Leading zeros bring the point back to at least 1, so there is an integer digit to print: "1"
    // with point -4 becomes "000001" with point 1.
    while (point < 1) {
        digits.prepend(u'0');
        ++point;
    }
    // Three places after the point must exist, two to keep and one to round on; without the
    // padding the read of digits.at(point + 2) would run past the end.
    while (digits.size() < point + 3)
        digits.append(u'0');
    // Keep point + 2 digits, round on the next one.
    QString kept = digits.left(point + 2);
    // 1.005 has the digits "1005" and point 1: "100" is kept, the next digit is 5, and the result
    // is 1.01. The binary value lies just under 1.005, so rounding that would give 1.00.
    const bool roundUp = digits.at(point + 2).digitValue() >= 5;
    if (roundUp) {
        int i = int(kept.size()) - 1;
        while (i >= 0) {
            const int d = kept.at(i).digitValue() + 1;
            if (d < 10) {
                kept[i] = QChar(u'0' + d);
                break;
            }
            kept[i] = u'0';
            --i;
        }
        // The carry ran through every digit. 999.995 keeps "99999", which turns into "00000"; the
        // leading 1 makes it "100000" and the point moves from 3 to 4, giving 1000.00.
        if (i < 0) {
            kept.prepend(u'1');
            ++point;
        }
    }
    QString integer = kept.left(point);
    while (integer.size() > 1 && integer.startsWith(u'0'))
        integer.remove(0, 1);
    const QString result = integer + u'.' + kept.mid(point, 2);
    // The sign returns only after rounding, so -0.004 prints as 0.00 and -0.005 as -0.01.
    if (negative && result != u"0.00")
        return u'-' + result;
    return result;
}

} // namespace

QString workOrderPdfLabel(const QString& key, const QString& language)
{
    return documentLabel(kLabels, key, language);
}

QStringList workOrderPdfLabelKeys()
{
    return documentLabelKeys(kLabels);
}

QString formatFreightAmount(double amount, const QString& currency)
{
    return currency + u' ' + twoDecimalsHalfAway(amount);
}

QDateTime stopWallClock(const Instant& value)
{
    // Reading the instant as UTC gives back the stored hour: 08:30 prints as 08:30 whatever zone
    // the machine is in. Microseconds are cut to milliseconds, which Qt takes.
    return QDateTime::fromMSecsSinceEpoch(value.microsSinceEpoch() / 1000, Qt::UTC);
}

QString formatStopDateTime(const Instant& dateTime, TimeType timeType, const std::optional<Instant>& slotEndTime)
{
    const QDateTime wall = stopWallClock(dateTime);
    const QString date = wall.toString(u"dd.MM.yyyy"_qs);
    const QString time = wall.toString(u"HH:mm"_qs);
    switch (timeType) {
    case TimeType::none:
        return date;
    case TimeType::slot:
        // A slot without an end time prints like a fixed time, with the start alone. With an end,
        // only its hour and minute are shown, so a slot running past midnight does not show the
        // second date.
        if (slotEndTime)
            return date + u"  "_qs + time + u" - "_qs + stopWallClock(*slotEndTime).toString(u"HH:mm"_qs);
        return date + u"  "_qs + time;
    case TimeType::deadline:
        return date + u"  До "_qs + time;
    case TimeType::fixed:
        break;
    }
    return date + u"  "_qs + time;
}

QString formatGoodsNumber(double value)
{
    // Whole numbers print without decimals, others with two: 3 gives "3" and 2.5 gives "2.50".
    if (std::isfinite(value) && value == std::floor(value))
        return QString::number(value, 'f', 0);
    return QString::number(value, 'f', 2);
}

QString formatGoodsVolume(double value)
{
    // Zero, negative and NaN volumes all fail this comparison and print as a dash.
    return value > 0 ? formatGoodsNumber(value) : u"-"_qs;
}

QString formatDimensionValue(double value)
{
    if (std::isfinite(value) && value == std::floor(value))
        return QString::number(value, 'f', 0);
    // Unlike formatGoodsNumber, this keeps the digits as they are: 80.5 stays "80.5" and is not
    // padded to "80.50".
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString formatGoodsDimensions(const Goods& goods, const QString& separator)
{
    if (goods.length <= 0 || goods.width <= 0)
        return QString();
    // A custom pallet may lack a height: 120 by 80 with height 0 gives "120×80", while any other
    // sub-type with the same numbers gives an empty string.
    if (goods.height <= 0 && goods.subType != GoodsSubType::customPallet)
        return QString();
    QStringList parts{formatDimensionValue(goods.length), formatDimensionValue(goods.width)};
    if (goods.height > 0)
        parts.append(formatDimensionValue(goods.height));
    return parts.join(separator);
}

std::optional<TextPair> goodsPackagingNames(GoodsSubType subType)
{
    // There is no default case, so a value outside the enumerators leaves the switch and yields
    // none.
    switch (subType) {
    case GoodsSubType::euroPallet: return TextPair{"Euro pallet (120 × 80 cm)", "Европалет (120 x 80 см)"};
    case GoodsSubType::industrialPallet: return TextPair{"Industrial pallet (120 × 100 cm)", "Индустриален палет (120 x 100 см)"};
    case GoodsSubType::halfPallet: return TextPair{"Half pallet (80 × 60 cm)", "Половин палет (80 x 60 см)"};
    case GoodsSubType::blockPallet: return TextPair{"Block pallet (120 × 100 cm)", "Блок палет (120 x 100 см)"};
    case GoodsSubType::customPallet: return TextPair{"Custom pallet size", "Палет с размер по избор"};
    case GoodsSubType::boxesCrates: return TextPair{"Boxes / Crates", "Кашони / каси"};
    case GoodsSubType::barrels: return TextPair{"Barrels", "Варели"};
    case GoodsSubType::machinery: return TextPair{"Machinery", "Машини"};
    case GoodsSubType::furniture: return TextPair{"Furniture", "Мебели"};
    case GoodsSubType::standardBigBag: return TextPair{"Standard Big Bag (90 × 90 cm)", "Стандартен биг бег (90 x 90 см)"};
    case GoodsSubType::bulkBigBag: return TextPair{"Bulk Big Bag (100 × 100 cm)", "Биг бег за насипни товари (100 x 100 см)"};
    case GoodsSubType::explosives: return TextPair{"Explosives", "Експлозиви"};
    case GoodsSubType::gases: return TextPair{"Gases", "Газове"};
    case GoodsSubType::flammableLiquids: return TextPair{"Flammable liquids", "Запалими течности"};
    case GoodsSubType::corrosives: return TextPair{"Corrosives", "Корозивни вещества"};
    case GoodsSubType::otherGoods: return TextPair{"Other (describe below)", "Друго"};
    }
    return std::nullopt;
}

QString goodsPackagingLabel(GoodsSubType subType)
{
    const std::optional<TextPair> names = goodsPackagingNames(subType);
    return names ? names->english() : QString();
}

std::pair<QString, QString> goodsPackagingAndInfo(const Goods& goods)
{
    const QString info = goods.additionalInfo.value_or(QString());
    // For goods of type `other` the first info line can hold the packaging name behind a
    // 7-character prefix. "Goods: Steel pipes\nKeep dry" becomes the packaging "Steel pipes" and
    // the info "Keep dry".
    if (goods.type == GoodsType::other && info.startsWith(u"Goods: "_qs)) {
        QStringList lines = info.split(u'\n');
        QString packaging = lines.takeFirst().mid(7).trimmed();
        // A prefix with nothing but blanks after it falls back to the sub-type's label, so the
        // column is not left empty for a known sub-type.
        if (packaging.isEmpty())
            packaging = goodsPackagingLabel(goods.subType);
        QString rest = lines.join(u'\n').trimmed();
        return {packaging, rest.isEmpty() ? u"-"_qs : rest};
    }
    return {goodsPackagingLabel(goods.subType), goods.additionalInfo ? *goods.additionalInfo : u"-"_qs};
}

} // namespace quorvane
