/*
 * Shows a tinted frame with an icon, a title and a text about a stored note's original invoice.
 * The constructor builds the labels, draws the state without an answer and then, if there is a
 * number, starts one lookup whose result is kept in m_found. Every redraw goes through present(),
 * which derives content, colours and visibility anew from the note's fields and the answer it is
 * given.
 */
#include "finance/ui/notes/OriginalInvoiceLinkBanner.h"

#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppPalette.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "finance/notes/OriginalInvoiceLookup.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPointer>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

OriginalInvoiceLinkBanner::OriginalInvoiceLinkBanner(std::optional<QString> originalInvoiceNumber,
    std::optional<PaymentType> paymentType, OriginalInvoiceLookup& lookup, QWidget* parent)
    : QFrame(parent), m_number(std::move(originalInvoiceNumber)), m_paymentType(paymentType),
      m_lookup(std::make_unique<OriginalInvoiceBannerLookup>(lookup))
{
    setObjectName(u"originalInvoiceLinkBanner"_s);
    setFrameShape(QFrame::StyledPanel);
    // Needed for the tint: without it a child widget does not paint the Window colour that
    // present() sets.
    setAutoFillBackground(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 10, 8);
    m_icon = plainTextLabel(this);
    m_icon->setObjectName(u"originalInvoiceLinkIcon"_s);
    m_icon->setFont(materialIconFont(20));
    row->addWidget(m_icon, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    m_title = new QLabel(this);
    m_title->setObjectName(u"originalInvoiceLinkTitle"_s);
    // Plain text keeps a number that happens to contain markup from being rendered as rich text.
    m_title->setTextFormat(Qt::PlainText);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_text = new QLabel(this);
    m_text->setObjectName(u"originalInvoiceLinkText"_s);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    column->addWidget(m_title);
    column->addWidget(m_text);
    row->addLayout(column, 1);
    // Must come after the three labels exist, since present() uses them unchecked. It also
    // completes the banner for a note without a number, for which the constructor returns just
    // below.
    present(std::nullopt);

    // Trimmed only for the lookup, so a number of blanks counts as not entered and starts none;
    // present() still receives m_number as stored.
    const QString number = m_number.value_or(QString()).trimmed();
    if (number.isEmpty())
        return;
    // Once per banner: repaints and language changes draw the answer already held.
    startOwnedTask(this, u"originalInvoiceBannerLookup"_s, [this, number]() -> QCoro::Task<void> {
        auto resolving = m_lookup->resolve(number);
        const InvoiceNumberLookup found = co_await std::move(resolving);
        // Stored before drawing, because changeEvent() redraws from m_found and would otherwise
        // fall back to the state without an answer.
        m_found = found;
        present(m_found);
    });
}

OriginalInvoiceLinkBanner::~OriginalInvoiceLinkBanner() = default;

int OriginalInvoiceLinkBanner::lookupsMade() const
{
    return m_lookup->lookupsMade();
}

void OriginalInvoiceLinkBanner::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        present(m_found);
}

// Safe to repeat: nothing is added up from one call to the next, and the answer comes in as an
// argument.
void OriginalInvoiceLinkBanner::present(const std::optional<InvoiceNumberLookup>& found)
{
    using State = OriginalInvoiceBannerContent::State;
    m_content = originalInvoiceBannerContent(m_number, m_paymentType, found, AppStrings::of(this).language());
    const AppPalette& palette = AppPalette::of(this);
    const bool linked = m_content.state == State::linked;
    // Only a linked invoice gets the primary colour; the other states share the warning colour and
    // differ by icon and text.
    const QColor tint = linked ? themeOf(this).scheme.primary : palette.warning;
    QPalette colours = this->palette();
    QColor background = tint;
    background.setAlphaF(0.12);
    colours.setColor(QPalette::Window, background);
    colours.setColor(QPalette::WindowText, colours.color(QPalette::WindowText));
    // Setting a changed palette raises PaletteChange, which leads back here through changeEvent().
    // That inner pass works out the same colours, so Qt finds nothing changed and the nesting
    // ends.
    setPalette(colours);
    QPalette iconColours = m_icon->palette();
    iconColours.setColor(QPalette::WindowText, tint);
    m_icon->setPalette(iconColours);
    m_icon->setText(QString(QChar(m_content.state == State::unlinked ? materialIcon::linkOff
            : linked                                                   ? materialIcon::link
                                                                       : materialIcon::warning)));
    // Hidden while the answer is pending, so the reader does not see a verdict that may change a
    // moment later.
    setVisible(m_content.state != State::loading);
    m_title->setText(m_content.title);
    m_text->setText(m_content.text);
}

} // namespace quorvane
