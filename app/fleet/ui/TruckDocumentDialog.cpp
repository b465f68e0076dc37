/*
 * Shows the form that adds documents to a truck or edits one, and sends the result to the
 * account's document editor. Whether m_document is set decides the mode: an edit takes at most one
 * replacement file, an add can take several and creates them as a batch. The constructor builds
 * the fields, registers their texts through text(), fills in known values and then lets the update
 * methods settle what is visible. Picking a date, picking files and saving are coroutines that can
 * outlive the dialog, so each checks a QPointer after waiting before it touches a member.
 */
#include "fleet/ui/TruckDocumentDialog.h"

#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/DateSelection.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/SofiaTime.h"
#include "documents/api/AttachFilesDialog.h"
#include "domain/catalogue/FleetEnums.h"
#include "domain/fleet/FleetDataProviders.h"
#include "domain/fleet/FleetRepositories.h"
#include "fleet/logic/FleetProviders.h"
#include "fleet/ui/AttachmentChooserProvider.h"
#include "fleet/ui/FleetTexts.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvane {

namespace {
constexpr TextPair kCustomNameRequired{"Please enter a custom document name", "Моля въведете име на документа"};
constexpr TextPair kDocumentTitle{"Document Title", "Заглавие на документ"};
constexpr TextPair kTitleHint{"e.g., Insurance Policy 2024", "напр. Застрахователна полица 2024"};
constexpr TextPair kReminder{"Reminder Days Before", "Дни за напомняне преди"};
constexpr TextPair kReminderHelp{"Days before expiration to show reminder", "Дни преди изтичане за напомняне"};
constexpr TextPair kDocumentAttachFile{"Attach File", "Прикачи файл"};
// Width of the form in pixels. The scroll area adds 8 and the scroll bar to it: with a bar of 14
// px it is at least 422 px wide.
constexpr int kFormWidth = 400;

QLabel* caption(QWidget* parent)
{
    auto* label = plainTextLabel(parent);
    QFont font = label->font();
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    return label;
}

// Makes a message that starts hidden. Its words come from textOf and its colour from applyColours,
// so a new field's message has to be added to both.
QLabel* fieldError(const QString& name, QWidget* parent)
{
    auto* label = plainTextLabel(parent);
    label->setObjectName(name);
    label->hide();
    return label;
}

} // namespace

