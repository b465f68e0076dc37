/*
 * Builds the frame of a modal import dialog and redraws it, leaving the controls, cards and order
 * flows to virtual methods of the derived class. The derived class calls layOut() once and then
 * present(), because the widgets are created without their texts. From then on present() turns the
 * current state, such as m_error and the orders, into what is shown, and rebuilds the cards each
 * time. m_busy keeps the dialog from being rejected, while m_locked marks an import emptied by
 * another sign-in.
 */
#include "tariffs/ui/TariffOrderImportDialog.h"

#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ScreenState.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "tariffs/ui/TariffScreenParts.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {
constexpr TextPair kOrderImportRead{"Read table", "Прочети таблицата"};
constexpr TextPair kOrderImportScreenshot{"Upload screenshot", "Качи снимка"};
constexpr TextPair kOrderImportSave{"Save selected orders", "Запази избраните заявки"};
} // namespace

// Only stores its arguments. layOut() calls virtual hooks, which would not reach the derived class
// while this constructor runs.
TariffOrderImportDialog::TariffOrderImportDialog(ProviderContainer& account, AttachmentChooser chooser,
    TariffOrderImportProfile profile, QWidget* parent)
    : QDialog(parent), m_account(account), m_chooser(std::move(chooser)), m_profile(std::move(profile))
{
}

TariffOrderImportDialog::~TariffOrderImportDialog() = default;

void TariffOrderImportDialog::layOut()
{
    const QString& prefix = m_profile.importPrefix;
    setObjectName(m_profile.objectName);
    setModal(true);
    resize(m_profile.size);
    auto* layout = new QVBoxLayout(this);
    addPasteArea(layout);
    auto* buttons = new QHBoxLayout;
    m_read = new QPushButton(this);
    m_read->setObjectName(prefix + u"Read"_s);
    buttons->addWidget(m_read);
    m_screenshot = new QPushButton(this);
    m_screenshot->setObjectName(prefix + u"Screenshot"_s);
    buttons->addWidget(m_screenshot);
    addInputControls(buttons);
    buttons->addStretch();
    layout->addLayout(buttons);
    m_errorLabel = plainTextLabel(QString(), prefix + u"Error"_s, this);
    m_errorLabel->setWordWrap(true);
    layout->addWidget(m_errorLabel);
    addStatusLines(layout);
    addCardsArea(layout);
    addActions(layout);

    // Connected after addActions(), which creates m_close and m_save.
    connect(m_read, &QPushButton::clicked, this, &TariffOrderImportDialog::readTable);
    connect(m_screenshot, &QPushButton::clicked, this, &TariffOrderImportDialog::uploadScreenshot);
    // reject() is virtual, so Close runs the override below and is ignored while m_busy is set,
    // just like Escape.
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &TariffOrderImportDialog::saveSelected);
    // Watched last, when the widgets that anotherSignIn() and present() touch exist.
    m_accountWatch = watchTariffAccount(m_account, this, tariffScreenUser(m_account), [this] { anotherSignIn(); });
}

void TariffOrderImportDialog::addPasteArea(QVBoxLayout* layout)
{
    m_intro = plainTextLabel(this);
    m_intro->setWordWrap(true);
    layout->addWidget(m_intro);
    m_paste = new QPlainTextEdit(this);
    m_paste->setObjectName(m_profile.importPrefix + u"Paste"_s);
    m_paste->setMaximumHeight(120);
    layout->addWidget(m_paste);
}

void TariffOrderImportDialog::addCardsArea(QVBoxLayout* layout)
{
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_cards = new QWidget(scroll);
    m_cards->setObjectName(m_profile.importPrefix + u"Cards"_s);
    m_cardsLayout = new QVBoxLayout(m_cards);
    // This stretch stays the last item of the layout; present() relies on it when it removes and
    // inserts cards.
    m_cardsLayout->addStretch();
    scroll->setWidget(m_cards);
    layout->addWidget(scroll, 1);
}

