#pragma once


// A data table's user settings, each in a small holder keyed by the table id: the sort
// ("<tableId>_sort"), the hidden columns ("<tableId>_column_visibility") and the column widths
// ("<tableId>_column_widths"), in the device's local preferences (plain keys, shared by every
// account of the installation). A holder starts from its default, reads what is stored and writes
// each change back; its value is replaced whole, never changed in place, and `changed` tells its
// listeners. A store that cannot be opened or read leaves the defaults and is never shown to the
// user; a refused write is not retried.

#include "core/runtime/PreferenceStore.h"
#include "core/util/TableSettingsCodec.h"

#include "core/ui/TableSortFilterPreferences.h"
#include "core/ui/TableColumnPreferences.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <exception>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace quorvane {

template<typename T>
class SharedFlight;

// What the holders share: the key, reading the stored text once (every caller waits for the same
// read) and writing a change in the background. A value the user changed while the stored one was
// still being read is not replaced by it. A holder that does not persist neither reads nor writes.
class TableSettingHolder : public QObject {
    Q_OBJECT
public:
    ~TableSettingHolder() override;

    const QString& key() const { return m_key; }
    // A key the setting was kept under before it was kept per account: read when the key holds
    // nothing, and copied to the key. Set it before the first read; a holder whose values may name
    // another account's data must not be given one.
    void setLegacyKey(QString legacyKey) { m_legacyKey = std::move(legacyKey); }
    const QString& legacyKey() const { return m_legacyKey; }
    bool persist() const { return m_persist; }
    bool loaded() const { return m_loaded; }
    QCoro::Task<void> ensureLoaded();

signals:
    void changed();

protected:
    TableSettingHolder(QString key, PreferenceStoreFactory preferences, bool persist, QObject* parent);
    // For the holders that read as soon as they are created.
    void startLoading();
    // The stored text (none: nothing stored) once read; not called when the user changed the
    // value meanwhile. Returns whether the value changed.
    virtual bool applyStored(const std::optional<QString>& stored) = 0;
    // The store could not be opened or read.
    virtual bool applyFailure(const std::exception& error) = 0;
    // The user's change: no read replaces it, and `text` is stored when the holder persists.
    void store(QString text);

private:
    QCoro::Task<void> load();

    QString m_key;
    QString m_legacyKey;
    PreferenceStoreFactory m_preferences;
    bool m_persist;
    bool m_loaded = false;
    bool m_updatedByUser = false;
    std::unique_ptr<SharedFlight<void>> m_load;
};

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

// A list of the hidden column ids (a JSON array of texts); no list stored: the defaults. Starts
// reading when created.
class HiddenColumnsPreference final : public TableSettingHolder {
    Q_OBJECT
public:
    HiddenColumnsPreference(QSet<QString> defaults, QString key, PreferenceStoreFactory preferences, QObject* parent = nullptr,
        QString legacyKey = {});

    const QSet<QString>& value() const { return m_value; }
    const QSet<QString>& defaults() const { return m_defaults; }
    // Replaces the hidden columns and writes the list (the table's Columns menu).
    void update(QSet<QString> hidden);

private:
    bool applyStored(const std::optional<QString>& stored) override;
    bool applyFailure(const std::exception& error) override;

    QSet<QString> m_value;
    QSet<QString> m_defaults;
};

// Widths in pixels at zoom 1.0, stored as a list of "<column>:<width>" texts with the width as a
// decimal number with a fraction ("130.0"). Entries that are not exactly a column and a number
// are skipped; a column without a stored width keeps its default. Also reads the object
// {"<column>": width} that earlier versions stored. Starts reading when created.
class ColumnWidthsPreference final : public TableSettingHolder {
    Q_OBJECT
public:
    using Widths = QHash<QString, double>;

    ColumnWidthsPreference(Widths defaults, QString key, PreferenceStoreFactory preferences, QObject* parent = nullptr,
        QString legacyKey = {});

    const Widths& value() const { return m_value; }
    const Widths& defaults() const { return m_defaults; }
    // Replaces the widths with a copy holding this one and writes the whole map. A width below the
    // column's minimum is raised to it.
    void setWidth(const QString& column, double width);
    // The smallest width each column is stored with; columns not named take `otherwise`.
    void setMinimumWidths(Widths minimums, double otherwise = 0)
    {
        m_minimums = std::move(minimums);
        m_otherMinimum = otherwise;
    }

    // None when nothing usable is stored (no text, an empty list, not a list or object).
    static std::optional<Widths> decode(const QString& stored, const Widths& defaults);
    static QStringList encode(const Widths& widths);

private:
    bool applyStored(const std::optional<QString>& stored) override;
    bool applyFailure(const std::exception& error) override;

    Widths m_value;
    Widths m_defaults;
    Widths m_minimums;
    double m_otherMinimum = 0;
};

// A table's zoom factor, kept per account under "<tableId>_zoom.<scope>" as a number. It reads
// the stored factor when created and takes it only if the user has not zoomed meanwhile; every
// set is stored, one save after another in the order they were made, so the last one chosen is
// the one stored last. Failures are logged ("Unable to load table zoom preference: ",
// "Unable to save table zoom preference: ") and change nothing on screen.
class TableZoomController final : public QObject {
    Q_OBJECT
public:
    TableZoomController(QString key, PreferenceStoreFactory preferences, QObject* parent = nullptr);
    ~TableZoomController() override;

    const QString& key() const { return m_key; }
    double zoom() const { return m_zoom; }
    bool userChanged() const { return m_userChanged; }
    // No save is waiting or running.
    bool saved() const { return m_pending.isEmpty() && !m_saving; }

    // Normalised (clampTableZoom), shown when it moves by 0.001 or more, and stored in any case.
    void setZoom(double zoom);
    // Shown only, while a pinch goes on.
    void previewZoom(double zoom);
    // Written with this many decimals (none: the shortest text that reads back the same value).
    void setStoredDecimals(std::optional<int> decimals) { m_storedDecimals = decimals; }
    bool loaded() const { return m_loaded; }
    // Resolves once the stored zoom has been read (or could not be).
    QCoro::Task<void> waitLoaded();
    void zoomIn() { setZoom(m_zoom + 0.1); }
    void zoomOut() { setZoom(m_zoom - 0.1); }

signals:
    void changed();
    void loadFinished();

private:
    QCoro::Task<void> load();
    QCoro::Task<void> writePending();
    QString storedText(double value) const;
    QString m_key;
    PreferenceStoreFactory m_preferences;
    double m_zoom = 1.0;
    bool m_userChanged = false;
    bool m_saving = false;
    bool m_loaded = false;
    std::optional<int> m_storedDecimals;
    QList<double> m_pending;
};

} // namespace quorvane
