/*
 * Holds the display and input rules of the worker screens: initials and avatar hue, field checks,
 * rate texts, and the grouping of workers and their documents. The functions keep no state between
 * calls, and those that depend on the date take `today` as an argument. The document functions
 * build on isExpired, isExpiringSoon and daysUntilExpiry, so the counts and the sorted groups
 * agree on what is expired.
 */
#include "people/logic/WorkerViewRules.h"

#include "core/enums/EnumSupport.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "domain/catalogue/WorkerDocumentTitles.h"
#include "people/logic/PeopleSharedTexts.h"

#include <QRegularExpression>

#include <algorithm>

namespace quorvane {

namespace {
namespace workerViewRulesTexts {
constexpr TextPair perDropoff{"Per Dropoff Rate", "Ставка за разтоварване"};
} // namespace workerViewRulesTexts
} // namespace

QString workerInitials(const QString& name)
{
    const QStringList parts = name.trimmed().split(u' ');
    // Splitting an empty text gives one empty part, not an empty list, which is why a blank name
    // is caught by the second test.
    if (parts.isEmpty() || (parts.size() == 1 && parts.first().isEmpty()))
        return QStringLiteral("?");
    const auto first = [](const QString& part) { return part.isEmpty() ? QString() : part.left(1).toUpper(); };
    if (parts.size() == 1)
        return first(parts.first());
    // Only the outer parts count: "anna maria petrova" gives "AP", and a doubled space in the
    // middle does no harm.
    return first(parts.first()) + first(parts.last());
}

int workerAvatarHue(const QString& name)
{
    // FNV-1a over the name's UTF-16 units, with the unsigned product wrapping at 32 bits. The same
    // name gives the same hue from 0 to 359 on every run, which qHash with its random seed would
    // not promise. An empty name gives 61.
    quint32 hash = 2166136261u;
    for (const QChar c : name) {
        hash ^= c.unicode();
        hash *= 16777619u;
    }
    return static_cast<int>(hash % 360u);
}

std::optional<TextPair> workerNameError(const QString& text)
{
    if (text.trimmed().isEmpty())
        return commonTexts::pleaseEnterAName;
    return std::nullopt;
}

std::optional<TextPair> workerPhoneError(const QString& text)
{
    // The phone is optional, so blank text is no error.
    if (text.trimmed().isEmpty())
        return std::nullopt;
    // Only the digits 0 to 9 are counted, and signs and spaces are ignored: "+359 88 123 4567" has
    // 12 and passes. Both bounds, 7 and 15, are allowed.
    qsizetype digits = 0;
    for (const QChar c : text)
        digits += (c >= u'0' && c <= u'9') ? 1 : 0;
    if (digits < 7 || digits > 15)
        return commonTexts::phoneDigits;
    return std::nullopt;
}

std::optional<TextPair> workerEmailError(const QString& text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    static const QRegularExpression pattern(QStringLiteral("^[\\w.\\-]+@([\\w\\-]+\\.)+[\\w\\-]{2,}$"));
    if (!pattern.match(text).hasMatch())
        return commonTexts::pleaseEnterAValidEmail;
    return std::nullopt;
}

bool acceptsWorkerPhoneInput(const QString& text)
{
    if (text.size() > 20)
        return false;
    // Judges text while it is being typed, so it limits characters and length but not the digit
    // count, which workerPhoneError checks. Empty text passes, so the field can be cleared.
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || c.isSpace() || c == u'+' || c == u'-' || c == u'(' || c == u')';
    });
}

bool acceptsWorkerRateInput(const QString& text)
{
    // The outer group is optional so that the field can be emptied, and "12." passes so that
    // typing can go on. "12,5" and "0.1234" pass too; ".5" and "1.23456" do not.
    static const QRegularExpression pattern(QStringLiteral("^(\\d+([.,]\\d{0,4})?)?$"));
    return pattern.match(text).hasMatch();
}

QString workerRateFieldText(std::optional<double> rate)
{
    // Zero leaves the field blank just like no rate, whereas workerRateText shows it as "€0.00"
    // with its unit.
    if (!rate || *rate == 0.0)
        return QString();
    return workerRateAmount(*rate);
}

QString workerRateAmount(double rate)
{
    // QString::number ignores the locale, so the separator is always a point: 12.5 becomes
    // "12.50".
    return QString::number(rate, 'f', 2);
}

