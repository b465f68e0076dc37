/*
 * Asks for confirmation of a payslip's change of status, and shows one period in detail with its
 * saved PDF. The confirming coroutine opens its dialog, awaits the result and hands back a reason
 * text, or nothing on cancel. The detail dialog fills its text rows at once but loads the PDF in
 * steps: it obtains a signed link, reads the bytes, then shows a file entry and a preview. A
 * stacked widget shows the state of that loading, and an attempt counter stops a superseded run
 * before it touches the widgets.
 */
#include "people/payroll/ui/PayslipDialogs.h"

#include "core/format/DateTimeFormat.h"
#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/shell/ExternalOpening.h"
#include "core/ui/FilledButtonIcon.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/PdfPageView.h"
#include "core/ui/PickersAndTiles.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "documents/api/CompanyDocumentStorage.h"
#include "documents/api/DocumentLocation.h"
#include "people/logic/PeopleSharedTexts.h"
#include "people/payroll/PayrollViews.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace quorvane {
namespace {

namespace payslipDialogsTexts {
constexpr TextPair confirmTitle{"Confirm Action", "Потвърди действие"};
constexpr TextPair reviewNotice{"Calculation evidence requires review before approval.",
    "Данните за изчислението изискват преглед преди одобрение."};
constexpr TextPair reviewCaption{"Review findings and reason for accepting these quantities",
    "Констатации от прегледа и причина за приемане на количествата"};
constexpr TextPair viewing{"Viewing ", "Преглед на "};
constexpr TextPair evidence{"Saved calculation evidence", "Запазени данни за изчислението"};
} // namespace payslipDialogsTexts


// Joins the three quantities the reviewer is asked to accept into one line, with middle dots
// between them. The counts are printed as plain integers, the distance through the same formatter
// as the pay amounts.
QString quantitiesLine(const AppStrings& s, const PayrollPeriod& period)
{
    return s(commonTexts::days) + QStringLiteral(": ") + QString::number(period.totalDays) + QStringLiteral(" · ")
        + s(peopleSharedTexts::km) + QStringLiteral(": ") + formatPayAmount(period.totalDistance) + QStringLiteral(" · ")
        + s(peopleSharedTexts::dropoffs) + QStringLiteral(": ") + QString::number(period.totalDropoffs);
}

} // namespace

// ---- PayslipStatusDialog

PayslipStatusDialog::PayslipStatusDialog(const PayrollPeriod& period, TextPair actionLabel, bool reviewRequired, QWidget* parent)
    : QDialog(parent), m_reviewRequired(reviewRequired)
{
    setObjectName(QStringLiteral("payslipStatusDialog"));
    const AppStrings& s = AppStrings::of(parent);
    const AppTheme& theme = themeOf(parent);
    setWindowTitle(s(payslipDialogsTexts::confirmTitle));
    auto* layout = new QVBoxLayout(this);
    QLabel* title = plainTextLabel(windowTitle(), this);
    title->setFont(theme.font(TextStyleRole::titleLarge));
    layout->addWidget(title);
    layout->addWidget(wrappedTextLabel(s(actionLabel) + u' ' + payslipPeriodLabel(period, s.language()) + u'?',
        QStringLiteral("payslipStatusQuestion"), this));
    // The reason box is created in this branch alone. Otherwise m_reason stays null, and both
    // reason() and the wiring of the confirm button below depend on that.
    if (reviewRequired) {
        layout->addSpacing(12);
        layout->addWidget(wrappedTextLabel(s(payslipDialogsTexts::reviewNotice), QStringLiteral("payslipReviewNotice"), this));
        const Json& snapshot = period.calculationSnapshot;
        // The type and the key are tested before the lookup, so a period without a snapshot object
        // or without labels passes an empty Json on to the text helper.
        const Json labels = snapshot.is_object() && snapshot.contains("source_labels") ? snapshot["source_labels"] : Json();
        layout->addWidget(wrappedTextLabel(payrollSourceLabelsText(labels, s.language()), QStringLiteral("payslipReviewSources"), this));
        layout->addWidget(wrappedTextLabel(quantitiesLine(s, period), QStringLiteral("payslipReviewQuantities"), this));
        layout->addSpacing(12);
        layout->addWidget(wrappedTextLabel(s(payslipDialogsTexts::reviewCaption), {}, this));
        layout->addSpacing(8);
        m_reason = new QPlainTextEdit(this);
        m_reason->setObjectName(QStringLiteral("payslipReviewReason"));
        m_reason->setPlaceholderText(s(payslipDialogsTexts::reviewCaption));
        const int line = m_reason->fontMetrics().lineSpacing();
        // Room for two to four lines of text and 12 pixels for the edges: a line spacing of 16
        // gives 44 to 76 pixels. Longer text scrolls inside the box.
        m_reason->setMinimumHeight(line * 2 + 12);
        m_reason->setMaximumHeight(line * 4 + 12);
        layout->addWidget(m_reason);
    }
    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    auto* cancel = new QPushButton(s(commonTexts::cancel), this);
    cancel->setObjectName(QStringLiteral("payslipStatusCancel"));
    cancel->setProperty("variant", "text");
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_confirm = new QPushButton(s(actionLabel), this);
    m_confirm->setObjectName(QStringLiteral("payslipStatusConfirm"));
    m_confirm->setProperty("variant", "filled");
    connect(m_confirm, &QPushButton::clicked, this, &QDialog::accept);
    footer->addWidget(cancel);
    footer->addWidget(m_confirm);
    layout->addLayout(footer);
    if (m_reason) {
        // Keeps the confirm button in step with the text. The direct call below is needed because
        // textChanged has not fired yet, and without it the button would start enabled over an
        // empty reason. Text made of spaces is trimmed to nothing, so it does not enable the
        // button either.
        const auto follow = [this] { m_confirm->setEnabled(!reason().isEmpty()); };
        connect(m_reason, &QPlainTextEdit::textChanged, this, follow);
        follow();
    }
    applyTheme(theme, this);
}

