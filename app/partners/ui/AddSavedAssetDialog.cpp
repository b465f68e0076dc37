/*
 * Lets the user pick one driver, trailer or truck from the company's own records, or type in an
 * outside one, and records it as used by a customer. The own side is rebuilt from a live list
 * whenever that list changes; the outside side is a small form whose fields depend on the kind.
 * Both share one body widget, so switching sides empties it and forgets the pick. Saving checks
 * the input again, shows a busy bar while the repository writes, and accepts the dialog on
 * success. The opening function at the end turns that result into true or false.
 */
#include "partners/ui/AddSavedAssetDialog.h"

#include "core/runtime/AppErrors.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/TextHelpers.h"
#include "domain/catalogue/DomainErrors.h"
#include "domain/catalogue/FleetRecords.h"
#include "domain/fleet/FleetLiveLists.h"
#include "domain/workers/Worker.h"
#include "domain/workers/WorkerProviders.h"
#include "partners/api/CustomerProviders.h"
#include "partners/customers/CarrierAssetsRepository.h"
#include "partners/ui/LayoutClearing.h"
#include "partners/ui/PartnersSharedTexts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvane {

namespace {
namespace addSavedAssetDialogTexts {
constexpr TextPair fromWorkers{"From Workers", "От служители"};
constexpr TextPair fromFleet{"From Fleet", "От автопарка"};
// Ends in a colon and a space because the failure text is appended straight after it.
constexpr TextPair fleetError{"Error loading fleet: ", "Грешка при зареждане на автопарка: "};
constexpr TextPair noWorkers{"No active workers available. Add workers in People > Workers first.",
                                    "Няма активни служители. Първо добавете служители в Хора > Служители."};
constexpr TextPair noTrailers{"No trailers available in fleet. Add trailers in Transport > Fleet first.",
                                     "Няма налични ремаркета в автопарка. Първо добавете ремаркета в Транспорт > Автопарк."};
constexpr TextPair noTrucks{"No trucks available in fleet. Add trucks in Transport > Fleet first.",
                                   "Няма налични камиони в автопарка. Първо добавете камиони в Транспорт > Автопарк."};
constexpr TextPair selectTrailer{"Select Trailer", "Изберете ремарке"};
constexpr TextPair driverName{"Driver Name *", "Име на шофьора *"};
constexpr TextPair driverHint{"e.g., Ivan Petrov", "напр. Иван Петров"};
constexpr TextPair phoneHint{"e.g., +359888123456", "напр. +359888123456"};
constexpr TextPair plate{"Plate Number *", "Регистрационен номер *"};
constexpr TextPair trailerPlateHint{"e.g., TR5678EF", "напр. TR5678EF"};
constexpr TextPair makeHint{"e.g., Volvo", "напр. Volvo"};
constexpr TextPair modelHint{"e.g., FH16", "напр. FH16"};
constexpr TextPair pickWorker{"Please select a worker", "Изберете служител"};
constexpr TextPair pickTrailer{"Please select a trailer", "Изберете ремарке"};
constexpr TextPair pickTruck{"Please select a truck", "Изберете камион"};
constexpr TextPair enterPlate{"Please enter a plate number", "Въведете регистрационен номер"};
} // namespace addSavedAssetDialogTexts

// Pairs the value that is stored and compared with the label shown for it, so a change of wording
// in either language leaves saved records untouched.
struct TrailerType {
    const char* value;
    TextPair label;
};
// The order here is the order of the entries in the type box. "Other" must stay at index 8,
// because trailerTypeLabel falls back to that position by number.
constexpr TrailerType kTrailerTypes[] = {
    {"Curtainsider", {"Curtainsider", "Брезентово"}}, {"Refrigerated", {"Refrigerated", "Хладилно"}},
    {"Flatbed", {"Flatbed", "Платформа"}},             {"Box", {"Box", "Фургон"}},
    {"Tank", {"Tank", "Цистерна"}},                     {"Container", {"Container", "Контейнеровоз"}},
    {"Tipper", {"Tipper", "Самосвал"}},                 {"Low Loader", {"Low Loader", "Нископрофилно"}},
    {"Other", {"Other", "Друго"}},
};

// A vehicle without a type counts as no trailer, so it stays in the truck list. The comparison
// ignores case: "Trailer" and "TRAILER" both match.
bool isTrailerVehicle(const Truck& vehicle)
{
    return vehicle.vehicleType && vehicle.vehicleType->compare(u"trailer"_qs, Qt::CaseInsensitive) == 0;
}

// Accepts a null edit because the form has fewer fields for some kinds and the unused pointers
// stay null. A missing field and one that trims to nothing both give std::nullopt, so the caller
// needs one test for "not filled in".
std::optional<QString> trimmedOrNone(const QLineEdit* edit)
{
    return edit ? trimToNull(edit->text()) : std::nullopt;
}

// One own record as the picker shows it.
struct Candidate {
    QString id;
    QString text;
};
} // namespace

