#pragma once

// The debit-note editor's preview: the note made from the preview data with its placeholders,
// laid out by the note renderer; the request its pane compares carries the form's revision.

#include "core/runtime/AsyncGuard.h"
#include "domain/catalogue/FinanceRecords.h"
#include "finance/preview/PreviewCompanyProfile.h"

#include <QByteArray>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

struct DebitNotePreviewRequest {
    bool isCopy = false;
    QString language;
    DebitNotePreviewData data;
    qint64 revision = 0;
    friend bool operator==(const DebitNotePreviewRequest&, const DebitNotePreviewRequest&) = default;
};

// "DN-XXXXXX", "Client Name" and "Reason for debit note" for empty texts (blanks are kept).
DebitNote previewDebitNote(bool isCopy, const DebitNotePreviewData& data);

class DebitNotePreviewService {
public:
    // The note PDF (the note, the profile, the language and the two display flags).
    using Render = std::function<QCoro::Task<QByteArray>(DebitNote, CompanyProfile, QString, bool, bool)>;

    DebitNotePreviewService(PreviewCompanyProfileLoader& profiles, Render render)
        : m_profiles(profiles), m_render(std::move(render))
    {
    }

    // Never fails: none without a profile or when anything fails, and none when the service went
    // (its pane closed) while the profile loaded.
    QCoro::Task<std::optional<QByteArray>> buildPreviewPdf(bool isCopy, QString language, DebitNotePreviewData data);

private:
    PreviewCompanyProfileLoader& m_profiles;
    Render m_render;
    AsyncGuard m_guard;
};

} // namespace quorvane
