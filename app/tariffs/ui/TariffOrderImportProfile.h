#pragma once

#include "core/runtime/TextPair.h"

#include <QSize>
#include <QString>

namespace quorvane {

// What one customer's table import has of its own in the flow they share: the names of its parts,
// its texts, its size, its log lines and what another sign-in does to it.
struct TariffOrderImportProfile {
    // What another sign-in does: the Austroterm import empties itself and stays locked; the Baumit
    // import closes, even while busy, since what it holds belongs to the account that left.
    enum class AnotherSignIn { emptiesAndLocks, closes };

    QString objectName;
    // The prefix of the frame's parts ("<importPrefix>Paste", "...Read", "...Screenshot",
    // "...Error", "...Cards", "...Save" and "<importPrefix><closeName>").
    QString importPrefix;
    QString closeName;
    // The prefix of a card's parts ("<orderPrefix>Card_0", "...Selected_0", "...Title_0"), which
    // also starts the names of the import's background tasks.
    QString orderPrefix;
    QSize size;
    TextPair title;
    TextPair intro;
    // The paste field's placeholder; none keeps it empty.
    TextPair pasteHint{};
    TextPair close;
    // A pasted table or a screenshot that does not read, and a picked file that is no picture.
    TextPair unreadable;
    TextPair noPicture;
    // The look-alike check, the comments' read and a save that failed (or found no configuration).
    TextPair duplicatesFailed;
    TextPair commentsFailed;
    TextPair unavailable;
    // The log lines' starts: preparing the orders (the pasted table, the screenshot, the look-alike
    // check), reading the comments and saving.
    QString preparationLog;
    QString commentsLog;
    QString saveLog;
    AnotherSignIn anotherSignIn = AnotherSignIn::emptiesAndLocks;
    // Shown once another sign-in emptied the import.
    TextPair accountChanged{};
    // A read screenshot's outcome replaces any error shown meanwhile, in place of adding to it
    // only when it failed.
    bool screenshotOutcomeReplacesError = false;
    // A save asked for without the customer's configuration logs this line and shows
    // `unavailable`; without a line it does nothing.
    QString unconfiguredLog{};
};

} // namespace quorvane
