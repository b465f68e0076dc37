/*
 * Shows a customer's labels as coloured chips and lets the user remove them or pick others. The
 * section's `m_selected` is the one source for what is drawn: each change alters that list first
 * and then calls `rebuild()`, which makes all chips anew. Removing a chip or accepting the picker
 * also emits `changed`, after the redraw. Nothing is saved here; storing the selection is left to
 * the owner.
 */
#include "partners/ui/CustomerLabelWidgets.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/ui/FontSizes.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "partners/api/CustomerProviders.h"
#include "partners/customers/CustomerLabelActionsNotifier.h"
#include "partners/customers/CustomerLabelColors.h"
#include "partners/customers/CustomerLabelsRepository.h"
#include "partners/ui/CustomerLabelDialogs.h"
#include "partners/ui/CustomerLabelWidgetsParts.h"
#include "partners/ui/LayoutClearing.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

namespace {

using customerLabelWidgetsParts::labelColor;
using customerLabelWidgetsParts::without;

} // namespace

// --- chip ----------------------------------------------------------------------------------------

CustomerLabelChipColors customerLabelChipColors(const CustomerLabel& label, const ColorScheme& scheme)
{
    // The theme's on-surface ink on light label colours, its surface colour on dark ones.
    const QColor solid = labelColor(label);
    // Green weighs most and blue least, as the eye sees them. Pure green gives 0.7152 and gets the
    // on-surface ink; pure red gives 0.2126 and gets the surface colour. The sum uses the label's
    // plain colour, not the variant that fills the chip.
    const double luminance = 0.2126 * solid.redF() + 0.7152 * solid.greenF() + 0.0722 * solid.blueF();
    return {labelColor(label, 230), labelColor(label, 153), luminance >= 0.5 ? scheme.onSurface : scheme.surface};
}

CustomerLabelChip::CustomerLabelChip(const CustomerLabel& label, bool removable, QWidget* parent, bool compact)
    : QFrame(parent), m_label(label)
{
    setObjectName(u"customerLabelChip"_qs);
    const auto [background, border, ink] = customerLabelChipColors(label, themeOf(parent).scheme);
    const int radius = compact ? 8 : 12;
    // The radius goes through a second `arg` call because the form with several arguments takes
    // strings only; it fills the remaining `%3`.
    setStyleSheet(u"QFrame#customerLabelChip { background: %1; border: 1px solid %2; border-radius: %3px; }"_qs
                      .arg(cssColor(background), cssColor(border))
                      .arg(radius));
    auto* layout = new QHBoxLayout(this);
    const int h = compact ? 6 : 10;
    const int v = compact ? 1 : 3;
    // The right margin shrinks to 4 when a remove button will sit there. A full-size chip gets 10
    // on the left and 4 on the right, or 10 on both sides without the button.
    layout->setContentsMargins(h, v, removable && !label.isSystem ? 4 : h, v);
    layout->setSpacing(2);
    auto* name = new QLabel(label.name, this);
    name->setObjectName(u"customerLabelChipName"_qs);
    name->setTextFormat(Qt::PlainText);
    name->setStyleSheet(u"color: %1; background: transparent; border: none;"_qs.arg(cssColor(ink)));
    if (compact) {
        QFont small = name->font();
        small = scaledBy(small, 0.85);
        name->setFont(small);
    }
    // The limit is two lines of text and 2 pixels more, so a line spacing of 16 gives 34. It has
    // to follow the compact font change, because it is measured with the font then in force.
    name->setMaximumHeight(name->fontMetrics().lineSpacing() * 2 + 2);
    layout->addWidget(name);
    // A system label gets no remove button even when the chip is asked to be removable.
    if (removable && !label.isSystem) {
        auto* remove = new QToolButton(this);
        remove->setObjectName(u"customerLabelChipRemove"_qs);
        remove->setAutoRaise(true);
        remove->setIcon(materialIconOf(materialIcon::close, ink, 14));
        remove->setIconSize(QSize(14, 14));
        remove->setStyleSheet(u"QToolButton { border: none; background: transparent; padding: 0; }"_qs);
        layout->addWidget(remove);
        // The chip only reports the wish; it stays until its owner takes the label out and
        // redraws.
        connect(remove, &QToolButton::clicked, this, [this] { emit removeRequested(m_label.id); });
    }
}

