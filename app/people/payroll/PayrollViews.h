#pragma once

// What the payroll screens show of the saved periods, without widgets: labels, the totals and
// counts of the summary tiles, the evidence saved with a calculation, who may approve or pay,
// and the saved payslip (a signed address for the preview, a local file for the system viewer).

#include "core/runtime/TextPair.h"
#include "domain/catalogue/PayrollRecords.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>
#include <utility>

#include <qcoro/qcorotask.h>

namespace quorvane {

class CompanyDocumentStorage;
struct CompanyMember;

// The texts the payroll screen and its dialogs share.
namespace payrollTexts {
inline constexpr TextPair markPaid{"Mark as Paid", "Маркирай като платена"};
inline constexpr TextPair payslipOpenFailed{"The saved payslip could not be opened. Retry. For an older file, ask an administrator "
                                            "to verify its company ownership or regenerate it from the reviewed payroll.",
    "Запазеният фиш не може да бъде отворен. Опитайте отново. За по-стар файл поискайте администратор да провери фирмената му "
    "принадлежност или го генерирайте отново от проверените данни за заплатата."};
} // namespace payrollTexts

TextPair payrollStatusLabel(PayrollStatus status);
// The first and last day of the period as the backend stores them.
QDate payrollPeriodStartDay(const PayrollPeriod& period);
QDate payrollPeriodEndDay(const PayrollPeriod& period);
// "Mar 2025"; "Mar 2025 – Apr 2025" when the end lies in another month or year.
QString payslipPeriodLabel(const PayrollPeriod& period, Language language);
// Exactly two decimals, grouped thousands.
QString formatPayAmount(double amount);
// Total earnings less deductions.
double payslipNetPay(const PayrollPeriod& period);
// A path or an older address that is not blank.
bool hasSavedPayslipPdf(const PayrollPeriod& period);
// A draft is approved while its evidence awaits review (an absent flag reads as true).
bool payslipReviewRequired(const PayrollPeriod& period, PayrollStatus target);

// The stored source labels, known ones in Bulgarian in the Bulgarian interface, joined by " · ";
// "No saved source information" when there is no list or it is empty.
QString payrollSourceLabelsText(const Json& labels, Language language);
// The lines of the saved-evidence block: the sources, the day basis, the manual reason when it is
// a non-empty text, and the period's review reason when present. Empty for an empty snapshot.
QStringList payrollEvidenceLines(const PayrollPeriod& period, Language language);

// The net pay per currency in the order given, "150.50 EUR · 20.00 BGN"; "0.00 EUR" for none.
QString payrollTotalsText(const QList<std::pair<QString, double>>& netByCurrency);
// Two tiles a row from 680 px, 12 px apart; the whole width below.
int payrollTileWidth(int available);

// The evidence's kilometres differ from the work orders' by 50 km or more and by at least 5 %
// of them (any difference of 50 km when they have none).
bool isDistanceMismatch(double totalDistance, double comparisonDistance);

// Approving and paying are the owners' and admins' (the server checks again).
bool mayApproveOrPayPayroll(const std::optional<CompanyMember>& member);

// A signed address of the saved payslip in payroll_files (or of an older stored address); none
// when there is none or signing failed (logged, never thrown).
QCoro::Task<std::optional<QUrl>> payslipPdfSignedUrl(CompanyDocumentStorage& storage, PayrollPeriod period);
// The saved payslip's bytes through the document storage, for the in-app preview.
QCoro::Task<QByteArray> savedPayslipBytes(CompanyDocumentStorage& storage, PayrollPeriod period);
// The saved payslip as a local file of the document cache. StateError "No saved payroll PDF"
// without one, "Payroll account changed" when the user or company changed meanwhile.
QCoro::Task<QString> savedPayslipFile(CompanyDocumentStorage& storage, PayrollPeriod period);
// Hands the saved payslip's local file to `open` (the desktop's default application, which
// answers whether it started). StateError as savedPayslipFile, and "Could not open the saved
// payroll PDF" when the opener fails or the user or company changed while it ran.
QCoro::Task<void> openSavedPayslip(CompanyDocumentStorage& storage, PayrollPeriod period,
    std::function<bool(const QString&)> open);

} // namespace quorvane

namespace quorvane {

// The payroll components stand side by side from their threshold on (the filter bar 640, a pay
// line 480, a card's amounts 420, a card's header 360), the width divided by the text scale; a
// width that is not a number counts as wide.
inline constexpr int kPayrollFilterBarSideBySide = 640;
inline constexpr int kPayLineSideBySide = 480;
inline constexpr int kPayslipAmountsSideBySide = 420;
inline constexpr int kPayslipHeaderSideBySide = 360;
bool payrollSideBySide(double width, int threshold, double textScale = 1);

} // namespace quorvane
