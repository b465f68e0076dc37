#pragma once

// The prices of the finance order-status rows arrive as envelopes of their decimal text; they are
// read into numbers before the rows become work orders, and a price that is not a number stops the
// read rather than counting as 0 in the finance figures.

#include "core/runtime/Json.h"

namespace quorvane {

class FieldEncryption;

// Each row's "client_price" and "supplier_price" that is an envelope, decrypted and parsed. A
// plaintext that is no decimal number throws FormatError "Invalid double"; the plaintext itself is
// kept out of the error, which may be logged.
void decodeFinanceOrderPrices(const FieldEncryption& encryption, Json& rows);

} // namespace quorvane
