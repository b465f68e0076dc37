#pragma once

// From a `trips` row as the backend returns it to a Trip: the encrypted columns decrypted with
// tripEncryptedFieldSchema, then the strict reader of TripJson, which brings goods lines of older
// shapes into the current one first.

#include "core/encryption/EncryptedFieldSchema.h"
#include "core/runtime/Json.h"
#include "domain/catalogue/WorkOrderRecords.h"

#include <QByteArray>
#include <QList>

#include <exception>
#include <functional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class FieldEncryption;

// The row with its schema columns decrypted; unchanged without a company key, and a value that
// does not decrypt stays as stored.
QCoro::Task<Json> decryptTripRow(const FieldEncryption& encryption, Json row);
// The same without a coroutine frame, for lists.
Json decryptTripRowNow(const FieldEncryption& encryption, Json row);

// Decrypts and reads rows in their order; one malformed row fails the whole list.
QList<Trip> decryptAndParseTrips(const FieldEncryption& encryption, const Json& rows);
// The same over rows that are not needed afterwards: each is decrypted and normalised in place.
QList<Trip> decryptAndParseTrips(const FieldEncryption& encryption, Json&& rows);
// The same, but a row that does not read is left out and the others are kept: `unreadable`
// hears of each such row with what failed.
QList<Trip> decryptAndParseReadableTrips(const FieldEncryption& encryption, const Json& rows,
    const std::function<void(const Json& row, const std::exception& error)>& unreadable);
// The same over a read's answer body as it came (rest::decodeBody); safe on a worker thread.
// The rows are read straight from the parsed answer, their envelopes decrypted in one batch;
// what it gives or fails with is what decodeTripAnswerAsDocument gives or fails with.
QList<Trip> decodeTripAnswer(const FieldEncryption& encryption, const QByteArray& body);
// The same through an ordered document of the whole answer.
QList<Trip> decodeTripAnswerAsDocument(const FieldEncryption& encryption, const QByteArray& body);
// An answer that is a JSON array cut into at most `parts` arrays of whole elements, in order, for
// decoding side by side: decoded one after the other they give what the whole gives. Anything
// else (not an array, an empty element, text after it, fewer elements than parts) stays whole.
QList<QByteArray> splitTripAnswer(const QByteArray& body, int parts);

// The encrypted columns of a trip row, with the goods lines' inside "goods".
const EncryptedFieldSchema& tripEncryptedFieldSchema();

} // namespace quorvane