// Gives an empty string when no review was asked for, since there is no text box to read then.
QString PayslipStatusDialog::reason() const
{
    return m_reason ? m_reason->toPlainText().trimmed() : QString();
}

// The result has three forms: nullopt when the user cancels or the dialog is gone, an empty string
// when a change without review is confirmed, and the trimmed reason when a review was required. A
// caller must therefore test whether there is a value, not whether the text is empty.
QCoro::Task<std::optional<QString>> showPayslipStatusDialog(QWidget* context, PayrollPeriod period, TextPair actionLabel,
    bool reviewRequired)
{
    // The dialog is a child of context and can be destroyed with it while the coroutine waits. The
    // QPointer turns null in that case, and the check after the await returns before the dialog is
    // used.
    QPointer<PayslipStatusDialog> dialog = new PayslipStatusDialog(period, actionLabel, reviewRequired, context);
    const int result = co_await openAndAwait(dialog);
    if (!dialog)
        co_return std::nullopt;
    // The text is copied out before the dialog is handed to deleteLater, and the deletion is
    // scheduled ahead of the result test so that cancelling releases the dialog too.
    const QString reason = dialog->reason();
    dialog->deleteLater();
    if (result != QDialog::Accepted)
        co_return std::nullopt;
    co_return reason;
}

// ---- PayrollPeriodDetailDialog

