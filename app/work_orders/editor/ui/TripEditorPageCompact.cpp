// The narrow form: its app bar, the five-step stepper and each step's sections.
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "work_orders/editor/ui/TripEditorPage.h"
#include "core/ui/AppBackButton.h"
#include "core/ui/CompactBlocks.h"
#include "core/runtime/ProviderContainer.h"
#include "core/ui/TextLabels.h"
#include "core/ui/Dividers.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/TileMapWidget.h"
#include "work_orders/api/EditorScreenRules.h"
#include "work_orders/api/WorkOrderEditorProviders.h"
#include "work_orders/editor/TripEditorActions.h"
#include "work_orders/editor/TripEditorForm.h"
#include "work_orders/editor/TripEditorOperations.h"
#include "work_orders/editor/ui/EditorHeading.h"
#include "work_orders/editor/ui/OrderPartiesCard.h"
#include "work_orders/editor/ui/OrderReferenceBlocks.h"
#include "work_orders/editor/ui/TripEditorPageParts.h"
#include "work_orders/editor/ui/TripPartyPicker.h"
#include "work_orders/editor/ui/TripEditorPageServices.h"
#include "work_orders/ui/ArrivalNotificationsPanel.h"
#include "work_orders/ui/EditorFrameBlocks.h"
#include "work_orders/ui/GoodsViews.h"
#include "work_orders/ui/TripDocumentsPanelView.h"
#include "work_orders/views/WorkOrderSharedTexts.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

// The narrow form's app bar: Back, the title, e-mail and the More menu (PDF and invoice of a
// saved work order, the driver instructions and the driver app).
QWidget* TripEditorPage::compactAppBar(QWidget* page)
{
    const AppStrings& strings = AppStrings::of(this);
    const bool editing = hasWorkOrderId();
    auto* bar = new QWidget(page);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(8, 8, 8, 8);
    // Goes through requestLeave() rather than goBack(), so the unsaved-changes guard is asked
    // first. This arrow leaves the editor from whichever step is open; moving back one step
    // belongs to the button at the bottom of the page.
    auto* back = new AppBackButton([this] { requestLeave(); }, bar);
    back->setObjectName(u"work-order-editor-back"_qs);
    barLayout->addWidget(back);
    QLabel* title = editorHeading(strings(editing ? commonTexts::editWorkOrder : workOrderSharedTexts::newWorkOrder), 3, bar);
    title->setObjectName(u"work-order-editor-title"_qs);
    barLayout->addWidget(title, 1);
    QToolButton* email = compactIconButton(bar, materialIcon::email, strings(workOrderSharedTexts::emailWorkOrder), bar);
    email->setObjectName(u"mobile-work-order-email"_qs);
    connect(email, &QToolButton::clicked, this, [this] { emailWorkOrder(); });
    barLayout->addWidget(email);
    QToolButton* more = compactIconButton(bar, materialIcon::moreVert, strings(commonTexts::more), bar);
    more->setObjectName(u"mobile-work-order-more"_qs);
    // InstantPopup opens the menu on the press itself, so the button needs no clicked handler of
    // its own.
    more->setPopupMode(QToolButton::InstantPopup);
    // The square the button has, which the app's tool buttons would make larger.
    more->setStyleSheet(u"QToolButton { %1 } QToolButton::menu-indicator { image: none; width: 0; }"_qs.arg(toolButtonSizeRules(more->size())));
    auto* menu = new QMenu(more);
    menu->setObjectName(u"mobile-work-order-more-menu"_qs);
    if (editing) {
        QAction* pdf = menu->addAction(strings(commonTexts::generatePdf));
        pdf->setObjectName(u"mobile-work-order-generate-pdf"_qs);
        // A second save must not start while one runs.
        pdf->setEnabled(!m_editor->isSaving && !m_editor->isInitializing);
        connect(pdf, &QAction::triggered, this, [this] { runAction("saveAndGeneratePdf", [this] { return m_actions->saveAndGeneratePdf(); }); });
        QAction* invoice = menu->addAction(strings(kPageGenerateInvoice));
        invoice->setObjectName(u"mobile-work-order-generate-invoice"_qs);
        connect(invoice, &QAction::triggered, this, [this] { runAction("createInvoiceFromTrip", [this] { return m_actions->createInvoiceFromTrip(); }); });
    }
    // Read once while the bar is built: nothing in this function follows a later change of the two
    // flags, so the enabled states set from it are those of the moment of building.
    const bool busy = m_editor->isSaving || m_editor->isInitializing;
    email->setEnabled(!busy);
    QAction* copy = menu->addAction(strings(workOrderSharedTexts::copyInstructionsToDriver));
    copy->setEnabled(!busy);
    connect(copy, &QAction::triggered, this, [this] { runAction("copyDriverInstructions", [this] { return copyDriverInstructionsEntry(*m_actions); }); });
    // An empty hint means that the driver app can be used. A hint both disables the entry and
    // becomes the second line of its text, so the user sees the reason in the menu itself.
    const std::optional<TextPair> hint = driverAppHint(m_account.read(editorDriverProvider));
    QAction* send = menu->addAction(hint ? strings(workOrderSharedTexts::sendToDriver) + u'\n' + strings(*hint) : strings(workOrderSharedTexts::sendToDriver));
    send->setObjectName(u"mobile-work-order-send-to-driver"_qs);
    send->setEnabled(!hint && !busy);
    // Kept so that the page can reach the entry after this function returns. The member is a
    // QPointer and turns null when a rebuild deletes the menu, so test it before use.
    m_compactSend = send;
    connect(send, &QAction::triggered, this, [this] { runAction("sendToDriverApp", [this] { return sendToDriverAppEntry(*m_actions); }); });
    // setMenu() does not take ownership; the menu is deleted with the button because the button
    // was given as its parent above.
    more->setMenu(menu);
    barLayout->addWidget(more);
    return bar;
}

