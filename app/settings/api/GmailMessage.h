#pragma once

// One outgoing mail as Gmail takes it: the MIME text (an HTML body and any number of attachments),
// the checks that keep outside text from adding headers, the two size limits and the texts a
// refused or failed send ends with.

#include <QByteArray>
#include <QList>
#include <QString>

#include <exception>

namespace quorvane {

struct EmailAttachment {
    QByteArray bytes;
    QString fileName;
    QString contentType;
    friend bool operator==(const EmailAttachment&, const EmailAttachment&) = default;
};

inline constexpr qint64 kGmailMaxRawBytes = 24'000'000;
inline constexpr qint64 kGmailMaxEncodedBytes = 36'700'160;
// Larger messages go up in a resumable session: one failed request does not resend the whole mail
// on a new connection, and Google asks for it above this size.
inline constexpr qint64 kGmailSimpleUploadLimit = 5 * 1024 * 1024;

// The byte count in MB of 1,000,000 with one decimal ("24.0").
QString formatMegabytes(qint64 bytes);

// Exactly one "@" with text on both sides, and no blank or control character: anything else is
// not one address.
bool isSingleEmailAddress(const QString& recipient);
// FormatError "Invalid email recipient header" for CR, LF or NUL.
void checkRecipientHeader(const QString& recipient);

// The file name as it may stand in a quoted header parameter: control characters and backslashes
// become "_", double quotes "'".
QString safeAttachmentName(const QString& fileName);

// The message text (LF line ends): To, the subject as one RFC 2047 encoded word, the HTML part in
// base64, and each attachment with bytes in base64 lines of 76 with its name both quoted and in
// RFC 2231 form. FormatError for a recipient or a content type with CR, LF or NUL. `boundary`
// empty: "----=_Part_" and the current epoch milliseconds.
QByteArray buildMimeMessage(const QList<EmailAttachment>& attachments, const QString& htmlBody, const QString& subject,
    const QString& recipient, const QString& boundary = {});

// The text of an answer other than 200 (status and body as Gmail sent them).
QString describeRejectedSend(int status, const QByteArray& body);
// The text of a failure that ended a send before any answer.
QString describeSendFailure(std::exception_ptr failure);
// "Bad state: ", "FormatException: " or "Exception: " and the failure's sentence.
QString sendFailureTextForm(std::exception_ptr failure);

} // namespace quorvane
