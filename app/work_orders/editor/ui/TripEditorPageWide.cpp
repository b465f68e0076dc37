// The wide form: the section cards beside the route map, the action bar under them.
#include "core/shell/CommonTexts.h"
#include "core/ui/FilledButtonIcon.h"
#include "work_orders/editor/ui/TripEditorPage.h"
#include "core/runtime/ProviderContainer.h"
#include "core/ui/MapTileSource.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/TileMapWidget.h"
#include "work_orders/api/EditorScreenRules.h"
#include "work_orders/api/RouteDraftController.h"
#include "work_orders/api/WorkOrderEditorProviders.h"
#include "work_orders/api/WorkOrderProviders.h"
#include "work_orders/api/WorkOrderRouteViews.h"
#include "work_orders/editor/ForwarderSwitch.h"
#include "work_orders/editor/TripEditorActions.h"
#include "work_orders/editor/TripEditorForm.h"
#include "work_orders/editor/TripEditorOperations.h"
#include "work_orders/editor/ui/EditorHeading.h"
#include "work_orders/editor/ui/OrderReferenceBlocks.h"
#include "work_orders/editor/ui/TripEditorPageParts.h"
#include "work_orders/editor/ui/TripPartyPicker.h"
#include "work_orders/editor/ui/WorkOrderCurrencySelector.h"
#include "work_orders/editor/ui/TripEditorPageServices.h"
#include "work_orders/ui/ArrivalNotificationsPanel.h"
#include "work_orders/ui/EditorFrameBlocks.h"
#include "work_orders/ui/GoodsViews.h"
#include "work_orders/ui/TripDocumentsPanelView.h"
#include "work_orders/views/WorkOrderSharedTexts.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

namespace {

// A click on the header of a card that folds (its icon, title, subtitle or summary) opens or
// closes it, as its chevron does.
class SectionHeaderToggle : public QObject {
public:
    // The filter is a child of the toggle, so it goes when the card's button goes and no one has
    // to keep a pointer to it. Each part must be non-null, as it is used at once.
    SectionHeaderToggle(QToolButton* toggle, const QList<QWidget*>& parts) : QObject(toggle), m_toggle(toggle)
    {
        for (QWidget* part : parts) {
            part->setCursor(Qt::PointingHandCursor);
            part->installEventFilter(this);
        }
    }

protected:
    // Only left presses and releases are taken here; other events, such as a right click or a
    // move, go on to the part as usual. A release counts as a click only when it lands inside the
    // part that was pressed, so dragging off the title before letting go leaves the card as it
    // was.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease)
            return false;
        // The cast holds because the check above lets only mouse press and release events through.
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        // The press is taken, so that the release comes back to the part pressed.
        if (event->type() == QEvent::MouseButtonRelease && static_cast<QWidget*>(watched)->rect().contains(mouse->position().toPoint()))
            m_toggle->toggle();
        return true;
    }

private:
    // Also this object's parent, so it outlives the filter's use of it.
    QToolButton* m_toggle;
};

} // namespace

// The checkbox shows the stored mode and starts the switch; it sets no provider itself. The fields
// are moved by applyForwarderSwitch, run as a page action.
QWidget* TripEditorPage::forwarderSwitch(QWidget* parent)
{
    auto* chip = new QCheckBox(AppStrings::of(this)(commonTexts::forwarder), parent);
    chip->setObjectName(u"work-order-forwarder-mode-toggle"_qs);
    // Set before the signal is connected, so that showing the stored mode does not start a switch.
    chip->setChecked(m_account.read(editorIsForwarderProvider));
    connect(chip, &QCheckBox::toggled, this, [this](bool on) {
        // The form is rebuilt for the new sections once the switch has moved the fields.
        QTimer::singleShot(0, this, [this, on] {
            // By now the checkbox's own signal has returned, so the rebuild does not happen inside
            // it. The page is the timer's context: if it is gone first, the call is dropped.
            runAction("applyForwarderSwitch", [this, on]() -> QCoro::Task<void> {
                // The default is read when the action runs, not when the box was clicked.
                co_await applyForwarderSwitch(*m_editor, m_account.read(forwarderDefaultProvider), on);
            });
        });
    });
    return chip;
}

