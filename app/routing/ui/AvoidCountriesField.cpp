/*
 * Lets the user choose the countries a route must avoid and writes them into the editor's vehicle
 * profile. The field keeps no list of its own: it draws what the profile holds, a click writes a
 * new list through store, and the profile's listener then redraws the field. The dialog works on a
 * private copy of the selection, which chooseAvoidedCountries returns when the user applies it.
 * The field does not open the dialog itself but calls the function it was given. Both widgets
 * replace their rows or chips as a whole on a change, and put the work off when a row or chip is
 * still handling its click.
 */
#include "routing/ui/AvoidCountriesField.h"

#include "core/enums/EnumSupport.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/Dividers.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/RadioOptionCard.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/RoutingCountries.h"
#include "routing/api/CompanyRoutingSettings.h"
#include "routing/api/CompanyRoutingSettingsWatch.h"
#include "routing/planning/RouteLegs.h"
#include "routing/ui/EditorRoutePanels.h"
#include "routing/ui/RouteOptionWidgets.h"
#include "routing/ui/RouteOptionWidgetsParts.h"
#include "work_orders/api/WorkOrderEditorProviders.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

using routeOptionWidgetsParts::kTwoColumnListWidth;
using routeOptionWidgetsParts::semiBold;

constexpr TextPair kCountriesHint{"Countries where the route will not pass through", "Държави, през които маршрутът няма да преминава"};
constexpr TextPair kSearchCountries{"Search countries...", "Търсене на държави..."};

// A country is named by its English name in the field and the dialog alike, in both languages.
QString countryLabel(const QString& code)
{
    // A code the table does not know is shown as it is, so its chip still has a text and can be
    // removed.
    for (const RoutingCountry& country : routingCountries())
        if (country.iso3 == code)
            return country.name;
    return code;
}

} // namespace

AvoidCountriesDialog::AvoidCountriesDialog(QList<QString> current, QWidget* parent) : QDialog(parent)
{
    setObjectName(u"avoidCountriesDialog"_s);
    // Keeps the first of repeated codes and the order they came in. Codes missing from the country
    // table stay in the selection although no tile shows them.
    for (const QString& code : current)
        if (!m_selection.contains(code))
            m_selection.append(code);
    auto* column = new QVBoxLayout(this);
    column->setSpacing(10);
    auto* header = new QHBoxLayout();
    m_title = plainTextLabel(QString(), this);
    m_title->setObjectName(u"avoidCountriesTitle"_s);
    m_title->setFont(semiBold(m_title->font()));
    header->addWidget(m_title, 1);
    auto* close = new QToolButton(this);
    close->setObjectName(u"avoidCountriesClose"_s);
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    header->addWidget(close);
    m_close = close;
    column->addLayout(header);
    m_hint = plainTextLabel(QString(), this);
    m_hint->setObjectName(u"avoidCountriesHint"_s);
    column->addWidget(m_hint);

    m_search = new QLineEdit(this);
    m_search->setObjectName(u"country-exclusion-search"_s);
    m_searchIcon = m_search->addAction(QIcon(), QLineEdit::LeadingPosition);
    m_clearSearch = m_search->addAction(QIcon(), QLineEdit::TrailingPosition);
    m_clearSearch->setVisible(false);
    connect(m_clearSearch, &QAction::triggered, m_search, &QLineEdit::clear);
    // The steps are ordered: refill puts the scroll position back where it was, so the jump to the
    // top has to come after it. Text made of spaces counts as no search, here and in refill.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_clearSearch->setVisible(!text.trimmed().isEmpty());
        refill();
        m_scroll->verticalScrollBar()->setValue(0);
    });
    column->addWidget(m_search);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(u"country-exclusion-list"_s);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(m_scroll, 1);
    m_none = plainTextLabel(QString(), this);
    m_none->setObjectName(u"avoidCountriesNoResults"_s);
    m_none->setAlignment(Qt::AlignCenter);
    column->addWidget(m_none);

    column->addWidget(horizontalRule(this));
    auto* footer = new QHBoxLayout();
    m_count = plainTextLabel(QString(), this);
    m_count->setObjectName(u"avoidCountriesCount"_s);
    footer->addWidget(m_count, 1);
    m_clearAll = new QPushButton(this);
    m_clearAll->setObjectName(u"avoidCountriesClearAll"_s);
    m_clearAll->setFlat(true);
    // Empties the whole selection, including countries the search hides at the moment. The button
    // is not part of the list, so the list can be rebuilt at once, unlike in toggle.
    connect(m_clearAll, &QPushButton::clicked, this, [this] {
        m_selection.clear();
        refill();
    });
    footer->addWidget(m_clearAll);
    m_cancel = new QPushButton(this);
    m_cancel->setObjectName(u"avoidCountriesCancel"_s);
    m_cancel->setFlat(true);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    footer->addWidget(m_cancel);
    m_apply = new QPushButton(this);
    m_apply->setObjectName(u"country-exclusion-apply"_s);
    m_apply->setDefault(true);
    connect(m_apply, &QPushButton::clicked, this, &QDialog::accept);
    footer->addWidget(m_apply);
    column->addLayout(footer);
    // Both functions touch nearly all the widgets made above, so they can run only once the last
    // of them exists.
    retranslate();
    recolour();

    QWidget* window = parent ? parent->window() : nullptr;
    // Takes 85 percent of the parent window's height up to 720: a window 800 high gives 680, one
    // 1000 high gives 720. Without a parent it is 720.
    const int height = window ? std::min(720, int(0.85 * window->height())) : 720;
    resize(760, height);
    refill();
}

