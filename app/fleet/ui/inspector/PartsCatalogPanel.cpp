/*
 * Shows the catalog of parts and services next to the vehicle model and keeps one selection in
 * step between the list, the model and the card below it. Clicks in the list, taps on the model
 * and the clear button go through selectEntry, which stores the choice, redraws and then tells the
 * owner. New data arrives through setInputs, which looks the selection up again. Full screen opens
 * a second panel on the same inputs that reports its choices back to this one. The dialog for a
 * new entry saves in a coroutine and keeps its entry id when an unchanged form is sent again.
 */
#include "fleet/ui/inspector/PartsCatalogPanel.h"

#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "fleet/inspector/InspectorCatalog.h"
#include "fleet/inspector/InspectorTexts.h"
#include "fleet/inspector/VehicleMesh.h"
#include "fleet/ui/inspector/VehicleModelView.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QUuid>

#include <exception>
#include <functional>
#include <typeinfo>

namespace quorvane {

using namespace Qt::StringLiterals;

namespace {

// Compared with the width of the panel, not of the window: 799 stacks the columns, 800 puts them
// side by side.
constexpr int kNarrowBelow = 800;

Language panelLanguage(const QWidget* widget)
{
    return AppStrings::of(widget).language();
}

// The English wording is itself what the translation is looked up by, so a literal changed here
// has to be changed in the texts as well.
QString panelText(const QWidget* widget, const QString& english)
{
    return inspectorText(panelLanguage(widget), english);
}

QLabel* catalogMutedLabel(const QString& name, QWidget* parent)
{
    auto* label = plainTextLabel(parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    // Keeps Qt from guessing a format, so markup in a text would be shown as typed.
    label->setTextFormat(Qt::PlainText);
    label->setProperty("textRole", u"muted"_s);
    return label;
}

} // namespace

PartsCatalogPanel::PartsCatalogPanel(PartsCatalogPanelInputs inputs, QWidget* parent)
    : QWidget(parent), m_inputs(std::move(inputs))
{
    setObjectName(m_inputs.fullScreen ? u"partsCatalogPanelFullScreen"_s : u"partsCatalogPanel"_s);
    // Set directly and not through selectEntry: the child widgets do not exist yet, and the owner
    // need not be told of a choice it passed in. An id that is not among the visible entries
    // leaves nothing selected.
    if (m_inputs.initialEntryId) {
        for (const VehicleComponentCatalogEntry& e : visibleEntries()) {
            if (e.id == *m_inputs.initialEntryId) {
                m_selected = e;
                break;
            }
        }
    }
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(8);
    // The full-screen copy gets no such button, so it cannot open another copy of itself;
    // retranslate tests the pointer for that reason.
    if (!m_inputs.fullScreen) {
        m_fullScreenButton = variantButton(u"inspectorFullScreen"_s, QString(), "text", this);
        m_fullScreenButton->setIcon(materialIconOf(materialIcon::fullscreen, themeOf(this).scheme.primary, 18));
        outer->addWidget(m_fullScreenButton, 0, Qt::AlignRight);
        connect(m_fullScreenButton, &QPushButton::clicked, this, &PartsCatalogPanel::openFullScreen);
    }
    // Stays empty until relayout, which adds both columns in the order the width asks for.
    m_body = new QBoxLayout(QBoxLayout::LeftToRight);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(24);
    outer->addLayout(m_body);

    m_catalogColumn = new QWidget(this);
    m_catalogColumn->setObjectName(u"inspectorCatalogColumn"_s);
    auto* catalog = new QVBoxLayout(m_catalogColumn);
    catalog->setContentsMargins(0, 0, 0, 0);
    catalog->setSpacing(8);
    m_catalogTitle = plainTextLabel(m_catalogColumn);
    m_catalogTitle->setProperty("textRole", u"title"_s);
    catalog->addWidget(m_catalogTitle);
    m_searchField = new QLineEdit(m_catalogColumn);
    m_searchField->setObjectName(u"inspectorSearch"_s);
    m_searchField->addAction(materialIconOf(materialIcon::search, themeOf(this).scheme.onSurfaceVariant, 18),
        QLineEdit::LeadingPosition);
    catalog->addWidget(m_searchField);
    // The search is stored trimmed and in lower case, so a field with only spaces counts as no
    // search.
    connect(m_searchField, &QLineEdit::textChanged, this, [this](const QString& value) {
        m_search = value.trimmed().toLower();
        refreshList();
    });
    m_systemLabel = plainTextLabel(m_catalogColumn);
    catalog->addWidget(m_systemLabel);
    m_system = new QComboBox(m_catalogColumn);
    m_system->setObjectName(u"inspectorSystem"_s);
    catalog->addWidget(m_system);
    // Only a choice by the user emits activated, so refreshGroups can set the index without coming
    // back here. The group is read from the item data because the visible label changes with the
    // language.
    connect(m_system, &QComboBox::activated, this, [this](int index) {
        const QString group = m_system->itemData(index).toString();
        m_group = group.isEmpty() ? u"all"_s : group;
        refreshList();
    });
    m_list = new QListWidget(m_catalogColumn);
    m_list->setObjectName(u"inspectorCatalogList"_s);
    m_list->setUniformItemSizes(false);
    m_list->setWordWrap(true);
    catalog->addWidget(m_list, 1);
    m_empty = catalogMutedLabel(u"inspectorCatalogEmpty"_s, m_catalogColumn);
    m_empty->setAlignment(Qt::AlignCenter);
    catalog->addWidget(m_empty, 1);
    // The item carries only the id, and the entry is looked up among the current ones. If it is no
    // longer there, the click has no effect.
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const QString id = item->data(Qt::UserRole).toString();
        for (const VehicleComponentCatalogEntry& e : visibleEntries()) {
            if (e.id == id) {
                // This rebuilds the list and deletes the clicked item, which is why the id was
                // copied first and nothing touches the item afterwards.
                selectEntry(e, true);
                return;
            }
        }
    });
    m_add = variantButton(u"inspectorAddEntry"_s, QString(), "outlined", m_catalogColumn);
    m_add->setIcon(materialIconOf(materialIcon::add, themeOf(this).scheme.primary, 18));
    catalog->addWidget(m_add);
    // The panel does not open the dialog for a new entry itself; the owner does, and hands the
    // enlarged catalog back through setInputs.
    connect(m_add, &QPushButton::clicked, this, [this] {
        if (m_inputs.onAdd)
            m_inputs.onAdd();
    });