const QStringList& trailerTypeValues()
{
    // Built once, on the first call, by the lambda. The reference handed out therefore stays valid
    // for callers until the program ends.
    static const QStringList values = [] {
        QStringList list;
        for (const TrailerType& type : kTrailerTypes)
            list << QString::fromUtf8(type.value);
        return list;
    }();
    return values;
}

// Maps a stored value back to its label. The match is exact and case-sensitive: "Box" finds its
// own label, while "box" runs through the whole table and ends at the fallback.
TextPair trailerTypeLabel(const QString& value)
{
    for (const TrailerType& type : kTrailerTypes) {
        if (value == QLatin1String(type.value))
            return type.label;
    }
    // Index 8 is the ninth and last row, "Other". A row added before it moves it to 9, and this
    // number must move with it.
    return kTrailerTypes[8].label;
}

AddSavedAssetDialog::AddSavedAssetDialog(ProviderContainer& account, SavedAssetKind kind, QString customerId,
    QWidget* parent)
    : QDialog(parent), m_account(account), m_kind(kind), m_customerId(std::move(customerId))
{
    setObjectName(u"addSavedAssetDialog"_qs);
    // Without a parent the dialog itself serves as the widget through which the strings are looked
    // up.
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    const TextPair title = kind == SavedAssetKind::driver ? partnersSharedTexts::addDriver
        : kind == SavedAssetKind::trailer                 ? partnersSharedTexts::addTrailer
                                                          : commonTexts::addTruck;
    setWindowTitle(strings(title));
    setFixedWidth(440);
    auto* layout = new QVBoxLayout(this);
    auto* heading = plainTextLabel(strings(title), this);
    setHeadingLook(heading);
    layout->addWidget(heading);

    auto* switchRow = new QHBoxLayout;
    switchRow->setSpacing(0);
    m_ownButton = variantButton(u"savedAssetOwnSource"_qs,
        strings(kind == SavedAssetKind::driver ? addSavedAssetDialogTexts::fromWorkers : addSavedAssetDialogTexts::fromFleet), "outlined", this);
    m_externalButton = variantButton(u"savedAssetExternalSource"_qs, strings(partnersSharedTexts::external), "outlined", this);
    // The two buttons are checkable but belong to no exclusive group, so Qt will not uncheck one
    // when the other is clicked. setExternal and rebuildBody set both states by hand.
    for (QPushButton* button : {m_ownButton, m_externalButton}) {
        button->setCheckable(true);
        switchRow->addWidget(button, 1);
    }
    layout->addLayout(switchRow);
    m_body = new QWidget(this);
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 8, 0, 8);
    layout->addWidget(m_body);
    layout->addStretch(1);

    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    m_cancel = variantButton(u"savedAssetCancel"_qs, strings(commonTexts::cancel), "text", this);
    m_add = variantButton(u"savedAssetAdd"_qs, strings(commonTexts::add), "filled", this);
    footer->addWidget(m_cancel);
    footer->addWidget(m_add);
    layout->addLayout(footer);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // save() is a coroutine, so the click handler hands it to a task starter instead of calling it
    // and dropping the result.
    connect(m_add, &QPushButton::clicked, this, [this] { startOwnedTask(this, u"savedAssetAdd"_qs, [this] { return save(); }); });
    connect(m_ownButton, &QPushButton::clicked, this, [this] { setExternal(false); });
    connect(m_externalButton, &QPushButton::clicked, this, [this] { setExternal(true); });

    // A change in the live list matters only while the own side is showing. On the external side a
    // rebuild would throw away what the user is typing, so the change is ignored there; switching
    // back reads the list afresh.
    const auto refresh = [this] {
        if (!m_external)
            rebuildPicker();
    };
    // One subscription is enough, as the kind is fixed for the life of the dialog. It is made
    // after m_bodyLayout exists, because refresh rebuilds into that layout. The member keeps the
    // subscription for as long as the dialog lives.
    if (kind == SavedAssetKind::driver)
        m_subscription = m_account.listen(workersListProvider, refresh);
    else if (kind == SavedAssetKind::trailer)
        m_subscription = m_account.listen(fleetTrailersStreamProvider, refresh);
    else
        m_subscription = m_account.listen(fleetTrucksStreamProvider, refresh);
    rebuildBody();
}