// The sections of the narrow form's current step.
void TripEditorPage::addCompactStepContent(QWidget* content, QVBoxLayout* c)
{
    const AppStrings& strings = AppStrings::of(this);
    // The index is not checked here, so m_step must already be in range; buildCompact() clamps it
    // before calling. Sections are chosen by key rather than by number, so a reordered kSteps
    // keeps each title with its content. The documents view below is the exception: it stays on
    // whichever step comes first.
    const QString key = QString::fromLatin1(kSteps[m_step].key);
    // The view is made anew with each build of the first step, while the panel belongs to the
    // page, so the panel outlives a change of step. The pointer is null until createImportPanel()
    // has run.
    if (m_importPanel && m_step == 0)
        c->addWidget(new TripDocumentsPanelView(*m_importPanel, content));
    if (key == u"basics") {
        c->addWidget(new OrderBasicsCard(m_account, m_numberEntry, forwarderSwitch(content), content));
    } else if (key == u"customer") {
        c->addWidget(new OrderPartiesCard(m_account, content));
        // The contact persons of the parties stay with them on the narrow step.
        c->addWidget(new TripPartyPicker(m_account, nullptr, content, TripPartyPicker::Shows::contactsOnly));
    } else if (key == u"vehicle") {
        c->addWidget(vehicleBody(content, true));
    } else if (key == u"route") {
        const SectionText& goods = sectionText(u"goods"_qs, false);
        EditorOptionalCard::Setup setup;
        setup.title = strings(goods.title);
        setup.description = strings(goods.subtitle);
        setup.icon = goods.icon;
        setup.content = goodsBody(content);
        setup.summary = new GoodsSummaryLine(m_account, content);
        // The card is recreated whenever the form is rebuilt, so its open state lives in the page.
        // For example, a user who collapses it, continues to the next step and comes back gets a
        // new card that starts collapsed, because expandedChanged stored false.
        setup.initiallyExpanded = m_goodsCardOpen;
        setup.expandedChanged = [this](bool open) { m_goodsCardOpen = open; };
        auto* goodsCard = new EditorOptionalCard(std::move(setup), content);
        goodsCard->setObjectName(u"mobile-work-order-goods"_qs);
        c->addWidget(goodsCard);
        c->addWidget(routeBody(content, true));
    } else {
        // This last branch takes every key not named above, so a step added to kSteps without a
        // branch of its own would show the pricing sections.
        c->addWidget(pricingBody(content, true));
        EditorOptionalCard::Setup setup;
        setup.title = strings(kPageNotificationsCard);
        setup.description = strings(kPageNotificationsCardSubtitle);
        setup.icon = materialIcon::notificationsActive;
        setup.content = newEditorArrivalNotificationsPanel(m_account, content);
        setup.summary = new ArrivalNotificationsSummary(m_account, content);
        // The same round trip through a page member as for the goods card, except that this one
        // starts closed.
        setup.initiallyExpanded = m_notificationsCardOpen;
        setup.expandedChanged = [this](bool open) { m_notificationsCardOpen = open; };
        auto* notifications = new EditorOptionalCard(std::move(setup), content);
        notifications->setObjectName(u"mobile-work-order-arrival-notifications"_qs);
        // A failed check of the notifications holds the card open.
        notifications->setAutoExpand(m_account.read(expandedEditorSectionsProvider).contains(QString::fromLatin1(kArrivalNotificationsSection)));
        c->addWidget(notifications);
    }
}

