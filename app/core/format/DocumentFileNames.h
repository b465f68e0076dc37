#pragma once

#include <QString>

namespace quorvane {

// How a stored document is named and typed on screen, and whether it may be handed to the
// system's default application.

// The part of the stored address after its last "/", cut before the first "?" (not decoded).
QString documentFileName(const QString& address);
// The part of the file name after its last ".", lower-cased; a name without a dot gives the whole
// name (which matches no type).
QString documentExtension(const QString& fileName);
// The name itself up to 30 characters, else its first 15, "..." and its last 10.
QString shortDocumentName(const QString& fileName);

enum class DocumentFileType { pdf, word, image, spreadsheet, other };
DocumentFileType documentFileTypeOf(const QString& extension);

// Documents the system's opener may launch: pdf, images, office documents, text and csv. An
// executable, a script or an unknown type is never launched (it is offered for saving instead).
bool isSafeToOpenWithSystem(const QString& extension);

// Links from data or outside services open only with http or https.
bool isAllowedExternalLink(const QString& link);

} // namespace quorvane
