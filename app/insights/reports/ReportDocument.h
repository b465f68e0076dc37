#pragma once

// The one shape every business report takes before it becomes a PDF: a header (title, company,
// period, scope), a row of headline figures, an optional band of further figures, tables and a
// source note. Finance and transport reports fill it; the renderer below lays it out on A4 landscape
// pages without knowing what the figures mean.

#include "core/runtime/TextPair.h"
#include "domain/catalogue/FinanceEnums.h"

#include <QByteArray>
#include <QDate>
#include <QImage>
#include <QList>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class PdfResources;
struct PdfFont;

struct ReportCompany {
    QString name;
    QString logoUrl;
    friend bool operator==(const ReportCompany&, const ReportCompany&) = default;
};

struct ReportMetric {
    QString label;
    QString value;
    ReportMetricTone tone = ReportMetricTone::neutral;
    friend bool operator==(const ReportMetric&, const ReportMetric&) = default;
};

struct ReportColumn {
    QString label;
    double flex = 1;
    ReportCellAlignment alignment = ReportCellAlignment::left;
    friend bool operator==(const ReportColumn&, const ReportColumn&) = default;
};

struct ReportRow {
    QList<QString> cells;
    bool bold = false;
    // Shown but not counted (excluded documents, cancelled orders).
    bool muted = false;
    friend bool operator==(const ReportRow&, const ReportRow&) = default;
};

struct ReportTable {
    QString title;
    // A table with a note (an empty one too) keeps more room before a page end.
    std::optional<QString> note;
    std::optional<QString> countLabel;
    QList<ReportColumn> columns;
    QList<ReportRow> rows;
    friend bool operator==(const ReportTable&, const ReportTable&) = default;
};

struct ReportDocument {
    QString title;
    // The kind's machine key; the file is named by it, it is not printed.
    QString key;
    QString periodText;
    QString scopeText;
    QString sourceNote;
    // Printed in place of a table without rows.
    QString emptyText;
    ReportCompany company;
    QList<ReportMetric> headlineMetrics;
    // The grey band under the cards; left out when empty.
    QList<ReportMetric> summaryMetrics;
    QList<ReportTable> tables;
    ReportLanguage language = ReportLanguage::english;
};

inline Language reportTextLanguage(ReportLanguage language)
{
    return language == ReportLanguage::bulgarian ? Language::bulgarian : Language::english;
}
inline QString reportText(ReportLanguage language, TextPair text)
{
    return text.pick(reportTextLanguage(language));
}

// `x` cut toward zero to `to` decimals, printed with exactly that many and "," between thousands:
// 1234.567 -> "1,234.56", -0.5 -> "-0.50".
QString formatReportAmount(double x, int to = 2);

// The PDF of the document: fonts and the logo from `resources` (a logo that fails to load leaves
// its box empty), `preparedOn` printed in the scope box. Fails only when the writer cannot paint.
QCoro::Task<QByteArray> buildReportPdf(ReportDocument document, PdfResources& resources, QDate preparedOn);
// The same with the fonts and the logo at hand.
QByteArray renderReportPdf(const ReportDocument& document, const PdfFont& regular, const PdfFont& bold,
    const std::optional<QImage>& logo, QDate preparedOn);

} // namespace quorvane
