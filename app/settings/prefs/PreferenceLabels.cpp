/*
 * Stored preference values are turned into English or Bulgarian texts by plain comparison, and a
 * value without a text of its own gets a fallback instead of an error.
 */
#include "settings/prefs/PreferenceLabels.h"

#include "core/runtime/TextPair.h"

namespace quorvane {

namespace {
QString pickText(Language language, TextPair pair)
{
    return pair.pick(language);
}
} // namespace

QString quantityUnitLabel(Language language, const QString& type, bool omitCountUnit)
{
    // The flag touches "count" alone; "hours" keeps its unit whether or not it is set.
    if (type == u"count")
        return omitCountUnit ? QString() : pickText(language, {"count", "бр."});
    if (type == u"tonnes")
        return pickText(language, {"tonnes", "тона"});
    if (type == u"hours")
        return pickText(language, {"hours", "часа"});
    if (type == u"litres")
        return pickText(language, {"litres", "литра"});
    return QString();
}

QString invoicePaymentMethodLabel(Language language, const QString& method)
{
    if (method == u"cash")
        return pickText(language, {"Cash", "В брой"});
    if (method == u"bank_transfer")
        return pickText(language, {"Bank Transfer", "Банков превод"});
    return pickText(language, {"None", "Без"});
}

QString invoiceNumberingModeLabel(Language language, const QString& mode)
{
    // An unknown or empty mode reads as monthly, in line with the default of the numbering
    // preference.
    return mode == u"consecutive" ? pickText(language, {"Consecutive", "Последователно"}) : pickText(language, {"Monthly auto", "Месечно авто"});
}

QString gpsMapModeLabel(Language language, const QString& mode)
{
    // Falls back to "Normal", the default of the map preference.
    return mode == u"satellite" ? pickText(language, {"Satellite", "Сателитна"}) : pickText(language, {"Normal", "Стандартна"});
}

QString gpsMapModeDescription(Language language, const QString& mode)
{
    // Uses the same test as gpsMapModeLabel, so the two must change together to keep name and
    // description matching.
    return mode == u"satellite" ? pickText(language, {"Aerial imagery", "Сателитни изображения"})
                                : pickText(language, {"Standard street map", "Стандартна пътна карта"});
}

} // namespace quorvane
