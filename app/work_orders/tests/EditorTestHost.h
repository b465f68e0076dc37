/*
 * Puts the stops section of the work-order editor into a scrolling window and plays the part of
 * the screen around it. The section's signals for adding, removing and editing an appointment are
 * answered here by changing the route draft and, for the first two, the editor's address and
 * company texts, which must keep one entry per draft row. A test constructs the host, calls
 * addStopsSection, then show, and reads the results from the public members. Window, editor and
 * draft all lean on the account container passed in, which must outlive the host.
 */
#pragma once

// A stand-in for the work-order editor screen (built later): the editor's form state over the
// signed-in account, its route draft, and the stops section in a scrolling page, with the
// editor's add, remove and appointment actions. The widget tests of the editor's sections use it.

#include "core/runtime/BackgroundTask.h"
#include "partners/tests/PartnersAccountTest.h"
#include "work_orders/editor/TripEditorForm.h"
#include "work_orders/api/RouteDraftController.h"
#include "work_orders/ui/TripStopsSection.h"
#include "work_orders/tests/EditorHostFake.h"

#include <QApplication>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvane::testing {

class EditorTestHost {
public:
    // The initialisers depend on the order in which the members are declared: the subscription is
    // opened before the draft is read, and hooks() hands the draft to the editor, so the draft
    // must be bound first.
    EditorTestHost(ProviderContainer& account, QSize size = QSize(760, 900))
        : m_account(account),
          m_keepDraft(account.listen(routeDraftProvider)),
          draft(account.read(routeDraftProvider)),
          editor(account, std::nullopt, hooks())
    {
        window = makeWindow(size);
        window->setObjectName(u"editorHost"_qs);
        window->setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        scroll = new QScrollArea(window.get());
        scroll->setObjectName(u"editorPage"_qs);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        page = new QWidget;
        page->setObjectName(u"editorPageContent"_qs);
        pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(24, 16, 24, 24);
        scroll->setWidget(page);
        layout->addWidget(scroll);
    }

    // The widgets hold pointers to the editor's text lists, so the window goes first and the
    // editor is unmounted once nothing on screen refers to it.
    ~EditorTestHost()
    {
        window.reset();
        editor.unmount();
    }

    TripStopsSection* addStopsSection()
    {
        TripStopsSectionInputs inputs;
        inputs.addressTexts = &editor.stopAddressTexts;
        inputs.companyNameTexts = &editor.stopCompanyNameTexts;
        stops = new TripStopsSection(m_account, std::move(inputs), page);
        QObject::connect(stops, &TripStopsSection::addActivityRequested, [this] {
            // Both text lists grow before the draft does, so the new row's index already has its
            // texts when the draft changes.
            editor.stopAddressTexts.append(QString());
            editor.stopCompanyNameTexts.append(QString());
            draft.addRow();
        });
        QObject::connect(stops, &TripStopsSection::removeActivityRequested, [this](int index) {
            // The last remaining row stays. The check comes before the texts are touched, so lists
            // and rows cannot drift apart.
            if (draft.rows().size() <= 1)
                return;
            editor.stopAddressTexts.removeAt(index);
            editor.stopCompanyNameTexts.removeAt(index);
            draft.removeRow(index);
        });
        QObject::connect(stops, &TripStopsSection::appointmentEditRequested, [this](int index) {
            // The task is tied to the stops section, and the index is captured by value because
            // the signal handler has returned by the time the dialog is answered.
            startOwnedTask(stops, u"editStopAppointment"_qs,
                [this, index] { return editStopAppointment(stops, draft, index, m_account.clock()); });
        });
        pageLayout->addWidget(stops);
        pageLayout->addStretch(1);
        return stops;
    }

    void show()
    {
        window->show();
        QApplication::setActiveWindow(window.get());
        QCoreApplication::processEvents();
    }

    // The window in both themes and languages, saved as <name>-<light|dark>-<en|bg>.png.
    void pictures(const QString& name, const std::function<void()>& prepare = {})
    {
        inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
            if (prepare)
                prepare();
            QCoreApplication::processEvents();
            EXPECT_TRUE(window->grab().save(QDir(screenshotDir()).filePath(name + u"-"_qs + suffix + u".png"_qs)));
        });
    }

private:
    std::shared_ptr<TripEditorHost> hooks() { return std::make_shared<testing::DraftEditorHost>(draft); }

    ProviderContainer& m_account;
    std::unique_ptr<ProviderSubscription> m_keepDraft;

public:
    RouteDraftController& draft;
    TripEditorState editor;
    std::unique_ptr<QWidget> window;
    QScrollArea* scroll = nullptr;
    QWidget* page = nullptr;
    QVBoxLayout* pageLayout = nullptr;
    TripStopsSection* stops = nullptr;
};

} // namespace quorvane::testing