// The order matters: widgets first, then their texts, because text() runs each setter at once and
// the setters use the widgets; then the values, the connections and the first updates.
// `initialCustomName` counts only for a new document and is ignored when `document` is given.
TruckDocumentDialog::TruckDocumentDialog(ProviderContainer& account, QString truckId, std::optional<TruckDocument> document,
    std::optional<QString> initialCustomName, QWidget* parent)
    : QDialog(parent), m_account(account), m_truckId(std::move(truckId)), m_document(std::move(document))
{
    setObjectName(QStringLiteral("truckDocumentDialog"));

    auto* outer = new QVBoxLayout(this);

    auto* titleRow = new QHBoxLayout;
    // Left empty here; applyColours draws the icon, so that it can be redrawn for another theme.
    m_titleIcon = plainTextLabel(this);
    m_titleIcon->setObjectName(QStringLiteral("documentDialogIcon"));
    titleRow->addWidget(m_titleIcon);
    auto* heading = plainTextLabel(this);
    heading->setObjectName(QStringLiteral("documentDialogTitle"));
    heading->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 600;"));
    titleRow->addWidget(heading, 1);
    outer->addLayout(titleRow);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent; the scroll area takes ownership in setWidget.
    auto* body = new QWidget;
    body->setFixedWidth(kFormWidth);
    auto* form = new QVBoxLayout(body);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(6);

    addKindAndTitleFields(form, body);
    addExpiryFields(form, body);
    addNotesAndFiles(form, body);
    form->addStretch(1);
    scroll->setWidget(body);
    // The form keeps its width beside the scroll bar, which would otherwise cover its right edge.
    scroll->setMinimumWidth(kFormWidth + 8 + scroll->verticalScrollBar()->sizeHint().width());
    outer->addWidget(scroll, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = variantButton(QStringLiteral("documentCancel"), QString(), "text", this);
    m_save = variantButton(QStringLiteral("documentSave"), QString(), "filled", this);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    outer->addLayout(buttons);

    // The heading and the chosen title are captured by value because the setter is kept and run
    // again at each change of language, long after this constructor has returned.
    text([this, heading, title = m_document ? commonTexts::editDocument : commonTexts::addDocument](const AppStrings& s) {
        setWindowTitle(s(title));
        heading->setText(s(title));
    });
    text([this](const AppStrings& s) {
        // The label is found from the type stored in the item, not from its position, so the kinds
        // can be reordered without mixing up their names.
        for (int i = 0; i < m_kind->count(); ++i)
            m_kind->setItemText(i, s(truckDocumentListLabel(TruckDocumentType(m_kind->itemData(i).toInt()))));
    });
    text([this](const AppStrings& s) {
        m_title->setPlaceholderText(s(kTitleHint));
        // An edit takes a single file, so its button speaks of attaching a file rather than of
        // choosing files.
        m_pick->setText(s(m_document ? kDocumentAttachFile : commonTexts::chooseFiles));
        m_cancel->setText(s(commonTexts::cancel));
        m_save->setText(s(commonTexts::save));
    });

    // Filled in before the kind's signal is connected, so these changes do not reach updateKind;
    // the direct calls at the end of the constructor do that work once for both modes.
    if (m_document) {
        m_kind->setCurrentIndex(m_kind->findData(int(m_document->documentType)));
        m_customName->setText(m_document->customTypeName.value_or(QString()));
        m_title->setText(m_document->title);
        m_expiryDate = m_document->expirationDate;
        m_notes->setPlainText(m_document->notes.value_or(QString()));
        m_reminder->setText(QString::number(m_document->reminderDaysBefore));
    } else if (initialCustomName) {
        m_kind->setCurrentIndex(m_kind->findData(int(TruckDocumentType::custom)));
        m_customName->setText(*initialCustomName);
    }
    connect(m_kind, &QComboBox::currentIndexChanged, this, &TruckDocumentDialog::updateKind);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_pick, &QPushButton::clicked, this, [this] { startOwnedTask(this, QStringLiteral("documentPick"), [this] { return pickFiles(); }); });
    connect(m_save, &QPushButton::clicked, this, [this] { startOwnedTask(this, QStringLiteral("documentSave"), [this] { return save(); }); });
    // Needed even when nothing was filled in: these calls hide the rows that do not apply, such as
    // the custom name for an insurance, and give the buttons their first icons.
    updateKind();
    updateExpiry();
    updateFiles();
    applyColours();
}

QLabel* TruckDocumentDialog::captionFor(QWidget* parent, const TextPair& pair)
{
    QLabel* label = caption(parent);
    textOf(label, pair);
    return label;
}

// The setter keeps a bare pointer to the label and is never removed from m_texts, so this is for
// labels that live as long as the dialog. The file tiles, which are rebuilt, must not be
// registered this way.
void TruckDocumentDialog::textOf(QLabel* label, const TextPair& pair)
{
    text([label, pair](const AppStrings& s) { label->setText(s(pair)); });
}

void TruckDocumentDialog::addKindAndTitleFields(QVBoxLayout* form, QWidget* body)
{
    form->addWidget(captionFor(body, commonTexts::documentKind));
    m_kind = new QComboBox(body);
    m_kind->setObjectName(QStringLiteral("documentKind"));
    const TruckDocumentType kinds[] = {TruckDocumentType::insurance, TruckDocumentType::technicalInspection, TruckDocumentType::custom};
    // The items start without text; the constructor's setter names them in the current language.
    // The type travels as the item's data, which updateKind and save read back.
    for (int i = 0; i < 3; ++i)
        m_kind->addItem(QString(), int(kinds[i]));
    form->addWidget(m_kind);

    m_customRow = new QWidget(body);
    auto* customLayout = new QVBoxLayout(m_customRow);
    customLayout->setContentsMargins(0, 6, 0, 0);
    customLayout->addWidget(captionFor(m_customRow, commonTexts::customDocumentName));
    m_customName = new QLineEdit(m_customRow);
    m_customName->setObjectName(QStringLiteral("documentCustomName"));
    customLayout->addWidget(m_customName);
    // Lies inside the custom row, so it disappears together with the field when another kind is
    // chosen.
    m_customNameError = fieldError(QStringLiteral("documentCustomNameError"), m_customRow);
    textOf(m_customNameError, kCustomNameRequired);
    customLayout->addWidget(m_customNameError);
    form->addWidget(m_customRow);

    form->addWidget(captionFor(body, kDocumentTitle));
    m_title = new QLineEdit(body);
    m_title->setObjectName(QStringLiteral("documentTitle"));
    form->addWidget(m_title);
    m_titleError = fieldError(QStringLiteral("documentTitleError"), body);
    textOf(m_titleError, commonTexts::required);
    form->addWidget(m_titleError);
    // A message is about the text it was given: a change of the text takes it away.
    connect(m_customName, &QLineEdit::textChanged, m_customNameError, &QLabel::hide);
    connect(m_title, &QLineEdit::textChanged, m_titleError, &QLabel::hide);

}

