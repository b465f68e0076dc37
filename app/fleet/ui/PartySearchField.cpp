/*
 * Puts a line edit, a busy mark and a search button in one row and hangs a completer popup under
 * the line. setCustomers() supplies the list, and suggest() turns the current text into popup
 * rows, each of which carries the position of its customer in m_customers. Typing reaches
 * suggest() directly or through the pause timer, focus reaches it through the event filter, and a
 * new list reaches it while the field has the focus. Rows and m_customers belong together, so a
 * picked row is looked up in the list held at that moment.
 */
#include "fleet/ui/PartySearchField.h"

#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/ui/CompactBlocks.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/ThemeAccess.h"
#include "fleet/logic/PartySearch.h"
#include "fleet/ui/RoundBadge.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCompleter>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QStandardItemModel>
#include <QTimer>
#include <QToolButton>

namespace quorvane {

namespace {

// Used both for drawing the badge and as the popup's icon size, so the icon is shown unscaled.
constexpr int kPartyBadge = 32;
constexpr int kPanelHeight = 280;

// The name's letter in the primary colour on a tint of it.
QIcon letterBadge(const QString& letter, const QColor& primary)
{
    // roundBadge() runs the lambda before it returns, so capturing the letter by reference holds.
    // The painter arrives with its pen already in the primary colour; only the font is set here.
    return roundBadge(kPartyBadge, primary, [&letter](QPainter& painter, const QRect& area) {
        QFont font = painter.font();
        font.setBold(true);
        font.setPixelSize(14);
        painter.setFont(font);
        painter.drawText(area, Qt::AlignCenter, letter);
    });
}

} // namespace

PartySearchField::PartySearchField(Texts texts, QWidget* parent) : QWidget(parent), m_texts(texts)
{
    setObjectName(QStringLiteral("partySearchField"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("partySearchText"));
    layout->addWidget(m_field, 1);
    m_loading = busySpinner(QStringLiteral("partySearchLoading"), 20, this);
    layout->addWidget(m_loading);
    m_search = new QToolButton(this);
    m_search->setObjectName(QStringLiteral("partySearchButton"));
    m_search->setAutoRaise(true);
    connect(m_search, &QToolButton::clicked, this, &PartySearchField::searchPressed);
    layout->addWidget(m_search);

    m_suggestions = new QStandardItemModel(this);
    m_completer = new QCompleter(m_suggestions, this);
    // suggest() has already chosen the rows, so the completer must not filter them a second time
    // against its own prefix.
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    // The completer is attached with setWidget() and not with QLineEdit::setCompleter(), so it
    // neither opens by itself nor writes the picked row into the field. suggest() opens it, and
    // customerChosen leaves the text to the listener.
    m_completer->setWidget(m_field);
    m_completer->popup()->setObjectName(QStringLiteral("partySuggestions"));
    m_completer->popup()->setIconSize(QSize(kPartyBadge, kPartyBadge));
    {
        // Each suggestion a padded row on the card's surface, a thin line between rows.
        const ColorScheme& scheme = themeOf(parent ? parent : this).scheme;
        m_completer->popup()->setStyleSheet(
            QStringLiteral("QListView { background: %1; border: 1px solid %2; outline: 0; }"
                           "QListView::item { padding: 8px 12px; color: %3; border-bottom: 1px solid %4; }"
                           "QListView::item:hover, QListView::item:selected { background: %5; color: %3; }")
                .arg(cssColor(scheme.surface), cssColor(scheme.outlineVariant), cssColor(scheme.onSurface),
                    cssColor(withAlpha(scheme.outlineVariant, 0.5)), cssColor(withAlpha(scheme.onSurface, 0.08))));
    }
    // The row holds a position, not a customer. The range check drops a position that the current
    // list no longer has.
    connect(m_completer, qOverload<const QModelIndex&>(&QCompleter::activated), this, [this](const QModelIndex& index) {
        const int position = index.data(Qt::UserRole).toInt();
        if (position >= 0 && position < m_customers.size())
            emit customerChosen(m_customers[position]);
    });
    m_typingPause = new QTimer(this);
    m_typingPause->setSingleShot(true);
    // The focus may have left during the pause, and the popup must not open under a field nobody
    // is typing in.
    connect(m_typingPause, &QTimer::timeout, this, [this] {
        if (m_field->hasFocus())
            suggest();
    });
    // textEdited comes from the user's edits and not from setText(), so text set by code opens no
    // suggestions. Each edit restarts the pause: with 300 ms, edits at 0 and 200 ms give one
    // suggest() at 500 ms. The interval is 0 until setSuggestionRule() sets one, and then the rows
    // follow at once.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString& text) {
        emit textEdited(text);
        if (m_typingPause->interval() > 0)
            m_typingPause->start();
        else
            suggest();
    });
    // Leaving the field closes the suggestions a moment later, so that a tap on one of them still
    // lands; coming back in time keeps them.
    m_blurHide = new QTimer(this);
    m_blurHide->setSingleShot(true);
    m_blurHide->setInterval(kBlurHideMs);
    connect(m_blurHide, &QTimer::timeout, this, [this] {
        if (!m_field->hasFocus())
            hideSuggestions();
    });
    // The filter sees the line's focus events without a subclass of QLineEdit.
    m_field->installEventFilter(this);
    // The line's own clear button shows only while there is text; pressing it is the clear.
    m_field->setClearButtonEnabled(true);
    // The action is found by Qt's internal object name. If it is not found, the connection is
    // skipped and cleared() is not emitted.
    if (auto* clear = m_field->findChild<QAction*>(u"_q_qlineeditclearaction"_qs))
        connect(clear, &QAction::triggered, this, [this] {
            // Clearing here makes sure the text is empty before cleared() goes out, whichever
            // handler of the action runs first.
            m_field->clear();
            hideSuggestions();
            emit cleared();
        });
    retranslate();
    // The field starts as loading, so it offers no suggestions until the first list arrives.
    setCustomers(AsyncValue<QList<Customer>>::loading());
}

