#pragma once

// Alert e-mails the server sends from a member's connected Gmail (a geofence entered, a late
// arrival predicted): the member's sealed tokens are opened in memory for the sends only, and
// tokens refreshed on the way are sealed again for the next run.

#include "core/GmailDelivery.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

namespace quorvane::backend {

class PgConnection;
class SealingKey;
class ServerServices;

// The recipients of an alert from its list of addresses: single addresses, trimmed, each once
// (case aside), at most 50.
QStringList alertMailRecipients(const nlohmann::json &addresses);

// A text on one line: control characters become blanks.
QString oneMailLine(QString text);

struct MemberMailTally
{
    int sent = 0;
    int failed = 0;
};

// `mail` (its sender and recipient filled here) to each recipient from the connected Gmail of
// `sender` in `company`. A sender without a connection, or whose sealed copy does not open or
// names another address, sends nothing and counts every recipient failed.
MemberMailTally mailFromMemberGmail(PgConnection &connection, const ServerServices &services, const SealingKey *key,
                                    const GoogleSettings &google, const QString &company, const QString &sender,
                                    const QStringList &recipients, OutgoingMail mail);

} // namespace quorvane::backend