    m_viewColumn = new QWidget(this);
    m_viewColumn->setObjectName(u"inspectorViewColumn"_s);
    auto* viewColumn = new QVBoxLayout(m_viewColumn);
    viewColumn->setContentsMargins(0, 0, 0, 0);
    viewColumn->setSpacing(12);
    m_view = new VehicleModelView(m_inputs.isTrailer, m_viewColumn);
    viewColumn->addWidget(m_view);
    // A tap takes the same way as a click in the list once its targets are matched to an entry.
    connect(m_view, &VehicleModelView::targetsTapped, this, &PartsCatalogPanel::pickByTargets);
    auto* card = new QFrame(m_viewColumn);
    card->setObjectName(u"inspectorSelectionCard"_s);
    m_card = card;
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(14, 14, 14, 14);
    cardColumn->setSpacing(12);
    auto* cardRow = new QHBoxLayout;
    cardRow->setSpacing(10);
    m_selectionIcon = plainTextLabel(card);
    m_selectionIcon->setFont(materialIconFont(22));
    cardRow->addWidget(m_selectionIcon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_selectionTitle = plainTextLabel(card);
    m_selectionTitle->setObjectName(u"inspectorSelectionTitle"_s);
    m_selectionTitle->setTextFormat(Qt::PlainText);
    m_selectionTitle->setWordWrap(true);
    m_selectionHint = catalogMutedLabel(u"inspectorSelectionHint"_s, card);
    texts->addWidget(m_selectionTitle);
    texts->addWidget(m_selectionHint);
    cardRow->addLayout(texts, 1);
    m_clear = iconToolButton(u"inspectorClearSelection"_s, materialIcon::close, themeOf(this).scheme.onSurfaceVariant,
        QString(), card);
    cardRow->addWidget(m_clear, 0, Qt::AlignTop);
    connect(m_clear, &QToolButton::clicked, this, [this] { selectEntry(std::nullopt); });
    cardColumn->addLayout(cardRow);
    m_record = variantButton(u"inspectorRecordService"_s, QString(), "filled", card);
    m_record->setIcon(materialIconOf(materialIcon::taskAlt, themeOf(this).scheme.onPrimary, 18));
    cardColumn->addWidget(m_record, 0, Qt::AlignLeft);
    // Both conditions are tested again here, although the button is hidden when either fails.
    connect(m_record, &QPushButton::clicked, this, [this] {
        if (m_inputs.onRecordService && m_selected)
            m_inputs.onRecordService(*m_selected);
    });
    viewColumn->addWidget(card);
    viewColumn->addStretch(1);

    // Needs all widgets above: relayout places the columns, retranslate fills in the texts left
    // empty so far together with the groups, the list and the card, and the model gets the initial
    // selection last.
    relayout();
    retranslate();
    m_view->setSelectedEntry(m_selected);
}

PartsCatalogPanel::~PartsCatalogPanel() = default;

void PartsCatalogPanel::setInputs(PartsCatalogPanelInputs inputs)
{
    // Compared before the move below overwrites the old inputs.
    const bool kindChanged = inputs.isTrailer != m_inputs.isTrailer;
    // The flag decided the object name and the full-screen button at construction, so a later
    // value from the owner is ignored.
    inputs.fullScreen = m_inputs.fullScreen;
    m_inputs = std::move(inputs);
    m_view->setTrailer(m_inputs.isTrailer);
    if (kindChanged) {
        // A selection does not carry over from truck to trailer or back, even if both have an
        // entry with the same id.
        m_selected.reset();
    } else if (m_selected) {
        // The stored entry is a copy, so it is replaced by the reloaded one with the same id; a
        // changed name then shows on the card. An entry that has gone clears the selection.
        const QList<VehicleComponentCatalogEntry> visible = visibleEntries();
        const auto found = std::find_if(visible.begin(), visible.end(),
            [this](const VehicleComponentCatalogEntry& e) { return e.id == m_selected->id; });
        if (found == visible.end())
            m_selected.reset();
        else
            m_selected = *found;
    }
    // From here on the widgets are redrawn from the new inputs. onEntrySelected is not called, so
    // the owner gets no notice when the selection was dropped above.
    m_view->setSelectedEntry(m_selected);
    refreshGroups();
    refreshList();
    refreshSelection();
    // The company entries reloaded after an add reach the full-screen copy as well.
    if (m_fullScreenInner)
        m_fullScreenInner->setInputs(fullScreenInputs());
}

// Worked out afresh on each call, so there is no cached list to renew when the inputs change.
QList<VehicleComponentCatalogEntry> PartsCatalogPanel::visibleEntries() const
{
    return visibleCatalogEntries(m_inputs.isTrailer, m_inputs.companyEntries);
}

// Narrows the visible entries by system and search for the list only. Selections are looked up in
// visibleEntries, so an entry stays selected while a filter hides it.
QList<VehicleComponentCatalogEntry> PartsCatalogPanel::listedEntries() const
{
    return filterCatalogEntries(visibleEntries(), m_group, m_search, panelLanguage(this));
}

// Every choice by the user ends here; nullopt clears the selection. m_selected is set first
// because both refreshes read it, and the owner is called after them, when the panel already shows
// the new state.
void PartsCatalogPanel::selectEntry(const std::optional<VehicleComponentCatalogEntry>& entry, bool scrollIntoView)
{
    m_selected = entry;
    m_view->setSelectedEntry(entry);
    refreshList();
    refreshSelection();
    if (m_inputs.onEntrySelected)
        m_inputs.onEntrySelected(entry);
    // In the narrow layout the model stands above the catalog and may be scrolled out of view when
    // an entry is clicked.
    if (scrollIntoView && m_narrow) {
        m_searchField->clearFocus();
        // Put off until the current event has been handled. By then the panel may be hidden, and
        // then nothing scrolls.
        QTimer::singleShot(0, this, [self = QPointer<PartsCatalogPanel>(this)] {
            if (!self || !self->isVisible())
                return;
            // Looks upwards for the nearest scroll area, which belongs to the surroundings and not
            // to this panel. Without one nothing happens.
            for (QWidget* w = self->parentWidget(); w; w = w->parentWidget()) {
                if (auto* scroll = qobject_cast<QScrollArea*>(w)) {
                    scroll->ensureWidgetVisible(self->m_viewColumn, 0, 0);
                    return;
                }
            }
        });
    }
}

// Targets that match no entry leave the selection as it was. No scrolling is asked for, since the
// tap was on the model itself.
void PartsCatalogPanel::pickByTargets(const QSet<QString>& targets)
{
    if (const std::optional<VehicleComponentCatalogEntry> entry = entryForTappedTargets(visibleEntries(), targets))
        selectEntry(entry);
}

void PartsCatalogPanel::refreshGroups()
{
    const Language language = panelLanguage(this);
    // Clearing and refilling moves the current index; the blocker keeps those steps from being
    // signalled as changes.
    const QSignalBlocker blocker(m_system);
    m_system->clear();
    m_system->addItem(inspectorText(language, u"All systems"_s), u"all"_s);
    for (const QString& group : catalogGroupChoices(visibleEntries()))
        m_system->addItem(catalogGroupLabel(language, group), group);
    const int index = m_system->findData(m_group);
    m_system->setCurrentIndex(index < 0 ? 0 : index);
}

// Rebuilds all rows, since labels, icons and the choice of entries depend on language, theme,
// inputs, filter and selection.
void PartsCatalogPanel::refreshList()
{
    const Language language = panelLanguage(this);
    const ColorScheme& scheme = themeOf(this).scheme;
    const QList<VehicleComponentCatalogEntry> listed = listedEntries();
    const QSignalBlocker blocker(m_list);
    m_list->clear();
    for (const VehicleComponentCatalogEntry& e : listed) {
        QString label = catalogEntryLabel(language, e);
        // A row gets at most one note, and the missing geometry comes first: a custom entry
        // without targets reads "Not shown on model", not "Custom".
        if (e.modelTargets.isEmpty())
            label += u'\n' + inspectorText(language, u"Not shown on model"_s);
        else if (e.isCustom)
            label += u'\n' + inspectorText(language, u"Custom · linked assembly"_s);
        // Service is tested before custom, so a custom service gets the service icon.
        auto* item = new QListWidgetItem(
            materialIconOf(e.isService ? materialIcon::build : e.isCustom ? materialIcon::extension : materialIcon::settings, scheme.onSurfaceVariant, 18), label);
        item->setData(Qt::UserRole, e.id);
        m_list->addItem(item);
        // Clearing the list also lost its selection, so the mark is set again by id.
        if (m_selected && m_selected->id == e.id) {
            item->setSelected(true);
            m_list->setCurrentItem(item);
        }
    }
    // The list and the "no matching items" text take the same place, one of them at a time.
    m_list->setVisible(!listed.isEmpty());
    m_empty->setVisible(listed.isEmpty());
}

void PartsCatalogPanel::refreshSelection()
{
    const Language language = panelLanguage(this);
    m_selectionIcon->setText(QString(QChar(m_selected && m_selected->isService ? materialIcon::build : materialIcon::touchApp)));
    m_selectionTitle->setText(
        m_selected ? catalogEntryLabel(language, *m_selected) : inspectorText(language, u"Select a component"_s));
    QString hint;
    // Three cases: nothing selected, an entry the model can highlight, and an entry without
    // geometry, where the text explains why nothing lights up.
    if (!m_selected)
        hint = u"Choose from the catalog or tap the vehicle."_s;
    else if (!m_selected->modelTargets.isEmpty())
        hint = u"Highlighted in amber. Selection does not record a service or indicate vehicle condition."_s;
    else
        hint = u"This item has no model geometry. You can still use it in a report or service record."_s;
    m_selectionHint->setText(inspectorText(language, hint));
    m_clear->setVisible(m_selected.has_value());
    // Recording needs an owner that handles it as well as an entry. The add button, in contrast,
    // stays visible and is only disabled without a handler.
    m_record->setVisible(m_inputs.onRecordService && m_selected);
    m_add->setEnabled(bool(m_inputs.onAdd));
}

void PartsCatalogPanel::retranslate()
{
    // The theme of the window around is read again here: a language change also follows a move
    // into another scope.
    const ColorScheme& scheme = themeOf(this).scheme;
    setStyleSheetIfChanged(m_card,
        u"QFrame#inspectorSelectionCard { border-radius: 12px; background: %1; }"_s.arg(cssColor(scheme.surfaceVariant)));
    m_selectionIcon->setStyleSheet(u"color: %1;"_s.arg(cssColor(scheme.primary)));
    m_catalogTitle->setText(panelText(this, u"Parts & services"_s));
    m_searchField->setPlaceholderText(panelText(this, u"Find a part or service"_s));
    m_systemLabel->setText(panelText(this, u"System"_s));
    m_empty->setText(panelText(this, u"No matching items. Add a custom entry."_s));
    m_add->setText(panelText(this, u"Add part / service"_s));
    m_clear->setToolTip(panelText(this, u"Clear selection"_s));
    // A label given by the owner is shown as it is, without translation here.
    m_record->setText(m_inputs.recordServiceLabel.isEmpty() ? panelText(this, u"Record service"_s) : m_inputs.recordServiceLabel);
    if (m_fullScreenButton)
        m_fullScreenButton->setText(panelText(this, u"Full screen"_s));
    // The combo box, the rows and the card hold finished texts in the old language, so all three
    // are built again.
    refreshGroups();
    refreshList();
    refreshSelection();
}

void PartsCatalogPanel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The style sheets set in retranslate raise style events and not language events, so this does
    // not call itself again.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void PartsCatalogPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void PartsCatalogPanel::relayout()
{
    const bool narrow = width() < kNarrowBelow;
    // Most resizes stay on one side of the limit and end here. The count lets the first call
    // through, when the layout is still empty and m_narrow may already have the right value.
    if (narrow == m_narrow && m_body->count() > 0)
        return;
    m_narrow = narrow;
    // The two layouts differ in order, stretch and alignment, so the columns are taken out and
    // added anew. On the first call they are not in the layout yet and removing them does nothing.
    m_body->removeWidget(m_catalogColumn);
    m_body->removeWidget(m_viewColumn);
    if (narrow) {
        m_body->setDirection(QBoxLayout::TopToBottom);
        m_body->setSpacing(20);
        // Undoes the fixed width of the wide layout; otherwise the column would stay 270 wide
        // after the window shrinks.
        m_catalogColumn->setMinimumWidth(0);
        m_catalogColumn->setMaximumWidth(QWIDGETSIZE_MAX);
        m_catalogColumn->setFixedHeight(470);
        // The model comes first here, with the catalog below it at a fixed height.
        m_body->addWidget(m_viewColumn);
        m_body->addWidget(m_catalogColumn);
    } else {
        m_body->setDirection(QBoxLayout::LeftToRight);
        m_body->setSpacing(24);
        m_catalogColumn->setFixedSize(270, 680);
        // The catalog keeps its size at the top and the model takes the rest: in a panel 1000 wide
        // that is 1000 - 270 - 24 = 706.
        m_body->addWidget(m_catalogColumn, 0, Qt::AlignTop);
        m_body->addWidget(m_viewColumn, 1);
    }
}

void PartsCatalogPanel::openFullScreen()
{
    // One full-screen dialog at a time.
    if (m_fullScreen)
        return;
    auto* dialog = new QDialog(window());
    dialog->setObjectName(u"inspectorFullScreenDialog"_s);
    // Closing deletes the dialog and with it the inner panel.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(panelText(this, u"Vehicle inspector"_s));
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 8, 8, 0);
    auto* close = iconToolButton(u"inspectorFullScreenClose"_s, materialIcon::close, themeOf(this).scheme.onSurface,
        QString(), dialog);
    auto* title = plainTextLabel(panelText(this, u"Vehicle inspector"_s), dialog);
    title->setProperty("textRole", u"title"_s);
    bar->addWidget(close);
    bar->addWidget(title, 1);
    column->addLayout(bar);
    auto* scroll = new QScrollArea(dialog);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(16, 16, 16, 16);
    PartsCatalogPanelInputs inputs = fullScreenInputs();
    // Replaces the initial entry this panel was built with, so the copy starts from what is
    // selected now.
    inputs.initialEntryId = m_selected ? std::optional(m_selected->id) : std::nullopt;
    auto* inner = new PartsCatalogPanel(inputs, body);
    bodyColumn->addWidget(inner);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
    connect(close, &QToolButton::clicked, dialog, &QDialog::accept);
    m_fullScreen = dialog;
    dialog->setWindowState(Qt::WindowFullScreen);
    // Kept so that setInputs can pass later changes on to the open copy.
    m_fullScreenInner = inner;
    // Returns at once; the dialog runs on in the normal event loop.
    dialog->open();
}

