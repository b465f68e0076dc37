/*
 * Runs the import form for one vehicle, from the first plate lookup to the created truck. Every
 * edit of the plate goes into the shared GpsTruckImportState and starts a lookup; the state
 * reports back through onChanged, which calls refresh(). That method redraws whatever depends on
 * the state, the flags and the theme, while retranslate() sets the fixed texts and then calls it.
 * runImport() checks the plate, hands the values to the createTruck callback and accepts the
 * dialog or shows the failure. showGpsTruckImportDialog() wraps all this for callers that only
 * need a yes or no.
 */
#include "gps/ui/GpsTruckImportDialog.h"
#include "core/shell/CommonTexts.h"
#include "gps/api/GpsSharedTexts.h"
#include "gps/logic/vehicle/GpsVehicleRules.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"

#include <QEvent>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {
constexpr TextPair kTruckImportGpsAccount{"GPS Account: ", "GPS акаунт: "};
constexpr TextPair kTruckImportPlateRequired{"Plate number is required", "Регистрационният номер е задължителен"};
constexpr TextPair kTruckImportMake{"Make/Brand", "Марка"};
constexpr TextPair kTruckImportMakeHint{"e.g., Volvo, Mercedes, Scania", "напр. Volvo, Mercedes, Scania"};
constexpr TextPair kTruckImportModelHint{"e.g., FH16, Actros", "напр. FH16, Actros"};
constexpr TextPair kTruckImportOdometer{"Odometer (km)", "Километраж (км)"};
constexpr TextPair kTruckImportOdometerSuffix{"GPS KM", "GPS КМ"};
constexpr TextPair kTruckImportTruckExists{"A truck with this plate number already exists in Fleet",
    "Камион с този регистрационен номер вече съществува в автопарка"};
constexpr TextPair kTruckImportNote{"This will create a new truck in Fleet with default maintenance schedules.",
    "Това ще създаде нов камион в автопарка с графици за поддръжка по подразбиране."};

// Fixed colours that stay the same in every theme, unlike the scheme colours used beside them.
const QColor kTruckImportOrange{0xFF, 0x98, 0x00};
const QColor kTruckImportGreen{0x4C, 0xAF, 0x50};

// The glyph is drawn once into a pixmap, so it suits only colours that do not change with the
// theme.
QLabel* truckImportIcon(char16_t glyph, const QColor& color, int size, QWidget* parent)
{
    QLabel* label = plainTextLabel(parent);
    label->setPixmap(materialIconOf(glyph, color, size).pixmap(size, size));
    return label;
}
} // namespace