QWidget* TripEditorPage::basicsBody(QWidget* parent)
{
    return new OrderReferencesSection(m_account, m_numberEntry, parent);
}

// With `withBasics` the order references are placed inside the party picker; without it the picker
// gets null and they need a section of their own.
QWidget* TripEditorPage::partiesBody(bool withBasics, QWidget* parent)
{
    return new TripPartyPicker(m_account, withBasics ? basicsBody(parent) : nullptr, parent);
}

// Builds the content of one card from its section key. The mode is read at build time, so a change
// of mode shows only when the sections are built again.
QWidget* TripEditorPage::sectionBody(const QString& key, QWidget* parent)
{
    if (key == u"basics")
        return basicsBody(parent);
    // In forwarder mode the customer section leaves the order references out; otherwise it carries
    // them.
    if (key == u"customer")
        return partiesBody(!m_account.read(editorIsForwarderProvider), parent);
    if (key == u"vehicle")
        return vehicleBody(parent);
    if (key == u"goods")
        return goodsBody(parent);
    if (key == u"route")
        return routeBody(parent);
    if (key == u"pricing")
        return pricingBody(parent);
    // Any key not matched above ends here, so a new section key needs its own branch or its card
    // will show the arrival notifications.
    return newEditorArrivalNotificationsPanel(m_account, parent);
}

// The list reflects the order and driver at the moment of the call: a later change of driver does
// not alter entries already handed to a strip.
QList<EditorAction> TripEditorPage::secondaryActions()
{
    const AppStrings& strings = AppStrings::of(this);
    QList<EditorAction> actions;
    actions.append({u"work-order-generate-pdf"_qs, strings(commonTexts::generatePdf), materialIcon::pictureAsPdf,
        [this] { runAction("saveAndGeneratePdf", [this] { return m_actions->saveAndGeneratePdf(); }); }, QString()});
    // An invoice is made from an order that has an id, so the entry is left out for a new one.
    if (hasWorkOrderId())
        actions.append({u"work-order-generate-invoice"_qs, strings(kPageGenerateInvoice), materialIcon::receipt,
            [this] { runAction("createInvoiceFromTrip", [this] { return m_actions->createInvoiceFromTrip(); }); }, QString()});
    actions.append({u"work-order-copy-instructions"_qs, strings(workOrderSharedTexts::copyInstructionsToDriver), materialIcon::contentCopy,
        [this] { runAction("copyDriverInstructions", [this] { return copyDriverInstructionsEntry(*m_actions); }); }, QString()});
    // Starts without a handler. The driver decides which half is filled: a hint becomes the
    // tooltip and the handler stays empty, or there is no hint and the handler is set.
    EditorAction send{u"work-order-send-to-driver"_qs, strings(workOrderSharedTexts::sendToDriver), materialIcon::send, {}, QString()};
    if (const std::optional<TextPair> hint = driverAppHint(m_account.read(editorDriverProvider)))
        send.tooltip = strings(*hint);
    else
        send.onPressed = [this] { runAction("sendToDriverApp", [this] { return sendToDriverAppEntry(*m_actions); }); };
    actions.append(send);
    // Calls the page directly instead of going through runAction as the other entries do.
    actions.append({u"work-order-email"_qs, strings(workOrderSharedTexts::emailWorkOrder), materialIcon::email, [this] { emailWorkOrder(); }, QString()});
    return actions;
}