// --- section -------------------------------------------------------------------------------------

CustomerLabelsSection::CustomerLabelsSection(ProviderContainer& account, QList<CustomerLabel> selected, QWidget* parent)
    : QWidget(parent), m_account(account), m_selected(std::move(selected))
{
    setObjectName(u"customerLabelsSection"_qs);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_title = plainTextLabel(this);
    QFont font = m_title->font();
    font.setWeight(QFont::DemiBold);
    m_title->setFont(font);
    layout->addWidget(m_title);
    m_chips = new QWidget(this);
    m_chips->setObjectName(u"customerLabelsSelected"_qs);
    m_flow = new FlowLayout(m_chips);
    layout->addWidget(m_chips);
    m_add = variantButton(u"customerLabelsAdd"_qs, QString(), "outlined", this);
    layout->addWidget(m_add, 0, Qt::AlignLeft);
    connect(m_add, &QPushButton::clicked, this, &CustomerLabelsSection::openPicker);
    // The callback is empty because the section draws only `m_selected`, which a reload of the
    // company's labels does not alter. `openPicker()` reads the list when it is needed.
    m_subscription = m_account.listen(customerLabelsProvider, [] {});
    rebuild();
}

CustomerLabelsSection::~CustomerLabelsSection() = default;

// This does not emit `changed`, so an owner can call it in answer to that signal without starting
// a loop.
void CustomerLabelsSection::setSelected(QList<CustomerLabel> selected)
{
    m_selected = std::move(selected);
    rebuild();
}

// The texts are set here and not in the constructor, so that a language change can renew them by
// the same route.
void CustomerLabelsSection::rebuild()
{
    const AppStrings& strings = AppStrings::of(this);
    m_title->setText(strings(customerLabelWidgetsTexts::labels));
    m_add->setText(strings(customerLabelWidgetsTexts::addLabel));
    m_add->setIcon(materialIconOf(materialIcon::add, themeOf(this).scheme.primary, 18));
    discardLayoutItems(m_flow);
    for (const CustomerLabel& label : m_selected) {
        auto* chip = new CustomerLabelChip(label, true, m_chips);
        m_flow->addWidget(chip);
        connect(chip, &CustomerLabelChip::removeRequested, this, [this](const QString& id) {
            // The id is used before `rebuild()`, since it may refer to the label inside the chip
            // that the rebuild discards.
            m_selected = without(m_selected, id);
            rebuild();
            emit changed(m_selected);
        });
    }
    // With no labels the empty container is hidden, so it leaves no gap between the title and the
    // button.
    m_chips->setVisible(!m_selected.isEmpty());
}

void CustomerLabelsSection::openPicker()
{
    const auto& value = m_account.read(customerLabelsProvider);
    // Without a list ever loaded there is nothing to pick from.
    if (value.hasError() && !value.hasValue())
        return;
    // While the first load is still running the picker opens empty, and its own subscription fills
    // it when the labels arrive. After a failed reload that kept an earlier value, that value is
    // offered.
    const QList<CustomerLabel> all = value.hasValue() ? value.value() : QList<CustomerLabel>();
    auto* dialog = new SelectCustomerLabelsDialog(m_account, all, m_selected, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<CustomerLabelsSection> self(this);
    // Only acceptance is connected, so Cancel changes nothing here. The picker's selection
    // replaces the whole list instead of being merged into it.
    connect(dialog, &QDialog::accepted, this, [self, dialog] {
        if (!self)
            return;
        self->m_selected = dialog->selection();
        self->rebuild();
        emit self->changed(self->m_selected);
    });
    dialog->open();
}

// The base class handles the event first; the rebuild then fetches the title and button texts in
// the new language.
void CustomerLabelsSection::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        rebuild();
}

// --- select dialog -------------------------------------------------------------------------------

// --- create dialog -------------------------------------------------------------------------------

} // namespace quorvane
