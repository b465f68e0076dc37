#pragma once

// The tariff workbook a user fills and imports: one sheet per plant, a destination column, the base
// price and the toll in EUR. The file comes from outside, so it is read by a small strict reader of
// its own: 10 MiB of file, 1 to 10,000 ZIP entries, 50 MiB of declared expansion, no encrypted,
// linked or repeated entries, no part inflated past its declared size, every CRC checked, no
// DOCTYPE or ENTITY, relationships only below "xl/", and amounts read as exact decimals.

#include "core/runtime/AppErrors.h"
#include "tariffs/logic/BaumitImportReview.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

#include <qcoro/qcorotask.h>

class QObject;
class QThreadPool;

namespace quorvane {

class ZipArchive;

// A part that would expand past its limits.
class XlsxTooLargeError : public FormatError {
public:
    using FormatError::FormatError;
};

struct XlsxCell {
    QString value;
    QString type = QStringLiteral("n");
    bool hasFormula = false;
};

// Row number -> column number -> cell, both from 1.
using XlsxSheetCells = QMap<int, QMap<int, XlsxCell>>;

// One part of the archive as text: FormatError "missing-xlsx-part", "invalid-xlsx-checksum",
// "unsupported-xlsx-xml" (a DOCTYPE or ENTITY in any letter case) or a UTF-8 failure.
QString readXlsxPartText(const ZipArchive& archive, const QString& name);
// The shared strings of "xl/sharedStrings.xml" (empty without that part).
QStringList readXlsxSharedStrings(const QString& xml);
// FormatError "invalid-xlsx-row", "invalid-xlsx-cell", "duplicate-xlsx-cell", "invalid-xlsx-string".
XlsxSheetCells readXlsxSheetCells(const QString& xml, const QStringList& sharedStrings);

// Cents of a cell, none when blank; FormatError "invalid-baumit-amount".
std::optional<qint64> parseBaumitAmountCell(const XlsxCell& cell);
// "150,50" -> 15050; none when blank; FormatError "invalid-baumit-amount".
std::optional<qint64> parseBaumitAmountText(const QString& text);
// 0 destination, 1 base price, 2 toll; none for any other header.
std::optional<int> baumitHeaderRole(const QString& header);

// The workbook's rows and issues; a workbook that cannot be read gives the one issue
// fileTooLarge or invalidWorkbook, never a failure.
BaumitTariffWorkbook readBaumitTariffWorkbook(const QByteArray& bytes);
// The same on a worker of `pool`, resumed while `owner` lives.
QCoro::Task<BaumitTariffWorkbook> readBaumitTariffWorkbookInBackground(QThreadPool& pool, QObject* owner, QByteArray bytes);

} // namespace quorvane