// The state is built from m_vehicle, not from the parameter, which has been moved from by then.
// Members are initialised in the order of their declaration, so m_vehicle must stay declared
// before m_state.
GpsTruckImportDialog::GpsTruckImportDialog(GpsVehicle vehicle, GpsTruckImportState::PlateExists plateExists, CreateTruck createTruck,
    QWidget* parent)
    : QDialog(parent), m_vehicle(std::move(vehicle)),
      m_state(std::make_unique<GpsTruckImportState>(m_vehicle, std::move(plateExists))), m_createTruck(std::move(createTruck))
{
    setObjectName(u"gpsTruckImportDialog"_s);
    auto* column = new QVBoxLayout(this);
    column->setSpacing(10);

    auto* card = new QFrame(this);
    card->setObjectName(u"gpsTruckImportVehicle"_s);
    card->setFrameShape(QFrame::StyledPanel);
    auto* cardRow = new QHBoxLayout(card);
    cardRow->addWidget(truckImportIcon(materialIcon::satellite, kTruckImportGreen, 22, card));
    auto* cardText = new QVBoxLayout();
    QLabel* name = plainTextLabel(gpsVehicleShownName(m_vehicle, AppStrings::of(this).language()), u"gpsTruckImportVehicleName"_s, card);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    cardText->addWidget(name);
    m_account = plainTextLabel(QString(), u"gpsTruckImportAccount"_s, card);
    // Whether the account line shows is settled here once, as the vehicle does not change; its
    // text comes from retranslate().
    m_account->setVisible(m_vehicle.accountLabel && !m_vehicle.accountLabel->trimmed().isEmpty());
    cardText->addWidget(m_account);
    cardRow->addLayout(cardText, 1);
    column->addWidget(card);

    // Puts the label into the column at once but only returns the edit, so that the caller can
    // place it in a row with other widgets. The row has to join the column after this call, or the
    // label would end up below its field.
    const auto field = [&](QLabel*& label, QLineEdit*& edit, const QString& key, const QString& text) {
        label = plainTextLabel(QString(), key + u"Label"_s, this);
        column->addWidget(label);
        edit = new QLineEdit(text, this);
        edit->setObjectName(key);
        return edit;
    };
    auto* plateRow = new QHBoxLayout();
    m_plateIcon = plainTextLabel(this);
    m_plateIcon->setObjectName(u"gpsTruckImportPlateIcon"_s);
    plateRow->addWidget(m_plateIcon);
    plateRow->addWidget(field(m_plateLabel, m_plate, u"gpsTruckImportPlate"_s, m_state->plate), 1);
    m_plateMark = plainTextLabel(this);
    m_plateMark->setObjectName(u"gpsTruckImportPlateMark"_s);
    m_plateMark->setFixedWidth(20);
    plateRow->addWidget(m_plateMark);
    column->addLayout(plateRow);
    m_plateNote = plainTextLabel(QString(), u"gpsTruckImportPlateNote"_s, this);
    m_plateNote->setWordWrap(true);
    column->addWidget(m_plateNote);
    column->addWidget(field(m_makeLabel, m_make, u"gpsTruckImportMake"_s, m_state->make));
    column->addWidget(field(m_modelLabel, m_model, u"gpsTruckImportModel"_s, m_state->model));
    auto* odometerRow = new QHBoxLayout();
    odometerRow->addWidget(field(m_odometerLabel, m_odometer, u"gpsTruckImportOdometer"_s, m_state->odometer), 1);
    // The pattern also matches an empty text, so the odometer may be left blank; a sign, a space
    // or a decimal point cannot be typed.
    m_odometer->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]*"_s), m_odometer));
    m_odometer->setInputMethodHints(Qt::ImhDigitsOnly);
    m_odometerSuffix = plainTextLabel(QString(), u"gpsTruckImportOdometerSuffix"_s, this);
    odometerRow->addWidget(m_odometerSuffix);
    column->addLayout(odometerRow);

    m_error = plainTextLabel(QString(), u"gpsTruckImportError"_s, this);
    m_error->setWordWrap(true);
    column->addWidget(m_error);
    m_note = plainTextLabel(QString(), u"gpsTruckImportNote"_s, this);
    m_note->setWordWrap(true);
    column->addWidget(m_note);
    column->addStretch(1);

    auto* actions = new QHBoxLayout();
    actions->addStretch(1);
    m_cancel = new QPushButton(this);
    m_cancel->setObjectName(u"gpsTruckImportCancel"_s);
    m_cancel->setFlat(true);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(m_cancel);
    m_import = new QPushButton(this);
    m_import->setObjectName(u"gpsTruckImportRun"_s);
    m_import->setDefault(true);
    connect(m_import, &QPushButton::clicked, this, [this] { runImport(); });
    actions->addWidget(m_import);
    column->addLayout(actions);
    setFixedWidth(440);

    // Hooked up only now because refresh() uses nearly all the widgets made above without testing
    // them for null.
    m_state->onChanged = [this] { refresh(); };
    const auto check = [this](QString plate) {
        startOwnedTask(this, u"gpsTruckImportPlateCheck"_s,
            [state = m_state.get(), plate = std::move(plate)]() mutable { return state->checkPlateExists(std::move(plate)); });
    };
    // The state keeps the plate as typed, while the lookup gets it trimmed, so "AB 12 " is looked
    // up as "AB 12". Clearing the field starts a lookup too, with an empty text.
    connect(m_plate, &QLineEdit::textChanged, this, [this, check](const QString& text) {
        m_state->plate = text;
        // A typed plate clears the duplicate error of the one before.
        if (m_errorKind == ErrorKind::plateExists)
            m_errorKind = ErrorKind::none;
        check(text.trimmed());
    });
    retranslate();
    // The vehicle's own plate was set before textChanged was connected, so its lookup has to be
    // started by hand.
    check(m_state->plate.trimmed());
}

