/*
 * Shows the outcome of a bulk import as a row of totals above one card per document, and lets
 * pending documents be corrected or skipped from there. showImportOverview builds the
 * ImportOverview that the dialog, its actions and a correction under way share, then waits until
 * the dialog is closed. A click on a card goes through the dialog's stored functions to
 * completeOverviewRow or skipOverviewRow, with the row's index. The way back is overview->changed,
 * which calls refresh to rebuild the totals and cards from the shared rows. Cards keep no state of
 * their own, so a changed row shows after the next refresh.
 */
#include "finance/ui/BulkImportOverviewDialog.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/shell/PageContext.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/format/NumberFormat.h"
#include "core/util/SofiaTime.h"
#include "finance/logic/FinanceSharedTexts.h"
#include "finance/ui/FinanceImportEntry.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace overviewTexts {
constexpr TextPair needsAttention{"Needs attention", "Нуждае се от преглед"};
constexpr TextPair invoiceNumber{"Invoice #", "Фактура #"};
constexpr TextPair clientName{"Client Name", "Име на клиент"};
constexpr TextPair duplicate{
    "An invoice with this number already exists for this supplier. Open it, skip this document, or correct the extracted details.",
    "Вече има фактура с този номер за този доставчик. Отворете я, пропуснете документа или поправете разпознатите данни."};
constexpr TextPair correct{"Correct details", "Поправи данните"};
} // namespace overviewTexts

namespace {

// Fixed in both themes, unlike the error colour, which comes from the scheme. That is why refresh
// recolours the failed count and leaves the successful one alone.
const QColor kImportSuccessGreen(0x4C, 0xAF, 0x50);

// QLabel paints its text in the palette's WindowText role, so the colour is set there, on a copy
// of the palette that is then handed back. Word wrap is turned on here; a caller that wants a
// single line has to turn it off again.
QLabel* colouredLabel(const QString& text, const QString& objectName, const QColor& colour, QWidget* parent)
{
    QLabel* label = plainTextLabel(text, objectName, parent);
    label->setWordWrap(true);
    QPalette shown = label->palette();
    shown.setColor(QPalette::WindowText, colour);
    label->setPalette(shown);
    return label;
}

QString overviewDay(const Instant& instant)
{
    // Day and month get two digits each: 5 March 2024 reads 05.03.2024 in either language.
    return sofiaCalendarDay(instant).toString(u"dd.MM.yyyy"_s);
}

// "Label: value" with the label in semi-bold, "—" for an empty value; one plain text run each.
QWidget* labelValueLine(const TextPair& label, const QString& value, const QString& objectName, Language language,
    QWidget* parent)
{
    auto* line = new QWidget(parent);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QLabel* name = plainTextLabel(label.pick(language) + u": "_s, line);
    QFont semiBold = name->font();
    semiBold.setWeight(QFont::DemiBold);
    name->setFont(semiBold);
    layout->addWidget(name);
    // The trimmed text serves the test alone: a value of nothing but spaces shows the dash, any
    // other value is shown with its spaces as they are. The stretch of 1 gives the spare width to
    // the value, so the label stays as narrow as its text.
    layout->addWidget(plainTextLabel(value.trimmed().isEmpty() ? u"—"_s : value, objectName, line), 1);
    return line;
}

} // namespace

