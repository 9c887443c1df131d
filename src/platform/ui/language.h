#pragma once
// Languages of the screens. One dispatcher holds the active language (1 Portuguese, 2 Spanish,
// 3 English); every screen owns a Translator bound to it, holding the screen's texts in the three
// languages: captions, hints, item lists and named strings ("IDS_0", ...). Setting the
// dispatcher's language retranslates every open screen at once.
//
//   auto* tr = new ui::Translator(this);                   // owned by the screen
//   tr->caption(B_Novo, {"&Novo", "&Nuevo", "&New"});
//   tr->hint(B_Novo, {"Cria um novo registro", "Crea un nuevo registro", "Creates a new record"});
//   tr->items(RadioGroup1, {{"Sim", "Não"}, {"Sí", "No"}, {"Yes", "No"}});
//   tr->string("IDS_0", {"Listagem ", "Listado", "Report"});
//   ... tr->str("IDS_0") ...                               // text in the active language

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace pcp::ui {

enum Language : int { Portuguese = 1, Spanish = 2, English = 3 };

// One text in the three languages. An empty Spanish or English text falls back to Portuguese.
struct Texts {
    QString pt, es, en;
    Texts() = default;
    Texts(const QString& p, const QString& s = {}, const QString& e = {}) : pt(p), es(s), en(e) {}
    Texts(const char* p, const char* s = nullptr, const char* e = nullptr)
        : pt(QString::fromUtf8(p)), es(QString::fromUtf8(s)), en(QString::fromUtf8(e)) {}
    QString in(int language) const;
};

// An item list in the three languages; an empty Spanish or English list falls back to Portuguese.
struct TextLists {
    QStringList pt, es, en;
    QStringList in(int language) const;
};

class LanguageDispatcher : public QObject {
    Q_OBJECT
public:
    explicit LanguageDispatcher(QObject* parent = nullptr);

    // The dispatcher that screens use unless told otherwise (the module's main dispatcher).
    static LanguageDispatcher& global();

    // Language names in number order: "Portuguese", "Spanish", "English".
    static QStringList languageNames();

    int activeLanguage() const { return active_; }
    // Numbers outside 1..3 are refused with std::invalid_argument.
    void setActiveLanguage(int language);

Q_SIGNALS:
    void languageChanged(int language);

private:
    int active_ = Portuguese;
};

// The texts of one screen. Every registration applies at once in the active language, and again
// whenever the dispatcher's language changes. Targets are held weakly: a destroyed widget is
// skipped. Owned by (a child of) the screen.
class Translator : public QObject {
    Q_OBJECT
public:
    explicit Translator(QObject* screen, LanguageDispatcher* dispatcher = nullptr);

    LanguageDispatcher& dispatcher() const { return *dispatcher_; }
    int language() const { return dispatcher_->activeLanguage(); }

    // The visible caption: window title, button, label, check box or menu text, group box or
    // menu title, a tab page's tab text, or else the object's "text" property.
    void caption(QObject* target, const Texts& texts);
    // The hint (tool tip).
    void hint(QObject* target, const Texts& texts);
    // The item list of a combo box, radio group or any widget with a "items" property; the
    // selected index is kept.
    void items(QObject* target, const TextLists& lists);
    // Anything else (a grid column caption, a report title): `apply` gets the text.
    void custom(const Texts& texts, std::function<void(const QString&)> apply, QObject* guard = nullptr);
    // Named strings for code: str("IDS_0").
    void string(const QString& name, const Texts& texts);

    // The named string in the active language; throws std::out_of_range for an unknown name.
    QString str(const QString& name) const;

    // Applies every entry in the active language (runs by itself on a language change).
    void translate();

Q_SIGNALS:
    // After the screen's texts were switched to a new language.
    void translated(int language);

private:
    struct Entry {
        QPointer<QObject> target;
        bool guarded = false;
        std::function<void(int)> apply;
    };
    void add(QObject* target, bool guarded, std::function<void(int)> apply);

    LanguageDispatcher* dispatcher_;
    std::vector<Entry> entries_;
    QHash<QString, Texts> strings_;
};

// Applies a caption text to a widget or action the way Translator::caption does.
void setCaption(QObject* target, const QString& text);

} // namespace pcp::ui
