/*
 * Lets the user change a geofence's name, its alerts and, for a circle, its radius. The values
 * live in m_form, which is filled from the geofence at the start and also checks them on saving.
 * Name and radius are copied from their fields only in save(), while the alert chips and the
 * recipients write into the form at once and then have their rows rebuilt from it. A successful
 * save keeps the result and accepts the dialog; a refused one leaves it open with the form's
 * error.
 */
#include "gps/geofences/ui/EditGeofenceDialog.h"

#include "core/shell/CommonTexts.h"
#include "gps/api/GpsSharedTexts.h"
#include "gps/geofences/ui/GeofenceScreenParts.h"
#include "core/auth/AccountProviders.h"
#include "core/enums/EnumSupport.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/Clock.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/ui/ItemDelegate.h"
#include "core/ui/ItemListView.h"
#include "core/ui/ItemPainting.h"
#include "core/ui/MapTileSource.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ScreenState.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/TileMapWidget.h"
#include "domain/fleet/FleetDataProviders.h"
#include "domain/fleet/FleetRepositories.h"
#include "domain/ui/RecipientsEditor.h"
#include "gps/geofences/ui/CreateGeofenceHereDialog.h"
#include "gps/geofences/ui/GeofenceCreateForm.h"
#include "gps/geofences/ui/GeofenceWorkspacePanel.h"
#include "gps/live/GpsLiveController.h"
#include "gps/live/GpsLiveProviders.h"
#include "gps/ui/GpsAccountChip.h"
#include "gps/ui/GpsConnectScreens.h"
#include "gps/ui/GpsGeofencingIntegrations.h"
#include "gps/ui/GpsUiTexts.h"
#include "gps/ui/SheetToggleHandle.h"
#include "settings/api/GmailProviders.h"
#include "settings/api/GmailService.h"
#include "core/ui/FontSizes.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

// --- edit dialog ------------------------------------------------------------------------------------

EditGeofenceDialog::EditGeofenceDialog(Geofence geofence, bool gmailConnected, std::optional<QString> userId, const Clock& clock,
    QWidget* parent)
    : QDialog(parent), m_form(geofence, gmailConnected, std::move(userId)), m_clock(clock), m_gmailConnected(gmailConnected),
      m_circle(geofence.type == GeofenceType::circle)
{
    setObjectName(u"geofence-edit-dialog"_s);
    auto* column = new QVBoxLayout(this);
    m_heading = plainTextLabel(QString(), u"geofence-edit-title"_s, this);
    QFont big = m_heading->font();
    big = scaledBy(big, 1.3);
    m_heading->setFont(big);
    column->addWidget(m_heading);
    m_nameCaption = plainTextLabel(QString(), u"geofence-edit-name-caption"_s, this);
    column->addWidget(m_nameCaption);
    m_name = new QLineEdit(m_form.nameText, this);
    m_name->setObjectName(u"geofence-edit-name"_s);
    column->addWidget(m_name);
    // Other shapes have no radius to edit, so the field and its caption are made for circles
    // alone; retranslate() and save() test the pointers for that reason.
    if (m_circle) {
        m_radiusCaption = plainTextLabel(QString(), u"geofence-edit-radius-caption"_s, this);
        column->addWidget(m_radiusCaption);
        m_radius = new QLineEdit(m_form.radiusText, this);
        m_radius->setObjectName(u"geofence-edit-radius"_s);
        // A hint for on-screen keyboards, not a check: the field accepts other text too, and it
        // reaches the form as typed.
        m_radius->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        column->addWidget(m_radius);
    }
    // The alert rows get a container of their own, so rebuilding them leaves the name and radius
    // fields with their text, cursor and focus.
    m_alerts = new QWidget(this);
    m_alertsLayout = new QVBoxLayout(m_alerts);
    m_alertsLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_alerts);
    m_error = plainTextLabel(QString(), u"geofence-edit-error"_s, this);
    m_error->setWordWrap(true);
    m_error->hide();
    column->addWidget(m_error);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    m_cancel = variantButton(u"geofence-edit-cancel"_s, QString(), "text", this);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(m_cancel);
    m_save = variantButton(u"geofence-edit-save"_s, QString(), "filled", this);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    actions->addWidget(m_save);
    column->addLayout(actions);
    // With the width fixed, only the height has to follow when alert rows come and go.
    setFixedWidth(560);
    // Sets the first texts and, through rebuildAlerts(), makes the alert rows for the first time,
    // so it must follow the creation of all the other widgets.
    retranslate();
}

void EditGeofenceDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // m_save is created after the other widgets that retranslate() writes to, so testing it keeps
    // out a change event that arrives during construction.
    if (m_save && (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange))
        retranslate();
}

void EditGeofenceDialog::retranslate()
{
    const AppStrings& s = AppStrings::of(this);
    setWindowTitle(s(geofenceTexts::editTitle));
    m_heading->setText(s(geofenceTexts::editTitle));
    m_nameCaption->setText(s(commonTexts::name));
    m_name->setPlaceholderText(s(gpsSharedTexts::formNameHint));
    if (m_radiusCaption)
        m_radiusCaption->setText(s(gpsSharedTexts::radius) + u" (m)"_s);
    m_cancel->setText(s(commonTexts::cancel));
    m_save->setText(s(commonTexts::save));
    setStyleSheetIfChanged(m_error, u"color: %1;"_s.arg(cssColor(themeOf(this).scheme.error)));
    // The rows hold translated texts and theme colours from the moment they were made, so a
    // language or palette change has to make them anew.
    rebuildAlerts();
}

