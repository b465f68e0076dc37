#pragma once

// The small readers of Eurowag document text: lines, printed amounts in cents, dd.mm.yyyy dates,
// registrations typed partly in Cyrillic, document numbers and the cover sheet's labelled values.
// Pure functions; those that can fail throw EurowagImportError.

#include "finance/fuel/EurowagRecords.h"

#include <QDate>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvane {

// A printed amount: optional minus, digits in blank-separated thousands, a comma or point and 2 to
// 4 decimals, not part of a longer number.
const QRegularExpression& sourceAmountPattern();
// dd.mm.yyyy, the three parts captured.
const QRegularExpression& sourceDatePattern();
// A registration-shaped token: 1-3 capitals (Latin or Cyrillic), 3-5 digits, 1-3 capitals.
const QRegularExpression& plateTokenPattern();
// A line that starts with dd.mm.yyyy.
const QRegularExpression& dateLeadPattern();
// The vehicle heading of an annex, in any letter case.
const QRegularExpression& vehicleHeadingPattern();
// Optionally two capitals, then ten or more digits.
const QRegularExpression& documentNumberPattern();

QStringList splitSourceLines(const QString& text);
QString normalizeSourceLine(const QString& line);

// "1 234,56" -> 123456; "A monetary value has unsupported precision." unless exactly two decimals.
qint64 parseSourceCents(const QString& amount);
// Every printed amount with exactly two decimals, in order.
QList<qint64> moneyCentsIn(const QString& text);
// The last of them; "Missing monetary amount." when there is none.
qint64 lastAmountCents(const QString& text);
// The date of a sourceDatePattern match; "Invalid source date." when the calendar has no such day.
QDate parseSourceDate(const QRegularExpressionMatch& match);
std::optional<QDate> findDateOfIssue(const QStringList& lines);

QString normalizeEurowagPlate(const QString& text);
// The one document number under the document-number labels.
QString findDocumentNumber(const QStringList& lines);

// The first match of `pattern` after `label` on a line (or on the next line when nothing follows
// the label); "Missing <label> on the cover sheet." when no line gives one.
QString coverFieldValue(const QStringList& lines, const QString& label, const QRegularExpression& pattern);
QDate coverFieldDate(const QStringList& lines, const QString& label);

} // namespace quorvane
