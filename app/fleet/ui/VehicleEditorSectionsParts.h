/*
 * Holds the section texts and the widget helpers from which the wizard steps are assembled. The
 * helpers keep no state: they create widgets under the parent they are given, so Qt's parent
 * ownership frees them. Two of them install a layout on an existing widget and must therefore run
 * once per widget, before it has another layout.
 */
#pragma once

// What the VehicleEditorSections files share: their texts and small helpers.

#include "core/format/UpperCaseTextFormatter.h"
#include "core/runtime/FailureText.h"
#include "core/shell/AppStrings.h"
#include "core/ui/CompactBlocks.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextInputFormatterValidator.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "fleet/logic/VehicleProfileLabels.h"
#include "fleet/ui/FleetTexts.h"
#include "fleet/ui/TrailerPickerField.h"
#include "fleet/ui/VehicleEditorSections.h"
#include "fleet/ui/VehicleFormSupport.h"
#include "fleet/ui/VehicleModelField.h"

#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

namespace vehicleEditorSectionsParts {

// In these pairs the English text comes first and the Bulgarian one second.
inline constexpr TextPair kSectionBasicSubtitle{"Enter the vehicle plate number and type",
    "Въведете регистрационния номер и типа на превозното средство"};
inline constexpr TextPair kSectionVehicleType{"Vehicle Type *", "Тип превозно средство *"};
inline constexpr TextPair kSectionDetailsTitle{"Vehicle Details", "Данни за превозното средство"};
inline constexpr TextPair kSectionDetailsSubtitle{"Select the make, model, and year", "Изберете марка, модел и година"};
inline constexpr TextPair kSectionProfileTitle{"Vehicle Profile", "Профил на превозното средство"};
inline constexpr TextPair kSectionProfileSubtitle{"Select a preset or customize specifications",
    "Изберете готов профил или задайте спецификациите ръчно"};
// The spaces and the comma belong to these two texts, since they are pieces meant to be joined
// with a value.
inline constexpr TextPair kSectionEmpty{"Empty: ", "Празно: "};
inline constexpr TextPair kSectionMax{", Max: ", ", макс.: "};


// Puts a caption above a field and returns the box around both. The field may have been created
// under another parent; from here on the box owns it, and deleting the box deletes the field.
inline QWidget* labelledField(const QString& label, QWidget* field, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* caption = plainTextLabel(label, box);
    caption->setFont(labelFont(parent));
    // The buddy link ties the caption to its field, so a mnemonic in the caption would move the
    // focus there.
    caption->setBuddy(field);
    layout->addWidget(caption);
    field->setParent(box);
    layout->addWidget(field);
    return box;
}

// The fill and the checked mark both come from the selection at build time. A later click changes
// only the checked mark, not the variant, so a new selection needs a newly built chip.
inline QPushButton* choiceChip(const QString& objectName, const QString& text, bool selected, QWidget* parent)
{
    auto* button = variantButton(objectName, text, selected ? "filled" : "outlined", parent);
    button->setCheckable(true);
    button->setChecked(selected);
    return button;
}

// The card frame: a header (icon, title, the subtitle that summarises it) that folds the body.
inline void buildExpandableCard(QFrame* card, const QString& objectName, char16_t icon, const QString& title, const QString& subtitle,
    QWidget* body)
{
    // The other names derive from this one: "vehicleOtherSpecsCard" gives
    // "vehicleOtherSpecsCardHeader" and "vehicleOtherSpecsCardSubtitle". Whoever finds the widgets
    // by name depends on these endings.
    card->setObjectName(objectName);
    card->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(card);
    auto* header = new QToolButton(card);
    header->setObjectName(objectName + u"Header"_qs);
    header->setAutoRaise(true);
    header->setCheckable(true);
    // Set before the connection below. The card starts unfolded, and the checked header agrees
    // with the visible body from the start.
    header->setChecked(true);
    header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    header->setIcon(materialIconOf(icon, themeOf(card).scheme.primary, 22));
    header->setText(title + u'\n' + subtitle);
    header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    layout->addWidget(header);
    auto* subtitleLabel = plainTextLabel(subtitle, card);
    subtitleLabel->setObjectName(objectName + u"Subtitle"_qs);
    subtitleLabel->hide(); // the header shows it; kept for whoever reads the summary alone
    layout->addWidget(subtitleLabel);
    // The card takes over the body, whoever was its parent before.
    body->setParent(card);
    layout->addWidget(body);
    // Checked means unfolded. The body is only hidden, not destroyed, so its fields keep their
    // contents while the card is folded.
    QObject::connect(header, &QToolButton::toggled, body, &QWidget::setVisible);
}

// Returns an empty column without margins for the caller to fill. Qt refuses a second layout on
// the same widget, so the owner must not have one yet.
inline QVBoxLayout* bareColumn(QWidget* owner)
{
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

} // namespace vehicleEditorSectionsParts

} // namespace quorvane