void TruckDocumentDialog::addExpiryFields(QVBoxLayout* form, QWidget* body)
{
    form->addWidget(captionFor(body, commonTexts::expiry));
    auto* expiryRow = new QHBoxLayout;
    m_expiry = variantButton(QStringLiteral("documentExpiry"), QString(), "outlined", body);
    m_expiry->setStyleSheet(QStringLiteral("text-align: left; padding-left: 10px;"));
    connect(m_expiry, &QPushButton::clicked, this,
        [this] { startOwnedTask(this, QStringLiteral("documentExpiryPick"), [this] { return chooseExpiryDate(); }); });
    expiryRow->addWidget(m_expiry, 1);
    m_expiryAction = new QToolButton(body);
    m_expiryAction->setObjectName(QStringLiteral("documentExpiryAction"));
    m_expiryAction->setAutoRaise(true);
    // One button with two roles, decided at the moment of the click: it clears a date that is set
    // and otherwise opens the picker. updateExpiry changes its icon to match.
    connect(m_expiryAction, &QToolButton::clicked, this, [this] {
        if (m_expiryDate)
            setExpiryDate(std::nullopt);
        else
            startOwnedTask(this, QStringLiteral("documentExpiryPick"), [this] { return chooseExpiryDate(); });
    });
    expiryRow->addWidget(m_expiryAction);
    form->addLayout(expiryRow);

    m_reminderRow = new QWidget(body);
    auto* reminderLayout = new QVBoxLayout(m_reminderRow);
    reminderLayout->setContentsMargins(0, 6, 0, 0);
    reminderLayout->addWidget(captionFor(m_reminderRow, kReminder));
    auto* reminderField = new QHBoxLayout;
    // The 30 days here are also what save falls back to when the field holds no usable number, so
    // the two values should change together.
    m_reminder = new QLineEdit(QStringLiteral("30"), m_reminderRow);
    m_reminder->setObjectName(QStringLiteral("documentReminder"));
    // Lets in digits only, but also an empty field and numbers too long for an int; save deals
    // with both.
    m_reminder->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), m_reminder));
    reminderField->addWidget(m_reminder, 1);
    auto* days = plainTextLabel(QString(), QStringLiteral("documentReminderDays"), m_reminderRow);
    textOf(days, commonTexts::days);
    reminderField->addWidget(days);
    reminderLayout->addLayout(reminderField);
    m_reminderHelp = plainTextLabel(m_reminderRow);
    textOf(m_reminderHelp, kReminderHelp);
    reminderLayout->addWidget(m_reminderHelp);
    form->addWidget(m_reminderRow);

}