GpsTruckImportDialog::~GpsTruckImportDialog()
{
    // The hook points into this dialog, so it is removed before close(); a change reported from
    // there on no longer reaches refresh().
    m_state->onChanged = nullptr;
    m_state->close();
}

void GpsTruckImportDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // Events can arrive while the constructor is still at work. m_import is the last widget it
    // creates, so once that is set, retranslate() finds the others too.
    if (m_import && (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange))
        retranslate();
}

// Sets the texts that depend on the language alone. The closing refresh() is needed for the
// button, note and error texts, which depend on the state as well, and for the theme's colours
// after a palette change.
void GpsTruckImportDialog::retranslate()
{
    const AppStrings& s = AppStrings::of(this);
    setWindowTitle(s(gpsSharedTexts::importToFleet));
    setLabelText(m_account, s(kTruckImportGpsAccount) + m_vehicle.accountLabel.value_or(QString()));
    setLabelText(m_plateLabel, s(commonTexts::plateNumber) + u" *"_s);
    setLabelText(m_makeLabel, s(kTruckImportMake));
    m_make->setPlaceholderText(s(kTruckImportMakeHint));
    setLabelText(m_modelLabel, s(commonTexts::model));
    m_model->setPlaceholderText(s(kTruckImportModelHint));
    setLabelText(m_odometerLabel, s(kTruckImportOdometer));
    setLabelText(m_odometerSuffix, s(kTruckImportOdometerSuffix));
    setLabelText(m_note, s(kTruckImportNote));
    m_cancel->setText(s(commonTexts::cancel));
    refresh();
}

// Derives everything from the current state and flags, so it may be called at any time and any
// number of times once the widgets exist. Code that changes one of those flags calls it to make
// the change visible.
void GpsTruckImportDialog::refresh()
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const bool empty = m_plate->text().trimmed().isEmpty();
    m_plateIcon->setPixmap(materialIconOf(materialIcon::localShipping, theme.scheme.onSurfaceVariant, 20).pixmap(20, 20));
    // The order matters: a running lookup hides an earlier answer, and a duplicate comes before
    // the green mark. That mark needs a plate that is not blank; without one the place stays
    // empty.
    if (m_state->plateCheckRunning)
        m_plateMark->setPixmap(materialIconOf(materialIcon::sync, theme.scheme.primary, 18).pixmap(18, 18));
    else if (m_state->duplicatePlate)
        m_plateMark->setPixmap(materialIconOf(materialIcon::warning, kTruckImportOrange, 18).pixmap(18, 18));
    else if (!empty)
        m_plateMark->setPixmap(materialIconOf(materialIcon::checkCircle, kTruckImportGreen, 18).pixmap(18, 18));
    else
        m_plateMark->clear();
    // Exposes the same choice, in the same order, as a dynamic property, since a pixmap cannot be
    // read back as a state. Both must be changed together.
    m_plateMark->setProperty("plateState",
        m_state->plateCheckRunning ? u"checking"_s : m_state->duplicatePlate ? u"exists"_s : empty ? QString() : u"free"_s);
    // The duplicate is guidance in orange; a blank plate is the field's error.
    if (m_state->duplicatePlate) {
        setLabelText(m_plateNote, s(gpsSharedTexts::fleetAlreadyInFleet));
        m_plateNote->setStyleSheet(u"color: %1;"_s.arg(kTruckImportOrange.name()));
    } else if (m_plateRequired) {
        setLabelText(m_plateNote, s(kTruckImportPlateRequired));
        m_plateNote->setStyleSheet(u"color: %1;"_s.arg(theme.scheme.error.name()));
    }
    // When neither case holds, the label keeps its last text and colour and is merely hidden.
    m_plateNote->setVisible(m_state->duplicatePlate || m_plateRequired);
    if (m_errorKind == ErrorKind::none) {
        m_error->hide();
    } else {
        // The duplicate text is picked afresh, so it follows a change of language; a generic
        // failure keeps the wording it was stored with.
        setLabelText(m_error, m_errorKind == ErrorKind::plateExists ? s(kTruckImportTruckExists) : m_errorText);
        m_error->setStyleSheet(u"QLabel { background: %1; color: %2; border-radius: 8px; padding: 8px; }"_s.arg(
            theme.scheme.errorContainer.name(), theme.scheme.onErrorContainer.name()));
        m_error->show();
    }
    m_cancel->setEnabled(!m_importing);
    m_import->setText(m_importing ? s(commonTexts::fleetImporting) : s(gpsSharedTexts::importToFleet));
    m_import->setIcon(m_importing ? QIcon() : materialIconOf(materialIcon::add, theme.scheme.onSurface, 18));
    // A blank plate does not disable the button, because the click is what makes runImport() show
    // that the plate is required.
    m_import->setEnabled(!m_importing && !m_state->duplicatePlate);
    // A note or an error shown once the dialog is open needs room: the dialog grows to it rather
    // than squeezing the vehicle's card above (its account line was cut through).
    if (isVisible()) {
        // Labels were just shown or hidden, so the layout is brought up to date before its size
        // hint is read. The dialog only grows: at a height of 400, a need of 430 resizes it, a
        // need of 380 leaves it alone.
        layout()->activate();
        if (const int needed = sizeHint().height(); height() < needed)
            resize(width(), needed);
    }
}

