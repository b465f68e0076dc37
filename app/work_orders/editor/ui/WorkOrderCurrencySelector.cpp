/*
 * Keeps a currency box and the editor's pricing state in step. A user's choice goes out through
 * EditorPricingNotifier, and changes of editorPricingProvider come back through follow(), which
 * sets the box without raising its signals. The inline flag picks a row or a column layout in the
 * constructor and fixed sizes in size(), which runs again on each resize.
 */
#include "work_orders/editor/ui/WorkOrderCurrencySelector.h"

#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/CompactBlocks.h"
#include "core/ui/TextLabels.h"
#include "work_orders/api/WorkOrderEditorProviders.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvane {


const QStringList& WorkOrderCurrencySelector::currencyCodes()
{
    // The box is filled from this list and its index is used directly in both directions, so
    // reordering the codes changes both together. For example, index 1 writes EUR, and EUR in the
    // state selects index 1.
    static const QStringList codes{u"BGN"_s, u"EUR"_s, u"GBP"_s, u"CHF"_s, u"CZK"_s, u"DKK"_s, u"HUF"_s, u"NOK"_s, u"PLN"_s,
        u"RON"_s, u"SEK"_s, u"USD"_s};
    return codes;
}

WorkOrderCurrencySelector::WorkOrderCurrencySelector(ProviderContainer& editor, bool inlineForm, QWidget* parent)
    : QWidget(parent), m_editor(editor), m_inline(inlineForm)
{
    setObjectName(u"workOrderCurrencySelector"_s);
    auto* label = plainTextLabel(AppStrings::of(parent ? parent : this)(commonTexts::currency), this);
    label->setObjectName(u"workOrderCurrencyLabel"_s);
    QFont bold = label->font();
    bold.setWeight(QFont::DemiBold);
    label->setFont(bold);
    m_frame = new QFrame(this);
    m_frame->setObjectName(u"work-order-currency-selector"_s);
    m_frame->setProperty("card", true);
    auto* inside = new QHBoxLayout(m_frame);
    inside->setContentsMargins(2, 2, 2, 2);
    m_box = new QComboBox(m_frame);
    m_box->addItems(currencyCodes());
    // The outlined box is the frame; the theme's field padding would not fit its 38 px.
    m_box->setStyleSheet(u"QComboBox { border: none; background: transparent; padding: 0 6px; }"_s);
    inside->addWidget(m_box);
    if (m_inline) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        row->addWidget(label);
        row->addWidget(m_frame);
    } else {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        column->addWidget(label);
        column->addWidget(m_frame);
    }
    // Only a choice writes; following the state does not.
    connect(m_box, &QComboBox::activated, this, [this](int index) {
        EditorPricingNotifier(m_editor).setPricingCurrency(currencyCodes().value(index));
    });
    m_listening = m_editor.listen(editorPricingProvider, [this] { follow(); });
    follow();
    size();
}

WorkOrderCurrencySelector::~WorkOrderCurrencySelector() = default;

// A currency that is not in the list gives index -1, which leaves the box with no selection while
// the state keeps its value.
void WorkOrderCurrencySelector::follow()
{
    const QString current = m_editor.read(editorPricingProvider).currency;
    QSignalBlocker block(m_box);
    const qsizetype index = currencyCodes().indexOf(current);
    m_box->setCurrentIndex(int(index));
}

// The inline form fixes the frame alone, while the column form fixes the frame's height and the
// whole widget's width. With a window 600 px wide the widget takes 116 px, at 599 px it takes 104.
void WorkOrderCurrencySelector::size()
{
    if (m_inline) {
        m_frame->setFixedSize(88, 38);
        return;
    }
    // As high as the editor's compact controls; narrower on narrow windows.
    m_frame->setFixedHeight(compactControlHeight(this));
    const QWidget* top = window();
    setFixedWidth(top && top->width() >= 600 ? 116 : 104);
}

void WorkOrderCurrencySelector::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Setting a fixed size that is already in force changes nothing, so calling this from a resize
    // settles instead of repeating.
    size();
}

void WorkOrderCurrencySelector::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Only the label is translated; the currency codes are the same in every language. It is found
    // by the object name given in the constructor, so the two strings must stay equal.
    if (event->type() == QEvent::LanguageChange)
        if (auto* label = findChild<QLabel*>(u"workOrderCurrencyLabel"_s))
            label->setText(AppStrings::of(this)(commonTexts::currency));
}

} // namespace quorvane