void TruckDocumentDialog::addNotesAndFiles(QVBoxLayout* form, QWidget* body)
{
    form->addWidget(captionFor(body, commonTexts::notes));
    m_notes = new QPlainTextEdit(body);
    m_notes->setObjectName(QStringLiteral("documentNotes"));
    // Room for two lines of text plus 16 px for the frame and margins: with a line spacing of 17
    // px the field is 50 px high.
    m_notes->setFixedHeight(2 * m_notes->fontMetrics().lineSpacing() + 16);
    form->addWidget(m_notes);

    m_pick = variantButton(QStringLiteral("documentPickFiles"), QString(), "outlined", body);
    form->addWidget(m_pick);
    m_fileTiles = new QWidget(body);
    m_fileTiles->setObjectName(QStringLiteral("documentFiles"));
    m_fileTilesLayout = new QVBoxLayout(m_fileTiles);
    m_fileTilesLayout->setContentsMargins(0, 0, 0, 0);
    m_fileTilesLayout->setSpacing(8);
    form->addWidget(m_fileTiles);
    m_progress = new QProgressBar(body);
    m_progress->setObjectName(QStringLiteral("documentSaving"));
    // An empty range makes Qt show a busy bar without a percentage, as the form gets no measure of
    // how far the upload is.
    m_progress->setRange(0, 0);
    m_progress->setFixedHeight(4);
    m_progress->setTextVisible(false);
    m_progress->hide();
    form->addWidget(m_progress);
    m_error = plainTextLabel(body);
    m_error->setObjectName(QStringLiteral("documentError"));
    m_error->setWordWrap(true);
    m_error->hide();
    form->addWidget(m_error);
}

// Read again on a switch of theme: drawn once, the icons kept the light theme's dark blue and the
// hint its dim grey on the dark dialog.
void TruckDocumentDialog::applyColours()
{
    // The theme is taken from the parent when there is one, as text() does for the language,
    // because the constructor already calls this before the dialog is shown.
    const AppTheme& theme = themeOf(parentWidget() ? parentWidget() : this);
    m_titleIcon->setPixmap(materialIconOf(materialIcon::description, theme.scheme.primary, 24).pixmap(24, 24));
    m_pick->setIcon(materialIconOf(materialIcon::attachFile, theme.scheme.primary, 18));
    const QString errorSheet = QStringLiteral("color: %1;").arg(cssColor(theme.scheme.error));
    // The general error and the two field errors share one colour; they are created in different
    // methods, so this must not run before all three exist.
    for (QLabel* error : {m_error, m_customNameError, m_titleError})
        setStyleSheetIfChanged(error, errorSheet);
    setStyleSheetIfChanged(m_reminderHelp, QStringLiteral("color: %1;").arg(cssColor(theme.scheme.onSurfaceVariant)));
}

void TruckDocumentDialog::text(std::function<void(const AppStrings&)> set)
{
    // Before it is placed in a window the dialog takes the language of its parent.
    set(AppStrings::of(parentWidget() ? static_cast<QObject*>(parentWidget()) : this));
    m_texts.push_back(std::move(set));
}

void TruckDocumentDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // Only once it is built: the last of its parts is the Save button.
    if (event->type() == QEvent::PaletteChange && m_save) {
        // Icons are pixmaps drawn in one colour and do not follow the palette, so the fixed ones,
        // the date button's and those of the file tiles are all drawn anew.
        applyColours();
        updateExpiry();
        updateFiles();
        return;
    }
    if (event->type() != QEvent::LanguageChange)
        return;
    const AppStrings& strings = AppStrings::of(this);
    // Every setter registered through text() is run again in the new language. The date's text
    // depends on whether a date is set and so is not among them; updateExpiry writes it
    // afterwards. The tiles show file names only and need no change.
    for (const auto& set : m_texts)
        set(strings);
    updateExpiry();
}

// Hides the custom name without clearing it, so it is still there when the user switches back;
// save ignores it for the other kinds.
void TruckDocumentDialog::updateKind()
{
    m_customRow->setVisible(TruckDocumentType(m_kind->currentData().toInt()) == TruckDocumentType::custom);
}

// Clearing the date hides the reminder but keeps its number, which returns with the next date.
void TruckDocumentDialog::setExpiryDate(std::optional<QDate> date)
{
    m_expiryDate = date;
    updateExpiry();
}