QWidget* TripEditorPage::buildActionBar(bool compact, QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(this);
    auto* bar = new QWidget(parent);
    bar->setObjectName(compact ? u"mobile-work-order-actions"_qs : u"work-order-editor-actions"_qs);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(16, 8, 16, 8);
    // Makes a button, connects it and adds it to m_busyControls in one step. It captures locals by
    // reference, so it may be used only while this method runs; the handler itself is moved into
    // the connection.
    auto button = [&](const char* name, const TextPair& text, const char* variant, std::function<void()> run) {
        QPushButton* b = variantButton(QString::fromLatin1(name), strings(text), variant, bar);
        connect(b, &QPushButton::clicked, this, std::move(run));
        m_busyControls.append(b);
        return b;
    };
    if (!compact) {
        QPushButton* cancel = variantButton(u"work-order-editor-cancel"_qs, strings(commonTexts::cancel), "text", bar);
        connect(cancel, &QPushButton::clicked, this, [this] { requestLeave(); });
        layout->addWidget(cancel);
        // Cancel is built by hand, so it has to be added to the busy controls here.
        m_busyControls.append(cancel);
        layout->addSpacing(8);
        // The secondary actions, as labelled buttons, icon buttons or one menu by the room left.
        auto* strip = new EditorActionStrip(bar);
        strip->setActions(secondaryActions());
        // A bar can be built while a save is running, so the strip is given the current state at
        // once.
        strip->setSaving(m_editor->isSaving);
        // m_strip and m_saveButton are pointed at the new bar's widgets on each full build; a
        // compact build leaves both untouched.
        m_strip = strip;
        // The stretch gives the strip all the room between Cancel and Save, which is what it
        // chooses its form by.
        layout->addWidget(strip, 1);
        layout->addSpacing(8);
        QPushButton* save = button("work-order-save", hasWorkOrderId() ? commonTexts::saveChanges : kPageCreateWorkOrder, "filled",
            [this] { runAction("saveWorkOrder", [this] { return m_actions->save(); }); });
        save->setIcon(filledButtonIconOf(materialIcon::check, themeOf(this).scheme, 18));
        save->setMaximumWidth(220);
        m_saveButton = save;
        layout->addWidget(save);
    }
    return bar;
}

