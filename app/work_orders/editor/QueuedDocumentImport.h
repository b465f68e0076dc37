#pragma once

// A work order read from a document, on its way into the editor of a new work order: what was
// read, the document as the work order keeps it, and what the dispatcher must settle first.

#include "extraction/api/TripOcrData.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace quorvane {

struct QueuedDocumentImport {
    TripOcrData data;
    // The prepared document: a photo as the one-page PDF made of it, a PDF as read. It waits for
    // the first save, which attaches it.
    QByteArray documentBytes;
    // The picked name; a converted photo's with ".pdf" in place of its last extension.
    QString documentFileName;
    // Each holds the save back until a stop settles it.
    QList<TripImportIssue> issues;
};

} // namespace quorvane
