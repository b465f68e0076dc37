/*
 * Turns a route draft and its activity rows into English or Bulgarian texts without changing the
 * draft. The banner path takes the plan issues stored in the draft, drops those the rows have
 * since answered, adds those an import still lacks, and then chooses one text. Separate helpers
 * word the address status and the appointment of a single row. No draft data is kept between
 * calls, so a result must be asked for again after a row changes.
 */
#include "work_orders/api/StopsSectionContent.h"

#include "core/enums/EnumSupport.h"
#include "core/util/GeoMath.h"

#include <QDateTime>
#include <QRegularExpression>

namespace quorvane {

namespace {

// This short wording becomes the message of an issue that collectStopPlanIssues adds, and only its
// English half is read there; the banner picks the longer pair below by the issue's code.
constexpr TextPair kMissingLoadingDefault{"OCR import is missing a loading activity.",
    "В OCR импорта липсва товарна дейност."};
constexpr TextPair kMissingUnloadingDefault{"OCR import is missing an unloading activity.",
    "В OCR импорта липсва разтоварна дейност."};
constexpr TextPair kMissingLoading{"OCR import is missing a loading activity. Review before saving.",
    "В OCR импорта липсва товарна дейност. Прегледайте преди запазване."};
constexpr TextPair kMissingUnloading{"OCR import is missing an unloading activity. Review before saving.",
    "В OCR импорта липсва разтоварна дейност. Прегледайте преди запазване."};
// The count goes before the English half but after the Bulgarian one, so the spaces at those edges
// are part of the text.
constexpr TextPair kNeedReview{" stops need address review.", "Спирките за преглед на адреса са: "};
constexpr TextPair kPreviewUnavailable{"Route preview is unavailable until two stops are located.",
    "Прегледът на маршрута е недостъпен, докато не бъдат намерени две спирки."};
constexpr TextPair kLocationUnavailable{"Location unavailable", "Местоположението е недостъпно"};
constexpr TextPair kDetailsConflict{"Details conflict", "Данните си противоречат"};
constexpr TextPair kChecking{"Checking address…", "Проверка на адреса…"};
// What each of the address checks' own reasons tells the user; the bare reason stays out of sight.
struct IssueText {
    const char* code;
    TextPair text;
};
constexpr IssueText kIssueTexts[] = {
    {"place-details-unresolved", {"the route could not place this address, choose it again",
        "маршрутът не можа да намери този адрес, изберете го отново"}},
    {"invalid-coordinates", {"the address has no valid position", "адресът няма валидно местоположение"}},
    {"address-not-resolved", {"the address was not found", "адресът не беше намерен"}},
    {"address-not-validated", {"the address could not be verified", "адресът не можа да бъде проверен"}},
    {"saved-address-has-no-coordinates", {"the saved address has no position", "запазеният адрес няма местоположение"}},
    {"empty-address", {"no address is given", "не е въведен адрес"}},
};
constexpr TextPair kNotSet{"Location not set", "Местоположението не е зададено"};
constexpr TextPair kSetDateTime{"Set date and time", "Задайте дата и час"};
constexpr TextPair kUntil{"until ", "до "};

// The user's words for a resolution issue: those of a known reason, none for another bare reason
// (lower-case words joined by hyphens), a message as it came.
std::optional<QString> issueText(const QString& issue, Language language)
{
    // The table is searched before the pattern below because its codes fit that pattern too:
    // "empty-address" would otherwise give nothing instead of its text.
    for (const IssueText& known : kIssueTexts)
        if (issue == QLatin1StringView(known.code))
            return known.text.pick(language);
    // A single lower-case word such as "timeout" also fits and is hidden, while a capital letter
    // or a space makes the issue a message that passes through untranslated.
    static const QRegularExpression bareReason(u"^[a-z0-9]+(-[a-z0-9]+)*$"_qs);
    if (bareReason.match(issue).hasMatch())
        return std::nullopt;
    return issue;
}

// A row counts as the plan's loading or unloading stop only when all of these hold; a single gap,
// such as a missing date, leaves that stop missing.
bool isComplete(const ActivityFormRow& row, ActivityType type)
{
    return row.activity == type && !row.address.trimmed().isEmpty() && row.dateTime && isValidLatLng(row.location)
        && !activityNeedsAddressResolution(row);
}

} // namespace

QList<StopPlanIssue> collectStopPlanIssues(const RouteDraftState& state)
{
    bool loading = false;
    bool unloading = false;
    for (const ActivityFormRow& row : state.rows) {
        loading = loading || isComplete(row, ActivityType::loading);
        unloading = unloading || isComplete(row, ActivityType::unloading);
    }
    QList<StopPlanIssue> out;
    // Issues with other codes stay in their stored order; the two missing-stop codes fall away
    // once a complete row of that type exists.
    for (const StopPlanIssue& issue : state.stopPlanIssues) {
        if ((issue.code == u"missing-loading"_qs && loading) || (issue.code == u"missing-unloading"_qs && unloading))
            continue;
        out.append(issue);
    }
    if (!state.importedFromDocument)
        return out;
    // Looks in the filtered list, so a stored issue that survived the loop is not added a second
    // time.
    const auto has = [&out](const QString& code) {
        return std::any_of(out.begin(), out.end(), [&](const StopPlanIssue& i) { return i.code == code; });
    };
    if (!loading && !has(u"missing-loading"_qs))
        out.append({u"missing-loading"_qs, kMissingLoadingDefault.english(), false});
    if (!unloading && !has(u"missing-unloading"_qs))
        out.append({u"missing-unloading"_qs, kMissingUnloadingDefault.english(), false});
    return out;
}

StopPlanBannerContent stopPlanBanner(const RouteDraftState& state, Language language, int cardCount)
{
    const QList<StopPlanIssue> issues = collectStopPlanIssues(state);
    QList<int> review;
    for (int j = 0; j < state.rows.size(); ++j) {
        if (state.rows[j].addressResolutionState == ActivityAddressResolutionState::reviewRequired)
            review.append(j);
    }
    // The preview notice waits until no calculation is running and the route has not failed; with
    // fewer than two rows there is no route to expect, so it stays silent.
    const bool previewUnavailable = state.importedFromDocument && state.rows.size() >= 2 && !state.routeFailed
        && state.stopMarkers.size() < 2 && !state.isCalculating;
    StopPlanBannerContent out;
    out.shown = !issues.isEmpty() || !review.isEmpty() || previewUnavailable;
    if (!out.shown)
        return out;
    out.emphasised = !issues.isEmpty() || !review.isEmpty();
    // One kind of text wins: issues, then the review count, then the preview notice. With one
    // issue and two rows to review, the text gives just the issue, yet reviewStops still lists the
    // rows.
    if (!issues.isEmpty()) {
        QStringList texts;
        for (const StopPlanIssue& issue : issues) {
            if (issue.code == u"missing-loading"_qs)
                texts.append(kMissingLoading.pick(language));
            else if (issue.code == u"missing-unloading"_qs)
                texts.append(kMissingUnloading.pick(language));
            else
                texts.append(issue.message);
        }
        out.text = texts.join(u' ');
    } else if (!review.isEmpty()) {
        const QString n = QString::number(review.size());
        out.text = language == Language::english ? n + kNeedReview.english() : kNeedReview.bulgarian() + n + u"."_qs;
    } else {
        out.text = kPreviewUnavailable.pick(language);
    }
    // The count in the text covers every row under review, but reviewStops holds only indices that
    // have a card: rows 0, 2 and 4 with three cards count as 3 and give stops 0 and 2.
    for (int j : review) {
        if (j < cardCount)
            out.reviewStops.append(j);
    }
    return out;
}

AddressStatusContent addressStatusLine(ActivityAddressResolutionState state, bool hasValidCoordinates,
    const std::optional<QString>& issue, bool addressEmpty, Language language)
{
    const bool resolving = state == ActivityAddressResolutionState::resolving;
    const bool hasIssue = issue && !issue->isEmpty();
    AddressStatusContent out;
    // An empty address with no position, issue or running check has nothing to report, so the
    // content goes back with its defaults.
    if (addressEmpty && !hasValidCoordinates && !hasIssue && !resolving)
        return out;
    // A resolved or legacy state ends the matter only with valid coordinates; without them it
    // falls through to "Location not set".
    if (hasValidCoordinates
        && (state == ActivityAddressResolutionState::resolved || state == ActivityAddressResolutionState::legacy))
        return out;
    out.blank = false;
    QString text;
    if (state == ActivityAddressResolutionState::reviewRequired) {
        // The raw issue is searched, not its translation: "Geocoding failed" gives "Location
        // unavailable", while an absent issue becomes an empty string and gives "Details
        // conflict".
        const QString lowered = issue.value_or(QString()).toLower();
        text = (lowered.contains(u"fail"_qs) || lowered.contains(u"error"_qs) ? kLocationUnavailable : kDetailsConflict)
                   .pick(language);
        out.error = true;
    } else if (resolving) {
        text = kChecking.pick(language);
    } else {
        text = kNotSet.pick(language);
    }
    // A reason that issueText hides counts as no issue here, so the tooltip falls back to the
    // status. For "empty-address" in neither review nor checking, the English line reads "Location
    // not set · no address is given".
    const std::optional<QString> shownIssue = hasIssue ? issueText(*issue, language) : std::nullopt;
    out.text = shownIssue ? text + u" · "_qs + *shownIssue : text;
    out.tooltip = shownIssue ? *shownIssue : text;
    out.accessibleText = shownIssue ? text + u". "_qs + *shownIssue : text;
    return out;
}

AddressStatusContent addressStatusLine(const ActivityFormRow& row, Language language)
{
    return addressStatusLine(row.addressResolutionState, isValidLatLng(row.location), row.addressResolutionIssue,
        row.address.trimmed().isEmpty(), language);
}

QString appointmentRowText(const ActivityFormRow& row, Language language)
{
    if (!row.dateTime)
        return kSetDateTime.pick(language);
    const QDateTime at = row.dateTime->toDateTime();
    const QString date = at.date().toString(u"dd.MM.yyyy"_qs);
    const QString time = at.time().toString(u"HH:mm"_qs);
    // A missing time type is taken as fixed here, whereas formatStopAppointment leaves the time
    // out.
    switch (row.timeType.value_or(ActivityTimeType::fixed)) {
    case ActivityTimeType::none:
        return date;
    case ActivityTimeType::slot:
        // A slot from 08:00 to 10:00 reads "21.12.2026 08:00 – 10:00"; without an end, a dash
        // takes the place of the second time.
        return date + u' ' + time + u" – "_qs + (row.slotEnd ? row.slotEnd->toString(u"HH:mm"_qs) : u"—"_qs);
    case ActivityTimeType::deadline:
        return date + u" · "_qs + kUntil.pick(language) + time;
    case ActivityTimeType::fixed:
        break;
    }
    return date + u' ' + time;
}

// Stays silent about what is not set: no date gives an empty string, and a slot without an end
// gives the date alone.
QString formatStopAppointment(const ActivityFormRow& row, Language language)
{
    if (!row.dateTime)
        return {};
    const QDateTime at = row.dateTime->toDateTime();
    const QString date = at.date().toString(u"dd.MM.yyyy"_qs);
    const QString time = at.time().toString(u"HH:mm"_qs);
    if (!row.timeType)
        return date;
    switch (*row.timeType) {
    case ActivityTimeType::fixed:
        return date + u"  "_qs + time;
    case ActivityTimeType::slot:
        if (!row.slotEnd)
            return date;
        return date + u"  "_qs + time + u"–"_qs + row.slotEnd->toString(u"HH:mm"_qs);
    case ActivityTimeType::deadline:
        return date + u"  "_qs + TextPair{"deadline ", "краен срок "}.pick(language) + time;
    case ActivityTimeType::none:
        break;
    }
    return date;
}

QString activityTypeText(const std::optional<ActivityType>& type, Language language)
{
    return enumLabel(type.value_or(ActivityType::custom), language);
}

// Only lengthens the list, so any index below stops can be read; two texts for four stops gain two
// empty strings, and a longer list is left as it is.
void padStopTexts(QStringList& texts, qsizetype stops)
{
    while (texts.size() < stops)
        texts.append(QString());
}

} // namespace quorvane
