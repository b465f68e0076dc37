#pragma once

// Handing a work order's instructions to its driver: the plain text in Bulgarian, English or both
// on the clipboard, or both PDFs stored with the work order and passed to the share facility. The
// sheet, dialogs, clipboard and sharing are the screen's (a DriverInstructionsScreen).

#include "core/runtime/TextPair.h"
#include "work_orders/pdf/DriverInstructionsService.h"

#include <QStringList>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

enum class DriverInstructionsAction { copyBulgarian, copyEnglish, copyBoth, sharePdfs };
enum class DriverShareResult { shared, dismissed, unavailable, partlyShared };

// How a share ended, with the names of the files written and of those that could not be (for
// `partlyShared`, where one of the two landed and the other did not).
struct DriverShareOutcome {
    DriverShareOutcome(DriverShareResult r = DriverShareResult::unavailable) : result(r) {}
    bool operator==(DriverShareResult r) const { return result == r; }

    DriverShareResult result;
    QStringList written;
    QStringList failed;
};

struct DriverShareRequest {
    DriverInstructionPdfs pdfs;
    QString text;
    QString subject;
    QString title;
};

// The screen's part of the driver's instructions: its sheet, progress note, clipboard, share and
// messages, and the work order read again and handed back.
class DriverInstructionsScreen {
public:
    virtual ~DriverInstructionsScreen() = default;

    virtual bool mounted() = 0;
    // The work order read again; none when it is gone.
    virtual QCoro::Task<std::optional<Trip>> reloadTrip(QString id) = 0;
    // The sheet's choice; none when it was closed without one.
    virtual QCoro::Task<std::optional<DriverInstructionsAction>> chooseAction() = 0;
    virtual QCoro::Task<DriverInstructionsService> service() = 0;
    virtual void showProgress(const QString& text) = 0;
    virtual void closeProgress() = 0;
    // The updated work order into the loaded lists and the cache.
    virtual void replaceTrip(const Trip& trip) = 0;
    // Hands the PDFs to the system; `unavailable` where the screen has no way to.
    virtual QCoro::Task<DriverShareOutcome> share(DriverShareRequest request) = 0;
    virtual void copyToClipboard(const QString& text) = 0;
    virtual void showMessage(const QString& text, bool error) = 0;
};

// The work order to keep showing (the updated one after sharing), or none after a failure.
QCoro::Task<std::optional<Trip>> runDriverInstructionsAction(Trip trip, Language language, DriverInstructionsScreen& screen);

inline constexpr TextPair kCopyBulgarianText{"Copy Bulgarian text", "Копирай текста на български"};
inline constexpr TextPair kCopyEnglishText{"Copy English text", "Копирай текста на английски"};
inline constexpr TextPair kCopyBothLanguages{"Copy both languages", "Копирай и двата езика"};
inline constexpr TextPair kShareBothPdfs{"Share Bulgarian and English PDFs", "Сподели PDF файловете на български и английски"};

} // namespace quorvane
