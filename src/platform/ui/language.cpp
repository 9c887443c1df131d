/*
 * Picks each text in the active language, with Portuguese as the fallback, and applies captions to
 * whatever kind of object can show one. Translators keep a screen's texts in step with a language
 * dispatcher. A Translator belongs to its screen. Each entry added to it is applied at once and
 * again on every languageChanged, skipping guarded entries whose target is gone, and translated is
 * emitted after all of them. Named strings are looked up in the active language and throw when the
 * name is unknown.
 */
#include "platform/ui/language.h"

#include "platform/ui/toolbar.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVariant>
#include <QWidget>
#include <stdexcept>

namespace pcp::ui {

QString Texts::in(int language) const
{
    // Any other number, in range or not, yields pt; Spanish or English with an empty text also
    // yields pt.
    switch (language) {
    case Spanish:
        return es.isEmpty() ? pt : es;
    case English:
        return en.isEmpty() ? pt : en;
    default:
        return pt;
    }
}

QStringList TextLists::in(int language) const
{
    switch (language) {
    case Spanish:
        return es.isEmpty() ? pt : es;
    case English:
        return en.isEmpty() ? pt : en;
    default:
        return pt;
    }
}

LanguageDispatcher::LanguageDispatcher(QObject* parent) : QObject(parent) {}

LanguageDispatcher& LanguageDispatcher::global()
{
    // Never destroyed: screens may outlive any owner we could give it.
    static LanguageDispatcher* d = new LanguageDispatcher;
    return *d;
}

QStringList LanguageDispatcher::languageNames()
{
    return {QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")};
}

void LanguageDispatcher::setActiveLanguage(int language)
{
    // Values outside Portuguese..English throw before anything changes; setting the current
    // language again emits nothing.
    if (language < Portuguese || language > English)
        throw std::invalid_argument("language number must be 1, 2 or 3");
    if (language == active_) return;
    active_ = language;
    Q_EMIT languageChanged(language);
}

void setCaption(QObject* target, const QString& text)
{
    if (!target) return;
    if (auto* w = qobject_cast<QWidget*>(target)) {
        // A page of a tab widget: its caption is the tab's text.
        if (QWidget* stack = w->parentWidget(); stack && qobject_cast<QStackedWidget*>(stack)) {
            if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget())) {
                // A page found in the stack but not among the tabs falls through to the checks
                // below.
                const int i = tabs->indexOf(w);
                if (i >= 0) {
                    tabs->setTabText(i, text);
                    return;
                }
            }
        }
        // A top-level widget gets its window title, whatever its type.
        if (w->isWindow()) {
            w->setWindowTitle(text);
            return;
        }
    }
    // Known types are tried before the generic "text" property, and a widget with neither only
    // gets a window title.
    if (auto* b = qobject_cast<QAbstractButton*>(target)) {
        b->setText(text);
        // A tool bar's button takes the width of its new caption.
        if (auto* bar = qobject_cast<ToolBar*>(b->parentWidget())) bar->fitButtons();
    } else if (auto* l = qobject_cast<QLabel*>(target)) {
        l->setText(text);
    } else if (auto* g = qobject_cast<QGroupBox*>(target)) {
        g->setTitle(text);
    } else if (auto* m = qobject_cast<QMenu*>(target)) {
        m->setTitle(text);
    } else if (auto* a = qobject_cast<QAction*>(target)) {
        a->setText(text);
    } else if (target->metaObject()->indexOfProperty("text") >= 0) {
        target->setProperty("text", text);
    } else if (auto* w = qobject_cast<QWidget*>(target)) {
        w->setWindowTitle(text);
    }
}

Translator::Translator(QObject* screen, LanguageDispatcher* dispatcher)
    : QObject(screen), dispatcher_(dispatcher ? dispatcher : &LanguageDispatcher::global())
{
    // The emitted number is ignored: translate reads language() itself.
    connect(dispatcher_, &LanguageDispatcher::languageChanged, this, [this] { translate(); });
}

void Translator::add(QObject* target, bool guarded, std::function<void(int)> apply)
{
    entries_.push_back({target, guarded, std::move(apply)});
    // Applied at once, so the target shows the current language without waiting for a change.
    entries_.back().apply(language());
}

void Translator::caption(QObject* target, const Texts& texts)
{
    // Guarded: once the target is null, translate skips this entry.
    add(target, true, [target, texts](int l) { setCaption(target, texts.in(l)); });
}

void Translator::hint(QObject* target, const Texts& texts)
{
    add(target, true, [target, texts](int l) {
        if (auto* w = qobject_cast<QWidget*>(target))
            w->setToolTip(texts.in(l));
        else if (auto* a = qobject_cast<QAction*>(target))
            a->setToolTip(texts.in(l));
    });
}

void Translator::items(QObject* target, const TextLists& lists)
{
    add(target, true, [target, lists](int l) {
        const QStringList list = lists.in(l);
        if (auto* c = qobject_cast<QComboBox*>(target)) {
            const int current = c->currentIndex();
            // Signals are blocked so rewriting the items emits no index or text changes.
            const QSignalBlocker block(c);
            for (int i = 0; i < list.size(); ++i) {
                if (i < c->count())
                    c->setItemText(i, list[i]);
                else
                    c->addItem(list[i]);
            }
            while (c->count() > list.size()) c->removeItem(c->count() - 1);
            // The old current index is kept only while the new list still reaches it; e.g. index 4
            // with a list of 3 items becomes -1.
            c->setCurrentIndex(current < c->count() ? current : -1);
        } else {
            target->setProperty("items", list);
        }
    });
}

void Translator::custom(const Texts& texts, std::function<void(const QString&)> apply, QObject* guard)
{
    // Without a guard object the entry is not guarded and runs on every translation.
    add(guard, guard != nullptr, [texts, apply = std::move(apply)](int l) { apply(texts.in(l)); });
}

void Translator::string(const QString& name, const Texts& texts)
{
    strings_.insert(name, texts);
}

QString Translator::str(const QString& name) const
{
    const auto it = strings_.constFind(name);
    if (it == strings_.constEnd())
        throw std::out_of_range("unknown translated string " + name.toStdString());
    // Unknown names have already thrown above, so a registered string is always returned in the
    // active language.
    return it->in(language());
}

void Translator::translate()
{
    const int l = language();
    for (const Entry& e : entries_) {
        if (e.guarded && !e.target) continue;
        e.apply(l);
    }
    // Emitted only after every live entry has been applied.
    Q_EMIT translated(l);
}

} // namespace pcp::ui