void TariffOrderImportDialog::addActions(QVBoxLayout* layout)
{
    auto* actions = new QHBoxLayout;
    actions->addStretch();
    m_close = new QPushButton(this);
    m_close->setObjectName(m_profile.importPrefix + m_profile.closeName);
    actions->addWidget(m_close);
    m_save = new QPushButton(this);
    m_save->setObjectName(m_profile.importPrefix + u"Save"_s);
    m_save->setDefault(true);
    actions->addWidget(m_save);
    layout->addLayout(actions);
}

void TariffOrderImportDialog::anotherSignIn()
{
    if (m_profile.anotherSignIn == TariffOrderImportProfile::AnotherSignIn::closes) {
        // done() is used because reject() would refuse while a read or save is running.
        done(QDialog::Rejected);
        return;
    }
    m_locked = true;
    // The orders are forgotten before present(), so the redraw makes its cards from what is left
    // after that.
    forgetOrders();
    m_paste->clear();
    m_error = m_profile.accountChanged;
    present();
}

bool TariffOrderImportDialog::stillForThisAccount() const
{
    // A closing import never sets m_locked, so being visible is its sign that it still belongs to
    // the account.
    return m_profile.anotherSignIn == TariffOrderImportProfile::AnotherSignIn::closes ? isVisible() : !m_locked;
}

void TariffOrderImportDialog::present()
{
    const AppStrings& s = AppStrings::of(this);
    setWindowTitle(s(m_profile.title));
    m_intro->setText(s(m_profile.intro));
    // An empty English hint means that the profile has none, and the field keeps no placeholder.
    if (*m_profile.pasteHint.en)
        m_paste->setPlaceholderText(s(m_profile.pasteHint));
    m_read->setText(s(kOrderImportRead));
    m_screenshot->setText(s(kOrderImportScreenshot));
    m_close->setText(s(m_profile.close));
    m_save->setText(s(kOrderImportSave));
    presentControls(s);
    m_errorLabel->setText(m_error ? s(*m_error) : QString());
    m_errorLabel->setVisible(m_error.has_value());
    m_errorLabel->setStyleSheet(u"color: %1;"_s.arg(themeOf(this).scheme.error.name()));
    // Removes items from the front until only the stretch is left: with three cards the count goes
    // 4, 3, 2, 1. A layout item does not own its widget, so both are deleted. The new cards then
    // go in at 0, 1, 2, ahead of the stretch.
    while (m_cardsLayout->count() > 1) {
        QLayoutItem* item = m_cardsLayout->takeAt(0);
        delete item->widget();
        delete item;
    }
    for (int i = 0; i < orderCount(); ++i)
        m_cardsLayout->insertWidget(i, makeCard(i));
}

void TariffOrderImportDialog::reject()
{
    if (m_busy)
        return;
    QDialog::reject();
}

void TariffOrderImportDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // m_save is the last frame widget to be created. While it is null, present() would reach
    // widgets that do not exist yet.
    if (m_save && (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange))
        present();
}

QToolButton* TariffOrderImportDialog::addStopButton(QBoxLayout* row, const QString& name, char16_t glyph, const TextPair& tip,
    bool enabled, QWidget* parent)
{
    // The icon and texts are set just once, because a language or palette change rebuilds the
    // cards and their buttons with them.
    const AppStrings& s = AppStrings::of(this);
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(materialIconOf(glyph, themeOf(this).scheme.primary, 18));
    button->setToolTip(s(tip));
    button->setAccessibleName(s(tip));
    button->setEnabled(enabled);
    row->addWidget(button);
    return button;
}

void TariffOrderImportDialog::redrawSoon()
{
    // present() deletes the cards immediately, so a handler running inside a card's own signal has
    // to come through here instead.
    runOnceNextTurn(this, m_redrawQueued, [this] { present(); });
}

} // namespace quorvane
