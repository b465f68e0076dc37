#pragma once

// The twelve user-facing categories of authentication failures, their canonical messages (what an
// error state carries) and their display texts in English and Bulgarian.

#include "core/enums/AuthEnums.h"
#include "core/runtime/TextPair.h"

#include <QString>

#include <exception>
#include <optional>

namespace quorvane {

struct AuthErrorResult {
    AuthErrorCategory category;
    QString message;
};

// The category of a failure of `operation`: a passing outage is serviceUnavailable whatever the
// operation; the backend's auth error codes decide the rest; anything else is the operation's
// default category.
AuthErrorResult mapAuthError(const std::exception_ptr& error, AuthOperation operation);

// A time-out, a socket failure, a 5xx or a message that speaks of the connection: the details
// were not checked, so the user is told to try again rather than that they were wrong.
bool isTransientAuthFailure(const std::exception_ptr& error);

QString authErrorCanonicalMessage(AuthErrorCategory category);
QString authErrorDisplayText(AuthErrorCategory category, Language language);
// The category whose canonical message is exactly `message`, if any.
std::optional<AuthErrorCategory> authErrorCategoryOfMessage(const QString& message);
// What a screen shows for an error state's message: the display text of its category, or the
// message itself when it is not one of the canonical messages.
QString authErrorDisplayTextForMessage(const QString& message, Language language);

} // namespace quorvane
