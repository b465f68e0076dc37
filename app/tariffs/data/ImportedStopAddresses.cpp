/*
 * Turns a look-up that throws into an ordinary resolution with an issue key, so that one bad stop
 * does not end the caller's work.
 */
#include "tariffs/data/ImportedStopAddresses.h"

#include <QDebug>

#include <exception>

namespace quorvane {

QCoro::Task<AddressResolution> resolveImportedStopAddress(StopAddressValidator& addresses, QString label,
    QString logPrefix)
{
    AddressResolution resolution;
    try {
        auto validating = addresses.validateStopAddress(label);
        resolution = co_await std::move(validating);
    } catch (const std::exception& error) {
        qDebug().noquote() << logPrefix + QString::fromUtf8(error.what());
        // Reset first, so that nothing but the issue key is set.
        resolution = AddressResolution{};
        resolution.errorKey = QStringLiteral("address-not-validated");
    }
    co_return resolution;
}

} // namespace quorvane
