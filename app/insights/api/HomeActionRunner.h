#pragma once

// What the home dashboard starts and opens: one handler per quick action and one opener per kind
// of record, made from the points below that the areas owning the screens implement (and the
// finance area's FinanceHomeEditors). An action or a record kind without its handler, or whose page
// the route table has no screen for yet, is shown disabled.

#ifndef Q_MOC_RUN
#include "domain/home/HomeRecords.h"
#endif
#include "core/runtime/MeetingPoint.h"
#include "core/runtime/TextPair.h"
#include "core/shell/PageContext.h"
#include "core/shell/PushAndWait.h"

#include <array>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QWidget;

namespace quorvane {

struct HomeActionHandler {
    // A page pushed over the dashboard; the action ends when it is closed again.
    QString location;
    // Or the work itself (a dialog over `host`); it ends when the dialog does.
    std::function<QCoro::Task<void>(const PageContext& context, QWidget* host)> run;
};

struct HomeRecordOpener {
    // The page of a record: this prefix and the URI-encoded id, pushed.
    QString locationPrefix;
    // Or an editor opened over `host` after the record was read; throws when it no longer exists.
    std::function<QCoro::Task<void>(const PageContext& context, QWidget* host, HomeRecordSummary record)> open;
};

class HomeActionRunner {
public:
    // Whether a location has a built screen; the shell's availability test.
    using Availability = std::function<bool(const QString& location)>;

    std::array<HomeActionHandler, 6> actions{};
    std::array<HomeRecordOpener, 4> openers{};
    // The label of a service type for the maintenance rows; the fleet fills it in.
    std::function<QString(Language, MaintenanceType, const std::optional<QString>&)> maintenanceTypeLabel;

    HomeActionHandler& action(HomeAction action) { return actions[static_cast<std::size_t>(action)]; }
    const HomeActionHandler& action(HomeAction action) const { return actions[static_cast<std::size_t>(action)]; }
    HomeRecordOpener& opener(HomeRecordType type) { return openers[static_cast<std::size_t>(type)]; }
    const HomeRecordOpener& opener(HomeRecordType type) const { return openers[static_cast<std::size_t>(type)]; }

    bool canRun(HomeAction action, const Availability& available) const;
    bool canOpen(HomeRecordType type, const Availability& available) const;

    // Performs the action for the page of `context`; ends when its page or dialog has closed.
    // Throws StateError for an action that is not available.
    QCoro::Task<void> runHomeAction(HomeAction action, PageContext context, QWidget* host) const;
    // Opens the record in its own screen; a record that no longer exists fails.
    QCoro::Task<void> openHomeRecord(HomeRecordSummary record, PageContext context, QWidget* host) const;

    // The prefix followed by the id, URI-component encoded.
    static QString recordLocation(const QString& prefix, const QString& id);
};

// The actions and records that open a page of their own; the insights module implements it.
class HomeDashboardPages {
public:
    virtual ~HomeDashboardPages() = default;
    // The page an action pushes; empty: none.
    virtual QString actionLocation(HomeAction action) const = 0;
    // The prefix of a record's page (followed by its id); empty: none.
    virtual QString recordLocationPrefix(HomeRecordType type) const = 0;
};

inline const OptionalPoint<HomeDashboardPages> homeDashboardPagesPoint{"homeDashboardPages"};

// "Add Customer": the customer form in create mode over `host`, ending when the form closes; the
// partners module implements it.
class HomeCustomerForm {
public:
    virtual ~HomeCustomerForm() = default;
    virtual QCoro::Task<void> addCustomer(const PageContext& context, QWidget* host) const = 0;
};

inline const OptionalPoint<HomeCustomerForm> homeCustomerFormPoint{"homeCustomerForm"};

// "Add Worker": the worker form in create mode over `host`, ending when the form closes; the
// people module implements it.
class HomeWorkerForm {
public:
    virtual ~HomeWorkerForm() = default;
    virtual QCoro::Task<void> addWorker(const PageContext& context, QWidget* host) const = 0;
};

inline const OptionalPoint<HomeWorkerForm> homeWorkerFormPoint{"homeWorkerForm"};

// The label of a service type for the maintenance rows, as the fleet's own views name it; the
// fleet module implements it.
class HomeMaintenanceLabels {
public:
    virtual ~HomeMaintenanceLabels() = default;
    virtual QString maintenanceTypeLabel(Language language, MaintenanceType type, const std::optional<QString>& custom) const = 0;
};

inline const OptionalPoint<HomeMaintenanceLabels> homeMaintenanceLabelsPoint{"homeMaintenanceLabels"};

extern const Provider<HomeActionRunner> homeActionRunnerProvider;

} // namespace quorvane
