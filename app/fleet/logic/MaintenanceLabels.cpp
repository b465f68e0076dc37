/*
 * Produces the maintenance wording in English or Bulgarian. Labels of a kind come from one private
 * table, which serves both record names and the warning titles that arrive in English. Warning
 * details are translated by recognising their English patterns piece by piece. The summary reduces
 * a truck's view model to two texts with tones, and partsTotal is the one calculation here.
 */
#include "fleet/logic/MaintenanceLabels.h"

#include <QRegularExpression>

namespace quorvane {

namespace {

TextPair typeLabel(MaintenanceType type)
{
    switch (type) {
    case MaintenanceType::service:
        return {"Service", "Сервиз"};
    case MaintenanceType::oilChange:
        return {"Oil change", "Смяна на масло"};
    case MaintenanceType::tireRotation:
        return {"Tire Rotation", "Ротация на гуми"};
    case MaintenanceType::brakeInspection:
        return {"Brake Inspection", "Проверка на спирачки"};
    case MaintenanceType::airFilter:
        return {"Air filter", "Въздушен филтър"};
    case MaintenanceType::fuelFilter:
        return {"Fuel filter", "Горивен филтър"};
    case MaintenanceType::transmissionService:
        return {"Transmission Service", "Обслужване на скоростна кутия"};
    case MaintenanceType::coolantFlush:
        return {"Coolant Flush", "Промиване на охладителна течност"};
    case MaintenanceType::fullService:
        return {"Full Service", "Пълно обслужване"};
    case MaintenanceType::custom:
        return {"Custom", "Персонализирано"};
    }
    // The switch has no default, so a value outside the listed kinds ends here and reads as
    // Custom.
    return {"Custom", "Персонализирано"};
}

} // namespace

// A name that is not blank wins for every kind, not only custom: an oil change named " Winter oil
// " reads "Winter oil", and one with a blank name reads "Oil change".
QString maintenanceTypeLabel(Language language, MaintenanceType type, const std::optional<QString>& customName)
{
    const QString custom = customName.value_or(QString()).trimmed();
    if (!custom.isEmpty())
        return custom;
    return typeLabel(type).pick(language);
}

double partsTotal(const MaintenanceRecord& record)
{
    double total = 0;
    // The cost counts per piece. Two pieces at 15.50 plus a part at 4 without a quantity give 35;
    // a part without a cost adds nothing.
    for (const PartReplaced& part : record.partsReplaced)
        total += part.cost.value_or(0) * double(part.quantity.value_or(1));
    return total;
}

QString maintenanceWarningTitleLabel(Language language, const QString& title)
{
    // The match is exact and case-sensitive against the English label. A title that names no kind,
    // such as a custom schedule's name, is returned unchanged.
    for (MaintenanceType type : enumValues<MaintenanceType>()) {
        if (title == maintenanceTypeEnglishLabel(type))
            return typeLabel(type).pick(language);
    }
    return title;
}

QString translateMaintenanceWarningText(Language language, const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    // The patterns are anchored at both ends, so "5 days overdue" cannot be taken for "5 days".
    // They are static so that they are built once and not on every call.
    static const QRegularExpression overdueKm(QStringLiteral("^Overdue by (.+) km$"));
    static const QRegularExpression dueKm(QStringLiteral("^Due in (.+) km$"));
    static const QRegularExpression overdueDays(QStringLiteral("^(\\d+) days overdue$"));
    static const QRegularExpression days(QStringLiteral("^(\\d+) days$"));
    const bool english = language == Language::english;
    QStringList parts;
    // Each piece is translated alone and an unknown one is kept as it is. In Bulgarian "Overdue by
    // 1,200 km · 5 days" becomes "Просрочен с 1,200 км · 5 дни". The kilometre figure is copied as
    // text, which keeps its separators, while days pass through a number and lose leading zeros.
    for (const QString& raw : trimmed.split(QStringLiteral(" · "))) {
        const QString part = raw.trimmed();
        QRegularExpressionMatch match;
        if ((match = overdueKm.match(part)).hasMatch())
            parts.append((english ? u"Overdue by "_qs : u"Просрочен с "_qs) + match.captured(1) + (english ? u" km"_qs : u" км"_qs));
        else if ((match = dueKm.match(part)).hasMatch())
            parts.append((english ? u"Due in "_qs : u"Дължим след "_qs) + match.captured(1) + (english ? u" km"_qs : u" км"_qs));
        else if ((match = overdueDays.match(part)).hasMatch())
            parts.append(QString::number(match.captured(1).toLongLong()) + (english ? u" days overdue"_qs : u" дни просрочие"_qs));
        else if ((match = days.match(part)).hasMatch())
            parts.append(QString::number(match.captured(1).toLongLong()) + (english ? u" days"_qs : u" дни"_qs));
        else
            parts.append(part);
    }
    return parts.join(QStringLiteral(" · "));
}

MaintenanceSummaryTexts maintenanceSummaryTexts(Language language, const TruckViewModel& model)
{
    using Tone = MaintenanceSummaryTexts::Tone;
    MaintenanceSummaryTexts texts;
    // An alert is tested first, so it asks for attention even when the model reports no
    // maintenance data. Warnings of another status do not change the status text: with data
    // present it still reads as good condition.
    const bool alert = std::any_of(model.warnings.begin(), model.warnings.end(),
        [](const MaintenanceWarning& warning) { return warning.status == MaintenanceStatus::alert; });
    if (alert) {
        texts.status = TextPair{"Attention Required", "Изисква се внимание"}.pick(language);
        texts.statusTone = Tone::attention;
    } else if (!model.hasMaintenanceData) {
        texts.status = TextPair{"Unavailable", "Няма данни"}.pick(language);
        texts.statusTone = Tone::neutral;
    } else {
        texts.status = TextPair{"Good Condition", "Добро състояние"}.pick(language);
        texts.statusTone = Tone::good;
    }
    const bool none = model.warnings.isEmpty();
    // The dash means that nothing is known, while "0" means that data exists and raised no
    // warning. With warnings present their number is shown even without maintenance data.
    texts.warnings = none && !model.hasMaintenanceData ? QStringLiteral("—") : QString::number(model.warnings.size());
    texts.warningsTone = !none ? Tone::warning : (model.hasMaintenanceData ? Tone::good : Tone::neutral);
    return texts;
}

} // namespace quorvane
