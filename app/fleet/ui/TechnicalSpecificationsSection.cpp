/*
 * Builds the technical data card of a vehicle form once and afterwards only switches its parts.
 * The constructor creates the widgets; refresh() then derives texts, colours and visibility from
 * the profile, the vehicle kind, the expansion, the language and the theme. A tapped chooser card
 * is passed on through profileChosen, and the card itself changes only when the form answers with
 * setProfile(). The number fields exist in two orders, that of the cards and that of the form, and
 * kFieldOrder translates between them.
 */
#include "fleet/ui/TechnicalSpecificationsSection.h"

#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "fleet/logic/FleetSharedTexts.h"
#include "fleet/logic/VehicleProfileLabels.h"
#include "fleet/ui/ExpansionTile.h"
#include "fleet/ui/FleetTexts.h"
#include "fleet/ui/VehicleFormSupport.h"
#include "fleet/ui/VehicleTypeChooser.h"
#include "fleet/ui/VehicleTypeChoosers.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace quorvane {

namespace {
constexpr TextPair kSectionTitle{"Technical Specifications", "Технически спецификации"};
constexpr TextPair kUsing{"Using: ", "Използва се: "};
constexpr TextPair kPresetNote{"Pre-configured values loaded. You can customize them below if needed.",
    "Заредени са предварително зададени стойности. Можете да ги промените по-долу при нужда."};
struct SpecNumberField {
    const char* name;
    TextPair label;
    TextPair hint;
};
// In card order: entries 0 to 3 fill the dimensions card and 4 to 7 the weights card. Adding or
// moving an entry also affects kFieldOrder, the four fields per card and the loop over eight in
// refresh().
const SpecNumberField kNumberFields[] = {
    {"vehicleHeightField", {"Height", "Височина"}, {"Enter height", "Въведете височина"}},
    {"vehicleLengthField", {"Length", "Дължина"}, {"Enter length", "Въведете дължина"}},
    {"vehicleWidthField", {"Width", "Ширина"}, {"Enter width", "Въведете ширина"}},
    {"vehicleHeightAboveFrontAxleField", {"Height Above Front Axle", "Височина над предната ос"},
        {"Enter height", "Въведете височина"}},
    {"vehicleEmptyWeightField", {"Empty Weight", "Собствено тегло"}, fleetTexts::enterWeight},
    {"vehicleMaxAxleLoadField", {"Maximum Axle Load", "Максимално натоварване на ос"}, {"Enter load", "Въведете товар"}},
    {"vehicleTotalWeightField", {"Total Permitted Weight", "Общо допустимо тегло"}, fleetTexts::enterWeight},
    {"vehicleTechnicalWeightField", {"Technically Permitted Weight", "Технически допустимо тегло"}, fleetTexts::enterWeight},
};
// The fields in the order the form knows them (see numberFields()); the cards lay out the
// weights as empty weight and axle load first.
constexpr int kFieldOrder[] = {0, 1, 2, 3, 5, 4, 6, 7};

QFrame* card(const QString& objectName, QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(objectName);
    frame->setProperty("card", true);
    return frame;
}
} // namespace

