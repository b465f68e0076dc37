#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

#include <stdexcept>

namespace quorvane::backend::recurring {

// What a generated document prints in the fields of its schedule's template.
struct TemplateValues
{
    QString number;
    QDate issueDate;
    QDate dueDate;
};

// A template that is not a PDF with the recurring fields, or larger than the limit.
class TemplateInvalid : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Templates are uploaded by users: anything larger is refused before it is parsed.
constexpr qsizetype kMaxTemplateBytes = 10 * 1024 * 1024;

// Fills the template's text fields "recurring_number", "recurring_issue_date",
// "recurring_due_date", "recurring_tax_event_date" and "recurring_due_payment_<n>" (dates
// dd.MM.yyyy; the tax event is the issue date), generates their appearances and flattens them
// into the pages, so the stored PDF has no form left. Throws TemplateInvalid.
QByteArray fillRecurringTemplate(const QByteArray &pdf, const TemplateValues &values);

} // namespace quorvane::backend::recurring
