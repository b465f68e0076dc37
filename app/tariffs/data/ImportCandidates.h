#pragma once

// The saved work orders that an imported customer order may repeat, as the customer's candidates
// procedure answers them for a set of loading days.

#include "core/runtime/Json.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;
class FieldEncryption;

// The candidates of the loading days `days` ("yyyy-MM-dd", at least one) as `procedure` answers
// them: objects, one a work order. StateError "invalid-<customer>-candidates" for an answer that is
// not an array, "invalid-<customer>-candidate" for an element that is not an object.
QCoro::Task<Json> readImportCandidates(BackendClient& client, QString procedure, QStringList days, QString customer);
// A candidate's "descriptions", each decrypted where it was stored encrypted.
QStringList importCandidateDescriptions(const Json& candidate, FieldEncryption& encryption);

} // namespace quorvane
