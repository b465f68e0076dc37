#pragma once

// The documents the invoice imports hand to the extraction: the checks of a chosen file, the copy
// kept with the draft, and the checks of the draft the extraction read.

// moc cannot read the record macros.
#ifndef Q_MOC_RUN
#include "domain/catalogue/FinanceEnums.h"
#include "domain/catalogue/FinanceRecords.h"
#endif
#include "core/runtime/TextPair.h"
#include "extraction/api/OcrDocumentTexts.h"
#include "extraction/api/OcrDocuments.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace quorvane {

// Re-encodes a photo or scan (bytes, MIME type) into smaller bytes; PDFs are never handed to it.
using OcrImageOptimiser = std::function<QByteArray(const QByteArray& bytes, const QString& mimeType)>;

// ArgumentError with the user's text (in `language`) for a name whose extension (any letter
// case) is not PDF, JPEG or PNG: the type checked by the file's name alone, so that a file of
// another type is never read.
void checkOcrFileType(const QString& fileName, Language language = Language::english);
// The document prepared for the model (typed by its bytes, then its name; refused as
// prepareOcrDocument refuses), the copy kept with the draft (`preparedBytes`) being the optimised
// picture when the optimiser gives one.
PreparedOcrDocument prepareInvoiceDocument(QByteArray bytes, const QString& fileName,
    const OcrImageOptimiser& optimiser = {}, Language language = Language::english);

} // namespace quorvane
