/*
 * Walks the rows in place and swaps each encrypted price for its number.
 */
#include "work_orders/repository/FinanceOrderPrices.h"

#include "core/encryption/EncryptionService.h"
#include "core/encryption/FieldEncryption.h"
#include "core/runtime/AppErrors.h"

namespace quorvane {

void decodeFinanceOrderPrices(const FieldEncryption& encryption, Json& rows)
{
    if (!rows.is_array())
        return;
    for (Json& row : rows) {
        if (!row.is_object())
            continue;
        for (const char* column : {"client_price", "supplier_price"}) {
            const auto it = row.find(column);
            // Numbers, nulls and missing prices stay as they are, and so does text that is no
            // envelope.
            if (it == row.end() || !it->is_string())
                continue;
            const QString text = QString::fromStdString(it->get_ref<const std::string&>());
            if (!isEncryptedEnvelope(text))
                continue;
            // A throw here leaves the rows before this one already converted, so the caller should
            // drop the array.
            const std::optional<double> price = parseRealText(encryption.decryptValueNow(text));
            if (!price)
                throw FormatError(QStringLiteral("Invalid double"));
            *it = *price;
        }
    }
}

} // namespace quorvane