PartsCatalogPanelInputs PartsCatalogPanel::fullScreenInputs() const
{
    // A copy of the inputs, so the add and record handlers of the owner work from full screen too.
    PartsCatalogPanelInputs inputs = m_inputs;
    inputs.fullScreen = true;
    // Replaces the owner's callback: a choice in the copy goes to selectEntry of this panel, which
    // then tells the owner, so the owner hears of it once. This panel does not send choices back
    // to the copy, so the two cannot call each other in a loop. The guarded pointer covers a panel
    // deleted before the copy.
    inputs.onEntrySelected = [self = QPointer<const PartsCatalogPanel>(this)](
                                 const std::optional<VehicleComponentCatalogEntry>& e) {
        if (self)
            const_cast<PartsCatalogPanel*>(self.data())->selectEntry(e);
    };
    return inputs;
}

// ---------------------------------------------------------------------------------------------

CatalogEntryDialog::CatalogEntryDialog(VehicleInspectionRepository& repository, InspectedVehicle vehicle, QWidget* parent)
    : QDialog(parent), m_repository(repository), m_vehicle(std::move(vehicle)),
      m_entryId(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    setObjectName(u"catalogEntryDialog"_s);
    const Language language = AppStrings::of(parent).language();
    const auto t = [language](const QString& english) { return inspectorText(language, english); };
    setWindowTitle(t(u"Add part or service"_s));
    auto* column = new QVBoxLayout(this);
    column->setSpacing(12);
    auto* title = plainTextLabel(t(u"Add part or service"_s), this);
    title->setProperty("textRole", u"title"_s);
    column->addWidget(title);
    auto* intro = catalogMutedLabel(u"catalogEntryIntro"_s, this);
    intro->setText(t(u"Saved in your company catalog and available to the fleet team and drivers."_s));
    column->addWidget(intro);
    m_name = new QLineEdit(this);
    m_name->setObjectName(u"catalogEntryName"_s);
    m_name->setPlaceholderText(t(u"Name"_s));
    // The field itself stops at 120 characters, for pasted text as well.
    m_name->setMaxLength(120);
    column->addWidget(m_name);
    m_nameError = errorTextLine(u"catalogEntryNameError"_s, this);
    m_nameError->setText(t(u"Enter a name"_s));
    column->addWidget(m_nameError);
    m_service = new QCheckBox(t(u"Service / inspection"_s), this);
    m_service->setObjectName(u"catalogEntryService"_s);
    column->addWidget(m_service);
    column->addWidget(plainTextLabel(t(u"Vehicle type"_s), this));
    m_kind = new QComboBox(this);
    m_kind->setObjectName(u"catalogEntryKind"_s);
    // The item data holds the value that is saved, apart from the translated label. "both" comes
    // first and is therefore the default.
    m_kind->addItem(t(u"Truck & trailer"_s), u"both"_s);
    m_kind->addItem(t(u"Truck"_s), u"truck"_s);
    m_kind->addItem(t(u"Trailer"_s), u"trailer"_s);
    column->addWidget(m_kind);
    connect(m_kind, &QComboBox::activated, this, [this] { refreshAssemblies(); });
    column->addWidget(plainTextLabel(t(u"Optional model assembly"_s), this));
    m_assembly = new QComboBox(this);
    m_assembly->setObjectName(u"catalogEntryAssembly"_s);
    column->addWidget(m_assembly);
    m_failed = errorTextLabel(u"catalogEntryFailed"_s, this);
    m_failed->setText(t(u"Could not save. Check your connection and try again."_s));
    column->addWidget(m_failed);
    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    m_cancel = variantButton(u"catalogEntryCancel"_s, t(u"Cancel"_s), "text", this);
    m_save = variantButton(u"catalogEntrySave"_s, t(u"Add to catalog"_s), "filled", this);
    footer->addWidget(m_cancel);
    footer->addWidget(m_save);
    column->addLayout(footer);
    connect(m_cancel, &QPushButton::clicked, this, &CatalogEntryDialog::reject);
    // save is a coroutine, so the click returns while the repository is still working.
    connect(m_save, &QPushButton::clicked, this, [this] { startOwnedTask(this, u"saveCatalogEntry"_s, [this] { return save(); }); });
    setMinimumWidth(440);
    // Reads the vehicle type and fills the assembly box, so both boxes must exist by now.
    refreshAssemblies();
}

