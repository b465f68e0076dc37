/*
 * Holds constant message pairs, English first and Bulgarian second, for an Eurowag import that
 * stops because the account changed, fails, or ends with documents missing.
 */
#pragma once

// The import's texts that both its flow and its review dialog say.

#include "core/runtime/TextPair.h"

namespace quorvane::eurowagTexts {

inline constexpr TextPair accountChanged{"The signed-in account changed. Close and reopen the Eurowag import.",
    "Потребителският профил е променен. Затворете и отворете отново импорта от Eurowag."};
inline constexpr TextPair failed{"The Eurowag import could not be completed. Check your connection and retry.",
    "Импортът от Eurowag не може да бъде завършен. Проверете връзката и опитайте отново."};
// Fits a state where the invoice is already stored: it promises that a retry completes that same
// entry, which the general failure text does not say.
inline constexpr TextPair incomplete{"The invoice entry is saved, but some original documents are still missing. Retry to "
                                     "finish attaching them to the same entry.",
    "Фактурата е записана, но някои оригинални документи още липсват. Опитайте отново, за да ги прикачите към същата "
    "фактура."};

} // namespace quorvane::eurowagTexts