// Tests the plate first and starts the creation only when no import is running, no duplicate is
// known and the plate is not blank. Each refusal leaves the dialog open with its reason on
// display.
void GpsTruckImportDialog::runImport()
{
    if (m_importing)
        return;
    if (m_state->duplicatePlate) {
        m_errorKind = ErrorKind::plateExists;
        refresh();
        return;
    }
    // Worked out anew on each attempt, so a plate filled in since the last one takes the message
    // away.
    m_plateRequired = m_plate->text().trimmed().isEmpty();
    if (m_plateRequired) {
        refresh();
        return;
    }
    // Set before the task starts, so that a second click returns at the top instead of creating
    // another truck.
    m_importing = true;
    m_errorKind = ErrorKind::none;
    refresh();
    // A snapshot: the fields stay editable during the import, but later edits do not reach it. The
    // model goes before the make here, unlike in the form, and as all four are strings the
    // compiler would not notice a swap.
    const VehicleValues values = gpsVehicleFormTruckValues(m_plate->text(), m_model->text(), m_make->text(), m_odometer->text());
    // The dialog may be gone by the time the creation ends. The task therefore works on copies of
    // the values and the callback, and touches the dialog only through this pointer.
    QPointer<GpsTruckImportDialog> self(this);
    startOwnedTask(this, u"gpsTruckImport"_s, [self, values, create = m_createTruck]() -> QCoro::Task<void> {
        std::exception_ptr failure;
        try {
            auto creating = create(values);
            co_await std::move(creating);
        } catch (...) {
            // Carried out of the handler so that success and failure both pass the test below for
            // a dialog that still exists.
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        // After a failure the buttons come back and the fields keep their contents, so the user
        // can correct them and try again.
        self->m_importing = false;
        if (!failure) {
            self->accept();
            co_return;
        }
        self->m_errorKind = ErrorKind::generic;
        self->m_errorText = failureText(failure, u"");
        self->refresh();
    });
}

QCoro::Task<bool> showGpsTruckImportDialog(QWidget* parent, GpsVehicle vehicle, GpsTruckImportState::PlateExists plateExists,
    GpsTruckImportDialog::CreateTruck createTruck)
{
    // The parent owns the dialog and may delete it during the wait, which the guarded pointer
    // shows by turning null.
    QPointer<GpsTruckImportDialog> dialog = new GpsTruckImportDialog(std::move(vehicle), std::move(plateExists), std::move(createTruck), parent);
    auto opening = openAndAwait(dialog.data());
    const int result = co_await std::move(opening);
    if (dialog)
        dialog->deleteLater();
    // deleteLater() leaves the object in place until control is back in the event loop, so the
    // pointer is still set here. It is null only if the dialog was destroyed while open, and that
    // counts as no import.
    co_return dialog && result == QDialog::Accepted;
}

} // namespace quorvane