// The texts of the language the dialog is shown in; the country names come with the list.
void AvoidCountriesDialog::retranslate()
{
    const AppStrings& s = AppStrings::of(this);
    setWindowTitle(s(commonTexts::selectCountriesToAvoid));
    m_title->setText(s(commonTexts::selectCountriesToAvoid));
    m_close->setToolTip(s(commonTexts::close));
    m_hint->setText(s(kCountriesHint));
    m_search->setPlaceholderText(s(kSearchCountries));
    m_clearSearch->setToolTip(s(commonTexts::clear));
    m_none->setText(s(commonTexts::noResultsFound));
    m_clearAll->setText(s(commonTexts::clearAll));
    m_cancel->setText(s(commonTexts::cancel));
    m_apply->setText(s(commonTexts::apply));
}

// An icon keeps the colour it was drawn in, so each one is made again when the palette changes.
void AvoidCountriesDialog::recolour()
{
    const AppTheme& theme = themeOf(this);
    m_close->setIcon(materialIconOf(materialIcon::close, theme.scheme.onSurface, 20));
    m_searchIcon->setIcon(materialIconOf(materialIcon::search, theme.scheme.onSurfaceVariant, 18));
    m_clearSearch->setIcon(materialIconOf(materialIcon::close, theme.scheme.onSurfaceVariant, 18));
    m_apply->setIcon(materialIconOf(materialIcon::check, theme.scheme.onPrimary, 18));
}

void AvoidCountriesDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // m_apply is the last widget the constructor makes, so this test holds back events that arrive
    // before the others exist. The refill is needed beside retranslate because the count in the
    // footer is written by updateFooter, which refill calls.
    if (m_apply && event->type() == QEvent::LanguageChange) {
        retranslate();
        refill();
    }
    if (m_apply && event->type() == QEvent::PaletteChange)
        recolour();
}

void AvoidCountriesDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Rebuilds when the width crosses the limit between one and two columns, not on each step of a
    // resize. The viewport is measured because a visible scroll bar takes room from the list.
    const int columns = m_scroll->viewport()->width() >= kTwoColumnListWidth ? 2 : 1;
    if (columns != m_columns)
        refill();
}