// Everything is drawn here, once, from the row; the card keeps no reference to it. An empty
// onCorrect or onSkip leaves its button visible but disabled.
InvoiceImportResultCard::InvoiceImportResultCard(const ImportOverviewRow& row, Language language,
    std::function<void()> onCorrect, std::function<void()> onSkip, QWidget* parent)
    : QFrame(parent)
{
    // The style sheet below selects by this name, so both must change together. The selector also
    // keeps the background and border off the child labels and buttons, which a bare rule would
    // reach too.
    setObjectName(u"bulkImportOverviewRow"_s);
    const ColorScheme& scheme = themeOf(parent ? parent : this).scheme;
    const bool saved = row.state == ImportOverviewRow::State::saved;
    // Saved rows are green with a check mark; pending, failed and skipped rows alike take the
    // error colour and the outline icon.
    const QColor colour = saved ? kImportSuccessGreen : scheme.error;
    // A scheme may come without a tertiary colour; an invalid QColor would not give a usable text
    // colour, so the secondary one steps in.
    const QColor noteColour = scheme.tertiary.isValid() ? scheme.tertiary : scheme.secondary;
    QColor tint = colour;
    // The border keeps the full colour and the background gets the same one at alpha 0.08, about
    // 20 of 255.
    tint.setAlphaF(0.08);
    setStyleSheet(u"#bulkImportOverviewRow { background: %1; border: 1px solid %2; border-radius: 8px; }"_s.arg(
        cssColor(tint), cssColor(colour)));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);
    QLabel* icon = plainTextLabel(QString(QChar(saved ? materialIcon::checkCircle : materialIcon::errorOutline)),
        u"bulkImportOverviewIcon"_s, this);
    // The icon is a character in a label, so it needs the icon font to appear as a picture and not
    // as a stray glyph.
    icon->setFont(materialIconFont(22));
    QPalette iconColour = icon->palette();
    iconColour.setColor(QPalette::WindowText, colour);
    icon->setPalette(iconColour);
    layout->addWidget(icon, 0, Qt::AlignTop);

    auto* content = new QVBoxLayout;
    content->setSpacing(4);
    layout->addLayout(content, 1);
    QLabel* name = plainTextLabel(row.job.fileName, u"bulkImportOverviewFile"_s, this);
    QFont semiBold = name->font();
    semiBold.setWeight(QFont::DemiBold);
    name->setFont(semiBold);
    content->addWidget(name);

    // Captures by reference, which holds because it is called within this constructor and never
    // stored. The saved, pending and failed cases call it; a skipped card shows no notes.
    const auto addNotes = [&] {
        for (const QString& note : row.notes)
            content->addWidget(colouredLabel(note, u"bulkImportOverviewNote"_s, noteColour, this));
    };
    switch (row.state) {
    case ImportOverviewRow::State::saved: {
        // A saved row that carries no invoice falls back on a default one, so the lines below
        // never read an empty optional.
        const Invoice invoice = row.saved.value_or(Invoice{});
        content->addWidget(labelValueLine(overviewTexts::invoiceNumber, invoice.invoiceNumber,
            u"bulkImportOverviewStatus"_s, language, this));
        content->addWidget(labelValueLine(overviewTexts::clientName, invoice.clientName, u"bulkImportOverviewClient"_s,
            language, this));
        content->addWidget(labelValueLine(financeSharedTexts::issueDate, overviewDay(invoice.issueDate),
            u"bulkImportOverviewIssued"_s, language, this));
        content->addWidget(labelValueLine(financeSharedTexts::dueDate, overviewDay(invoice.dueDate), u"bulkImportOverviewDue"_s,
            language, this));
        // An override wins over the computed total whenever it is set, even if it is zero.
        content->addWidget(labelValueLine(commonTexts::total,
            formatFixed(invoice.totalAmountOverride.value_or(invoice.totalAmount()), 2) + u' ' + invoice.currency,
            u"bulkImportOverviewTotal"_s, language, this));
        addNotes();
        break;
    }
    case ImportOverviewRow::State::pending: {
        content->addWidget(plainTextLabel(overviewTexts::needsAttention.pick(language), u"bulkImportOverviewStatus"_s, this));
        // A pending row has one of two reasons: job.existing set means the number is already
        // taken, otherwise details are missing.
        QLabel* why = plainTextLabel(
            (row.job.existing ? overviewTexts::duplicate : financeSharedTexts::missingFields).pick(language),
            u"bulkImportOverviewReason"_s, this);
        why->setWordWrap(true);
        content->addWidget(why);
        addNotes();
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(8);
        QPushButton* correct =
            variantButton(u"bulkImportOverviewCorrect"_s, overviewTexts::correct.pick(language), "filled", this);
        // Calling an empty std::function throws, so an absent action is neither connected nor
        // clickable. The card is the context object of the connection, which therefore ends with
        // the card.
        correct->setEnabled(bool(onCorrect));
        if (onCorrect)
            connect(correct, &QPushButton::clicked, this, onCorrect);
        QPushButton* skip = variantButton(u"bulkImportOverviewSkip"_s, commonTexts::skip.pick(language), "text", this);
        skip->setEnabled(bool(onSkip));
        if (onSkip)
            connect(skip, &QPushButton::clicked, this, onSkip);
        buttons->addWidget(correct);
        buttons->addWidget(skip);
        buttons->addStretch();
        content->addLayout(buttons);
        break;
    }
    case ImportOverviewRow::State::failed:
        // A failure without a message of its own still needs a status line, hence the general
        // text.
        content->addWidget(colouredLabel(row.error.isEmpty() ? commonTexts::operationFailed.pick(language) : row.error,
            u"bulkImportOverviewStatus"_s, scheme.error, this));
        addNotes();
        break;
    case ImportOverviewRow::State::skipped:
        content->addWidget(plainTextLabel(commonTexts::skip.pick(language), u"bulkImportOverviewStatus"_s, this));
        break;
    }
}

