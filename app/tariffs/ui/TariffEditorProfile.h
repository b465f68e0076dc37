#pragma once

#include "core/runtime/TextPair.h"

#include <QString>

namespace quorvane {

// What one customer's tariff editor has of its own in the form they share.
struct TariffEditorProfile {
    // Whom the editor is locked for: while someone other than its user is signed in (the
    // Austroterm editor, which a lock line explains), or for good once another account signed in
    // or was signed in when it opened (the Baumit editor, whose error then says `lockedText`).
    enum class Lock { whileAnotherUser, forGood };

    // The editor's object name, and the prefix of its parts' names ("<prefix>-name", ...).
    QString objectName;
    QString prefix;
    // The name ending of the line under the title.
    QString noteName;
    // The valid-from button's text before its day, and the day picker's title.
    TextPair validFrom;
    // The start of its background tasks' names.
    QString taskPrefix;
    Lock lock = Lock::whileAnotherUser;
    TextPair lockedText{};
    // A save's end is dropped once the account it was made for ended (a sign-out, a restart).
    bool saveEndsWithTheAccount = false;
};

} // namespace quorvane
