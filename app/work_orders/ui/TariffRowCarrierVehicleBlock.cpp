#include "work_orders/ui/TariffRowCarrierVehicleBlock.h"

#include "core/shell/AppTheme.h"
#include "core/ui/CompactBlocks.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "work_orders/quick_edit/QuickEditState.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>

namespace quorvane {

TariffRowCarrierVehicleBlock::TariffRowCarrierVehicleBlock(const TariffRowVehicleTexts& row, Language language, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(u"tariff-row-vehicle"_qs);
    m_split = new QBoxLayout(QBoxLayout::TopToBottom, this);
    m_split->setContentsMargins(0, 0, 0, 0);
    m_split->setSpacing(12);
    m_left = new QWidget(this);
    m_right = new QWidget(this);
    for (QWidget* column : {m_left, m_right}) {
        auto* layout = new QVBoxLayout(column);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(16);
    }
    addField(m_left, u"tariff-row-truck-plate"_qs, quickEditTexts::truckPlate, row.truckPlate, language);
    addField(m_left, u"tariff-row-trailer-plate"_qs, quickEditTexts::trailerPlate, row.trailerPlate, language);
    addField(m_right, u"tariff-row-driver-name"_qs, quickEditTexts::driverName, row.driverName, language);
    addField(m_right, u"tariff-row-driver-phone"_qs, quickEditTexts::driverPhone, row.driverPhone, language);
    m_divider = new QFrame(this);
    m_divider->setObjectName(u"tariff-row-vehicle-divider"_qs);
    m_divider->setFrameShape(QFrame::VLine);
    m_split->addWidget(m_left, 1);
    m_split->addWidget(m_divider);
    m_split->addWidget(m_right, 1);
    place(0);
    restyle();
}

QWidget* TariffRowCarrierVehicleBlock::addField(QWidget* column, const QString& key, const TextPair& label,
    const std::optional<QString>& value, Language language)
{
    auto* block = new QWidget(column);
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    QLabel* caption = plainTextLabel(label.pick(language), block);
    caption->setObjectName(key + u"-label"_qs);
    layout->addWidget(caption);
    auto* field = new QLineEdit(value.value_or(QString()), block);
    field->setObjectName(key);
    field->setEnabled(false);
    layout->addWidget(field);
    m_fields.append(field);
    static_cast<QVBoxLayout*>(column->layout())->addWidget(block);
    return block;
}

void TariffRowCarrierVehicleBlock::place(int width)
{
    const bool wide = width >= kTariffVehicleSplitWidth;
    if (wide == m_sideBySide && width > 0)
        return;
    m_sideBySide = wide;
    m_split->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // Stacked, the two columns read as one: truck plate first, driver phone last.
    m_split->setSpacing(wide ? 12 : 16);
    m_divider->setVisible(wide);
}

void TariffRowCarrierVehicleBlock::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place(event->size().width());
}

void TariffRowCarrierVehicleBlock::restyle()
{
    m_styledDark = themeOf(this).isDark();
    for (QLineEdit* field : std::as_const(m_fields))
        field->setStyleSheet(editorInputDecoration(this));
    for (QLabel* caption : findChildren<QLabel*>())
        caption->setFont(labelFont(this));
    m_divider->setStyleSheet(u"color: %1;"_qs.arg(cssColor(subtleBorderColor(this))));
}

void TariffRowCarrierVehicleBlock::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Only a change of the theme restyles: the style sheets set here send palette changes too.
    if (event->type() == QEvent::PaletteChange && m_styledDark != themeOf(this).isDark())
        restyle();
}

} // namespace quorvane