// Creates every widget before the closing refresh(), which dereferences all of them. The order in
// which parts are added to the column is their order on screen.
TechnicalSpecificationsSection::TechnicalSpecificationsSection(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("technicalSpecificationsSection"));
    setProperty("card", true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_tile = new ExpansionTile(QStringLiteral("technicalSpecifications"), materialIcon::settings, this);
    outer->addWidget(m_tile);
    // The header's subtitle depends on the expansion, so each toggle derives it again.
    connect(m_tile, &ExpansionTile::expandedChanged, this, [this] { refresh(); });

    auto* body = new QWidget(m_tile);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 0, 16, 16);
    column->setSpacing(12);
    m_typeLabel = plainTextLabel(body);
    m_typeLabel->setObjectName(QStringLiteral("technicalTypeLabel"));
    column->addWidget(m_typeLabel);
    // Starts with the truck chooser to match m_trailer, which starts as false. setProfile() swaps
    // choosers only when the kind differs from m_trailer, so the two must agree from the
    // beginning.
    m_chooser = new TruckTypeChooser(m_profile, body);
    // Forwards the signal without touching m_profile: a tap changes nothing in this section's own
    // state until setProfile() is called.
    connect(m_chooser, &VehicleTypeChooser::profileChosen, this, &TechnicalSpecificationsSection::profileChosen);
    column->addWidget(m_chooser);

    m_description = card(QStringLiteral("vehicleTypeDescription"), body);
    auto* description = new QHBoxLayout(m_description);
    description->setContentsMargins(12, 12, 12, 12);
    description->setSpacing(12);
    m_descriptionPicture = plainTextLabel(m_description);
    m_descriptionPicture->setObjectName(QStringLiteral("vehicleTypePicture"));
    m_descriptionPicture->setFixedSize(96, 72);
    m_descriptionPicture->setAlignment(Qt::AlignCenter);
    description->addWidget(m_descriptionPicture, 0, Qt::AlignTop);
    auto* descriptionTexts = new QVBoxLayout;
    auto* titleRow = new QHBoxLayout;
    auto* verified = new MaterialIconLabel(materialIcon::verified, 18, m_description);
    verified->setObjectName(QStringLiteral("vehicleTypeVerified"));
    titleRow->addWidget(verified);
    m_descriptionTitle = plainTextLabel(m_description);
    m_descriptionTitle->setObjectName(QStringLiteral("vehicleTypeDescriptionTitle"));
    titleRow->addWidget(m_descriptionTitle, 1);
    descriptionTexts->addLayout(titleRow);
    m_descriptionText = plainTextLabel(m_description);
    m_descriptionText->setObjectName(QStringLiteral("vehicleTypeDescriptionText"));
    m_descriptionText->setWordWrap(true);
    descriptionTexts->addWidget(m_descriptionText);
    description->addLayout(descriptionTexts, 1);
    column->addWidget(m_description);

    m_presetNote = new QWidget(body);
    m_presetNote->setObjectName(QStringLiteral("vehiclePresetNote"));
    auto* note = new QHBoxLayout(m_presetNote);
    note->setContentsMargins(12, 8, 12, 8);
    auto* noteIcon = new MaterialIconLabel(materialIcon::infoOutline, 18, m_presetNote);
    note->addWidget(noteIcon, 0, Qt::AlignTop);
    m_presetNoteText = plainTextLabel(m_presetNote);
    m_presetNoteText->setObjectName(QStringLiteral("vehiclePresetNoteText"));
    m_presetNoteText->setWordWrap(true);
    note->addWidget(m_presetNoteText, 1);
    column->addWidget(m_presetNote);

    // Makes one card with four fields from kNumberFields, starting at the entry first. The title
    // is a reference to a member pointer, so the call fills that member. Labels and edits are
    // appended to the shared lists, so the dimensions card has to be made before the weights card
    // for list positions to match the table.
    const auto numbersCard = [&](const QString& name, QLabel*& title, int first) {
        QFrame* frame = card(name, body);
        auto* grid = new QGridLayout(frame);
        grid->setContentsMargins(16, 12, 16, 16);
        grid->setHorizontalSpacing(16);
        grid->setVerticalSpacing(6);
        title = plainTextLabel(frame);
        title->setObjectName(name + u"Title"_qs);
        grid->addWidget(title, 0, 0, 1, 2);
        // Two fields per line, each with its label in the row above the edit; row 0 holds the
        // title. For i = 3 the label goes to row 1 + (3 / 2) * 2 = 3 and the edit to row 4, both
        // in column 1.
        for (int i = 0; i < 4; ++i) {
            const SpecNumberField& field = kNumberFields[first + i];
            auto* label = plainTextLabel(frame);
            auto* edit = new QLineEdit(frame);
            edit->setObjectName(QString::fromLatin1(field.name));
            label->setBuddy(edit);
            grid->addWidget(label, 1 + (i / 2) * 2, i % 2);
            grid->addWidget(edit, 2 + (i / 2) * 2, i % 2);
            m_numberLabels.append(label);
            m_numbers.append(edit);
        }
        column->addWidget(frame);
        return frame;
    };
    m_dimensions = numbersCard(QStringLiteral("vehicleDimensionsCard"), m_dimensionsTitle, 0);
    m_weights = numbersCard(QStringLiteral("vehicleWeightsCard"), m_weightsTitle, 4);
    // The fields were made in the cards' order; the form knows them in its own.
    QList<QLineEdit*> ordered;
    // Form position 4 takes card entry 5, the maximum axle load, and position 5 takes entry 4, the
    // empty weight; the others keep their places. Only the edits are reordered. m_numberLabels
    // stays in card order, which refresh() has to allow for.
    for (int index : kFieldOrder)
        ordered.append(m_numbers[index]);
    m_numbers = ordered;

    QFrame* other = card(QStringLiteral("vehicleOtherSpecificationsCard"), body);
    auto* otherGrid = new QGridLayout(other);
    otherGrid->setContentsMargins(16, 12, 16, 16);
    otherGrid->setHorizontalSpacing(16);
    m_otherTitle = plainTextLabel(other);
    m_otherTitle->setObjectName(QStringLiteral("vehicleOtherSpecificationsTitle"));
    otherGrid->addWidget(m_otherTitle, 0, 0, 1, 2);
    m_emissionLabel = plainTextLabel(other);
    m_emission = vehicleChoiceBox(u"vehicleEmissionField"_qs, emissionClassChoices(), {}, other);
    m_axlesLabel = plainTextLabel(other);
    // The choices are made with an empty suffix, because refresh() writes the item texts in the
    // current language.
    m_axles = vehicleChoiceBox(u"vehicleAxlesField"_qs, axleCountChoices(QString()), {}, other);
    otherGrid->addWidget(m_emissionLabel, 1, 0);
    otherGrid->addWidget(m_emission, 2, 0);
    otherGrid->addWidget(m_axlesLabel, 1, 1);
    otherGrid->addWidget(m_axles, 2, 1);
    column->addWidget(other);
    m_tile->setBody(body);
    refresh();
}

