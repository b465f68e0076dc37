#pragma once

// A work-order list answer (a JSON array of list rows, as the list procedures and direct reads of
// `trips` return them) turned into table rows straight from its bytes. Parsing it into JSON values
// first and decrypting those cost most of a read of every row: at 100,000 work orders, seconds.

#include "work_orders/api/TripTableRow.h"

#include <QByteArray>

#include <optional>
#include <string_view>
#include <vector>

namespace quorvane {

class FieldEncryption;

class TripListAnswer {
public:
    // Checks the body as JSON and finds each row's columns; converts nothing yet. An empty body
    // and null have no rows, a single object is one row, elements that are not objects are no
    // rows. A body that is not JSON fails as the backend client fails it (BackendException), JSON
    // of another kind with FormatError.
    explicit TripListAnswer(QByteArray body);

    // The rows found.
    qsizetype size() const { return m_rows; }
    // A text column of a row as stored (none: no such row, or no text there), such as the id and
    // sort key that place the next chunk: known before the rows are made.
    std::optional<QString> text(qsizetype row, std::string_view column) const;
    // Whether a column of a row holds JSON true.
    bool isTrue(qsizetype row, std::string_view column) const;

    // The first `count` rows (all for a negative count) as TripTableRow::fromListRow makes them
    // of the parsed answer: the encrypted columns decrypted with `encryption`, the rest read the
    // same way.
    QList<TripTableRow> rows(const FieldEncryption& encryption, const std::optional<QString>& fallbackName,
        qsizetype count = -1) const;

    // Whether this answer, one of the chunks of a list read at offsets `keep` rows apart, each
    // asking for one row more than it keeps, joins the chunks before it: it starts with their
    // extra row (when there was one), and holds `keep` + 1 rows, or, as the last chunk, at most
    // the `lastRowsLeft` that the count leaves for it. A row saved or deleted between two reads
    // moves the rows after it and fails this somewhere.
    bool continuesChunks(const std::optional<QString>& previousExtraId, qsizetype keep,
        std::optional<qsizetype> lastRowsLeft) const;

    // One located value; internal.
    struct Slot {
        quint32 begin = 0;
        quint32 end = 0;
        quint8 kind = 0;
        bool escaped = false;
    };

private:
    QByteArray m_body;
    std::vector<Slot> m_slots;
    qsizetype m_rows = 0;
};

} // namespace quorvane
