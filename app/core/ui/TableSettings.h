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

#include <QObject>
#include <QString>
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
