#pragma once
// Small pieces the order's detail dialogs share: a value of another data set's current row, and
// writing a field only when its value changes.

#include "platform/db/field.h"
#include "platform/db/query.h"

#include <QString>

namespace pcp::dialogos {

// The current row's value of `name` in `q`; null when there is no data set, it is closed or
// empty, or it has no such field.
inline db::Variant valorAtual(const db::Query* q, const QString& name)
{
    if (!q || !q->active() || q->isEmpty()) return {};
    const db::Field* c = q->findField(name);
    return c ? c->value() : db::Variant();
}

// Writes `value` unless the field already holds it (null and empty count as the same).
inline void defineSeMudou(db::Field& f, const db::Variant& value)
{
    if (f.value() == value || (f.value().isNullOrEmpty() && value.isNullOrEmpty())) return;
    f.setValue(value);
}

} // namespace pcp::dialogos
