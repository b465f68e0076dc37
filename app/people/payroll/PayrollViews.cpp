/*
 * Derives what the payroll screens show from a saved period: labels, amounts, evidence lines,
 * layout decisions and access to the stored payslip. Most functions are pure and work only on
 * their arguments. The payslip functions resolve one stored reference first, then ask the document
 * storage for a signed address, the bytes or a local file. Signing reports trouble as an empty
 * result, while the other payslip functions throw. Those that produce or open a local file also
 * compare the session's generation before and after waiting, so a result is not used after the
 * account has changed.
 */
#include "people/payroll/PayrollViews.h"

#include "core/format/NumberFormat.h"
#include "core/models/CompanyRecords.h"
#include "core/runtime/AppErrors.h"
#include "documents/api/CompanyDocumentStorage.h"
#include "documents/api/DocumentLocation.h"
#include "people/logic/PeopleSharedTexts.h"

#include <QDebug>
#include <QLocale>

#include <cmath>

#include <typeinfo>

namespace quorvane {
namespace {

namespace payrollViewsTexts {
constexpr TextPair noSources{"No saved source information", "Няма записана информация за източниците"};
constexpr TextPair manualDays{"Manually selected days", "Ръчно избрани дни"};
constexpr TextPair calendarDays{"Calendar days", "Календарни дни"};
} // namespace payrollViewsTexts

const QString kPayrollFiles = QStringLiteral("payroll_files");

// The stored English labels the Bulgarian interface knows.
struct KnownSourceLabel {
    const char* stored;
    const char* bulgarian;
};
// The stored text is the lookup key and must match a saved label exactly. A label without an entry
// appears as stored, so rewording a key here would leave labels already saved with the old text
// untranslated.
constexpr KnownSourceLabel kSourceLabels[] = {
    {"GPS odometer", "GPS километраж"},
    {"Work-order actual distance", "Реално разстояние от работните поръчки"},
    {"Planned work-order distance (review required)", "Планирано разстояние от работните поръчки (изисква преглед)"},
    {"Manually selected distance", "Ръчно избрано разстояние"},
    {"DDD file", "DDD файл"},
    {"Legacy DDD import", "Предишен DDD импорт"},
    {"GPS telemetry", "GPS телеметрия"},
    {"Unknown source", "Неизвестен източник"},
};

QString translatedSourceLabel(const QString& stored, Language language)
{
    if (language == Language::bulgarian)
        for (const KnownSourceLabel& known : kSourceLabels)
            if (stored == QString::fromUtf8(known.stored))
                return QString::fromUtf8(known.bulgarian);
    return stored;
}

// The locale follows the interface language passed in, not the system's, so month names match the
// text around them.
QString monthLabel(const QDate& day, Language language)
{
    const QLocale locale(language == Language::bulgarian ? QLocale::Bulgarian : QLocale::English,
        language == Language::bulgarian ? QLocale::Bulgaria : QLocale::UnitedStates);
    return locale.toString(day, QStringLiteral("MMM yyyy"));
}

// The stored reference of the saved payslip: its path in payroll_files, else the older address.
std::optional<QString> savedPayslipReference(const PayrollPeriod& period)
{
    // The path wins over the older address. Both are trimmed first, so a path of spaces counts as
    // absent and the address is used instead.
    const QString path = period.pdfStoragePath.value_or(QString()).trimmed();
    if (!path.isEmpty())
        return DocumentLocation::create(kPayrollFiles, path).toReference();
    const QString url = period.pdfUrl.value_or(QString()).trimmed();
    if (!url.isEmpty())
        return url;
    return std::nullopt;
}

} // namespace

TextPair payrollStatusLabel(PayrollStatus status)
{
    switch (status) {
    case PayrollStatus::draft: return peopleSharedTexts::draft;
    case PayrollStatus::approved: return peopleSharedTexts::approved;
    case PayrollStatus::paid: return peopleSharedTexts::paid;
    }
    // Reached only for a value outside the enum. The switch has no default, which lets the
    // compiler warn when a new status lacks a case.
    return peopleSharedTexts::draft;
}

QDate payrollPeriodStartDay(const PayrollPeriod& period)
{
    return period.periodStart.toDateTime().date();
}

QDate payrollPeriodEndDay(const PayrollPeriod& period)
{
    return period.periodEnd.toDateTime().date();
}

QString payslipPeriodLabel(const PayrollPeriod& period, Language language)
{
    const QDate start = payrollPeriodStartDay(period);
    const QDate end = payrollPeriodEndDay(period);
    // The year is compared as well, since March 2024 to March 2025 has equal months but needs both
    // labels.
    if (start.year() == end.year() && start.month() == end.month())
        return monthLabel(start, language);
    return monthLabel(start, language) + QStringLiteral(" – ") + monthLabel(end, language);
}

QString formatPayAmount(double amount)
{
    return formatMoney(amount);
}

double payslipNetPay(const PayrollPeriod& period)
{
    return period.totalEarnings - period.deductions;
}

// Applies the same blank test as savedPayslipReference and has to stay in step with it; otherwise
// a payslip could be offered that the loading functions then report as missing.
bool hasSavedPayslipPdf(const PayrollPeriod& period)
{
    return !period.pdfStoragePath.value_or(QString()).trimmed().isEmpty()
        || !period.pdfUrl.value_or(QString()).trimmed().isEmpty();
}

// A recorded review lifts the requirement even though requiresReview stays set. Moving to paid
// does not ask for one here.
bool payslipReviewRequired(const PayrollPeriod& period, PayrollStatus target)
{
    return target == PayrollStatus::approved && period.requiresReview && !period.reviewedAt;
}

QString payrollSourceLabelsText(const Json& labels, Language language)
{
    if (!labels.is_array() || labels.empty())
        return payrollViewsTexts::noSources.pick(language);
    QStringList shown;
    // Entries that are not text are skipped: ["DDD file", 5] shows one label, and [5] shows the
    // text for missing sources.
    for (const Json& label : labels)
        if (label.is_string())
            shown << translatedSourceLabel(QString::fromStdString(label.get<std::string>()), language);
    if (shown.isEmpty())
        return payrollViewsTexts::noSources.pick(language);
    return shown.join(QStringLiteral(" · "));
}

QStringList payrollEvidenceLines(const PayrollPeriod& period, Language language)
{
    const Json& snapshot = period.calculationSnapshot;
    // Periods without a snapshot get no evidence block at all, rather than one that says the
    // sources are missing.
    if (!snapshot.is_object() || snapshot.empty())
        return {};
    QStringList lines;
    // The snapshot is const, so reading an absent key with [] would not create it and is not
    // allowed; that is why contains comes before each read. A missing list is passed on as null
    // and becomes the "no sources" line.
    lines << payrollSourceLabelsText(snapshot.contains("source_labels") ? snapshot["source_labels"] : Json(), language);
    // Only the exact text "manual" counts; an absent or different day basis is shown as calendar
    // days.
    const bool manual = snapshot.contains("day_basis") && snapshot["day_basis"].is_string()
        && snapshot["day_basis"].get<std::string>() == "manual";
    lines << (manual ? payrollViewsTexts::manualDays : payrollViewsTexts::calendarDays).pick(language);
    if (snapshot.contains("manual_reason") && snapshot["manual_reason"].is_string()) {
        const QString reason = QString::fromStdString(snapshot["manual_reason"].get<std::string>());
        if (!reason.isEmpty())
            lines << reason;
    }
    if (period.reviewReason)
        lines << *period.reviewReason;
    return lines;
}

QString payrollTotalsText(const QList<std::pair<QString, double>>& netByCurrency)
{
    if (netByCurrency.isEmpty())
        return formatPayAmount(0) + QStringLiteral(" EUR");
    QStringList parts;
    for (const auto& [currency, amount] : netByCurrency)
        parts << formatPayAmount(amount) + u' ' + currency;
    return parts.join(QStringLiteral(" · "));
}

int payrollTileWidth(int available)
{
    constexpr int spacing = 12;
    // At 680 each tile gets (680 - 12) / 2 = 334, and at 679 a single tile takes all 679. Integer
    // division rounds down, so two tiles and their gap do not exceed the available width.
    return available >= 680 ? (available - spacing) / 2 : available;
}

bool isDistanceMismatch(double totalDistance, double comparisonDistance)
{
    const double diff = std::abs(totalDistance - comparisonDistance);
    // Both limits must be met: 1050 against 1000 differs by 50 and 5 %, a mismatch; 2060 against
    // 2000 differs by 60 but only 3 %, so it is not. The test for zero comes before the division,
    // so 60 against 0 is a mismatch without dividing.
    return diff >= 50 && (comparisonDistance == 0 || diff / comparisonDistance >= 0.05);
}

bool mayApproveOrPayPayroll(const std::optional<CompanyMember>& member)
{
    // No member means no permission, and the role must match exactly, including its case.
    return member && (member->role == u"owner" || member->role == u"admin");
}

// No saved payslip, an empty address and a failed signing all give nullopt, so the caller cannot
// tell them apart; only the exceptions are logged, by type and without their message.
QCoro::Task<std::optional<QUrl>> payslipPdfSignedUrl(CompanyDocumentStorage& storage, PayrollPeriod period)
{
    try {
        const std::optional<QString> reference = savedPayslipReference(period);
        if (!reference)
            co_return std::nullopt;
        QCoro::Task<QUrl> signing = storage.createSignedUrl(*reference);
        const QUrl url = co_await std::move(signing);
        if (url.isEmpty())
            co_return std::nullopt;
        co_return url;
    } catch (const std::exception& error) {
        qDebug().noquote() << "Payroll PDF signing failed (" + QString::fromLatin1(typeid(error).name()) + u')';
    } catch (...) {
        qDebug().noquote() << "Payroll PDF signing failed (unknown)";
    }
    co_return std::nullopt;
}

// Unlike signing, this lets storage failures reach the caller, and a period without a payslip is
// an error.
QCoro::Task<QByteArray> savedPayslipBytes(CompanyDocumentStorage& storage, PayrollPeriod period)
{
    const std::optional<QString> reference = savedPayslipReference(period);
    if (!reference)
        throw StateError(QStringLiteral("No saved payroll PDF"));
    co_return co_await storage.downloadDocument(*reference);
}

QCoro::Task<QString> savedPayslipFile(CompanyDocumentStorage& storage, PayrollPeriod period)
{
    const std::optional<QString> reference = savedPayslipReference(period);
    if (!reference)
        throw StateError(QStringLiteral("No saved payroll PDF"));
    // Taken before the wait, because the user or company may change while the file is being
    // fetched. If it differs afterwards, the path belongs to the previous account and is not
    // returned.
    const std::uint64_t generation = storage.session().generation();
    QCoro::Task<QString> opening = storage.openDocumentFile(*reference, QStringLiteral("payroll"));
    QString path = co_await std::move(opening);
    if (storage.session().generation() != generation)
        throw StateError(QStringLiteral("Payroll account changed"));
    co_return path;
}

QCoro::Task<void> openSavedPayslip(CompanyDocumentStorage& storage, PayrollPeriod period,
    std::function<bool(const QString&)> open)
{
    const std::uint64_t generation = storage.session().generation();
    QCoro::Task<QString> fetching = savedPayslipFile(storage, period);
    const QString path = co_await std::move(fetching);
    // The order matters: an empty opener is caught before it would be called, and the generation
    // is compared last, so that a change during the fetch or the opener's run is noticed.
    if (!open || !open(path) || storage.session().generation() != generation)
        throw StateError(QStringLiteral("Could not open the saved payroll PDF"));
}

} // namespace quorvane

namespace quorvane {

bool payrollSideBySide(double width, int threshold, double textScale)
{
    // Every >= comparison with NaN is false, so without this an unknown width would count as
    // narrow.
    if (std::isnan(width))
        return true;
    // Written as a negation so that NaN is caught together with zero and negative scales; a test
    // for <= 0 would let NaN through.
    if (!(textScale > 0))
        textScale = 1;
    // Larger text needs more room: a width of 600 at scale 1.5 counts as 400 and stacks at a
    // threshold of 420, while at scale 1.25 it counts as 480 and stands side by side.
    return width / textScale >= threshold;
}

} // namespace quorvane
