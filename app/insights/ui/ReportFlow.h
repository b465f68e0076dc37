#pragma once

// What both report flows share: the account and opener they run with, and the last steps of a
// report under its progress dialog (made, written into the user's private report folder, handed
// to the system's viewer, then one message).

#include "core/runtime/AsyncGuard.h"
#include "core/runtime/TextPair.h"
#include "core/shell/PageContext.h"
#include "core/ui/CompactBlocks.h"

#include <QByteArray>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

#include <qcoro/qcorotask.h>

class QWidget;

namespace quorvane {

class ProviderContainer;

// What the flows need besides the screen: the account's container (and the session that may
// replace it), the system opener and where the private report folder goes.
struct ReportFlowContext {
    PageContext page;
    // The temporary location the private report folder is made under.
    QString tempRoot;
};

// A made report: its file name (from the kind's key and dates only) and its PDF.
struct MadeReport {
    QString fileName;
    QByteArray pdf;
};

struct ReportFlowTexts {
    TextPair generating;
    TextPair ready;
    TextPair failed;
    // The diagnostics' feature and the operations of making and opening.
    QString feature;
    QString makeOperation;
    QString openOperation;
};

// The language the flow's texts and the report's kind options follow: the user's, English without
// a screen.
Language reportFlowLanguage(QWidget* context);

// The progress dialog while `make` runs, then the file written and opened and "ready"; a failure is
// reported once and said after `texts.failed`, a refusing viewer after "Error opening document: "
// (the file kept). The dialog closes exactly once; a closed screen gets no message; after an
// account switch the report is dropped. Never fails.
QCoro::Task<void> runReportFlow(QWidget* context, ReportFlowContext flow, ReportFlowTexts texts,
    std::function<QCoro::Task<MadeReport>(ProviderContainer& account)> make);

// The kind picked among `options` (each valued by its kind as an int), under `title` and
// `notice`, with "Cancel"; none when cancelled or closed.
QCoro::Task<std::optional<int>> pickReportKind(QWidget* context, TextPair title, TextPair notice, char16_t noticeIcon,
    QList<PickerOption> options);

// The same, the kind given as its type.
template <typename Kind>
QCoro::Task<std::optional<Kind>> pickReportKindAs(QWidget* context, TextPair title, TextPair notice, char16_t noticeIcon,
    QList<PickerOption> options)
{
    auto asking = pickReportKind(context, title, notice, noticeIcon, std::move(options));
    const std::optional<int> picked = co_await std::move(asking);
    if (!picked)
        co_return std::nullopt;
    co_return static_cast<Kind>(*picked);
}

// The account the flow began in (its container and that container's lifetime, since a new
// account's container can take the address of the one it replaced) is still the open one.
bool isSameReportAccount(const ReportFlowContext& flow, const ProviderContainer* account, const AsyncGuard::Ticket& lifetime);
// Throws when the account's container ended (its report is then dropped, not said).
void ensureReportAccountOpen(const AsyncGuard::Ticket& lifetime);

// What a flow began with, checked again after each of its waits: the screen it asks over and the
// account then open.
struct ReportFlowStart {
    QPointer<QWidget> screen;
    ProviderContainer* account = nullptr;
    AsyncGuard::Ticket lifetime;

    // The screen is still there and the account is still the open one.
    bool holds(const ReportFlowContext& flow) const;
};

// None without an account or without a screen.
std::optional<ReportFlowStart> startReportFlow(QWidget* context, const ReportFlowContext& flow);

} // namespace quorvane
