/*
 * Edits the name and colour of one folder, creating a new one when it was opened without a folder.
 * The constructor lays out the field, the swatches and the buttons; pickColor() then holds the
 * chosen colour in m_color and redraws the swatches from it. save() checks the name, locks the
 * buttons and starts saveBody(), which awaits the folder state and either accepts the dialog or
 * unlocks it and shows the failure. The folder state is held by reference and must outlive the
 * dialog.
 */
#include "gps/dashboard/GpsFolderDialog.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "gps/dashboard/GpsDashboardVehicles.h"
#include "gps/dashboard/GpsFolderPanelTexts.h"
#include "gps/folders/GpsFolderGroups.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr TextPair kNewFolder{"New Folder", "Нова папка"};
constexpr TextPair kEditFolder{"Edit Folder", "Редактиране на папка"};
constexpr TextPair kFolderName{"Folder Name", "Име на папката"};
constexpr TextPair kFolderNameHint{"Enter folder name", "Въведете име на папката"};
constexpr TextPair kFolderNameMissing{"Please enter a folder name", "Моля, въведете име на папката"};
constexpr TextPair kFolderColor{"Folder Color", "Цвят на папката"};

} // namespace

// Whether m_folder has a value decides the title, the label of the save button and, in saveBody(),
// between updating and creating.
GpsFolderDialog::GpsFolderDialog(GpsFolderGroupsNotifier& folders, std::optional<GpsFolder> folder, QWidget* parent)
    : QDialog(parent), m_folders(folders), m_folder(std::move(folder))
{
    setObjectName(u"gpsFolderDialog"_s);
    const AppStrings& s = AppStrings::of(parent);
    setWindowTitle(s(m_folder ? kEditFolder : kNewFolder));
    setMinimumWidth(400);
    auto* column = new QVBoxLayout(this);
    auto* title = plainTextLabel(windowTitle(), u"gpsFolderDialogTitle"_s, this);
    title->setStyleSheet(u"font-size: 18px; font-weight: 600;"_s);
    column->addWidget(title);
    column->addWidget(plainTextLabel(s(kFolderName), this));
    m_name = new QLineEdit(this);
    m_name->setObjectName(u"gpsFolderName"_s);
    m_name->setPlaceholderText(s(kFolderNameHint));
    m_nameIcon = m_name->addAction(QIcon(), QLineEdit::LeadingPosition);
    m_name->setText(m_folder ? m_folder->name : QString());
    column->addWidget(m_name);
    m_error = plainTextLabel(QString(), u"gpsFolderNameError"_s, this);
    m_error->hide();
    column->addWidget(m_error);
    column->addWidget(plainTextLabel(s(kFolderColor), this));
    auto* swatches = new QHBoxLayout();
    // Each swatch carries its colour twice: in the click handler, for pickColor(), and as the
    // "swatchColor" property, which pickColor() reads back to find the picked one. No colour is an
    // empty property.
    const auto swatch = [&](const QString& name, std::optional<QString> color) {
        auto* button = new QToolButton(this);
        button->setObjectName(name);
        button->setFixedSize(36, 36);
        button->setIconSize(QSize(20, 20));
        button->setProperty("swatchColor", color.value_or(QString()));
        connect(button, &QToolButton::clicked, this, [this, color] { pickColor(color); });
        m_swatches.append(button);
        swatches->addWidget(button);
    };
    swatch(u"gpsFolderColorNone"_s, std::nullopt);
    // The leading # is dropped from the object name: "#EF4444" becomes "gpsFolderColor-EF4444".
    for (const char* color : kColors)
        swatch(u"gpsFolderColor-"_s + QString::fromLatin1(color).mid(1), QString::fromLatin1(color));
    swatches->addStretch(1);
    column->addLayout(swatches);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    m_cancel = variantButton(u"gpsFolderCancel"_s, s(commonTexts::cancel), "text", this);
    m_save = variantButton(u"gpsFolderSave"_s, s(m_folder ? commonTexts::save : commonTexts::create), "filled", this);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    column->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &GpsFolderDialog::save);
    // A stored "#ef4444" is raised to "#EF4444", since pickColor() compares texts exactly and the
    // palette is in capitals. A missing or empty colour selects the "none" swatch.
    std::optional<QString> initial;
    if (m_folder && m_folder->color && !m_folder->color->isEmpty())
        initial = m_folder->color->toUpper();
    // Runs after all the swatches exist, because it styles only those already in m_swatches.
    pickColor(initial);
    recolour();
    m_name->setFocus();
}

void GpsFolderDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // The dialog stays open across a switch of theme: its icon, error and picked swatch follow it.
    if (event->type() == QEvent::PaletteChange && m_nameIcon) {
        recolour();
        // Picking the current colour again changes no choice; it only restyles the swatches with
        // the new theme.
        pickColor(m_color);
    }
}

void GpsFolderDialog::recolour()
{
    const AppTheme& theme = themeOf(this);
    m_nameIcon->setIcon(materialIconOf(materialIcon::folder, theme.scheme.onSurfaceVariant, 18));
    setStyleSheetIfChanged(m_error, u"color: "_s + cssColor(theme.scheme.error) + u';');
}

// The one place that sets m_color. All swatches are restyled each time, so the one picked before
// loses its thick border and tick.
void GpsFolderDialog::pickColor(std::optional<QString> color)
{
    m_color = std::move(color);
    const AppTheme& theme = themeOf(this);
    for (QToolButton* button : m_swatches) {
        const QString value = button->property("swatchColor").toString();
        // A folder colour outside the palette matches no swatch, so none is marked, yet m_color
        // keeps it and a save writes it back.
        const bool picked = value == m_color.value_or(QString());
        // No colour: a transparent square with a grey no-entry sign; a palette colour is outlined in
        // itself and ticked in white when picked.
        const QColor grey = QColor::fromRgba(0xFF9E9E9E);
        const QColor colour = value.isEmpty() ? grey : parseFolderColor(value);
        const QString fill = value.isEmpty() ? u"transparent"_s : cssColor(colour);
        const QString border = picked ? u"3px solid "_s + cssColor(theme.scheme.primary) : u"1px solid "_s + cssColor(colour);
        // The style's sizes leave the border out: the square stays 36 px with either border.
        const int inner = 36 - 2 * (picked ? 3 : 1);
        button->setStyleSheet(u"QToolButton { background: %1; border: %2; border-radius: 6px; padding: 0px; min-width: %3px; "
                              u"max-width: %3px; min-height: %3px; max-height: %3px; }"_s.arg(fill, border, QString::number(inner)));
        const QColor mark = value.isEmpty() ? grey : QColor(Qt::white);
        const char16_t glyph = value.isEmpty() ? materialIcon::block : materialIcon::check;
        // The no-entry sign is shown whether picked or not, as a transparent square would
        // otherwise say nothing; a palette colour has an icon only while picked.
        button->setIcon(value.isEmpty() || picked ? materialIconOf(glyph, mark, 20) : QIcon());
        button->setProperty("swatchBorder", border);
        button->setChecked(picked);
    }
}

void GpsFolderDialog::save()
{
    // Trimmed first, so a name of spaces alone is refused like an empty one and outer spaces are
    // not saved.
    const QString name = m_name->text().trimmed();
    const AppStrings& s = AppStrings::of(this);
    if (name.isEmpty()) {
        m_error->setText(s(kFolderNameMissing));
        m_error->show();
        return;
    }
    m_error->hide();
    // Both buttons stay off until saveBody() has its answer, so a second click cannot start
    // another save meanwhile.
    m_save->setEnabled(false);
    m_cancel->setEnabled(false);
    startOwnedTask(this, u"gpsFolderSave"_s, [this, name] { return saveBody(name); });
}

QCoro::Task<void> GpsFolderDialog::saveBody(QString name)
{
    // The dialog may be deleted while the save is awaited; the pointer then turns null, and no
    // member may be touched after that.
    QPointer<GpsFolderDialog> self(this);
    std::exception_ptr failure;
    try {
        if (m_folder) {
            // A copy is changed, so fields other than name and colour go back as they came, and
            // m_folder stays as it was if the save fails.
            GpsFolder changed = *m_folder;
            changed.name = name;
            changed.color = m_color;
            auto updating = m_folders.updateFolder(std::move(changed));
            co_await std::move(updating);
        } else {
            auto creating = m_folders.createFolder(name, m_color);
            co_await std::move(creating);
        }
    } catch (...) {
        // Only kept here: the check that the dialog still exists has to come before anything is
        // shown.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    m_save->setEnabled(true);
    m_cancel->setEnabled(true);
    // Success closes the dialog; on failure it stays open with the typed name and colour, ready
    // for another try.
    if (!failure) {
        accept();
        co_return;
    }
    if (MessageHost* host = MessageHost::of(this))
        host->showMessage(AppStrings::of(this)(commonTexts::errorPrefix) + failureText(failure), MessageHost::Tone::error);
}

} // namespace quorvane
