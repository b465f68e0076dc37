#include "settings/api/GmailMessage.h"

#include "core/backend/BackendErrors.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/Json.h"

#include <QUrl>
#include <QUuid>

namespace quorvane {

namespace {

bool hasLineBreakOrNul(const QString& text)
{
    return text.contains(u'\r') || text.contains(u'\n') || text.contains(QChar(u'\0'));
}

void appendWrapped(QByteArray& out, const QByteArray& base64)
{
    for (qsizetype at = 0; at < base64.size(); at += 76) {
        out.append(base64.constData() + at, std::min<qsizetype>(76, base64.size() - at));
        out.append('\n');
    }
}

// RFC 2231 extended value: every byte outside the attribute characters percent-encoded.
QByteArray extendedParameterValue(const QString& text)
{
    return "UTF-8''" + QUrl::toPercentEncoding(text, QByteArray(), "*'()");
}

QString lowerContains(const QString& text, std::initializer_list<const char*> words)
{
    const QString lower = text.toLower();
    for (const char* word : words)
        if (lower.contains(QLatin1String(word)))
            return QLatin1String(word);
    return {};
}

} // namespace

QString formatMegabytes(qint64 bytes)
{
    return QString::number(double(bytes) / 1'000'000.0, 'f', 1);
}

bool isSingleEmailAddress(const QString& recipient)
{
    if (recipient.count(u'@') != 1)
        return false;
    const qsizetype at = recipient.indexOf(u'@');
    if (at == 0 || at == recipient.size() - 1)
        return false;
    for (const QChar c : recipient)
        if (c.isSpace() || c.unicode() < 0x20 || c.unicode() == 0x7f || c == u'<' || c == u'>' || c == u',' || c == u';')
            return false;
    return true;
}

void checkRecipientHeader(const QString& recipient)
{
    if (hasLineBreakOrNul(recipient))
        throw FormatError(QStringLiteral("Invalid email recipient header"));
}

QString safeAttachmentName(const QString& fileName)
{
    QString safe = fileName;
    for (QChar& c : safe)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == u'\\')
            c = u'_';
    safe.replace(u'"', u'\'');
    return safe;
}

QByteArray buildMimeMessage(const QList<EmailAttachment>& attachments, const QString& htmlBody, const QString& subject,
    const QString& recipient, const QString& boundary)
{
    checkRecipientHeader(recipient);
    for (const EmailAttachment& attachment : attachments)
        if (hasLineBreakOrNul(attachment.contentType))
            throw FormatError(QStringLiteral("Invalid attachment content type"));
    const QByteArray mark = boundary.isEmpty()
        ? "----=_Part_" + QUuid::createUuid().toByteArray(QUuid::Id128)
        : boundary.toUtf8();
    qint64 expected = htmlBody.size() * 2 + 1024;
    for (const EmailAttachment& attachment : attachments)
        expected += attachment.bytes.size() * 140 / 100 + 512;
    QByteArray out;
    out.reserve(expected);
    out += "To: " + recipient.toUtf8() + '\n';
    // A subject is a header: as an encoded word, no byte of it can end the line.
    out += "Subject: =?UTF-8?B?" + subject.toUtf8().toBase64() + "?=\n";
    out += "MIME-Version: 1.0\n";
    out += "Content-Type: multipart/mixed; boundary=\"" + mark + "\"\n\n";
    out += "--" + mark + '\n';
    out += "Content-Type: text/html; charset=utf-8\nContent-Transfer-Encoding: base64\n\n";
    out += htmlBody.toUtf8().toBase64() + "\n\n";
    for (const EmailAttachment& attachment : attachments) {
        if (attachment.bytes.isEmpty())
            continue;
        const QString name = safeAttachmentName(attachment.fileName);
        const QByteArray quoted = '"' + name.toUtf8() + '"';
        out += "--" + mark + '\n';
        out += "Content-Type: " + attachment.contentType.toUtf8() + "; name=" + quoted + '\n';
        out += "Content-Transfer-Encoding: base64\n";
        // The quoted name for readers that know no RFC 2231; the extended one wins where both are read.
        out += "Content-Disposition: attachment; filename=" + quoted + "; filename*=" + extendedParameterValue(name) + "\n\n";
        appendWrapped(out, attachment.bytes.toBase64());
        out += '\n';
    }
    out += "--" + mark + "--\n";
    return out;
}

QString describeRejectedSend(int status, const QByteArray& body)
{
    QString message;
    try {
        const Json json = parseJson(body);
        if (json.is_object() && json.contains("error") && json["error"].is_object() && json["error"].value("message", Json()).is_string())
            message = QString::fromStdString(json["error"]["message"].get<std::string>());
    } catch (...) {
    }
    if (status == 401 || status == 403)
        return QStringLiteral("Gmail authorization expired or no longer permits sending. Reconnect Gmail in Settings and try again.");
    if (status == 413 || !lowerContains(message, {"too large", "message size"}).isEmpty())
        return QStringLiteral("Gmail rejected the email because the encoded message is too large.");
    if (status == 429)
        return QStringLiteral("Gmail temporarily rate-limited sending. Wait briefly and try again.");
    if (status >= 500)
        return QStringLiteral("Gmail is temporarily unavailable (HTTP %1).").arg(status);
    const QString trimmed = message.trimmed();
    return QStringLiteral("Gmail rejected the email (HTTP %1)").arg(status) + (trimmed.isEmpty() ? QString() : QStringLiteral(": ") + trimmed) +
        QStringLiteral(".");
}

QString sendFailureTextForm(std::exception_ptr failure)
{
    const QString text = failureText(failure);
    try {
        std::rethrow_exception(failure);
    } catch (const StateError&) {
        return QStringLiteral("Bad state: ") + text;
    } catch (const FormatError&) {
        return QStringLiteral("FormatException: ") + text;
    } catch (...) {
    }
    return QStringLiteral("Exception: ") + text;
}

QString describeSendFailure(std::exception_ptr failure)
{
    const QString text = sendFailureTextForm(failure);
    if (!lowerContains(text, {"gmail not connected"}).isEmpty())
        return QStringLiteral("Gmail is not connected. Reconnect Gmail in Settings and try again.");
    if (!lowerContains(text, {"refresh failed", "invalid_grant"}).isEmpty())
        return QStringLiteral("Gmail authorization could not be refreshed. Reconnect Gmail in Settings and try again.");
    if (!lowerContains(text, {"socket", "network", "timed out"}).isEmpty())
        return QStringLiteral("The Gmail request could not reach Google. Check the connection and try again.");
    return QStringLiteral("Gmail could not send the email: ") + text;
}

} // namespace quorvane