CatalogEntryDialog::~CatalogEntryDialog() = default;

// accept does not pass through here, so a finished save closes the dialog in any case.
void CatalogEntryDialog::reject()
{
    // The back action, Escape and a tap outside wait while the entry is being saved.
    if (!m_saving)
        QDialog::reject();
}

void CatalogEntryDialog::refreshAssemblies()
{
    // The choices depend on the vehicle type. An assembly picked earlier is dropped and the first
    // choice is selected again.
    m_assembly->clear();
    for (const ModelAssemblyChoice& choice :
        modelAssemblyChoices(AppStrings::of(this).language(), m_kind->currentData().toString()))
        m_assembly->addItem(choice.label, choice.target);
    m_assembly->setCurrentIndex(0);
}

void CatalogEntryDialog::setSaving(bool saving)
{
    // The flag holds back reject and a second save; disabling the fields keeps the form as it was
    // sent.
    m_saving = saving;
    for (QWidget* w : std::initializer_list<QWidget*>{m_name, m_service, m_kind, m_assembly, m_cancel, m_save})
        w->setEnabled(!saving);
    const Language language = AppStrings::of(this).language();
    m_save->setText(inspectorText(language, saving ? u"Saving…"_s : u"Add to catalog"_s));
}

QCoro::Task<void> CatalogEntryDialog::save()
{
    const QString name = m_name->text().trimmed();
    // Set on each attempt, so the message also goes away once a name has been entered.
    m_nameError->setVisible(name.isEmpty());
    // Ends before anything is changed, both for a name of only spaces and for a second start
    // during a save.
    if (name.isEmpty() || m_saving)
        co_return;
    setSaving(true);
    const bool isService = m_service->isChecked();
    QString kind = m_kind->currentData().toString();
    if (kind.isEmpty())
        kind = u"both"_s;
    const QString target = m_assembly->currentData().toString();
    // Condenses the form into one number, to tell a repeated attempt from a new entry.
    std::size_t fingerprint = qHash(name);
    fingerprint = qHashMulti(fingerprint, isService, kind, target);
    // After a failed save the same form goes out again under the same id, so a first attempt that
    // did arrive can be recognised as the same entry. "Filter" sent twice keeps its id; changed to
    // "Oil filter" it gets a new one. The first attempt has no fingerprint yet and uses the id
    // made with the dialog.
    if (m_fingerprint && *m_fingerprint != fingerprint)
        m_entryId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_fingerprint = fingerprint;
    QSet<QString> targets;
    if (!target.isEmpty())
        targets.insert(target);
    // The dialog can be destroyed while the save is awaited, so members may be used again only
    // after the check of this pointer.
    QPointer<CatalogEntryDialog> self(this);
    bool saved = false;
    // A failure ends here and not in the caller, so the code below runs in both cases and can
    // unlock the form. Only the type of the error is logged, not its message.
    try {
        auto saving = m_repository.saveCustomEntry(m_vehicle.companyId, kind, name, m_entryId, isService, targets);
        co_await std::move(saving);
        saved = true;
    } catch (const std::exception& error) {
        qWarning().noquote() << "Vehicle component save failed:" << typeid(error).name();
    }
    if (!self)
        co_return;
    // Unlocks the form before the outcome is handled, so after a failure the entries are still
    // there and can be sent again.
    setSaving(false);
    if (saved) {
        accept();
    } else {
        m_failed->show();
    }
}

} // namespace quorvane
