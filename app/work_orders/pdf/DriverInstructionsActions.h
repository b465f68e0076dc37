#pragma once

// Handing a work order's instructions to its driver: the plain text in Bulgarian, English or both
// on the clipboard, or both PDFs stored with the work order and passed to the share facility. The
// sheet, dialogs, clipboard and sharing are the screen's; they enter through the hooks.

#include "core/runtime/TextPair.h"
#include "work_orders/pdf/DriverInstructionsService.h"

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

enum class DriverInstructionsAction { copyBulgarian, copyEnglish, copyBoth, sharePdfs };
enum class DriverShareResult { shared, dismissed, unavailable };

struct DriverShareRequest {
    DriverInstructionPdfs pdfs;
    QString text;
    QString subject;
    QString title;
};

struct DriverInstructionsActionHooks {
    std::function<bool()> mounted = [] { return true; };
    // The work order read again; none when it is gone.
    std::function<QCoro::Task<std::optional<Trip>>(QString id)> reloadTrip;
    // The sheet's choice; none when it was closed without one.
    std::function<QCoro::Task<std::optional<DriverInstructionsAction>>()> chooseAction;
    std::function<QCoro::Task<DriverInstructionsService>()> service;
    std::function<void(const QString& text)> showProgress = [](const QString&) {};
    std::function<void()> closeProgress = [] {};
    // The updated work order into the loaded lists and the cache.
    std::function<void(const Trip&)> replaceTrip = [](const Trip&) {};
    std::function<QCoro::Task<DriverShareResult>(DriverShareRequest)> share;
    std::function<void(const QString& text)> copyToClipboard = [](const QString&) {};
    std::function<void(const QString& text, bool error)> showMessage = [](const QString&, bool) {};
};

// The work order to keep showing (the updated one after sharing), or none after a failure.
QCoro::Task<std::optional<Trip>> runDriverInstructionsAction(Trip trip, Language language, DriverInstructionsActionHooks hooks);

inline constexpr TextPair kDriverSheetTitle{"Copy instructions to driver", "Копирай инструкции за шофьора"};
inline constexpr TextPair kCopyBulgarianText{"Copy Bulgarian text", "Копирай текста на български"};
inline constexpr TextPair kCopyEnglishText{"Copy English text", "Копирай текста на английски"};
inline constexpr TextPair kCopyBothLanguages{"Copy both languages", "Копирай и двата езика"};
inline constexpr TextPair kShareBothPdfs{"Share Bulgarian and English PDFs", "Сподели PDF файловете на български и английски"};

} // namespace quorvane