// Skipped rows count in the total and in no other number, so the parts need not add up to it. Five
// rows with two saved, one pending, one failed and one skipped give 5, 2, 1 and 1.
ImportOverviewTotals importOverviewTotals(const ImportOverview& overview)
{
    ImportOverviewTotals totals;
    totals.total = int(overview.rows.size());
    for (const ImportOverviewRow& row : overview.rows) {
        if (row.state == ImportOverviewRow::State::saved)
            ++totals.successful;
        else if (row.state == ImportOverviewRow::State::pending)
            ++totals.needsAttention;
        else if (row.state == ImportOverviewRow::State::failed)
            ++totals.failed;
    }
    return totals;
}

// Sets up the parts that stay for the dialog's life and leaves their texts empty for refresh. The
// overview must not be null, as refresh dereferences it without a test.
BulkImportOverviewDialog::BulkImportOverviewDialog(std::shared_ptr<ImportOverview> overview,
    std::function<QCoro::Task<void>(int)> complete, std::function<void(int)> skip, QWidget* parent)
    : QDialog(parent), m_overview(std::move(overview)), m_complete(std::move(complete)), m_skip(std::move(skip))
{
    setObjectName(u"bulkImportOverviewDialog"_s);
    auto* layout = new QVBoxLayout(this);
    m_title = plainTextLabel(QString(), this);
    m_title->setObjectName(u"bulkImportOverviewTitle"_s);
    setHeadingLook(m_title);
    layout->addWidget(m_title);
    auto* totals = new QHBoxLayout;
    totals->setSpacing(16);
    const ColorScheme& scheme = themeOf(parent ? parent : this).scheme;
    m_total = plainTextLabel(QString(), u"bulkImportOverviewCountTotal"_s, this);
    m_successful = colouredLabel(QString(), u"bulkImportOverviewCountSuccessful"_s, kImportSuccessGreen, this);
    m_attention = plainTextLabel(QString(), u"bulkImportOverviewCountAttention"_s, this);
    m_failed = colouredLabel(QString(), u"bulkImportOverviewCountFailed"_s, scheme.error, this);
    // colouredLabel switched word wrap on for two of these; a count has to stay on one line.
    for (QLabel* count : {m_total.data(), m_successful.data(), m_attention.data(), m_failed.data()}) {
        count->setWordWrap(false);
        totals->addWidget(count);
    }
    totals->addStretch();
    layout->addLayout(totals);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(u"bulkImportOverviewRows"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    const QScreen* shownOn = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    // With no screen to ask, 800 is assumed. The list takes 60 % of the height within 160 to 600:
    // 800 gives 480, 1080 gives 648 and is cut to 600, 200 gives 120 and is raised to 160.
    const int screenHeight = shownOn ? shownOn->availableGeometry().height() : 800;
    scroll->setFixedWidth(760);
    scroll->setFixedHeight(std::clamp(screenHeight * 60 / 100, 160, 600));
    auto* list = new QWidget(scroll);
    // The layout is installed before setWidget, as QScrollArea requires; added later, the list
    // would not show.
    m_rows = new QVBoxLayout(list);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(12);
    scroll->setWidget(list);
    layout->addWidget(scroll, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    // Created after the labels and the row layout: changeEvent takes a non-null m_close as the
    // sign that everything refresh touches exists.
    m_close = variantButton(u"bulkImportOverviewClose"_s, QString(), "filled", this);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(m_close);
    layout->addLayout(buttons);
    refresh();
}

// Change events can arrive while the base class or the constructor is still at work, hence the
// m_close tests. A palette change redraws only if the brightness differs from the one last drawn,
// so other palette changes cost nothing.
void BulkImportOverviewDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (m_close && event->type() == QEvent::LanguageChange)
        refresh();
    // The rows and counts take their colours when drawn: a switch of theme draws them again.
    if (m_close && event->type() == QEvent::PaletteChange && m_drawnDark != themeOf(this).isDark())
        refresh();
}

// Brings the whole dialog in line with m_overview, the current language and the theme. Cards are
// replaced and not updated, so no pointer to a card may be kept across a call.
void BulkImportOverviewDialog::refresh()
{
    const Language language = AppStrings::of(parentWidget() ? parentWidget() : this).language();
    setWindowTitle(commonTexts::bulkImportOverview.pick(language));
    m_title->setText(commonTexts::bulkImportOverview.pick(language));
    m_close->setText(commonTexts::close.pick(language));
    const ImportOverviewTotals totals = importOverviewTotals(*m_overview);
    m_total->setText(commonTexts::totalPrefix.pick(language) + QString::number(totals.total));
    m_successful->setText(commonTexts::successful.pick(language) + QString::number(totals.successful));
    m_attention->setText(overviewTexts::needsAttention.pick(language) + u": "_s + QString::number(totals.needsAttention));
    // This count is hidden at zero, while the other three show their 0.
    m_attention->setVisible(totals.needsAttention > 0);
    m_failed->setText(commonTexts::failedPrefix.pick(language) + QString::number(totals.failed));
    m_drawnDark = themeOf(this).isDark();
    // The count labels outlive a redraw, unlike the cards, so the error colour of a new theme has
    // to be put on this one by hand.
    QPalette failedInk = m_failed->palette();
    failedInk.setColor(QPalette::WindowText, themeOf(this).scheme.error);
    m_failed->setPalette(failedInk);
    // takeAt returns null once the layout is empty, which ends the loop. A Skip click runs m_skip
    // directly, so a redraw may come while that card's button is still emitting its signal;
    // deleteLater keeps the card alive until control is back in the event loop.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        // takeAt passes the item to the caller, and freeing it does not free its widget. The
        // trailing stretch has no widget and ends here.
        delete item;
    }
    QWidget* list = m_rows->parentWidget();
    for (int index = 0; index < m_overview->rows.size(); ++index) {
        const ImportOverviewRow& row = m_overview->rows.at(index);
        std::function<void()> onCorrect;
        std::function<void()> onSkip;
        // A pending row whose job is listed as busy gets no actions, so its card is drawn with
        // both buttons disabled and a second correction cannot be started from it.
        if (row.state == ImportOverviewRow::State::pending && !m_overview->busy.contains(row.job.id)) {
            if (m_complete) {
                // The actions remember the row's position, not the row. If rows are ever removed
                // or reordered, a refresh must follow before the next click, or a card would act
                // on its neighbour.
                onCorrect = [this, index] {
                    // The run holds what it needs: a row completes even when the dialog went meanwhile.
                    startOwnedTask(this, u"importOverviewComplete"_s,
                        [complete = m_complete, index] { return complete(index); });
                };
            }
            if (m_skip)
                onSkip = [this, index] { m_skip(index); };
        }
        m_rows->addWidget(new InvoiceImportResultCard(row, language, std::move(onCorrect), std::move(onSkip), list));
    }
    // Takes up the free height so that a few cards stay at the top at their own size. It is an
    // item of m_rows too, and the next refresh removes it with the cards.
    m_rows->addStretch();
}

