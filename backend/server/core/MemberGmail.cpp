#include "core/MemberGmail.h"

#include "core/SealingKey.h"
#include "core/ServerServices.h"
#include "core/ServiceRoleCaller.h"
#include "db/CallerTransaction.h"
#include "db/PgConnection.h"
#include "db/PgParams.h"
#include "db/PgResult.h"

#include <QDateTime>
#include <QRegularExpression>

#include <optional>

namespace quorvane::backend {

namespace {

using Json = nlohmann::json;

QString jsonText(const Json &object, const char *key)
{
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString();
}

bool isSingleAddress(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[^\\s@,;<>]+@[^\\s@,;<>]+\\.[^\\s@,;<>]+$"));
    return text.size() <= 320 && pattern.match(text).hasMatch();
}

} // namespace

QStringList alertMailRecipients(const nlohmann::json &addresses)
{
    QStringList recipients;
    if (!addresses.is_array())
        return recipients;
    for (const Json &item : addresses) {
        const QString address = item.is_string() ? QString::fromStdString(item.get<std::string>()).trimmed() : QString();
        if (isSingleAddress(address) && !recipients.contains(address, Qt::CaseInsensitive) && recipients.size() < 50)
            recipients.append(address);
    }
    return recipients;
}

QString oneMailLine(QString text)
{
    for (QChar &c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = u' ';
    }
    return text.trimmed();
}

MemberMailTally mailFromMemberGmail(PgConnection &connection, const ServerServices &services, const SealingKey *key,
                                    const GoogleSettings &google, const QString &company, const QString &sender,
                                    const QStringList &recipients, OutgoingMail mail)
{
    MemberMailTally tally;
    if (sender.isEmpty() || recipients.isEmpty())
        return tally;
    PgResult stored;
    {
        CallerTransaction tx(connection, serviceRoleCaller(), services.transactionSettings());
        PgParams p;
        const QByteArray user = p.add(sender, PgOid::Uuid);
        const QByteArray companyId = p.add(company, PgOid::Uuid);
        stored = tx.execAndCommit("select c.email, s.sealed from public.gmail_connections c join public.gmail_sender_seals s "
                                  "on s.user_id = c.user_id and s.company_id = c.company_id "
                                  "where c.user_id = " + user + " and c.company_id = " + companyId + " and c.is_connected limit 1",
                                  p);
    }
    bool unbound = false;
    const std::optional<Json> tokens =
        stored.rows() > 0 ? openBoundSeal(key, stored.bytes(0, 1), company, sender, false, &unbound) : std::nullopt;
    const QString connected = stored.rows() > 0 ? stored.text(0, 0).trimmed() : QString();
    const QString sealedAddress = tokens ? jsonText(*tokens, "email").trimmed() : QString();
    if (!tokens || connected.isEmpty() || (!sealedAddress.isEmpty() && sealedAddress.compare(connected, Qt::CaseInsensitive) != 0)) {
        tally.failed = int(recipients.size());
        return tally;
    }
    GmailTokens current{connected, jsonText(*tokens, "access_token"), jsonText(*tokens, "refresh_token"),
                        QDateTime::fromString(jsonText(*tokens, "expires_at"), Qt::ISODateWithMs)};
    mail.from = connected;
    for (const QString &recipient : recipients) {
        mail.to = recipient;
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(services.clock().nowMs(), Qt::UTC);
        const DeliveryOutcome outcome = sendThroughGmail(google, current, mail, now);
        if (outcome.refreshed && key) {
            current = *outcome.refreshed;
            const Json refreshed = {{"email", current.email.toStdString()}, {"access_token", current.accessToken.toStdString()},
                                    {"refresh_token", current.refreshToken.toStdString()},
                                    {"expires_at", current.expiresAt.toUTC().toString(Qt::ISODateWithMs).toStdString()}};
            CallerTransaction tx(connection, serviceRoleCaller(), services.transactionSettings());
            PgParams p;
            const QByteArray sealed = p.add(sealBound(*key, refreshed, company, sender));
            const QByteArray user = p.add(sender, PgOid::Uuid);
            const QByteArray companyId = p.add(company, PgOid::Uuid);
            tx.execAndCommit("update public.gmail_sender_seals set sealed = " + sealed + ", updated_at = now() where user_id = " + user +
                                 " and company_id = " + companyId,
                             p);
        }
        if (outcome.kind == DeliveryOutcome::Kind::sent)
            ++tally.sent;
        else
            ++tally.failed;
    }
    return tally;
}

} // namespace quorvane::backend
