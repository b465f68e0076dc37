/*
 * Builds the form once, in the constructor, from a copy of the values it is given, and then only
 * reports what the user does through signals. No handler here writes to m_values: a changed value
 * shows when the owner builds a new form. Which rows exist depends on the values, such as the
 * recipients while email is on or the radius chips while the coverage is open. The free functions
 * for chips, coloured lines and the vehicle count are shared with other geofence screens, so their
 * look and wording stay the same there.
 */
#include "gps/geofences/ui/GeofenceCreateForm.h"

#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "domain/ui/RecipientsEditor.h"
#include "gps/api/GpsSharedTexts.h"
#include "gps/links/GeofenceAlertForm.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr TextPair kFormPlaceOnMap{"Place on map", "Поставяне на картата"};
constexpr TextPair kFormCoverageNote{"2 km is recommended for reliable arrival detection. Existing geofences keep their saved coverage.",
    "Препоръчват се 2 км за надеждно отчитане на пристигане. Съществуващите геозони запазват обхвата си."};
constexpr TextPair kFormNotReady{"Select at least one linked vehicle and place a pin on the map.",
    "Изберете поне едно свързано превозно средство и поставете точка на картата."};
// Zero has its own full sentence in both languages; the pieces below are joined with a number.
constexpr TextPair kFormNoVehicles{"0 vehicles selected", "Избрани превозни средства: 0"};
// The number comes first in English and last in Bulgarian, so each piece fills only the half of
// the language that uses it and leaves the other empty.
constexpr TextPair kFormSelectedEn{" vehicles selected", ""};
constexpr TextPair kFormSelectedBg{"", "Избрани превозни средства: "};
constexpr TextPair kFormMatchedEn{" vehicles selected (", ""};
constexpr TextPair kFormMatchedEnEnd{" matched)", ""};
constexpr TextPair kFormMatchedBgEnd{"", " свързани)"};


// The box is 2 pixels larger than the 20 pixel glyph and fixed, so the text beside it starts at
// the same place whichever icon is shown.
QLabel* formIconLabel(char16_t glyph, const QColor& colour, QWidget* parent)
{
    QLabel* label = plainTextLabel(parent);
    label->setPixmap(materialIconOf(glyph, colour, 20).pixmap(20, 20));
    label->setFixedSize(22, 22);
    return label;
}

QLabel* formHeading(const QString& text, const QString& objectName, QWidget* parent)
{
    QLabel* label = plainTextLabel(text, objectName, parent);
    label->setStyleSheet(u"font-weight: 600;"_s);
    return label;
}

} // namespace

// Matched vehicles play no part: a selection of 3 with 0 matched is still ready once a centre is
// set, and the mismatch shows only as the red count line.
bool isGeofenceCreateFormReady(const GeofenceCreateFormValues& values)
{
    return values.selectedVehicles > 0 && values.centre.has_value();
}

// The part in brackets appears only when the two counts differ. With 5 selected and 4 matched,
// English gives "5 vehicles selected (4 matched)" and Bulgarian "Избрани превозни средства: 5 (4
// свързани)"; with 5 and 5 both stop before the bracket.
QString geofenceVehicleCountText(int selected, int matched, Language language)
{
    const auto s = [language](const TextPair& pair) { return pair.pick(language); };
    if (selected == 0)
        return s(kFormNoVehicles);
    const QString n = QString::number(selected);
    if (matched == selected)
        return language == Language::english ? n + s(kFormSelectedEn) : s(kFormSelectedBg) + n;
    const QString m = QString::number(matched);
    return language == Language::english ? n + s(kFormMatchedEn) + m + s(kFormMatchedEnEnd)
                                         : s(kFormSelectedBg) + n + u" ("_s + m + s(kFormMatchedBgEnd);
}

QPushButton* geofenceChipButton(const QString& objectName, const QString& text, bool selected, QWidget* parent)
{
    QPushButton* chip = variantButton(objectName, text, selected ? "filled" : "outlined", parent);
    // A checkable button flips its own checked state on a click, before clicked is emitted, so a
    // handler that wants the chip to stay chosen has to set it again.
    chip->setCheckable(true);
    chip->setChecked(selected);
    return chip;
}