// Brings the date button, its action and the reminder row in line with m_expiryDate. It is also
// called on changes of theme and language, so it must be harmless to repeat.
void TruckDocumentDialog::updateExpiry()
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    if (m_expiryDate) {
        // The month in the dialog's language, not the system's.
        const QLocale locale(strings.isEnglish() ? QLocale::English : QLocale::Bulgarian);
        m_expiry->setText(locale.toString(*m_expiryDate, QStringLiteral("dd MMM yyyy")));
        m_expiryAction->setIcon(materialIconOf(materialIcon::close, theme.scheme.onSurfaceVariant, 20));
        m_expiryAction->setToolTip(strings(commonTexts::clear));
    } else {
        m_expiry->setText(strings(commonTexts::noExpiryDateSet));
        m_expiryAction->setIcon(materialIconOf(materialIcon::calendarToday, theme.scheme.onSurfaceVariant, 20));
        m_expiryAction->setToolTip(QString());
    }
    // Read before the row is shown, since afterwards it no longer counts as hidden. On a repeat
    // with the same date this is false, so the dialog does not grow again, and during construction
    // isVisible() is false, so a date filled in at the start causes no resizing.
    const bool reminderAppears = m_expiryDate.has_value() && m_reminderRow->isHidden();
    m_reminderRow->setVisible(m_expiryDate.has_value());
    // A date chosen in the open dialog brings the reminder in: the dialog grows to it, as far as
    // its screen lets it, instead of scrolling the notes and the files away.
    if (reminderAppears && isVisible()) {
        growToShowMessages(this);
        fitDialogToScreen(this);
    }
}

QCoro::Task<void> TruckDocumentDialog::chooseExpiryDate()
{
    QPointer<TruckDocumentDialog> self(this);
    const QDate today = sofiaCalendarDay(m_account.clock().now());
    // The picker opens at the document's own date, or 365 days from today when none is set. This
    // is only a suggestion: dismissing the picker stores nothing.
    const std::optional<QDate> initial = m_expiryDate ? m_expiryDate : std::optional(today.addDays(365));
    // The picker's window, a year back and ten years ahead, is the grid's own: a day outside it
    // cannot be picked, so the day stored is always the day picked.
    auto task = showSingleDateDialog(this, initial, AppStrings::of(this)(commonTexts::expiry), m_account.clock(), today.addDays(-365),
        today.addDays(3650));
    const std::optional<QDate> chosen = co_await std::move(task);
    // The dialog may have been destroyed while the picker was open, so `self` is tested before any
    // member is used. A dismissed picker leaves the earlier date as it was.
    if (!self || !chosen)
        co_return;
    setExpiryDate(*chosen);
}

// Rebuilds the tiles from scratch, so that the index held by each remove button matches its file's
// place in m_files. Call it after each change to that list.
void TruckDocumentDialog::updateFiles()
{
    const AppTheme& theme = themeOf(this);
    while (QLayoutItem* item = m_fileTilesLayout->takeAt(0)) {
        // Deleted later, not at once, because this often runs inside the click of a remove button
        // that belongs to one of these tiles.
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        // takeAt hands the layout item over to the caller; deleting it does not delete the widget
        // it held.
        delete item;
    }
    // Adds one row. `removable` is the file's index in m_files, or unset for a name without a
    // remove button.
    const auto tile = [&](const QString& name, std::optional<int> removable) {
        auto* row = new QFrame(m_fileTiles);
        row->setObjectName(QStringLiteral("documentFileTile"));
        row->setStyleSheet(QStringLiteral("QFrame#documentFileTile { border: 1px solid %1; border-radius: 8px; }")
                               .arg(cssColor(theme.scheme.outlineVariant)));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(8, 4, 4, 4);
        auto* icon = plainTextLabel(row);
        icon->setPixmap(materialIconOf(materialIcon::insertDriveFile, theme.scheme.primary, 20).pixmap(20, 20));
        layout->addWidget(icon);
        auto* label = plainTextLabel(name, row);
        // With its width ignored, a long file name is cut off at the edge of the tile instead of
        // widening it beyond the form.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        layout->addWidget(label, 1);
        if (removable) {
            auto* remove = new QToolButton(row);
            remove->setObjectName(QStringLiteral("documentRemoveFile"));
            remove->setAutoRaise(true);
            remove->setIcon(materialIconOf(materialIcon::close, theme.scheme.onSurfaceVariant, 18));
            connect(remove, &QToolButton::clicked, this, [this, index = *removable] {
                // A tile waits for its deletion after the list has shrunk, so an index past the
                // end is ignored rather than passed to removeAt. With three files, removing index
                // 0 rebuilds the other two as 0 and 1.
                if (index < m_files.size())
                    m_files.removeAt(index);
                updateFiles();
            });
            layout->addWidget(remove);
        }
        m_fileTilesLayout->addWidget(row);
    };
    // Newly picked files take precedence. An edit without any shows the stored file's name, with
    // no remove button; taking a picked replacement away therefore brings that name back.
    if (!m_files.isEmpty() || !m_document) {
        for (int i = 0; i < m_files.size(); ++i)
            tile(m_files[i].name, i);
    } else if (m_document->fileName) {
        tile(*m_document->fileName, std::nullopt);
    }
    // An empty container is hidden so that it takes no place in the form between the button and
    // what follows.
    m_fileTiles->setVisible(m_fileTilesLayout->count() > 0);
}

