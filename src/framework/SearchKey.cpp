/*
 * Makes a plain F3 in a field, or in any widget inside it, run a search callback. The SearchKey is
 * a child QObject of the field, so it lives exactly as long as the field does. It installs itself
 * as the event filter of every widget in the field's tree. ChildAdded events extend this to
 * widgets added later.
 */
#include "framework/SearchKey.h"

#include "platform/ui/guard.h"

#include <QAbstractButton>
#include <QChildEvent>
#include <QKeyEvent>
#include <QWidget>

namespace pcp {

SearchKey::SearchKey(QWidget* field, std::function<void()> search) : QObject(field), search_(std::move(search))
{
    setObjectName(QStringLiteral("SearchKey"));
    watch(field);
}

SearchKey* SearchKey::bind(QWidget* field, QAbstractButton* button)
{
    // The QPointer becomes null if the button is deleted, so a later F3 then does nothing.
    QPointer<QAbstractButton> target(button);
    return bind(field, [target] {
        if (target && target->isEnabled() && target->isVisibleTo(target->window())) target->click();
    });
}

SearchKey* SearchKey::bind(QWidget* field, std::function<void()> search)
{
    if (!field) return nullptr;
    return new SearchKey(field, std::move(search));
}

void SearchKey::watch(QObject* o)
{
    if (!o->isWidgetType()) return;
    o->installEventFilter(this);
    for (QObject* child : o->children()) watch(child);
}

bool SearchKey::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ChildAdded) {
        watch(static_cast<QChildEvent*>(event)->child());
    } else if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_F3 && !(k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
            if (search_) ui::guard(search_);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace pcp
