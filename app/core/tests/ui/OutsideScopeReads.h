#pragma once

// The widgets that read their language or theme from no scope and are shown so. A widget made
// before it joins the window (without a parent, or below one that has not joined yet) and outside
// a page being built reads English and the light theme (core/shell/LanguageScope.h); one that sets
// its texts or colours so once shows them in a Bulgarian or dark window for good.
//
// While a recorder lives it hears every such read. A read counts once the widget that made it is
// shown (or at once, if it already shows) without having heard a language change in between: a
// widget that is never shown (one made only to measure, an old layout waiting for its deletion) is
// no fault, and neither is one that reads its texts again on the change (refreshFromScope).

#include "core/shell/AppStrings.h"
#include "core/shell/LanguageScope.h"

#include <QEvent>
#include <QSet>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <utility>

namespace quorvane::testing {

class OutsideScopeReads : public QObject {
public:
    OutsideScopeReads() : m_previousRecorder(std::exchange(current(), this))
    {
        m_previousReader = setOutsideScopeReader(&OutsideScopeReads::read);
    }
    ~OutsideScopeReads() override
    {
        setOutsideScopeReader(m_previousReader);
        current() = m_previousRecorder;
    }
    OutsideScopeReads(const OutsideScopeReads&) = delete;
    OutsideScopeReads& operator=(const OutsideScopeReads&) = delete;

    // Each widget shown after such a read, once: its class and object name and those of the
    // widgets above it as it shows ("Class#name < Parent#name"), and the language it shows in.
    const QStringList& shown() const { return m_shown; }
    void clear() { m_shown.clear(); }

    // The chain of `object` and the objects above it, by class and object name.
    static QString describe(const QObject* object)
    {
        QStringList parts;
        for (const QObject* o = object; o; o = o->parent())
            parts << QString::fromLatin1(o->metaObject()->className())
                    + (o->objectName().isEmpty() ? QString() : u'#' + o->objectName());
        return parts.isEmpty() ? QStringLiteral("(no object)") : parts.join(QStringLiteral(" < "));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::LanguageChange)
            m_pending.remove(watched);
        else if (event->type() == QEvent::Show && m_pending.remove(watched))
            report(watched);
        return QObject::eventFilter(watched, event);
    }

private:
    static OutsideScopeReads*& current()
    {
        static OutsideScopeReads* recorder = nullptr;
        return recorder;
    }

    static void read(const QObject* object)
    {
        if (OutsideScopeReads* recorder = current(); recorder && object && object->isWidgetType()
            && object->thread() == recorder->thread())
            recorder->heard(const_cast<QObject*>(object));
    }

    void heard(QObject* object)
    {
        if (m_pending.contains(object))
            return;
        if (static_cast<QWidget*>(object)->isVisible()) {
            report(object);
            return;
        }
        m_pending.insert(object);
        object->installEventFilter(this);
        connect(object, &QObject::destroyed, this, [this](QObject* gone) { m_pending.remove(gone); });
    }

    void report(QObject* object)
    {
        const QString line = describe(object) + QStringLiteral(" (shown in ")
            + (isInLanguageScope(object) ? AppStrings::of(object).localeName() : QStringLiteral("no scope")) + u')';
        if (!m_shown.contains(line))
            m_shown << line;
    }

    OutsideScopeReads* m_previousRecorder;
    OutsideScopeReader m_previousReader = nullptr;
    // The widgets that read outside every scope and have not been shown since.
    QSet<QObject*> m_pending;
    QStringList m_shown;
};

} // namespace quorvane::testing