AddSavedAssetDialog::~AddSavedAssetDialog() = default;

void AddSavedAssetDialog::setExternal(bool external)
{
    // Every switch starts the inputs afresh; a click on the part already chosen switches nothing
    // and keeps what was typed or picked (the click only unchecked its button).
    if (external == m_external) {
        m_ownButton->setChecked(!m_external);
        m_externalButton->setChecked(m_external);
        return;
    }
    // Must be set before rebuildBody, which reads it to decide between picker and form. Dropping
    // the id means a worker or vehicle picked earlier is not preselected after switching away and
    // back.
    m_external = external;
    m_selectedId.reset();
    rebuildBody();
}

// Adds a label and an edit below it to the body and returns the edit, which the body widget owns.
// The pointer is good until the next time the body is emptied.
QLineEdit* AddSavedAssetDialog::addInput(const char* objectName, const QString& label, const QString& hint)
{
    m_bodyLayout->addWidget(plainTextLabel(label, m_body));
    auto* edit = new QLineEdit(m_body);
    edit->setObjectName(QString::fromLatin1(objectName));
    edit->setPlaceholderText(hint);
    m_bodyLayout->addWidget(edit);
    return edit;
}

// Rebuilds everything below the source buttons for the current side. The field pointers are
// cleared right after the layout is emptied, since they refer to widgets that have just been
// discarded; save() and candidateIds() rely on null meaning "not on this form".
void AddSavedAssetDialog::rebuildBody()
{
    m_ownButton->setChecked(!m_external);
    m_externalButton->setChecked(m_external);
    discardLayoutItems(m_bodyLayout);
    m_picker = nullptr;
    m_first = m_second = m_third = nullptr;
    m_trailerType = nullptr;
    if (!m_external) {
        rebuildPicker();
        return;
    }
    const AppStrings& strings = AppStrings::of(this);
    switch (m_kind) {
    case SavedAssetKind::driver: {
        m_first = addInput("savedAssetName", strings(addSavedAssetDialogTexts::driverName), strings(addSavedAssetDialogTexts::driverHint));
        m_second = addInput("savedAssetPhone", strings(commonTexts::phoneNumber), strings(addSavedAssetDialogTexts::phoneHint));
        m_second->setInputMethodHints(Qt::ImhDialableCharactersOnly);
        // Each word capitalised, as names are written.
        QLineEdit* name = m_first;
        // textEdited fires for the user's edits and not for setText, so the correction below does
        // not call this handler again. The edit is also the receiver, which ends the connection
        // together with it.
        connect(name, &QLineEdit::textEdited, name, [name](const QString& text) {
            QString capitalised = text;
            for (qsizetype i = 0; i < capitalised.size(); ++i) {
                // A lower-case letter is raised at the start or after a space, and the rest stays
                // as typed. For "ivan p", index 0 has no predecessor and index 5 follows the space
                // at 4, which gives "Ivan P"; the inner capital of "McKay" survives.
                if ((i == 0 || capitalised[i - 1].isSpace()) && capitalised[i].isLower())
                    capitalised[i] = capitalised[i].toUpper();
            }
            if (capitalised != text) {
                // setText moves the cursor to the end, so its position is saved and restored.
                // Otherwise a correction in the middle of the name would make the next letter land
                // at the end.
                const int cursor = name->cursorPosition();
                name->setText(capitalised);
                name->setCursorPosition(cursor);
            }
        });
        break;
    }
    case SavedAssetKind::trailer: {
        m_first = addInput("savedAssetPlate", strings(addSavedAssetDialogTexts::plate), strings(addSavedAssetDialogTexts::trailerPlateHint));
        m_bodyLayout->addWidget(plainTextLabel(strings(commonTexts::trailerType), m_body));
        m_trailerType = new QComboBox(m_body);
        m_trailerType->setObjectName(u"savedAssetTrailerType"_qs);
        // The empty first entry is the initial choice and stands for "no type given". save()
        // recognises it by its empty data and passes std::nullopt.
        m_trailerType->addItem(QString(), QString());
        for (const QString& value : trailerTypeValues())
            m_trailerType->addItem(strings(trailerTypeLabel(value)), value);
        m_bodyLayout->addWidget(m_trailerType);
        break;
    }
    case SavedAssetKind::truck:
        m_first = addInput("savedAssetPlate", strings(addSavedAssetDialogTexts::plate), strings(commonTexts::sectionPlateHint));
        m_second = addInput("savedAssetMake", strings(commonTexts::make), strings(addSavedAssetDialogTexts::makeHint));
        m_third = addInput("savedAssetModel", strings(commonTexts::model), strings(addSavedAssetDialogTexts::modelHint));
        break;
    }
    if (m_kind != SavedAssetKind::driver) {
        QLineEdit* plateEdit = m_first;
        // Plates are kept in capitals while typing: "tr56" becomes "TR56". The early return leaves
        // text that is already upper-case alone, so the cursor is not disturbed without need.
        connect(plateEdit, &QLineEdit::textEdited, plateEdit, [plateEdit](const QString& text) {
            if (text == text.toUpper())
                return;
            const int cursor = plateEdit->cursorPosition();
            plateEdit->setText(text.toUpper());
            plateEdit->setCursorPosition(cursor);
        });
    }
    // Each kind has set m_first above, so the pointer is valid here. A new kind must set it too.
    m_first->setFocus();
}