// Takes the state from the form. The chooser is exchanged only when the kind changes; the
// selection and the refresh follow in either case, so a repeated call with the same values is
// harmless. It does not write into the number fields.
void TechnicalSpecificationsSection::setProfile(const QString& profile, bool trailer)
{
    m_profile = profile;
    if (trailer != m_trailer) {
        m_trailer = trailer;
        // The other kind's chooser takes the place of this one, which goes once the current event
        // is handled (it may be one of its cards' taps).
        QWidget* body = m_chooser->parentWidget();
        VehicleTypeChooser* chooser = trailer ? static_cast<VehicleTypeChooser*>(new TrailerTypeChooser(profile, body))
                                              : new TruckTypeChooser(profile, body);
        connect(chooser, &VehicleTypeChooser::profileChosen, this, &TechnicalSpecificationsSection::profileChosen);
        // replaceWidget() puts the new chooser in the old one's place in the column and hands back
        // the old layout item, which the caller owns. Deleting that item does not delete the
        // widget it held.
        delete body->layout()->replaceWidget(m_chooser, chooser);
        m_chooser->hide();
        // Without a parent the outgoing chooser is no longer found among the section's children
        // while it waits for its deletion.
        m_chooser->setParent(nullptr);
        m_chooser->deleteLater();
        m_chooser = chooser;
        m_chooser->show();
    }
    // Runs after the exchange, so that the selection reaches the chooser now on screen.
    m_chooser->setSelected(profile);
    refresh();
}

bool TechnicalSpecificationsSection::isExpanded() const
{
    return m_tile->isExpanded();
}

void TechnicalSpecificationsSection::setExpanded(bool expanded)
{
    m_tile->setExpanded(expanded);
}

QString TechnicalSpecificationsSection::subtitle() const
{
    return m_tile->subtitle();
}