// Replaces the current selection with a new one instead of adding to it. Closing the chooser
// without a file, or an AppError, leaves the earlier selection in place.
QCoro::Task<void> TruckDocumentDialog::pickFiles()
{
    QPointer<TruckDocumentDialog> self(this);
    AttachmentPickOptions options;
    // Several files make sense only when adding, where each becomes a document; save sends just
    // one file with an edit.
    options.multiple = !m_document;
    AttachmentChooser chooser = m_account.read(attachmentChooserProvider);
    try {
        QList<PickedAttachmentFile> picked;
        // The documents area's "Attach Files" (drop zone and chooser); without it the chooser alone.
        if (const std::shared_ptr<AttachFilesDialogs> dialogs = m_account.read(attachFilesDialogsPoint)) {
            AttachFilesOptions attach;
            attach.targetName = truckPlate();
            attach.offerLabel = false;
            attach.pick = options;
            QCoro::Task<std::optional<AttachFilesResult>> showing = dialogs->showAttachFilesDialog(this, std::move(chooser), attach);
            std::optional<AttachFilesResult> result = co_await showing;
            // No result means that the attach dialog was dismissed; `picked` then stays empty and
            // the check below ends the task.
            if (result)
                picked = std::move(result->files);
        } else {
            QCoro::Task<QList<PickedAttachmentFile>> choosing = pickAttachmentFiles(std::move(chooser), options);
            picked = co_await choosing;
        }
        if (!self || picked.isEmpty())
            co_return;
        m_files.clear();
        // A new selection starts a new batch. Without the reset, one file picked after a failed
        // batch of five would still count as five, and save would accept it without a title.
        m_batchSize = 0;
        for (const PickedAttachmentFile& file : picked)
            m_files.append({file.name, file.content});
        m_error->hide();
        updateFiles();
    } catch (const AppError& error) {
        if (!self)
            co_return;
        m_error->setText(error.message());
        m_error->show();
    }
}

// Returns an empty string when the truck is not in the list, so the attach dialog is then given no
// name for its target.
QString TruckDocumentDialog::truckPlate() const
{
    for (const Truck& truck : m_account.read(trucksNotifierProvider).trucks()) {
        if (truck.id == m_truckId)
            return truck.plateNumber;
    }
    return {};
}

// The flag keeps save from starting twice, and the disabled buttons show this to the user. Each
// way out of save that leaves the dialog open after this was set must set it back.
void TruckDocumentDialog::setSaving(bool saving)
{
    m_saving = saving;
    m_save->setEnabled(!saving);
    m_cancel->setEnabled(!saving);
    m_progress->setVisible(saving);
}

