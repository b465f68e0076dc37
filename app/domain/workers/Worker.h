#pragma once

#include "core/encryption/EncryptedFieldSchema.h"
#include "core/models/Record.h"
#include "core/models/RecordJsonOptions.h"
#include "core/runtime/Json.h"

#include <QString>

#include <array>
#include <optional>
#include <string_view>

namespace quorvane {

// A driver or office worker: one row of `workers`. `phone`, `email` and `job_title` are stored
// encrypted; the repository decrypts the row before it is read (records::fromJson, compiled once in
// Worker.cpp). `is_active` missing or null reads as true; `email` and `phone` of a decrypted row
// read through EncryptedStringConverter (a value that is no text reads as its text form).
struct Worker {
    QUORVANE_RECORD(Worker,
        (QString) id,
        (QString) name,
        (std::optional<QString>) jobTitle,
        (std::optional<QString>) email,
        (std::optional<QString>) phone,
        (std::optional<QString>) truckId,
        (bool) isActive,
        (std::optional<double>) perKmRate,
        (std::optional<double>) perTripRate,
        (std::optional<double>) perDayRate,
        (std::optional<QString>) userId,
        (std::optional<QString>) driverAccountEmail,
        (std::optional<Instant>) driverInvitedAt,
        (std::optional<Instant>) driverInviteExpiresAt,
        (std::optional<QString>) driverInvitedBy,
        (std::optional<Instant>) driverLinkedAt,
        (Instant) createdAt,
        (Instant) updatedAt)

    // Its form is the decrypted row's: the forms of the encrypted texts live in
    // core/encryption/EncryptedJsonForms.h, which the file that maps workers includes.
    static constexpr std::array jsonDefaultedFields{std::string_view("isActive")};
    static Worker jsonDefaults()
    {
        Worker worker;
        worker.isActive = true;
        return worker;
    }
    template <typename Self = Worker>
    static constexpr auto jsonFields()
    {
        return std::array{QUORVANE_JSON_FORM(email, records::EncryptedTextForm),
            QUORVANE_JSON_FORM(phone, records::EncryptedTextForm)};
    }
};

// The encrypted columns of a worker row and of a driver advance.
const EncryptedFieldSchema& workerEncryptedFieldSchema();
const EncryptedFieldSchema& driverAdvanceEncryptedFieldSchema();

} // namespace quorvane

QUORVANE_RECORD_JSON_EXTERN(quorvane::Worker)