PayrollPeriodDetailDialog::PayrollPeriodDetailDialog(PayrollPeriod period, std::optional<QString> workerName, bool pending,
    Services services, std::function<void()> approve, std::function<void()> markPaid, QWidget* parent)
    : QDialog(parent), m_period(std::move(period)), m_workerName(std::move(workerName)), m_services(services)
{
    setObjectName(QStringLiteral("payrollPeriodDetailDialog"));
    const AppStrings& s = AppStrings::of(parent);
    const AppTheme& theme = themeOf(parent);
    const QString label = payslipPeriodLabel(m_period, s.language());
    setWindowTitle(s(payslipDialogsTexts::viewing) + label);
    resize(560, 640);
    auto* outer = new QVBoxLayout(this);
    QLabel* title = plainTextLabel(windowTitle(), QStringLiteral("payrollDetailTitle"), this);
    title->setFont(theme.font(TextStyleRole::titleLarge));
    outer->addWidget(title);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* layout = new QVBoxLayout(content);
    // Adds one row of caption, colon and value to the scrolled content. It works on the
    // constructor's locals by reference and is called during construction only.
    const auto line = [&](const TextPair& caption, const QString& value, const char* name) {
        layout->addWidget(wrappedTextLabel(s(caption) + QStringLiteral(": ") + value, QString::fromLatin1(name), content));
    };
    if (m_workerName && !m_workerName->isEmpty()) {
        line(commonTexts::worker, *m_workerName, "payrollDetailWorker");
        layout->addSpacing(12);
    }
    line(peopleSharedTexts::periodStart, formatDateOrDash(payrollPeriodStartDay(m_period)), "payrollDetailStart");
    line(peopleSharedTexts::periodEnd, formatDateOrDash(payrollPeriodEndDay(m_period)), "payrollDetailEnd");
    line(commonTexts::status, s(payrollStatusLabel(m_period.status)), "payrollDetailStatus");
    layout->addSpacing(12);
    line(commonTexts::days, QString::number(m_period.totalDays), "payrollDetailDays");
    line(peopleSharedTexts::km, formatPayAmount(m_period.totalDistance), "payrollDetailKm");
    line(peopleSharedTexts::dropoffs, QString::number(m_period.totalDropoffs), "payrollDetailDropoffs");
    line(commonTexts::total, formatPayAmount(payslipNetPay(m_period)) + u' ' + m_period.currency, "payrollDetailTotal");
    // The notice disappears once the period has a review time, although requiresReview may still
    // be set.
    if (m_period.requiresReview && !m_period.reviewedAt) {
        layout->addSpacing(12);
        layout->addWidget(wrappedTextLabel(s(payslipDialogsTexts::reviewNotice), QStringLiteral("payrollDetailReviewNotice"), content));
    }
    // The heading and its block are left out when there are no evidence lines, so no heading
    // stands over an empty space.
    const QStringList evidence = payrollEvidenceLines(m_period, s.language());
    if (!evidence.isEmpty()) {
        layout->addSpacing(12);
        auto* block = new QWidget(content);
        block->setObjectName(QStringLiteral("payrollDetailEvidence"));
        auto* lines = new QVBoxLayout(block);
        lines->setContentsMargins(0, 0, 0, 0);
        QLabel* heading = plainTextLabel(s(payslipDialogsTexts::evidence), QStringLiteral("payrollEvidenceHeading"), block);
        heading->setFont(theme.font(TextStyleRole::titleSmall));
        lines->addWidget(heading);
        for (const QString& text : evidence)
            lines->addWidget(wrappedTextLabel(text, QStringLiteral("payrollEvidenceLine"), block));
        layout->addWidget(block);
    }
    // Without a saved PDF the stack is not built and m_payslip stays null; the end of the
    // constructor checks this before it starts loading.
    if (hasSavedPayslipPdf(m_period)) {
        layout->addSpacing(16);
        // The order in which pages are added fixes their index: 0 is the progress bar, 1 the
        // finished payslip, 2 the failure text with Retry. startSigning() and sign() switch pages
        // by these numbers, so a page put in between would make them show the wrong one.
        m_payslip = new QStackedWidget(content);
        m_payslip->setObjectName(QStringLiteral("payrollDetailPayslip"));
        auto* signing = new QProgressBar(m_payslip);
        signing->setObjectName(QStringLiteral("payrollPayslipSigning"));
        signing->setRange(0, 0);
        signing->setTextVisible(false);
        signing->setFixedHeight(4);
        m_payslip->addWidget(signing);
        auto* ready = new QWidget(m_payslip);
        ready->setObjectName(QStringLiteral("payrollPayslipReady"));
        m_ready = new QVBoxLayout(ready);
        m_ready->setContentsMargins(0, 0, 0, 0);
        m_payslip->addWidget(ready);
        auto* failed = new QWidget(m_payslip);
        failed->setObjectName(QStringLiteral("payrollPayslipFailed"));
        auto* f = new QVBoxLayout(failed);
        f->setContentsMargins(0, 0, 0, 0);
        f->addWidget(wrappedTextLabel(s(payrollTexts::payslipOpenFailed), QStringLiteral("payrollPayslipFailedText"), failed));
        auto* retryButton = new QPushButton(materialIconOf(materialIcon::refresh, theme.scheme.primary, 18),
            s(commonTexts::retry), failed);
        retryButton->setObjectName(QStringLiteral("payrollPayslipRetry"));
        retryButton->setProperty("variant", "text");
        connect(retryButton, &QPushButton::clicked, this, [this] { startSigning(); });
        f->addWidget(retryButton, 0, Qt::AlignLeft);
        m_payslip->addWidget(failed);
        layout->addWidget(m_payslip);
    }
    layout->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    // Builds a footer button that closes the dialog and then runs the given function. The click
    // handler owns its copy of run, because the lambda's parameter is gone by the time the user
    // clicks. The pending state is read once, here, so a dialog already open does not follow later
    // changes.
    const auto step = [&](std::function<void()> run, char16_t icon, const TextPair& text, const char* variant, const char* name) {
        const bool filled = QByteArray(variant) == "filled";
        auto* button = new QPushButton(actionButtonIconOf(icon, theme.scheme, filled, 18), s(text), this);
        button->setObjectName(QString::fromLatin1(name));
        button->setProperty("variant", variant);
        button->setEnabled(!pending);
        connect(button, &QPushButton::clicked, this, [this, run = std::move(run)] {
            // The dialog goes first; the screen's change of status follows.
            accept();
            if (run)
                run();
        });
        footer->addWidget(button);
    };
    // Two conditions must hold: the period's status and a function to call. An empty function
    // leaves the button out, so a draft can show Approve and an approved period Mark as Paid, but
    // not both at once.
    if (m_period.status == PayrollStatus::draft && approve)
        step(std::move(approve), materialIcon::verified, commonTexts::approve, "outlined", "payrollDetailApprove");
    if (m_period.status == PayrollStatus::approved && markPaid)
        step(std::move(markPaid), materialIcon::payments, payrollTexts::markPaid, "filled", "payrollDetailMarkPaid");
    auto* closeButton = new QPushButton(s(commonTexts::close), this);
    closeButton->setObjectName(QStringLiteral("payrollDetailClose"));
    closeButton->setProperty("variant", "text");
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    footer->addWidget(closeButton);
    outer->addLayout(footer);
    applyTheme(theme, this);
    // Loading starts last, when the pages and the layout that sign() fills exist.
    if (m_payslip)
        startSigning();
}