// Builds the whole page anew from the current state and points m_map, m_strip and m_saveButton at
// the new widgets. The mode, the held sections and the map's width are read once here, so a change
// in them needs another build.
QWidget* TripEditorPage::buildWide(QWidget* host)
{
    const AppStrings& strings = AppStrings::of(this);
    const bool forwarder = m_account.read(editorIsForwarderProvider);
    auto* page = new QWidget(host);
    page->setObjectName(u"work-order-editor-wide"_qs);
    // The window chooses the arrangement by its width: the cards never hold it wide.
    page->setMinimumSize(1, 1);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildAppBar(strings(m_params.tripId ? commonTexts::editWorkOrder : workOrderSharedTexts::addWorkOrder), [this] { requestLeave(); }, page));

    auto* split = new QHBoxLayout();
    split->setContentsMargins(16, 0, 16, 0);
    split->setSpacing(16);
    auto* scroll = new QScrollArea(page);
    scroll->setObjectName(u"work-order-sections"_qs);
    // Lets the cards take the width of the pane; without it they would keep their own size and not
    // wrap.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The cards wrap to the pane's width and never scroll sideways. Measured at its first, default
    // size, before the split gives it its width, the area would show a sideways bar that stays
    // drawn until its next layout.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* cards = new QWidget(scroll);
    auto* cardsLayout = new QVBoxLayout(cards);
    cardsLayout->setContentsMargins(0, 0, 0, 16);
    cardsLayout->setSpacing(16);
    // Consulted below only for the arrival notifications card. Folding a card by hand is not
    // written back from here.
    const QSet<QString> held = m_account.read(expandedEditorSectionsProvider);
    if (m_importPanel)
        cardsLayout->addWidget(new TripDocumentsPanelView(*m_importPanel, cards));
    // The keys decide both which cards exist and their order; the object names are derived from
    // them.
    for (const QString& key : editorSectionKeys(forwarder, m_params.importMode, m_params.hasImportPayload)) {
        const SectionText& text = sectionText(key, forwarder);
        auto* card = new QFrame(cards);
        card->setObjectName(u"work-order-section-"_qs + key);
        card->setFrameShape(QFrame::StyledPanel);
        auto* c = new QVBoxLayout(card);
        c->setContentsMargins(16, 12, 16, 16);
        auto* header = new QHBoxLayout();
        QLabel* icon = editorIconLabel(text.icon, 22, card);
        header->addWidget(icon);
        auto* titles = new QVBoxLayout();
        QLabel* heading = editorHeading(strings(text.title), 2, card);
        heading->setObjectName(u"work-order-section-title-"_qs + key);
        titles->addWidget(heading);
        QLabel* subtitle = plainTextLabel(strings(text.subtitle), card);
        subtitle->setWordWrap(true);
        titles->addWidget(subtitle);
        header->addLayout(titles, 1);
        // The switch sits on the card that holds the order references: basics, or the customer
        // card outside forwarder mode.
        if ((key == u"basics") || (key == u"customer" && !forwarder))
            header->addWidget(forwarderSwitch(card));
        if (key == u"pricing")
            header->addWidget(new WorkOrderCurrencySelector(m_account, true, card), 0, Qt::AlignTop);
        // For the other sections `toggle` and `summary` stay null, so the code below must test
        // `toggle` before it touches either.
        const bool collapsible = key == u"goods" || key == u"arrival-notifications";
        QToolButton* toggle = nullptr;
        // A collapsed card tells its content's summary in place of the subtitle.
        QWidget* summary = nullptr;
        if (collapsible) {
            if (key == u"goods")
                summary = new GoodsSummaryLine(m_account, card);
            else
                summary = new ArrivalNotificationsSummary(m_account, card);
            summary->setObjectName(u"work-order-section-summary-"_qs + key);
            titles->addWidget(summary);
            toggle = new QToolButton(card);
            toggle->setObjectName(u"work-order-section-toggle-"_qs + key);
            toggle->setCheckable(true);
            toggle->setAutoRaise(true);
            header->addWidget(toggle);
        }
        c->addLayout(header);
        QWidget* body = sectionBody(key, card);
        c->addWidget(body);
        if (toggle) {
            // Goods always starts open; arrival notifications start open only when their section
            // is held. With nothing held, the arrival card shows its title and summary, with the
            // body and subtitle hidden.
            const bool forced = key == u"arrival-notifications" && held.contains(QString::fromLatin1(kArrivalNotificationsSection));
            const bool expanded = key == u"goods" || forced;
            // The signal is not connected yet, so the glyph and the visibility are set by hand in
            // the lines that follow. They must match what the handler below does for the same
            // state.
            toggle->setChecked(expanded);
            // The text is a glyph of the icon font, so it reads as a chevron only with the font
            // set on the next line.
            toggle->setText(QString(QChar(expanded ? materialIcon::expandLess : materialIcon::expandMore)));
            toggle->setFont(materialIconFont(20));
            body->setVisible(expanded);
            subtitle->setVisible(expanded);
            summary->setVisible(!expanded);
            // Owned by the toggle. Subtitle and summary are both passed, since one of them is
            // visible in either state.
            new SectionHeaderToggle(toggle, {icon, heading, subtitle, summary});
            // The body is the context, so the connection ends with it and the handler cannot run
            // on a deleted body.
            connect(toggle, &QToolButton::toggled, body, [body, toggle, subtitle, summary](bool on) {
                body->setVisible(on);
                subtitle->setVisible(on);
                summary->setVisible(!on);
                toggle->setText(QString(QChar(on ? materialIcon::expandLess : materialIcon::expandMore)));
            });
        }
        cardsLayout->addWidget(card);
    }
    // Takes the spare height, so that a few short cards stay at the top instead of being spread
    // out.
    cardsLayout->addStretch(1);
    scroll->setWidget(cards);
    split->addWidget(scroll, 1);

    // The map gets 36% of the width, held between 280 and 720. At 1200 that is 432; at 2400 it is
    // 864, cut to 720. A content width of 500, or one not laid out yet, counts as 640: 230 is
    // raised to 280, which leaves exactly the 360 kept for the rest.
    const int width = std::max(640, m_content->width());
    const int mapWidth = std::min(std::clamp(static_cast<int>(0.36 * width), 280, 720), std::max(width - 360, 240));
    QWidget* rail = nullptr;
    if (const std::shared_ptr<WorkOrderEditorRouteViews> routeViews = m_account.read(workOrderEditorRouteViewsPoint))
        rail = routeViews->routeMap(m_context, false, page);
    // Null both when no module offers route views and when the module returns no map; the plain
    // tile map then stands in.
    if (rail) {
        // The route module's map follows the draft by itself.
        m_map = nullptr;
    } else {
        m_map = new TileMapWidget(m_account.read(mapTileSourceProvider), page);
        m_map->setObjectName(u"work-order-route-map"_qs);
        rail = m_map;
    }
    // The rail: a rounded card beside the sections, under its own key.
    auto* railCard = new QFrame(page);
    railCard->setObjectName(u"desktop-work-order-map-width"_qs);
    railCard->setProperty("card", true);
    auto* railLayout = new QVBoxLayout(railCard);
    railLayout->setContentsMargins(0, 0, 0, 0);
    rail->setParent(railCard);
    railLayout->addWidget(rail);
    // Fixed at build time: resizing the window changes the sections' width, not the map's.
    railCard->setFixedWidth(mapWidth);
    split->addWidget(railCard);
    layout->addLayout(split, 1);
    layout->addWidget(buildActionBar(false, page));
    // Must come after m_map is set: a new tile map stays empty until it is filled from the draft.
    // With the route module's map this does nothing.
    updateMap();
    return page;
}