QLabel* geofenceColouredLine(const QString& text, const QString& objectName, const QColor& colour, QWidget* parent)
{
    QLabel* label = plainTextLabel(text, objectName, parent);
    label->setWordWrap(true);
    // The style ends with a semicolon, so a caller can append further declarations to it, as the
    // error line of the form does.
    label->setStyleSheet(u"color: %1;"_s.arg(cssColor(colour)));
    return label;
}

// The values are copied, so the caller's object may go away as soon as the form is built.
GeofenceCreateForm::GeofenceCreateForm(const GeofenceCreateFormValues& values, QWidget* parent) : QWidget(parent), m_values(values)
{
    setObjectName(u"geofence-create-form"_s);
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const QColor muted = theme.scheme.onSurfaceVariant;
    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(8);

    form->addWidget(formHeading(s(kFormPlaceOnMap), u"geofence-place-heading"_s, this));
    auto* pin = new QHBoxLayout;
    pin->setSpacing(8);
    if (m_values.centre) {
        pin->addWidget(formIconLabel(materialIcon::place, theme.scheme.primary, this));
        // Five decimals are about one metre of latitude: 42.697708 is shown as 42.69771. Only the
        // text is rounded, the stored centre keeps its full precision.
        const QString at = QString::number(m_values.centre->first, 'f', 5) + u", "_s + QString::number(m_values.centre->second, 'f', 5);
        QLabel* line = plainTextLabel(s(gpsSharedTexts::formCentre) + at, u"gps-geofence-centre"_s, this);
        line->setWordWrap(true);
        pin->addWidget(line, 1);
        QPushButton* remove = variantButton(u"geofence-remove-pin"_s, s(gpsSharedTexts::removePin), "text", this);
        connect(remove, &QPushButton::clicked, this, &GeofenceCreateForm::removePinRequested);
        pin->addWidget(remove);
    } else {
        pin->addWidget(formIconLabel(materialIcon::addLocation, muted, this));
        QLabel* line = plainTextLabel(s(gpsSharedTexts::formPickCentre), u"gps-geofence-centre"_s, this);
        line->setWordWrap(true);
        pin->addWidget(line, 1);
    }
    form->addLayout(pin);

    form->addWidget(plainTextLabel(s(gpsSharedTexts::formName), u"gps-geofence-name-label"_s, this));
    m_name = new QLineEdit(m_values.name, this);
    m_name->setObjectName(u"gps-geofence-name"_s);
    m_name->setPlaceholderText(s(gpsSharedTexts::formNameHint));
    // The limit holds for the name passed in as well as for typing: QLineEdit cuts a longer text
    // to 200 characters.
    m_name->setMaxLength(200);
    // textEdited fires for the user's typing only, not for setText(), so filling the field from
    // code does not come back to the owner as an edit.
    connect(m_name, &QLineEdit::textEdited, this, &GeofenceCreateForm::nameEdited);
    form->addWidget(m_name);

    form->addWidget(formHeading(s(commonTexts::notifications), u"geofence-notifications-heading"_s, this));
    auto* push = new QCheckBox(s(gpsSharedTexts::pushNotification), this);
    push->setObjectName(u"gps-geofence-push"_s);
    push->setIcon(materialIconOf(materialIcon::notifications, theme.scheme.onSurface, 18));
    // Set before the connection below, so building the form with push already on does not emit
    // pushChanged. The email box follows the same order.
    push->setChecked(m_values.push);
    connect(push, &QCheckBox::toggled, this, &GeofenceCreateForm::pushChanged);
    form->addWidget(push);
    auto* email = new QCheckBox(s(gpsSharedTexts::emailNotification), this);
    email->setObjectName(u"gps-geofence-email"_s);
    email->setIcon(materialIconOf(materialIcon::alternateEmail, theme.scheme.onSurface, 18));
    email->setChecked(m_values.email);
    connect(email, &QCheckBox::toggled, this, &GeofenceCreateForm::emailChanged);
    form->addWidget(email);
    if (m_values.email) {
        // The order of the tests matters: a running check hides the last known state, and the
        // address is read only once the connection is known and the optional holds one.
        const QString status = m_values.gmailLoading ? s(gpsSharedTexts::formCheckingGmail)
            : !m_values.gmailConnected              ? s(kGeofenceGmailRequired)
            : m_values.gmailAddress                 ? s(gpsSharedTexts::formGmailAs) + *m_values.gmailAddress
                                                    : s(gpsSharedTexts::gmailConnected);
        // Red until the connection is known to be there, also while it is being checked.
        const QColor colour = m_values.gmailConnected ? theme.scheme.primary : theme.scheme.error;
        form->addWidget(geofenceColouredLine(status, u"geofence-gmail-status"_s, colour, this));
        // The editor's callbacks are only passed on as signals; the new list reaches the form
        // again through the values of the next build.
        auto* recipients = new RecipientsEditor(m_values.recipients, [this](const QList<QString>& next) { emit recipientsChanged(next); },
            [this](const QString& text) { emit recipientError(text); }, theme.scheme.surfaceVariant, this);
        recipients->setObjectName(u"geofence-recipients"_s);
        form->addWidget(recipients);
    }

    // Coverage: a header that opens and closes the radius chips, with the current radius.
    QPushButton* coverage = variantButton(u"geofence-coverage-section"_s,
        s(gpsSharedTexts::coverage) + u" · "_s + formatGeofenceRadius(m_values.radius), "text", this);
    coverage->setIcon(materialIconOf(materialIcon::radioButtonUnchecked, theme.scheme.onSurfaceVariant, 18));
    coverage->setProperty("open", m_values.coverageOpen);
    connect(coverage, &QPushButton::clicked, this, &GeofenceCreateForm::coverageToggled);
    auto* coverageRow = new QHBoxLayout;
    coverageRow->addWidget(coverage);
    coverageRow->addStretch(1);
    coverageRow->addWidget(formIconLabel(m_values.coverageOpen ? materialIcon::expandLess : materialIcon::expandMore, muted, this));
    form->addLayout(coverageRow);
    if (m_values.coverageOpen) {
        auto* chips = new QHBoxLayout;
        for (double preset : kGeofenceRadiusPresets) {
            // Comparing doubles exactly works because a chosen radius is the preset itself, passed
            // through radiusChosen unchanged. A radius that is no preset leaves all chips
            // outlined.
            const bool chosen = m_values.radius == preset;
            QPushButton* chip = geofenceChipButton(u"geofence-radius-"_s + QString::number(int(preset)), formatGeofenceRadius(preset),
                chosen, this);
            connect(chip, &QPushButton::clicked, this, [this, preset, chip, chosen] {
                // The chosen chip again changes nothing.
                if (chosen) {
                    // The click has already unchecked the chip. Nothing is emitted here, so no new
                    // build would restore the mark, and it is put back by hand.
                    chip->setChecked(true);
                    return;
                }
                emit radiusChosen(preset);
            });
            chips->addWidget(chip);
        }
        chips->addStretch(1);
        form->addLayout(chips);
        form->addWidget(geofenceColouredLine(s(kFormCoverageNote), u"geofence-coverage-note"_s, muted, this));
    }

    // Also false for 0 of 0, so with no vehicle chosen only the hint at the end of the form
    // appears, not a count in red.
    if (m_values.matchedVehicles < m_values.selectedVehicles)
        form->addWidget(geofenceColouredLine(geofenceVehicleCountText(m_values.selectedVehicles, m_values.matchedVehicles, s.language()),
            u"geofence-vehicle-count"_s, theme.scheme.error, this));
    // Trimming decides only whether there is an error to show: a text of spaces adds no line,
    // while a real one is shown as it came. A non-empty trimmed text also proves that the optional
    // holds a value.
    if (const QString error = m_values.errorText.value_or(QString()).trimmed(); !error.isEmpty()) {
        QLabel* line = geofenceColouredLine(*m_values.errorText, u"gps-geofence-form-error"_s, theme.scheme.error, this);
        // setStyleSheet() replaces the whole sheet, so the weight is appended to the existing one
        // to keep the colour.
        line->setStyleSheet(line->styleSheet() + u" font-weight: 600;"_s);
        form->addWidget(line);
    }
    if (!isGeofenceCreateFormReady(m_values))
        form->addWidget(geofenceColouredLine(s(kFormNotReady), u"geofence-ready-hint"_s, muted, this));
}

} // namespace quorvane
