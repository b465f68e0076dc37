#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

#include <atomic>
#include <chrono>
#include <stdexcept>

namespace quorvane::backend {
struct Config;
}

namespace quorvane::backend::recurring {

// What a generated document prints in the fields of its schedule's template.
struct TemplateValues
{
    QString number;
    QDate issueDate;
    QDate dueDate;
};

// A template that is not a PDF with the recurring fields, or one past a limit.
class TemplateInvalid : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A fill stopped because the server is stopping: the template is not to blame.
class FillInterrupted : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Templates are uploaded by users: every one is held to these (server settings) at upload and
// again at each fill, before and while anything of it is decoded.
struct TemplateLimits
{
    qsizetype maxBytes = 10 * 1024 * 1024;
    int maxPages = 100;
    int maxFields = 200;
    qint64 maxStreamBytes = 16LL * 1024 * 1024;   // one stream, decoded
    qint64 maxDecodedBytes = 64LL * 1024 * 1024;  // every stream together, decoded
    int maxFilters = 2;                            // filters chained on one stream
    std::chrono::milliseconds deadline{20000};     // one check or fill, from its start
    // Set while the server stops: a check or fill ends with FillInterrupted.
    const std::atomic<bool> *stop = nullptr;

    static TemplateLimits of(const Config &config);
};

// Reads the template as a fill would and throws TemplateInvalid at the first limit it passes,
// or when it is not a PDF form with a "recurring_number" text field.
void checkRecurringTemplate(const QByteArray &pdf, const TemplateLimits &limits);

// Fills the template's text fields "recurring_number", "recurring_issue_date",
// "recurring_due_date", "recurring_tax_event_date" and "recurring_due_payment_<n>" (dates
// dd.MM.yyyy; the tax event is the issue date), generates their appearances and flattens them
// into the pages, so the stored PDF has no form left. Throws TemplateInvalid (also past a limit
// or the deadline) or FillInterrupted.
QByteArray fillRecurringTemplate(const QByteArray &pdf, const TemplateValues &values,
                                 const TemplateLimits &limits = {});

} // namespace quorvane::backend::recurring