// Redraws the page's own map from the draft, replacing all markers and legs. Each call also moves
// the camera, so a view the user has panned to is not kept.
void TripEditorPage::updateMap()
{
    if (!m_map)
        return;
    QList<MapMarker> markers;
    const QList<ActivityFormRow> rows = m_draft.rows();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const ActivityFormRow& row = rows[i];
        // A row without a location gets no marker but still counts. With three rows and the second
        // one unplaced, the markers are "stop-0" labelled 1 and "stop-2" labelled 3, so labels
        // match the rows of the form.
        if (!row.location)
            continue;
        MapMarker marker;
        marker.id = u"stop-"_qs + QString::number(i);
        marker.position = {row.location->latitude, row.location->longitude};
        marker.label = QString::number(i + 1);
        marker.tooltip = row.address;
        markers.append(marker);
    }
    // Each calculated leg in its own colour, alternating, so that neighbouring legs stay apart.
    const QColor legColours[] = {themeOf(m_map).scheme.primary, themeOf(m_map).scheme.tertiary};
    QList<MapPolyline> legs;
    QList<webMercator::GeoPoint> all;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // Row i holds the leg to the row after it; a row without points, such as one not yet
        // calculated, adds no leg.
        if (!rows[i].routePointsToNext)
            continue;
        MapPolyline leg;
        leg.id = u"leg-"_qs + QString::number(i);
        // Counted by legs drawn so far, not by row: if only rows 0 and 2 have a leg, "leg-0" gets
        // the primary colour and "leg-2" the tertiary, so the two still differ.
        leg.color = legColours[legs.size() % 2];
        for (const QList<double>& point : *rows[i].routePointsToNext) {
            // Each point is latitude then longitude, the order the markers use too. An entry of
            // any other length is skipped rather than read out of range.
            if (point.size() == 2)
                leg.points.append({point[0], point[1]});
        }
        all += leg.points;
        legs.append(leg);
    }
    m_map->setPolylines(legs);
    m_map->setMarkers(markers);
    // Stops count towards the view as well, so they are in sight even before any leg is
    // calculated.
    for (const MapMarker& marker : std::as_const(markers))
        all.append(marker.position);
    // With neither stops nor legs there is nothing to fit, so the camera goes to a fixed view.
    if (!all.isEmpty())
        m_map->fitToPoints(all);
    else
        m_map->setCamera({42.7, 25.3}, 6);
}

} // namespace quorvane