// Begins a new loading attempt, both on opening and on Retry. Raising the counter makes older runs
// outdated: if one still waits with attempt 1 when the counter goes to 2, it finds 1 != 2 on
// resuming and leaves without changing the page.
void PayrollPeriodDetailDialog::startSigning()
{
    const quint64 attempt = ++m_attempt;
    m_payslip->setCurrentIndex(0);
    startOwnedTask(this, QStringLiteral("payslipSigning"), [this, attempt] { return sign(attempt); });
}

QCoro::Task<void> PayrollPeriodDetailDialog::sign(quint64 attempt)
{
    // The dialog may be destroyed during either await. The check after each one tests self first,
    // because reading m_attempt through a destroyed dialog would be invalid.
    QPointer<PayrollPeriodDetailDialog> self(this);
    std::optional<QUrl> url;
    // Without a storage service url stays empty, and the run ends on the failure page like one
    // that got no link.
    if (m_services.storage) {
        QCoro::Task<std::optional<QUrl>> signing = payslipPdfSignedUrl(*m_services.storage, m_period);
        url = co_await std::move(signing);
    }
    if (!self || attempt != m_attempt)
        co_return;
    QByteArray bytes;
    if (url) {
        // The preview reads the same stored file through the document storage.
        try {
            QCoro::Task<QByteArray> reading = savedPayslipBytes(*m_services.storage, m_period);
            bytes = co_await std::move(reading);
        } catch (...) {
            // A failed read is treated like an empty file. This touches a local only, so it also
            // holds when the dialog has gone in the meantime; the check after the handler covers
            // both outcomes.
            bytes.clear();
        }
        if (!self || attempt != m_attempt)
            co_return;
    }
    // Both the link and the content are needed: a link whose file cannot be read, or reads as
    // empty, still leads to the failure page, where Retry starts again.
    if (!url || bytes.isEmpty()) {
            m_payslip->setCurrentIndex(2);
        co_return;
    }
    // Taking an item out of a layout frees neither the item nor its widget, so both are released
    // here. Without this step a repeated success would put a second file entry and preview below
    // the first.
    while (QLayoutItem* item = m_ready->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    // The stored file name comes first, then the worker's name, then the period label. The ending
    // is added to the last two alone: a worker shown as "Driver 7" gives "Driver 7.pdf", while a
    // stored name is used as it is.
    QString name = m_period.pdfFileName.value_or(QString());
    if (name.isEmpty())
        name = (m_workerName && !m_workerName->isEmpty() ? *m_workerName : payslipPeriodLabel(m_period, AppStrings::of(this).language()))
            + QStringLiteral(".pdf");
    // The storage path takes precedence over the saved link. Trimming makes a path of spaces count
    // as missing, so the link is used then.
    const QString path = m_period.pdfStoragePath.value_or(QString()).trimmed();
    const QString reference = path.isEmpty() ? m_period.pdfUrl.value_or(QString()).trimmed()
                                             : DocumentLocation::create(QStringLiteral("payroll_files"), path).toReference();
    // The file entry dereferences both services, so both must be present; otherwise the name is
    // shown as plain text and the preview still follows.
    if (m_services.files && m_services.opener) {
        // The stored object's name carries a random id in front of the payslip's own file name,
        // which the period keeps.
        auto* tile = new DocumentTile(reference, name, m_period.pdfFileName.value_or(QString()), *m_services.files,
            *m_services.opener, {}, m_payslip);
        tile->setObjectName(QStringLiteral("payrollPayslipTile"));
        m_ready->addWidget(tile);
    } else {
        m_ready->addWidget(plainTextLabel(name, QStringLiteral("payrollPayslipName"), m_payslip));
    }
    m_preview = new PdfPageView(m_payslip);
    m_preview->setObjectName(QStringLiteral("payrollPayslipPreview"));
    m_preview->setMinimumHeight(360);
    m_preview->showPdf(bytes);
    m_ready->addWidget(m_preview);
    // The page is switched after everything is in place, so the progress bar stays visible until
    // the payslip can be shown whole.
    m_payslip->setCurrentIndex(1);
}

} // namespace quorvane