// Reads the ids back from the picker itself, so the result matches what is on screen. It is empty
// on the external side and while a loading, error or "none available" note stands in place of the
// picker.
QStringList AddSavedAssetDialog::candidateIds() const
{
    QStringList ids;
    if (m_picker) {
        for (int i = 0; i < m_picker->count(); ++i)
            ids << m_picker->itemData(i).toString();
    }
    return ids;
}

// Fills the own side from the current state of the live list, either with a picker or with a
// single note. It runs again on each list change, so it starts by emptying the body, and it keeps
// m_selectedId so that a pick survives the rebuild.
void AddSavedAssetDialog::rebuildPicker()
{
    discardLayoutItems(m_bodyLayout);
    m_picker = nullptr;
    const AppStrings& strings = AppStrings::of(this);
    bool loading = false;
    std::optional<QString> failure;
    QList<Candidate> candidates;
    if (m_kind == SavedAssetKind::driver) {
        const auto& value = m_account.read(workersListProvider);
        loading = value.isLoading();
        if (value.hasError())
            failure = strings(commonTexts::workersFailed) + failureText(value.error());
        if (value.hasValue()) {
            for (const Worker& worker : value.value()) {
                // Inactive workers are not offered. The phone follows in brackets when there is
                // one: name "Ivan" with phone "123" reads "Ivan (123)", and without a phone just
                // "Ivan".
                if (worker.isActive)
                    candidates.append({worker.id, worker.name + (worker.phone && !worker.phone->isEmpty()
                                                                     ? u" ("_qs + *worker.phone + u')' : QString())});
            }
        }
    } else {
        const auto& value = m_account.read(m_kind == SavedAssetKind::trailer ? fleetTrailersStreamProvider
                                                                              : fleetTrucksStreamProvider);
        loading = value.isLoading();
        if (value.hasError())
            failure = strings(addSavedAssetDialogTexts::fleetError) + failureText(value.error());
        if (value.hasValue()) {
            for (const Truck& vehicle : value.value()) {
                if (m_kind == SavedAssetKind::trailer) {
                    candidates.append({vehicle.id, vehicle.plateNumber});
                    continue;
                }
                // Vehicles typed as trailers are left out of the truck choice even if the truck
                // list contains them.
                if (isTrailerVehicle(vehicle))
                    continue;
                QStringList details;
                // Missing and empty parts are skipped, so the brackets hold no stray spaces: plate
                // "AB12" with make "Volvo" and no model gives "AB12 (Volvo)", and with neither
                // gives "AB12".
                for (const auto& part : {vehicle.make, vehicle.model})
                    if (part && !part->isEmpty())
                        details << *part;
                candidates.append({vehicle.id, vehicle.plateNumber
                        + (details.isEmpty() ? QString() : u" ("_qs + details.join(u' ') + u')')});
            }
        }
    }
    QLabel* note = nullptr;
    // The order of the cases matters. A list that is still loading may be empty, and a failed one
    // too, so "none available" is reported only after both have been ruled out.
    if (loading) {
        note = new QLabel(u"…"_qs, m_body);
        note->setObjectName(u"savedAssetLoading"_qs);
    } else if (failure) {
        note = new QLabel(*failure, m_body);
        note->setObjectName(u"savedAssetLoadError"_qs);
        QPalette palette = note->palette();
        palette.setColor(QPalette::WindowText, themeOf(this).scheme.error);
        note->setPalette(palette);
    } else if (candidates.isEmpty()) {
        note = new QLabel(strings(m_kind == SavedAssetKind::driver ? addSavedAssetDialogTexts::noWorkers
                                  : m_kind == SavedAssetKind::trailer ? addSavedAssetDialogTexts::noTrailers
                                                                      : addSavedAssetDialogTexts::noTrucks), m_body);
        note->setObjectName(u"savedAssetNoCandidates"_qs);
        note->setEnabled(false);
    }
    if (note) {
        // The note can carry a failure text, and plain format keeps characters such as "<" in it
        // from being read as markup.
        note->setTextFormat(Qt::PlainText);
        note->setWordWrap(true);
        m_bodyLayout->addWidget(note);
        return;
    }
    m_bodyLayout->addWidget(plainTextLabel(strings(m_kind == SavedAssetKind::driver ? commonTexts::selectWorker
                                               : m_kind == SavedAssetKind::trailer ? addSavedAssetDialogTexts::selectTrailer
                                                                                   : commonTexts::selectTruck), m_body));
    m_picker = new QComboBox(m_body);
    m_picker->setObjectName(u"savedAssetPicker"_qs);
    for (const Candidate& candidate : candidates)
        m_picker->addItem(candidate.text, candidate.id);
    // Qt makes the first item added to an empty combo box current, so -1 is set explicitly to show
    // that nothing is picked yet. After a rebuild findData brings back the earlier pick, and also
    // yields -1 if that record is no longer offered.
    m_picker->setCurrentIndex(m_selectedId ? m_picker->findData(*m_selectedId) : -1);
    // Connected after the index was set, so filling the box does not count as a choice by the
    // user. An index of -1 carries no record and leaves m_selectedId unchanged.
    connect(m_picker, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            m_selectedId = m_picker->itemData(index).toString();
    });
    m_bodyLayout->addWidget(m_picker);
}

