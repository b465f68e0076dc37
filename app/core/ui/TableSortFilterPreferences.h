#pragma once

// A table's remembered sort and filter.

#include "core/runtime/PreferenceStore.h"
#include "core/ui/TableSettings.h"
#include "core/util/TableSettingsCodec.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <exception>
#include <optional>
#include <qcoro/qcorotask.h>

namespace quorvane {

// "<column>:asc" or "<column>:desc", in the shared form of `encodeTableSort`/`decodeTableSort`
// (also the object that earlier versions stored).
class TableSortPreference final : public TableSettingHolder {
    Q_OBJECT
public:
    // Reads when the table first asks (ensureLoaded).
    TableSortPreference(QString initialColumn, bool initialAscending, QString key, PreferenceStoreFactory preferences,
        bool persist = true, QObject* parent = nullptr);

    const TableSort& value() const { return m_value; }
    // Replaces the sort and, when it persists, writes it.
    void update(const QString& column, bool ascending);

    // None for a text that is neither form (missing, empty, not "<column>:<direction>").
    static std::optional<TableSort> decode(const QString& stored);
    static QString encode(const TableSort& sort);

private:
    bool applyStored(const std::optional<QString>& stored) override;
    bool applyFailure(const std::exception& error) override;

    TableSort m_value;
    QString m_initialColumn;
    bool m_initialAscending;
};

// Column id to the values a row's text must be one of, stored as a list of texts
// "<column>:<value>|<value>". A value may hold ":" itself (a date range "range:<from>:<to>"), so
// only the first ":" ends the column. Inside a value "|" is written "\|" and "\" is written "\\"
// (a stored text without a backslash reads as it always did). Reads when the table first asks
// (ensureLoaded); a missing or empty list leaves the filters as they are.
class TableFilterPreference final : public TableSettingHolder {
    Q_OBJECT
public:
    using Filters = QHash<QString, QSet<QString>>;

    TableFilterPreference(QString key, PreferenceStoreFactory preferences, bool persist = true, QObject* parent = nullptr);

    const Filters& value() const { return m_value; }
    // An empty set removes the column's filter.
    void setColumnFilter(const QString& column, const QSet<QString>& values);
    // Nothing when the column has no filter.
    void removeColumnFilter(const QString& column);
    void clearAll();

    // None for a missing or empty list; texts without ":" are skipped, a later text for a column
    // replaces an earlier one.
    static std::optional<Filters> decode(const QString& stored);
    static QStringList encode(const Filters& filters);

private:
    bool applyStored(const std::optional<QString>& stored) override;
    bool applyFailure(const std::exception& error) override;
    void replace(Filters filters);

    Filters m_value;
};

} // namespace quorvane