// Checks the form, collects the values and waits for the editor. The dialog closes only on
// success; after a failure it stays open with the message and the files still to be sent, ready
// for another try.
QCoro::Task<void> TruckDocumentDialog::save()
{
    // While the first save is suspended the event loop goes on, so a second call can arrive here
    // before the first has ended.
    if (m_saving)
        co_return;
    const AppStrings& strings = AppStrings::of(this);
    const TruckDocumentType kind = TruckDocumentType(m_kind->currentData().toInt());
    const bool customMissing = kind == TruckDocumentType::custom && m_customName->text().trimmed().isEmpty();
    // Several new files take their names as titles; one file or an edit needs a title. A retry
    // after a partly failed add keeps the names of the whole batch, however few files are left.
    const int batchSize = std::max(int(m_files.size()), m_batchSize);
    // An edit needs a title whether or not a file was picked, and so does an add with no file or a
    // single one.
    const bool titleMissing = m_title->text().trimmed().isEmpty() && (m_document || batchSize <= 1);
    // Both messages are set each time, so that one left from an earlier try goes away and two
    // missing fields are reported together.
    m_customNameError->setVisible(customMissing);
    m_titleError->setVisible(titleMissing);
    if (customMissing || titleMissing) {
        growToShowMessages(this);
        co_return;
    }
    // The whole selection is checked before anything is sent, so an empty file among several stops
    // the save with none of them stored.
    for (const PickedDocumentFile& file : m_files) {
        if (file.content.isEmpty()) {
            m_error->setText(file.name + strings(TextPair{" is empty.", " е празен."}));
            m_error->show();
            co_return;
        }
    }
    TruckDocumentValues values;
    values.documentType = kind;
    // The name is passed on only for the custom kind, since the hidden field may still hold text
    // from before the kind was changed.
    if (kind == TruckDocumentType::custom)
        values.customTypeName = m_customName->text().trimmed();
    values.title = m_title->text().trimmed();
    values.expirationDate = m_expiryDate;
    // Notes are kept as typed, without trimming; an empty field is passed as unset rather than as
    // an empty string.
    if (!m_notes->toPlainText().isEmpty())
        values.notes = m_notes->toPlainText();
    bool wholeNumber = false;
    // "14" gives 14. An empty field and a number beyond the range of int, such as 99999999999,
    // fail to convert and give 30. The field is read even when no date is set and its row is
    // hidden.
    const int reminder = m_reminder->text().trimmed().toInt(&wholeNumber);
    values.reminderDaysBefore = wholeNumber ? reminder : 30;

    setSaving(true);
    m_error->hide();
    QPointer<TruckDocumentDialog> self(this);
    TruckDocumentEditor& editor = m_account.read(truckDocumentEditorProvider);
    try {
        if (m_document) {
            // Stays unset when no new file was picked, so the editor can tell a change of the
            // details alone from a replacement of the file.
            std::optional<PickedDocumentFile> file;
            if (!m_files.isEmpty())
                file = m_files.first();
            co_await editor.update(*m_document, values, file);
        } else {
            // A named callback: a temporary in the awaited expression is not kept safely.
            std::function<void(const PickedDocumentFile&)> onSaved = [self](const PickedDocumentFile& saved) {
                if (!self)
                    return;
                // A stored file leaves the selection at once, so a retry after a later failure
                // sends only those that remain. The lambda reaches the dialog through `self`
                // because it may be called after the dialog is gone.
                self->m_files.removeIf([&](const PickedDocumentFile& f) { return f.name == saved.name && f.content == saved.content; });
                self->updateFiles();
            };
            // The editor gets its own copy, as m_files shrinks with each saved file while the
            // batch is still running.
            QList<PickedDocumentFile> files = m_files;
            // Remembered before the first file is sent, so that the full size is known should the
            // batch stop halfway.
            m_batchSize = batchSize;
            co_await editor.createForFiles(m_truckId, values, std::move(files), std::move(onSaved), batchSize);
        }
    } catch (const std::exception& error) {
        if (!self)
            co_return;
        const auto* app = dynamic_cast<const AppError*>(&error);
        m_error->setText(strings(TextPair{"Error: ", "Грешка: "}) + (app ? app->message() : QString::fromUtf8(error.what())));
        m_error->show();
        setSaving(false);
        co_return;
    }
    if (!self)
        co_return;
    setSaving(false);
    accept();
}

} // namespace quorvane

namespace quorvane {

// Opens the dialog and waits for it to close. The answer is true after a successful save and unset
// after anything else; false is not returned. `account` is held by reference and must outlive the
// dialog.
QCoro::Task<std::optional<bool>> showTruckDocumentDialog(QWidget* context, ProviderContainer& account, QString truckId,
    std::optional<TruckDocument> document, std::optional<QString> initialCustomName)
{
    auto* dialog = new TruckDocumentDialog(account, std::move(truckId), std::move(document), std::move(initialCustomName), context);
    // The dialog deletes itself when it closes, so the code after the wait uses only the result
    // and not the pointer.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto shown = openAndAwait(dialog);
    const int result = co_await std::move(shown);
    if (result == QDialog::Accepted)
        co_return true;
    co_return std::nullopt;
}

} // namespace quorvane