// Validates the input, starts the repository write for the kind and side, waits for it and closes
// the dialog. Refused input shows a message and returns with the dialog still open; a failed write
// does the same after restoring the buttons.
QCoro::Task<void> AddSavedAssetDialog::save()
{
    // The disabled button stops a second click, but save() is public and can also be called
    // directly, so the flag turns away a call made while a write is running.
    if (m_saving)
        co_return;
    QPointer<AddSavedAssetDialog> self(this);
    const AppStrings& strings = AppStrings::of(this);
    CarrierAssetsRepository& repository = m_account.read(carrierAssetsRepositoryProvider);
    // Stays empty until the input has passed its check. A path that does not fill it returns
    // early, so dereferencing it further down is valid.
    std::optional<QCoro::Task<void>> write;
    const auto refuse = [&](const TextPair& message) { showFloatingSnackMessage(this, strings(message)); };
    // Wraps a repository task of whatever result type into a Task<void>, so that one variable can
    // hold any of the writes. The task is taken by value and thus lives in the wrapper's own
    // frame.
    const auto run = [](auto task) -> QCoro::Task<void> { co_await std::move(task); };

    if (m_kind == SavedAssetKind::driver) {
        if (!m_external) {
            const auto& value = m_account.read(workersListProvider);
            const Worker* worker = nullptr;
            // The picked id is looked up again in the current list, which may have changed since
            // the pick. A record that has gone leaves the pointer null and is refused like no pick
            // at all. The pointer refers into the list and is used before the first co_await.
            if (m_selectedId && value.hasValue())
                for (const Worker& w : value.value())
                    if (w.id == *m_selectedId)
                        worker = &w;
            if (!worker) {
                refuse(addSavedAssetDialogTexts::pickWorker);
                co_return;
            }
            write = run(repository.recordDriverUse(m_customerId, worker->id, worker->name, worker->phone));
        } else {
            const auto name = trimmedOrNone(m_first);
            if (!name) {
                refuse(commonTexts::pleaseEnterAName);
                co_return;
            }
            // std::nullopt in place of a worker id marks an outside driver. The phone is optional:
            // a blank field is passed as std::nullopt, not as an empty string.
            write = run(repository.recordDriverUse(m_customerId, std::nullopt, *name, trimmedOrNone(m_second)));
        }
    } else {
        const bool trailer = m_kind == SavedAssetKind::trailer;
        if (!m_external) {
            const auto& value = m_account.read(trailer ? fleetTrailersStreamProvider : fleetTrucksStreamProvider);
            const Truck* vehicle = nullptr;
            if (m_selectedId && value.hasValue())
                for (const Truck& v : value.value())
                    if (v.id == *m_selectedId)
                        vehicle = &v;
            if (!vehicle) {
                refuse(trailer ? addSavedAssetDialogTexts::pickTrailer : addSavedAssetDialogTexts::pickTruck);
                co_return;
            }
            // A fleet trailer is added without its type.
            write = trailer ? run(repository.recordTrailerUse(m_customerId, vehicle->plateNumber, vehicle->id))
                            : run(repository.recordTruckUse(m_customerId, vehicle->plateNumber, vehicle->id,
                                  std::nullopt, std::nullopt, vehicle->make, vehicle->model));
        } else {
            const auto plate = trimmedOrNone(m_first);
            if (!plate) {
                refuse(addSavedAssetDialogTexts::enterPlate);
                co_return;
            }
            std::optional<QString> type;
            if (m_trailerType && !m_trailerType->currentData().toString().isEmpty())
                type = m_trailerType->currentData().toString();
            // The plate is upper-cased here as well, since the handler on the edit reacts to
            // typing and not to text set by code.
            write = trailer ? run(repository.recordTrailerUse(m_customerId, plate->toUpper(), std::nullopt,
                                  std::nullopt, std::nullopt, type))
                            : run(repository.recordTruckUse(m_customerId, plate->toUpper(), std::nullopt,
                                  std::nullopt, std::nullopt, trimmedOrNone(m_second), trimmedOrNone(m_third)));
        }
    }
    m_saving = true;
    m_add->setEnabled(false);
    m_cancel->setEnabled(false);
    // While the write runs the button shows a small progress bar in place of its text.
    const QString addText = m_add->text();
    m_add->setText({});
    // The bar is a child of the button, so it disappears with the dialog if that is destroyed
    // early. The position centres it: a bar 40 wide in a button 100 wide starts at (100 - 40) / 2
    // = 30.
    QPointer<QProgressBar> progress = busyBar(QStringLiteral("savedAssetAddProgress"), m_add);
    progress->move((m_add->width() - progress->width()) / 2, (m_add->height() - progress->height()) / 2);
    progress->show();
    QString failure;
    try {
        co_await std::move(*write);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    // The dialog can be destroyed while the write runs, for instance along with its parent. From
    // here on members may be touched only if it still exists; the locals live in the coroutine
    // frame.
    if (!self)
        co_return;
    m_saving = false;
    delete progress;
    m_add->setText(addText);
    m_add->setEnabled(true);
    m_cancel->setEnabled(true);
    if (!failure.isEmpty()) {
        showFloatingSnackMessage(this, AppStrings::of(this)(commonTexts::errorPrefix) + failure);
        co_return;
    }
    accept();
}

QCoro::Task<bool> openAddSavedAssetDialog(QWidget* context, ProviderContainer& account, SavedAssetKind kind,
    QString customerId)
{
    auto* dialog = new AddSavedAssetDialog(account, kind, std::move(customerId), context);
    // The dialog deletes itself when closed, so the pointer must not be used after the wait. The
    // result comes back as a plain number, and anything but Accepted, such as Cancel, gives false.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const int result = co_await openAndAwait(dialog);
    co_return result == QDialog::Accepted;
}

} // namespace quorvane
