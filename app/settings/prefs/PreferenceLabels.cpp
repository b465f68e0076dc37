#include "settings/prefs/PreferenceLabels.h"

#include "core/runtime/TextPair.h"

namespace quorvane {

namespace {
QString pick(Language language, TextPair pair)
{
    return pair.pick(language);
}
} // namespace

QString quantityUnitLabel(Language language, const QString& type, bool omitCountUnit)
{
    if (type == u"count")
        return omitCountUnit ? QString() : pick(language, {"count", "бр."});
    if (type == u"tonnes")
        return pick(language, {"tonnes", "тона"});
    if (type == u"hours")
        return pick(language, {"hours", "часа"});
    if (type == u"litres")
        return pick(language, {"litres", "литра"});
    return QString();
}

QString invoicePaymentMethodLabel(Language language, const QString& method)
{
    if (method == u"cash")
        return pick(language, {"Cash", "В брой"});
    if (method == u"bank_transfer")
        return pick(language, {"Bank Transfer", "Банков превод"});
    return pick(language, {"None", "Без"});
}

QString invoiceNumberingModeLabel(Language language, const QString& mode)
{
    return mode == u"consecutive" ? pick(language, {"Consecutive", "Последователно"}) : pick(language, {"Monthly auto", "Месечно авто"});
}

QString gpsMapModeLabel(Language language, const QString& mode)
{
    return mode == u"satellite" ? pick(language, {"Satellite", "Сателитна"}) : pick(language, {"Normal", "Стандартна"});
}

QString gpsMapModeDescription(Language language, const QString& mode)
{
    return mode == u"satellite" ? pick(language, {"Aerial imagery", "Сателитни изображения"})
                                : pick(language, {"Standard street map", "Стандартна пътна карта"});
}

} // namespace quorvane
