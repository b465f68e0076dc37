/*
 * Lets the user switch dashboard cards on and off and choose a view mode for those that have one.
 * The dialog keeps no draft: a switch or a choice is written straight to the store, and the
 * store's change signal then has the rows thrown away and made again from the stored layout.
 * Closing therefore has nothing to save or undo. The dialog can be opened over the window of a
 * given widget, or by a button made here for a page header.
 */
#include "insights/ui/FinanceDashboardLayoutDialog.h"

#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ScreenState.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "insights/ui/FinanceCardGrid.h"
#include "insights/ui/FinanceCardGridParts.h"
#include "insights/ui/finance/FinanceCardKit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>

using namespace Qt::StringLiterals;

namespace quorvane {

// -------------------------------------------------------------------------------------------------
FinanceDashboardLayoutDialog::FinanceDashboardLayoutDialog(FinanceDashboardLayoutStore* store, QWidget* parent)
    : QDialog(parent), m_store(store)
{
    setObjectName(u"financeLayoutDialog"_s);
    auto* column = new QVBoxLayout(this);
    // The title and both buttons start without text; fill() names them, so the first filling and a
    // change of language take the same path.
    m_title = plainTextLabel(QString(), u"financeLayoutDialogTitle"_s, this);
    setHeadingLook(m_title);
    column->addWidget(m_title);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* host = new QWidget;
    // The layout is set on the host before setWidget(), as QScrollArea requires for its content to
    // show. The host needs no parent, since the scroll area takes ownership of it.
    m_rows = new QVBoxLayout(host);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(12);
    scroll->setWidget(host);
    scroll->setFixedWidth(640);
    scroll->setMaximumHeight(560);
    column->addWidget(scroll, 1);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    m_reset = variantButton(u"financeLayoutReset"_s, QString(), "text", this);
    // The dialog stays open after a reset; its rows catch up through the store's change signal.
    connect(m_reset, &QPushButton::clicked, this, [this] {
        if (m_store)
            m_store->reset();
    });
    actions->addWidget(m_reset);
    m_close = variantButton(u"financeLayoutClose"_s, QString(), "filled", this);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    actions->addWidget(m_close);
    column->addLayout(actions);
    if (store)
        connect(store, &FinanceDashboardLayoutStore::changed, this, &FinanceDashboardLayoutDialog::scheduleFill);
    // Filled at once so that the dialog has its rows when it opens; later fillings wait for the
    // next turn.
    fill();
    resize(680, 640);
}

void FinanceDashboardLayoutDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // The texts and the colours of the rows are read in fill(), so it has to run again for a new
    // language or palette.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        scheduleFill();
}

void FinanceDashboardLayoutDialog::scheduleFill()
{
    // On the next turn: the change may come from a switch of a row it deletes.
    runOnceNextTurn(this, m_pending, [this] { fill(); });
}

