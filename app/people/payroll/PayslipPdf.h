#pragma once

// The payslip: one A4 page with the letterhead, the employee and pay rates, the work summary,
// the earnings table, the net pay, the signature lines and the status footer, in English or
// Bulgarian ("bg"; any other language code prints English).

#include "core/models/CompanyRecords.h"
#include "core/pdf/PdfResources.h"
#include "domain/catalogue/PayrollRecords.h"
#include "domain/workers/Worker.h"
#include "people/payroll/PayrollCalculation.h"

#include <QByteArray>
#include <QDate>
#include <QImage>
#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class Clock;

// The label in the language; a key that is not a payslip label is printed as it is.
QString payslipLabel(const QString& key, const QString& language);

struct PayslipDocumentData {
    PayrollPeriod period;
    Worker worker;
    std::optional<CompanyProfile> company;
    PayslipBreakdown breakdown;
    QString language;
    // The "Generated" day.
    QDate generatedOn;
};

// The page drawn with `font` (every style, bold ones as its bold face) and the logo when given.
QByteArray renderPayslipPages(const PayslipDocumentData& data, const PdfFont& font, const std::optional<QImage>& logo);

using CompanyProfileSource = std::function<QCoro::Task<std::optional<CompanyProfile>>()>;

class PayslipDocumentService {
public:
    PayslipDocumentService(PdfResources& resources, CompanyProfileSource profile, const Clock& clock)
        : m_resources(resources), m_profile(std::move(profile)), m_clock(clock)
    {
    }

    // Reads the company profile and the regular font, and the logo when the profile has one (a
    // logo that does not load leaves an empty box).
    QCoro::Task<QByteArray> renderPayslipPdf(QString language, PayrollPeriod period, PayslipBreakdown breakdown, Worker worker);

private:
    // The service ends with its account, also while a payslip waits for its parts: the resources
    // and the clock, which live as long as the application, are taken into the frame first.
    PdfResources& m_resources;
    CompanyProfileSource m_profile;
    const Clock& m_clock;
};

} // namespace quorvane