void EditGeofenceDialog::rebuildAlerts()
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    // The old rows go first; what they showed is not lost, because the chips' states and the
    // recipients are read back from m_form below.
    geofenceUi::clearLayout(m_alertsLayout);
    m_alertsLayout->addWidget(plainTextLabel(s(geofenceTexts::alertSettings), u"geofence-edit-alerts"_s, m_alerts));
    auto* chips = new QHBoxLayout;
    QPushButton* pushChip = geofenceChipButton(u"geofence-edit-push"_s, s(gpsSharedTexts::pushNotification), m_form.pushNotification(), m_alerts);
    pushChip->setIcon(materialIconOf(materialIcon::notifications, m_form.pushNotification() ? theme.scheme.onPrimary : theme.scheme.primary, 18));
    connect(pushChip, &QPushButton::clicked, this, [this] {
        m_form.setPushNotification(!m_form.pushNotification());
        // Queued, because the rebuild clears away the very chip whose clicked signal is still
        // being delivered. With the dialog as context, the call is dropped if the dialog is
        // deleted first.
        QMetaObject::invokeMethod(this, [this] { rebuildAlerts(); }, Qt::QueuedConnection);
    });
    chips->addWidget(pushChip);
    QPushButton* emailChip = geofenceChipButton(u"geofence-edit-email"_s, s(gpsSharedTexts::emailNotification), m_form.emailNotification(), m_alerts);
    emailChip->setIcon(materialIconOf(materialIcon::alternateEmail, m_form.emailNotification() ? theme.scheme.onPrimary : theme.scheme.primary, 18));
    connect(emailChip, &QPushButton::clicked, this, [this] {
        m_form.setEmailNotification(!m_form.emailNotification());
        QMetaObject::invokeMethod(this, [this] { rebuildAlerts(); }, Qt::QueuedConnection);
    });
    chips->addWidget(emailChip);
    chips->addStretch(1);
    m_alertsLayout->addLayout(chips);
    // The Gmail line and the recipients appear only while e-mail alerts are on: switching the chip
    // on adds both rows at the next rebuild, switching it off removes them.
    if (m_form.emailNotification()) {
        m_alertsLayout->addWidget(geofenceColouredLine(s(m_gmailConnected ? geofenceTexts::gmailReady : kGeofenceGmailRequired),
            u"geofence-edit-gmail"_s, m_gmailConnected ? theme.scheme.primary : theme.scheme.error, m_alerts));
        auto* recipients = new RecipientsEditor(m_form.recipients(),
            [this](const QList<QString>& next) {
                m_form.setRecipients(next);
                // Queued for the same reason as the chips: this callback runs inside the editor
                // that the rebuild replaces.
                QMetaObject::invokeMethod(this, [this] { rebuildAlerts(); }, Qt::QueuedConnection);
            },
            [this](const QString& message) {
                // Goes straight to the label and not into the form, so it lasts until the next
                // rebuild, which shows the form's own error or hides the label.
                m_error->setText(message);
                m_error->show();
            },
            theme.scheme.surfaceVariant, m_alerts);
        recipients->setObjectName(u"geofence-edit-recipients"_s);
        m_alertsLayout->addWidget(recipients);
    }
    if (m_error) {
        // The form keeps its error as a text pair, not as a finished string, so an error on
        // display reappears in the new language after a language change.
        const std::optional<TextPair>& problem = m_form.errorMessage();
        m_error->setText(problem ? s(*problem) : QString());
        m_error->setVisible(problem.has_value());
    }
    // The window takes the height of its new rows at its own width, once they show (their layout
    // shows them on the next turn): there the recipients' Add button stands under their field,
    // which neither the window's least height nor its size hint (a wider window's) counts.
    QMetaObject::invokeMethod(this, [this] {
        // Lets the layout take in the new rows before it is asked for its height; otherwise the
        // height could still be that of the old rows.
        layout()->activate();
        resize(width(), layout()->totalHeightForWidth(width()));
    }, Qt::QueuedConnection);
}

void EditGeofenceDialog::save()
{
    m_form.nameText = m_name->text();
    // Without a radius field the form keeps the radius text it started with.
    if (m_radius)
        m_form.radiusText = m_radius->text();
    // An empty result means the form refused the values. Otherwise it is stored before accept(),
    // so whoever is told of the acceptance already finds it in place.
    m_result = m_form.save(m_clock);
    if (m_result) {
        accept();
        return;
    }
    // The dialog stays open with everything typed so far; the user corrects the value and saves
    // again, which replaces this message or closes the dialog.
    const std::optional<TextPair>& problem = m_form.errorMessage();
    m_error->setText(problem ? AppStrings::of(this)(*problem) : QString());
    m_error->setVisible(problem.has_value());
}

} // namespace quorvane