// Builds a complete new list for the current search and selection, then swaps it for the old one.
// The ticks are drawn from m_selection, so a selected country that the search hides keeps its
// place in the selection and is ticked when it shows again.
void AvoidCountriesDialog::refill()
{
    const AppTheme& theme = themeOf(this);
    const QString query = m_search->text().trimmed().toLower();
    m_columns = m_scroll->viewport()->width() >= kTwoColumnListWidth ? 2 : 1;
    auto* list = new QWidget(m_scroll);
    auto* grid = new QGridLayout(list);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(4);
    // Rows grow with the font but not below 56: a font height of 16 gives 48 and so 56, a height
    // of 24 gives 72.
    const int rowHeight = std::max(56, int(48 * (list->fontMetrics().height() / 16.0)));
    QColor tint = theme.scheme.primaryContainer;
    tint.setAlphaF(0.25);
    int shown = 0;
    for (const RoutingCountry& country : routingCountries()) {
        const QString& shownName = country.name;
        // The name and both ISO codes are searched, so "aut" and "at" both find Austria although
        // its name contains neither.
        if (!query.isEmpty() && !country.name.toLower().contains(query) && !country.iso3.toLower().contains(query)
            && !country.iso2.toLower().contains(query))
            continue;
        auto* tile = new QFrame(list);
        tile->setObjectName(u"country-option-"_s + country.iso3);
        tile->setFixedHeight(rowHeight);
        const bool ticked = m_selection.contains(country.iso3);
        if (ticked)
            tile->setStyleSheet(u"QFrame#%1 { background: %2; border-radius: 8px; }"_s.arg(tile->objectName(), tint.name(QColor::HexArgb)));
        auto* row = new QHBoxLayout(tile);
        row->setContentsMargins(8, 4, 8, 4);
        auto* box = new QCheckBox(tile);
        box->setObjectName(u"countryOptionCheck"_s);
        // Set before the signal is connected below; otherwise filling the list would call toggle
        // for each ticked country and schedule another refill.
        box->setChecked(ticked);
        row->addWidget(box);
        auto* texts = new QVBoxLayout();
        texts->setSpacing(0);
        QLabel* name = plainTextLabel(shownName, tile);
        name->setObjectName(u"countryOptionName"_s);
        texts->addWidget(name);
        QLabel* code = plainTextLabel(country.iso3, tile);
        code->setObjectName(u"countryOptionCode"_s);
        texts->addWidget(code);
        row->addLayout(texts, 1);
        connect(box, &QCheckBox::toggled, this, [this, iso3 = country.iso3](bool on) { toggle(iso3, on); });
        // Counts shown tiles, not table rows, so a search leaves no gaps. With two columns the
        // fifth tile, shown = 4, goes to row 2, column 0.
        grid->addWidget(tile, shown / m_columns, shown % m_columns);
        ++shown;
    }
    // The empty row below the tiles takes the spare height, which keeps a short list at the top.
    grid->setRowStretch(grid->rowCount(), 1);
    // Read before the swap, since a new widget starts at the top; without it the list would jump
    // each time a country is ticked.
    const int scroll = m_scroll->verticalScrollBar()->value();
    // takeWidget hands ownership to the caller, so the old list has to be deleted here. On the
    // first fill it returns null, which delete accepts.
    delete m_scroll->takeWidget();
    m_scroll->setWidget(list);
    m_scroll->verticalScrollBar()->setValue(scroll);
    m_list = list;
    // The list and the "no results" text take turns: exactly one of them is set visible.
    m_none->setVisible(shown == 0);
    m_scroll->setVisible(shown > 0);
    updateFooter();
}

void AvoidCountriesDialog::toggle(const QString& code, bool on)
{
    // Removing first keeps each code in the selection once, even if the same state is reported
    // twice. A newly ticked country goes to the end.
    m_selection.removeAll(code);
    if (on)
        m_selection.append(code);
    // Rebuilt after the click has finished with its box.
    QTimer::singleShot(0, this, [this] { refill(); });
    // Called directly so that the count changes with the click and does not wait for the deferred
    // rebuild.
    updateFooter();
}

