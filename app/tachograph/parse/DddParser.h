#pragma once

// A tachograph download (driver card or vehicle unit) read into a TachoFile, or a typed error that
// names the cause and the byte offset where reading gave up. A download whose structure stops
// adding up part way is a file marked damaged (`TachoFile::damagedPart`) with only the days read
// whole; it is never a whole file.

#include "domain/catalogue/TachographRecords.h"
#include "tachograph/parse/CardDownload.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

namespace quorvane::tacho {

// Larger files are refused unread.
inline constexpr qsizetype kMaxDownloadBytes = 32 * 1024 * 1024;

enum class ParseCause {
    emptyFile,
    tooLarge,
    // A card download in which no card number can be found.
    noCardNumber,
};

struct ParseError {
    ParseCause cause = ParseCause::emptyFile;
    qsizetype offset = 0;
};

struct ParseOutcome {
    std::optional<TachoFile> file{};
    std::optional<ParseError> error{};
};

// `now` dates the import and sets the window of plausible record dates.
ParseOutcome parseDddFile(QByteArrayView bytes, const QString& fileName, Instant now);

// "cause at byte N", for the debug log.
QString parseErrorText(const ParseError& error);

} // namespace quorvane::tacho
