/*
 * Stacks the address search input over a status line and relays what the user types or picks there
 * as signals of its own. An address-book entry or a saved address arms m_ignoreNextPlacePick, and
 * the next place report uses it up instead of being emitted. The card pushes its data in through
 * setRow() and setCustomerId().
 */
#include "work_orders/ui/StopAddressField.h"

#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/CompactBlocks.h"
#include "work_orders/ui/AddressSearchField.h"
#include "work_orders/ui/StopCardParts.h"
#include "work_orders/ui/StopSuggestionFields.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace quorvane {

StopAddressField::StopAddressField(ProviderContainer& account, QLineEdit* companyInput, QWidget* parent)
    : QWidget(parent), m_companyInput(companyInput)
{
    setObjectName(u"activity-address-block"_qs);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_field = new AddressSearchField(account, this);
    m_field->setObjectName(u"activity-address-field"_qs);
    m_field->input()->setMinimumHeight(compactControlHeight(this));
    m_labelled = labelledField(QString(), QString(), m_field, u"activity-address"_qs, this);
    layout->addWidget(m_labelled);
    m_status = new AddressStatusLine(this);
    layout->addWidget(m_status);

    connect(m_field, &AddressSearchField::changed, this, &StopAddressField::addressTyped);
    connect(m_field, &AddressSearchField::addressBookEntrySelected, this, [this](const Address& entry) {
        // Set before the signal goes out, so the place report that follows finds the flag already
        // armed.
        m_ignoreNextPlacePick = true;
        setCompanyText(entry.companyName);
        Q_EMIT addressBookEntryChosen(entry);
    });
    connect(m_field, &AddressSearchField::savedAddressSelected, this, [this](const CustomerSavedAddress& saved) {
        m_ignoreNextPlacePick = true;
        Q_EMIT savedAddressChosen(saved);
        // A saved address without a company name leaves the company input as it is, whereas an
        // address-book entry overwrites it with whatever name it has.
        if (!saved.locationCompanyName.value_or(QString()).isEmpty())
            setCompanyText(*saved.locationCompanyName);
    });
    connect(m_field, &AddressSearchField::placeSelected, this, [this](const AddressSelection& place) {
        // Reads and clears the flag in one step, so one choice swallows one report: the first
        // after an entry returns here, the next is emitted.
        if (std::exchange(m_ignoreNextPlacePick, false))
            return;
        Q_EMIT placeChosen(place);
    });
    retranslate();
}

QLineEdit* StopAddressField::input() const
{
    return m_field->input();
}

void StopAddressField::setCompanyText(const QString& text)
{
    // The card may have passed no company input; choosing an entry then just emits its signal.
    if (!m_companyInput)
        return;
    m_companyInput->setText(text);
    m_companyInput->deselect();
}

void StopAddressField::setRow(const ActivityFormRow& row)
{
    m_field->setCompanyName(row.companyName);
    m_status->setRow(row);
}

void StopAddressField::setCustomerId(std::optional<QString> customerId)
{
    m_field->setCustomerId(std::move(customerId));
}

void StopAddressField::retranslate()
{
    const AppStrings& strings = AppStrings::of(this);
    // The label is looked up by name, which has to stay in step with the "activity-address" given
    // to labelledField() in the constructor; otherwise the label keeps its empty text.
    if (auto* label = m_labelled->findChild<QLabel*>(u"activity-address-label"_qs))
        label->setText(strings(commonTexts::address));
    m_field->input()->setPlaceholderText(strings(stopFieldTexts::addressHint));
    restyle(m_field->input(), editorInputDecoration(this));
}

void StopAddressField::changeEvent(QEvent* event)
{
    // A palette change counts too, because retranslate() also renews the input's style sheet.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        retranslate();
    QWidget::changeEvent(event);
}

} // namespace quorvane