// Counts the whole selection, not just the tiles that match the search.
void AvoidCountriesDialog::updateFooter()
{
    const AppStrings& s = AppStrings::of(this);
    setLabelText(m_count, QString::number(m_selection.size()) + s(commonTexts::selected));
    m_clearAll->setEnabled(!m_selection.isEmpty());
}

// Gives the chosen codes after Apply and nullopt when the dialog is dismissed. An accepted empty
// list is a different answer: it means no country is to be avoided. The context must not be null,
// as its window becomes the parent.
QCoro::Task<std::optional<QList<QString>>> chooseAvoidedCountries(QWidget* context, QList<QString> current)
{
    QPointer<AvoidCountriesDialog> dialog = new AvoidCountriesDialog(std::move(current), context->window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog deletes itself on closing, so the selection is copied out while accepted is being
    // handled. After the wait only this shared value is read, not the dialog.
    auto chosen = std::make_shared<std::optional<QList<QString>>>();
    QObject::connect(dialog, &QDialog::accepted, dialog, [dialog, chosen] { *chosen = dialog->selection(); });
    auto waiting = openAndAwait(dialog);
    co_await std::move(waiting);
    co_return *chosen;
}

AvoidCountriesField::AvoidCountriesField(ProviderContainer& account, std::function<void(QWidget*)> pickCountries, QWidget* parent)
    : QWidget(parent), m_account(account), m_pick(std::move(pickCountries))
{
    setObjectName(u"avoidCountriesField"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_label = plainTextLabel(QString(), this);
    m_label->setObjectName(u"avoidCountriesLabel"_s);
    column->addWidget(m_label);
    m_field = new QPushButton(this);
    m_field->setObjectName(u"country-exclusion-picker"_s);
    m_field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* inside = new QHBoxLayout(m_field);
    inside->setContentsMargins(12, 6, 12, 6);
    auto* globe = plainTextLabel(m_field);
    globe->setObjectName(u"avoidCountriesGlobe"_s);
    inside->addWidget(globe);
    auto* text = plainTextLabel(QString(), m_field);
    text->setObjectName(u"avoidCountriesText"_s);
    text->setWordWrap(true);
    // Room for two lines of wrapped text, so a long translation cannot stretch the button further.
    text->setMaximumHeight(text->fontMetrics().lineSpacing() * 2 + 2);
    inside->addWidget(text, 1);
    auto* expand = plainTextLabel(m_field);
    expand->setObjectName(u"avoidCountriesExpand"_s);
    inside->addWidget(expand);
    m_field->setMinimumHeight(44);
    connect(m_field, &QPushButton::clicked, this, [this] {
        // An empty function is allowed and leaves the button without effect.
        if (m_pick)
            m_pick(this);
    });
    column->addWidget(m_field);
    m_chips = new QWidget(this);
    m_chips->setObjectName(u"avoidCountriesChips"_s);
    new FlowLayout(m_chips, 8);
    m_chips->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_chips);
    m_hint = plainTextLabel(QString(), this);
    m_hint->setObjectName(u"avoidCountriesHint"_s);
    m_hint->setWordWrap(true);
    column->addWidget(m_hint);
    // Later changes of the profile, whether made here or elsewhere, redraw the field through this
    // callback; the direct call after it draws the first state.
    m_profileHold = m_account.listen(editorVehicleProfileProvider, [this] { rebuild(); });
    rebuild();
}

AvoidCountriesField::~AvoidCountriesField() = default;

// Gives an empty text for zero or less and the singular for exactly one: 1 gives "1 country
// excluded", 3 gives "3 countries excluded".
QString AvoidCountriesField::summary(qsizetype count, Language language)
{
    if (count <= 0)
        return {};
    if (language == Language::bulgarian)
        return u"Изключени са "_s + QString::number(count) + (count == 1 ? u" държава"_s : u" държави"_s);
    return QString::number(count) + (count == 1 ? u" country excluded"_s : u" countries excluded"_s);
}

// Copies the whole profile and replaces one field, so the other vehicle settings are kept. The
// profile is set before the recalculation is asked for, so that the new countries are already in
// place.
void AvoidCountriesField::store(const QList<QString>& codes)
{
    TruckVehicleProfile next = m_account.read(editorVehicleProfileProvider);
    next.excludeCountries = codes;
    m_account.set(editorVehicleProfileProvider, next);
    recalculateAfterCountryChange(m_account);
}

void AvoidCountriesField::rebuild()
{
    // The profile listener and changeEvent both lead here, and setting texts and style sheets can
    // raise further events. A call that arrives during a rebuild is dropped, not queued.
    if (m_rebuilding)
        return;
    m_rebuilding = true;
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const QList<QString> codes = m_account.read(editorVehicleProfileProvider).excludeCountries;
    setLabelText(m_label, s(commonTexts::avoidCountries));
    auto* text = m_field->findChild<QLabel*>(u"avoidCountriesText"_s);
    setLabelText(text, codes.isEmpty() ? s(commonTexts::selectCountriesToAvoid) : summary(codes.size(), s.language()));
    // The prompt of an empty field gets the muted colour, a real summary the normal one.
    text->setStyleSheet(u"color: %1;"_s.arg((codes.isEmpty() ? theme.scheme.onSurfaceVariant : theme.scheme.onSurface).name(QColor::HexArgb)));
    m_field->findChild<QLabel*>(u"avoidCountriesGlobe"_s)->setPixmap(materialIconOf(materialIcon::language, theme.scheme.onSurfaceVariant, 20).pixmap(20, 20));
    m_field->findChild<QLabel*>(u"avoidCountriesExpand"_s)->setPixmap(materialIconOf(materialIcon::expandMore, theme.scheme.onSurfaceVariant, 20).pixmap(20, 20));
    // Direct children are enough, since the chips' own children go with them. Deletion waits for
    // the event loop, so the old chips are hidden at once and are not seen beside the new ones.
    for (QWidget* old : m_chips->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        old->hide();
        old->deleteLater();
    }
    for (const QString& code : codes) {
        auto* chip = new QPushButton(materialIconOf(materialIcon::close, theme.scheme.onSurfaceVariant, 16), countryLabel(code), m_chips);
        chip->setObjectName(u"avoidCountriesChip-"_s + code);
        // Right-to-left layout puts the close icon after the name instead of before it.
        chip->setLayoutDirection(Qt::RightToLeft);
        connect(chip, &QPushButton::clicked, this, [this, code] {
            // The list is read at the click, not taken from the time the chip was drawn, so
            // changes made since then are kept.
            QList<QString> next = m_account.read(editorVehicleProfileProvider).excludeCountries;
            next.removeAll(code);
            // Storing changes the profile, which rebuilds the field and discards this chip; the
            // delay lets the click finish first. With this as the context, the call is dropped if
            // the field is destroyed before then.
            QTimer::singleShot(0, this, [this, next] { store(next); });
        });
        m_chips->layout()->addWidget(chip);
        // A widget added under a parent that is already on screen stays hidden until it is shown.
        chip->show();
    }
    if (!codes.isEmpty()) {
        auto* clear = new QPushButton(s(commonTexts::clearAll), m_chips);
        clear->setObjectName(u"avoidCountriesClearAll"_s);
        clear->setFlat(true);
        // Deferred for the same reason as in the chips: the rebuild discards this button too.
        connect(clear, &QPushButton::clicked, this, [this] { QTimer::singleShot(0, this, [this] { store({}); }); });
        m_chips->layout()->addWidget(clear);
        clear->show();
    }
    // With no countries the whole row is hidden, so it leaves no gap between the button and the
    // hint.
    m_chips->setVisible(!codes.isEmpty());
    setLabelText(m_hint, s(kCountriesHint));
    m_hint->setStyleSheet(u"color: %1;"_s.arg(theme.scheme.onSurfaceVariant.name(QColor::HexArgb)));
    m_rebuilding = false;
}

void AvoidCountriesField::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Texts, pixmaps and style sheet colours are fixed when they are made, so both kinds of change
    // need the full rebuild.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        rebuild();
}

} // namespace quorvane
