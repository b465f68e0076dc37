#pragma once

// The fixed bilingual texts of the invoice PDF, its two date forms, the transport-service phrase
// of line descriptions and the issuing company's one-line address. Documents print in their own
// language ("en" or "bg"), whatever the language of the interface.

#include "core/models/CompanyRecords.h"

#include <QDate>
#include <QString>

namespace quorvane {

// The label of `key` in `language` (exactly "en" or "bg", anything else English); the key itself
// when the table has no such key.
QString pdfText(const QString& key, const QString& language);
// "5 March 2025" / "5 март 2025".
QString formatPdfLongDate(QDate date, const QString& language);
// "05.03.2025".
QString formatPdfNumericDate(QDate date);
// "Page 2 of 3" / "Страница 2 от 3".
QString pageOfText(int current, int total, const QString& language);
// The description with a leading "Transport service" or "Транспортна услуга" (any case, followed by
// nothing, ":" or a blank) written as the phrase of the document's language.
QString localizedItemDescription(const QString& description, const QString& language);
// The term occurs in the text, case ignored, with no letter or digit of any script on either side.
bool containsWholeWord(const QString& text, const QString& term);
// "address, part", or the part alone when the address is empty.
QString appendAddressPart(const QString& address, const QString& part);
// Address, city, postal code and country of the profile as one line, naming nothing twice.
QString composeCompanyAddress(const CompanyProfile& profile);

} // namespace quorvane