QCoro::Task<void> showImportOverview(PageContext context, QWidget* screen, std::optional<QList<ImportOverviewRow>> rows)
{
    const QPointer<QWidget> over(screen);
    // Without an account or a screen there is nothing to show, and the caller continues at once.
    if (!context.account || !over)
        co_return;
    ProviderContainer* account = context.account;
    auto overview = std::make_shared<ImportOverview>(importOverviewOf(*account));
    // The given rows replace the account's own; the rest of what importOverviewOf returned stays
    // in use.
    if (rows)
        overview->rows = std::move(*rows);
    const std::shared_ptr<FinanceImportSurface> surface = financeImportSurface(context, over);
    // The dialog deletes itself on closing, so it is held through a QPointer that turns null by
    // then.
    const QPointer<BulkImportOverviewDialog> shown = new BulkImportOverviewDialog(overview,
        [account, surface, overview](int index) -> QCoro::Task<void> {
            // A coroutine lambda keeps its captures in the closure, not in the coroutine frame, so
            // the closure must outlive the run. refresh therefore gives the task its own copy of
            // the function.
            auto completing = completeOverviewRow(*account, surface, *overview, index);
            co_await std::move(completing);
        },
        [account, overview](int index) { skipOverviewRow(*account, *overview, index); }, over);
    overview->changed = [shown] {
        if (shown)
            shown->refresh();
    };
    overview->close = [shown] {
        if (shown)
            shown->reject();
    };
    shown->setAttribute(Qt::WA_DeleteOnClose);
    QCoro::Task<int> waiting = openAndAwait(shown.data());
    co_await waiting;
    // The rows may still complete; they must not reach a dialog that went.
    overview->changed = [] {};
    // A callable that does nothing replaces the old one, since calling an emptied std::function
    // would throw.
    overview->close = [] {};
}

} // namespace quorvane