// Builds the whole narrow page afresh for the step in m_step. The step handlers only change m_step
// and ask for a rebuild, so whatever must survive a change of step has to live in the page, the
// editor state or the providers, not in the widgets made here.
QWidget* TripEditorPage::buildCompact(QWidget* host)
{
    const AppStrings& strings = AppStrings::of(this);
    const bool editing = hasWorkOrderId();
    const int count = static_cast<int>(std::size(kSteps));
    // Must come before the first use of kSteps[m_step]. The Back and Continue handlers change
    // m_step without a bounds check, so a second click arriving before the rebuild can overshoot:
    // with five steps, two clicks on Continue at index 3 give 5, which becomes 4 here.
    m_step = std::clamp(m_step, 0, count - 1);
    const SectionText& step = kSteps[m_step];
    auto* page = new QWidget(host);
    page->setObjectName(u"mobile-work-order-stepper"_qs);
    // An explicit minimum overrides the one the layout derives from its contents, so the page can
    // become narrower than its widgets ask for. It is 1 and not 0 because Qt treats 0 as no
    // minimum set.
    page->setMinimumSize(1, 1);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    layout->addWidget(compactAppBar(page));

    // The step header: icon, title and "n of m", then one segment per step; any step may be
    // opened at any time.
    auto* header = new QWidget(page);
    header->setObjectName(u"mobile-work-order-step-header"_qs);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 0, 16, 8);
    QLabel* stepIcon = editorIconLabel(step.icon, 22, header);
    stepIcon->setStyleSheet(u"color: %1;"_qs.arg(cssColor(themeOf(host).scheme.primary)));
    headerRow->addWidget(stepIcon);
    QLabel* headingLabel = editorHeading(strings(step.title), 1, header);
    headingLabel->setObjectName(u"mobile-work-order-step-heading"_qs);
    headerRow->addWidget(headingLabel, 1);
    // m_step counts from 0 and the display from 1, so index 2 of five steps shows 3 and 5 around
    // the word.
    QLabel* position = plainTextLabel(QString::number(m_step + 1) + strings(commonTexts::of) + QString::number(count), header);
    position->setObjectName(u"mobile-work-order-step-position"_qs);
    headerRow->addWidget(position);
    layout->addWidget(header);
    auto* segments = new QHBoxLayout();
    segments->setContentsMargins(16, 0, 16, 8);
    segments->setSpacing(4);
    for (int i = 0; i < count; ++i) {
        auto* segment = new QToolButton(page);
        segment->setObjectName(editorStepObjectName(QString::fromLatin1(kSteps[i].key)));
        segment->setToolTip(strings(kPageStep) + QString::number(i + 1) + strings(commonTexts::of) + QString::number(count) + u": "_qs + strings(kSteps[i].title));
        segment->setFixedHeight(6);
        segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The height is repeated in the style sheet because a size rule for tool buttons in a
        // wider sheet could override setFixedHeight(). Segments up to and including the current
        // one take the primary colour: at index 2 the first three are filled.
        segment->setStyleSheet(u"QToolButton { border: none; border-radius: 3px; padding: 0; min-height: 6px; max-height: 6px; background: %1; }"_qs.arg(
            cssColor(i <= m_step ? themeOf(host).scheme.primary : subtleBorderColor(host))));
        // The index is captured by value, as the loop variable is gone when the click comes. The
        // rebuild is requested rather than done in place, since this handler runs inside a click
        // on a button of the very form being replaced.
        connect(segment, &QToolButton::clicked, this, [this, i] {
            m_step = i;
            scheduleRefresh(true);
        });
        segments->addWidget(segment);
    }
    layout->addLayout(segments);
    auto* scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    content->setObjectName(u"mobile-work-order-step-body-"_qs + QString::fromLatin1(step.key));
    auto* c = new QVBoxLayout(content);
    c->setContentsMargins(16, 0, 16, 16);
    c->setSpacing(12);
    addCompactStepContent(content, c);
    // Takes up the spare height, so that a short step keeps its cards at the top instead of
    // spreading them over the viewport.
    c->addStretch(1);
    // Called after the content has its layout, as QScrollArea requires for the widget to show; the
    // scroll area owns the content from here on.
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);

    // Back / Cancel and Continue / Create Trip / Save Changes, in a row under a line: the back
    // button takes one part of the width, the forward one two.
    layout->addWidget(hairline(page, themeOf(this).scheme.outlineVariant));
    auto* buttons = new QHBoxLayout();
    buttons->setContentsMargins(16, 8, 16, 12);
    buttons->setSpacing(12);
    // Both flags are captured by the handlers below, so a button keeps doing what its label says
    // even if m_step changes before the rebuild.
    const bool first = m_step == 0;
    const bool last = m_step == count - 1;
    QPushButton* backButton = variantButton(u"mobile-work-order-back"_qs, strings(first ? commonTexts::cancel : commonTexts::back), "outlined", page);
    QPushButton* forward = variantButton(u"mobile-work-order-continue"_qs,
        strings(last ? (editing ? commonTexts::saveChanges : kPageCreateTrip) : commonTexts::continueText), "filled", page);
    // Registered with the page's busy controls, with the property marking them as the narrow
    // form's buttons. The list holds QPointers, so entries of a replaced form read as null.
    for (QPushButton* b : {backButton, forward}) {
        b->setProperty("narrowBusy", true);
        m_busyControls.append(b);
    }
    connect(backButton, &QPushButton::clicked, this, [this, first] {
        if (first) {
            requestLeave();
            return;
        }
        --m_step;
        scheduleRefresh(true);
    });
    // Moving forward checks nothing and saves nothing; the values stay in the providers and the
    // editor state, and only the last step starts a save.
    connect(forward, &QPushButton::clicked, this, [this, last] {
        if (last) {
            runAction("saveWorkOrder", [this] { return m_actions->save(); });
            return;
        }
        ++m_step;
        scheduleRefresh(true);
    });
    buttons->addWidget(backButton, 1);
    buttons->addWidget(forward, 2);
    layout->addLayout(buttons);
    // Cleared after the step content is built, so m_map is null whenever the narrow form is
    // returned, the route step included. This also drops a map of the wide form that may not have
    // been deleted yet, which the QPointer alone would still point to.
    m_map = nullptr;
    return page;
}

} // namespace quorvane