// Derives everything visible from the current state and keeps nothing of its own, so it can run
// any number of times. It leaves the entered values alone: the edits get only new placeholders and
// the axle box only new item texts.
void TechnicalSpecificationsSection::refresh()
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const Language language = strings.language();
    // An exact comparison: every other value, also the empty profile before the first
    // setProfile(), counts as a preset, which shows the note and hides the number cards.
    const bool custom = m_profile == u"custom";
    m_tile->setTitle(strings(kSectionTitle));
    m_tile->setSubtitle(m_tile->isExpanded() ? QString() : strings(kUsing) + vehicleProfileUsingName(m_profile, m_trailer, language));
    m_tile->restyle();
    m_typeLabel->setText(strings(m_trailer ? commonTexts::trailerType : fleetSharedTexts::vehicleType));
    QFont heading = theme.font(TextStyleRole::titleSmall);
    heading.setWeight(QFont::DemiBold);
    for (QLabel* label : {m_typeLabel, m_dimensionsTitle, m_weightsTitle, m_otherTitle})
        label->setFont(heading);

    // Trailers get no description, and a truck profile without one hides the box as well.
    const std::optional<VehicleProfileDescription> description = m_trailer ? std::nullopt : vehicleProfileDescription(m_profile);
    m_description->setVisible(description.has_value());
    if (description) {
        // The pictures are not shipped with every build: the truck icon stands in for a missing one.
        const QImage picture(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("assets/") + QString::fromLatin1(description->picture)));
        // The image is null when the file is missing or cannot be read. A loaded picture is fitted
        // into 96 x 72 with its proportions kept: one of 400 x 200 becomes 96 x 48 and is centred
        // by the label's alignment.
        if (picture.isNull())
            m_descriptionPicture->setPixmap(materialIconOf(materialIcon::localShipping, theme.scheme.primary, 48).pixmap(48, 48));
        else
            m_descriptionPicture->setPixmap(QPixmap::fromImage(picture.scaled(96, 72, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        m_descriptionTitle->setText(strings(description->title));
        m_descriptionTitle->setFont(heading);
        m_descriptionText->setText(strings(description->text));
        // At most eight lines.
        m_descriptionText->setMaximumHeight(m_descriptionText->fontMetrics().lineSpacing() * 8);
        // The icon is not kept as a member, so it is looked up by the object name given in the
        // constructor; renaming it there alone would leave it uncoloured.
        if (auto* verified = m_description->findChild<MaterialIconLabel*>(QStringLiteral("vehicleTypeVerified")))
            verified->setColor(theme.scheme.primary);
    }
    m_presetNote->setVisible(!custom);
    m_presetNoteText->setText(strings(kPresetNote));
    QColor tint = theme.scheme.primaryContainer;
    tint.setAlphaF(0.35f);
    // The selector names the note's object, so the background and the rounded corners apply to the
    // note itself and not to the icon and text inside it.
    m_presetNote->setStyleSheet(QStringLiteral("#vehiclePresetNote { background: %1; border-radius: 8px; }").arg(cssColor(tint)));
    // Hiding the cards keeps the edits and their contents, which are still reachable through
    // numberFields().
    m_dimensions->setVisible(custom);
    m_weights->setVisible(custom);
    m_dimensionsTitle->setText(strings(fleetTexts::dimensionsCm) + u"   cm"_qs);
    m_weightsTitle->setText(strings(fleetTexts::weightKg) + u"   kg"_qs);
    // Labels are in card order and edits in form order, so the hint needs the translation. At i =
    // 4 the label is "Empty Weight", while the edit is the maximum axle load, whose hint "Enter
    // load" is entry kFieldOrder[4] = 5.
    for (int i = 0; i < 8; ++i) {
        m_numberLabels[i]->setText(strings(kNumberFields[i].label));
        m_numbers[i]->setPlaceholderText(strings(kNumberFields[kFieldOrder[i]].hint));
    }
    m_otherTitle->setText(strings(fleetSharedTexts::otherSpecifications));
    m_emissionLabel->setText(strings(fleetTexts::emissionClass));
    m_emissionLabel->setVisible(!m_trailer);
    m_emission->setVisible(!m_trailer);
    m_axlesLabel->setText(strings(fleetSharedTexts::numberOfAxles));
    const QString suffix = strings(fleetTexts::axlesSuffix);
    // Item 0 stands for two axles, item 1 for three and so on, which ties this loop to the order
    // of axleCountChoices(). Changing the text of an item keeps the current selection and the
    // item's data.
    for (int i = 0; i < m_axles->count(); ++i)
        m_axles->setItemText(i, QString::number(i + 2) + suffix);
}

void TechnicalSpecificationsSection::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        refresh();
    QFrame::changeEvent(event);
}

} // namespace quorvane