// A list counts as loaded only when it has a value and is neither loading nor failed. A reload
// that still carries the old value therefore empties m_customers as well, but shows no busy mark.
void PartySearchField::setCustomers(const AsyncValue<QList<Customer>>& customers)
{
    const QList<Customer>* list = customers.valueOrNull();
    m_loaded = list && !customers.isLoading() && !customers.hasError();
    m_customers = m_loaded ? *list : QList<Customer>();
    m_loading->setVisible(customers.isLoading() && !list);
    m_search->setVisible(!m_loading->isVisible());
    if (!m_loaded)
        m_completer->popup()->hide();
    else if (m_field->hasFocus())
        suggest();
}

// An empty rule brings back partySuggestions(). A negative pause becomes 0, which means no pause
// at all.
void PartySearchField::setSuggestionRule(SuggestionRule rule, int pauseMs)
{
    m_rule = std::move(rule);
    m_typingPause->setInterval(std::max(0, pauseMs));
}

void PartySearchField::hideSuggestions()
{
    // A pause still running would otherwise reopen the popup just after it was hidden.
    m_typingPause->stop();
    m_completer->popup()->hide();
}

void PartySearchField::suggest()
{
    // Old rows go first, even when nothing is loaded, because their positions refer to an earlier
    // list.
    m_suggestions->clear();
    if (!m_loaded)
        return;
    const QColor primary = themeOf(this).scheme.primary;
    const QList<int> positions = m_rule ? m_rule(m_customers, m_field->text()) : partySuggestions(m_customers, m_field->text());
    for (int position : positions) {
        const Customer& customer = m_customers[position];
        const QString subtitle = partySubtitle(customer);
        auto* row = new QStandardItem(letterBadge(partyBadgeLetter(customer), primary),
            subtitle.isEmpty() ? customer.name : customer.name + u'\n' + subtitle);
        // The position in m_customers, not the row number: if customers 2 and 5 match, rows 0 and
        // 1 carry 2 and 5.
        row->setData(position, Qt::UserRole);
        m_suggestions->appendRow(row);
    }
    QAbstractItemView* popup = m_completer->popup();
    if (m_suggestions->rowCount() == 0) {
        popup->hide();
        return;
    }
    const int rowHeight = std::max(popup->sizeHintForRow(0), kPartyBadge + 8);
    popup->setMaximumHeight(kPanelHeight);
    // The width follows the field but stays 32 below the window's: a field of 700 in a window of
    // 600 gives 568.
    QRect area(0, 0, std::min(m_field->width(), window()->width() - 32), std::min(kPanelHeight, rowHeight * m_suggestions->rowCount() + 4));
    m_completer->complete(area);
}

bool PartySearchField::eventFilter(QObject* watched, QEvent* event)
{
    // The suggestions open as the field takes the focus, all of them for an empty text.
    if (watched == m_field && event->type() == QEvent::FocusIn) {
        // Stops a hide still pending from a focus loss moments ago, so it cannot close the popup
        // that opens now.
        m_blurHide->stop();
        suggest();
    } else if (watched == m_field && event->type() == QEvent::FocusOut) {
        m_blurHide->start();
    }
    return QWidget::eventFilter(watched, event);
}

void PartySearchField::retranslate()
{
    const AppStrings& strings = AppStrings::of(this);
    m_field->setPlaceholderText(strings(m_texts.hint));
    m_search->setToolTip(strings(m_texts.searchTooltip));
    m_search->setIcon(materialIconOf(materialIcon::search, themeOf(this).scheme.onSurfaceVariant, 20));
    // The icon and the decoration take their colours from the theme, which is why a palette change
    // comes here too.
    m_field->setStyleSheet(editorInputDecoration(this));
}

void PartySearchField::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    emit widthChanged(width());
}

void PartySearchField::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        retranslate();
}

} // namespace quorvane
