#pragma once
// Small pieces the item editor and its tab helpers share: numbers of the item's fields, the
// colours of the enabling rules, and writing a field only when its value changes (an opening
// that writes the same values leaves the row unchanged).

#include "platform/db/field.h"
#include "platform/db/variant.h"

#include <QString>
#include <QWidget>

namespace pcp::item_editor {

// A field's value as a number; 0 for null, empty or non-numeric text.
inline double numero(const db::Variant& v)
{
    if (v.isNullOrEmpty()) return 0;
    bool ok = false;
    const double d = v.toString().toDouble(&ok);
    return ok ? d : v.toDouble();
}

// The colours of the rules: an editable field, a locked one and a read-only one.
enum class Cor { Janela, Menu, Botao };

inline void pinta(QWidget* w, Cor c)
{
    switch (c) {
    case Cor::Janela: w->setStyleSheet(QString()); break;
    case Cor::Menu: w->setStyleSheet(QStringLiteral("background-color: palette(midlight);")); break;
    case Cor::Botao: w->setStyleSheet(QStringLiteral("background-color: palette(button);")); break;
    }
}

inline void habilita(QWidget* w, bool on, Cor desligado = Cor::Menu)
{
    w->setEnabled(on);
    pinta(w, on ? Cor::Janela : desligado);
}

// Writes `v` unless the field already holds it (null and empty text count as the same).
inline void define(db::Field& f, const db::Variant& v)
{
    if (f.value().isNullOrEmpty() && v.isNullOrEmpty()) return;
    if (!f.value().isNullOrEmpty() && !v.isNullOrEmpty() && f.value().toString() == v.toString()) return;
    f.setValue(v);
}

inline void limpa(db::Field& f)
{
    if (!f.value().isNullOrEmpty()) f.clear();
}

} // namespace pcp::item_editor