TextPair workerRateLabel(WorkerRateKind kind)
{
    switch (kind) {
    case WorkerRateKind::perKm: return peopleSharedTexts::perKilometerRate;
    case WorkerRateKind::perDropoff: return workerViewRulesTexts::perDropoff;
    case WorkerRateKind::perDay: return peopleSharedTexts::perDayRate;
    }
    // Reached only by a value outside the listed kinds.
    return peopleSharedTexts::perKilometerRate;
}

QString workerRateText(std::optional<double> rate, WorkerRateKind kind, Language language)
{
    if (!rate)
        return commonTexts::notSet.pick(language);
    const TextPair unit = kind == WorkerRateKind::perKm ? sharedTexts::perKm
        : kind == WorkerRateKind::perDropoff           ? peopleSharedTexts::unitDropoff
                                                       : sharedTexts::perDay;
    return QStringLiteral("€") + workerRateAmount(*rate) + unit.pick(language);
}

QList<WorkerInitialGroup> groupWorkersByInitial(const QList<Worker>& workers)
{
    // Sorts a copy, ignoring case; the stable sort keeps workers with equal names in their given
    // order.
    QList<Worker> sorted = workers;
    std::stable_sort(sorted.begin(), sorted.end(),
        [](const Worker& a, const Worker& b) { return a.name.toLower() < b.name.toLower(); });
    QList<WorkerInitialGroup> groups;
    for (const Worker& worker : sorted) {
        const QString key = worker.name.isEmpty() ? QStringLiteral("#") : worker.name.left(1).toUpper();
        auto it = std::find_if(groups.begin(), groups.end(), [&](const WorkerInitialGroup& g) { return g.key == key; });
        if (it == groups.end())
            groups.append({key, {worker}});
        else
            it->workers.append(worker);
    }
    // The workers were ordered by lower case but the keys are upper case, and the two orders can
    // differ: "_x" sorts before "adam", yet the key "A" comes before "_". The groups are therefore
    // sorted again by key.
    std::stable_sort(groups.begin(), groups.end(),
        [](const WorkerInitialGroup& a, const WorkerInitialGroup& b) { return a.key < b.key; });
    return groups;
}

WorkerDocumentSummary summarizeWorkerDocuments(const QList<WorkerDocument>& documents, QDate today)
{
    WorkerDocumentSummary summary;
    for (const WorkerDocument& document : documents) {
        // Each document is counted once: -1 days is expired, 0 to 30 is expiring soon, and 31 or
        // no expiry at all is valid.
        if (isExpired(document, today))
            ++summary.expired;
        else if (isExpiringSoon(document, today))
            ++summary.expiringSoon;
        else
            ++summary.valid;
    }
    return summary;
}

QList<WorkerDocumentGroup> groupWorkerDocuments(const QList<WorkerDocument>& documents, QDate today)
{
    // Lower ranks come first: expired, then expiring soon, then the rest.
    const auto rank = [today](const WorkerDocument& d) { return isExpired(d, today) ? 0 : isExpiringSoon(d, today) ? 1 : 2; };
    QList<WorkerDocumentGroup> groups;
    // Groups follow the order of enumValues, and a type without documents gets no group.
    for (const WorkerDocumentType type : enumValues<WorkerDocumentType>()) {
        WorkerDocumentGroup group{type, {}};
        for (const WorkerDocument& document : documents)
            if (document.type == type)
                group.documents.append(document);
        if (group.documents.isEmpty())
            continue;
        std::stable_sort(group.documents.begin(), group.documents.end(),
            [&](const WorkerDocument& a, const WorkerDocument& b) {
                if (rank(a) != rank(b))
                    return rank(a) < rank(b);
                const auto da = daysUntilExpiry(a, today);
                const auto db = daysUntilExpiry(b, today);
                // Within the last rank, a document with an expiry goes before one without. Days of
                // 90, none, 5 and -3 end up as -3, 5, 90, none.
                if (da.has_value() != db.has_value())
                    return da.has_value();
                // Two documents without an expiry compare as equal both ways, which the sort
                // requires, and so keep their given order.
                return da && *da < *db;
            });
        groups.append(std::move(group));
    }
    return groups;
}

QString workerDocumentTitle(const WorkerDocument& document, Language language)
{
    return workerDocumentTypeTitle(document.type, document.customTypeName, language);
}

} // namespace quorvane