void FinanceDashboardLayoutDialog::fill()
{
    // The old rows and the stretch after them go first, or each filling would add a second
    // catalogue below the first.
    clearLayoutNow(m_rows);
    QWidget* host = m_rows->parentWidget();
    const AppStrings& strings = AppStrings::of(this);
    setWindowTitle(strings(cardGridTexts::dialogTitle));
    m_title->setText(strings(cardGridTexts::dialogTitle));
    m_reset->setText(strings(cardGridTexts::resetLayout));
    m_close->setText(strings(commonTexts::close));
    const AppTheme& theme = themeOf(this);
    // Without a store the rows show the default layout, and their controls change nothing because
    // each handler tests m_store.
    const FinanceDashboardLayout layout = m_store ? m_store->layout() : defaultFinanceDashboardLayout();
    // Goes through the catalogue and not the layout's order, so hidden cards have a row as well
    // and can be switched on again.
    for (const FinanceDashboardCardEntry& entry : financeDashboardCardCatalogue(strings)) {
        const QString name = enumName(entry.id);
        auto* box = new QFrame(host);
        // The card's enum name makes the object name its own. The style rule below selects by that
        // name, which keeps the border off the widgets inside the box.
        box->setObjectName(u"financeLayoutRow_"_s + name);
        box->setStyleSheet(u"#%1 { border: 1px solid %2; border-radius: 8px; }"_s.arg(box->objectName(),
            cssColor(theme.scheme.outlineVariant)));
        auto* inner = new QVBoxLayout(box);
        inner->setContentsMargins(12, 8, 12, 8);
        auto* line = new QHBoxLayout;
        auto* icon = new MaterialIconLabel(entry.icon, 22, box);
        icon->setColor(theme.scheme.primary);
        line->addWidget(icon);
        QLabel* title = plainTextLabel(entry.title, u"financeLayoutTitle_"_s + name, box);
        title->setStyleSheet(u"border: none;"_s);
        line->addWidget(title, 1);
        auto* visible = new QCheckBox(box);
        visible->setObjectName(u"financeLayoutVisible_"_s + name);
        // Set before the signal is connected. In the other order, filling the row of a visible
        // card would itself call showCard().
        visible->setChecked(!layout.hidden.contains(entry.id));
        connect(visible, &QCheckBox::toggled, this, [this, id = entry.id](bool on) {
            if (!m_store)
                return;
            if (on)
                m_store->showCard(id);
            else
                m_store->hideCard(id);
        });
        line->addWidget(visible);
        inner->addLayout(line);
        if (entry.hasViewModes) {
            auto* modeLine = new QHBoxLayout;
            QLabel* label = plainTextLabel(strings(cardGridTexts::viewMode), u"financeLayoutModeLabel_"_s + name, box);
            label->setStyleSheet(u"border: none;"_s);
            modeLine->addWidget(label);
            auto* mode = new QComboBox(box);
            mode->setObjectName(u"financeLayoutMode_"_s + name);
            // The items follow the order of enumValues(), so an item's index is its variant's
            // place there. Both setCurrentIndex() and the handler below depend on that.
            for (FinanceDashboardCardVariant each : enumValues<FinanceDashboardCardVariant>())
                mode->addItem(enumLabel(each, strings.language()), enumName(each));
            mode->setCurrentIndex(int(enumIndex(layout.variantOf(entry.id))));
            // activated comes from a choice by the user and not from setCurrentIndex(), so filling
            // the box writes nothing to the store.
            connect(mode, &QComboBox::activated, this, [this, id = entry.id](int index) {
                if (m_store)
                    m_store->setVariant(id, enumValues<FinanceDashboardCardVariant>()[std::size_t(index)]);
            });
            modeLine->addWidget(mode, 1);
            inner->addLayout(modeLine);
        }
        m_rows->addWidget(box);
    }
    // Takes the spare height, so that the rows keep to the top.
    m_rows->addStretch(1);
}

void openFinanceDashboardLayoutDialog(QWidget* context, FinanceDashboardLayoutStore* store)
{
    // Over the window: the grid and the header are built again while the dialog changes them.
    auto* dialog = new FinanceDashboardLayoutDialog(store, context ? context->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once and makes the dialog modal to its window. Nothing waits for a result;
    // the dialog deletes itself on closing, or goes with its parent window if that goes first.
    dialog->open();
}

QToolButton* customizeDashboardButton(FinanceDashboardLayoutStore* store, QWidget* parent)
{
    QToolButton* button = iconToolButton(u"financeCustomize"_s, materialIcon::tune, themeOf(parent).scheme.onSurface,
        AppStrings::of(parent)(cardGridTexts::customize), parent);
    // The button may outlive the store, so it holds a QPointer and not the bare pointer. With the
    // store gone, a click opens the dialog on the default layout.
    QPointer<FinanceDashboardLayoutStore> target(store);
    QObject::connect(button, &QToolButton::clicked, button, [button, target] {
        openFinanceDashboardLayoutDialog(button, target);
    });
    return button;
}

} // namespace quorvane
