#pragma once
// The screen tour of pcp-host (--tour DIR): every screen and dialog of the module, opened on the
// demo plant the way a planner opens it, rendered to one PNG per screen and language, with an
// index page (DIR/index.html) and a plain list of what was written (DIR/tour.tsv). Nothing
// waits for a user: modal screens are shown modelessly, pictured and closed; every question is
// answered "No" (or "Cancel"), so the tour changes no data.
//
// The screens are the table in tour_screens.cpp, one line each: an id (the file names' stem),
// a title and the steps that bring the screen up and picture it:
//
//   {"copiar", "Copy orders", [](Tour& t) {
//        t.ordem(t.ordemDemo("l.tipo_processo = 'D'"));
//        t.modal([&](QDialog& d) { t.shot(d); });
//        t.lista().b_copiarClick();
//    }},
//
// A screen that does not come up on the data (no picture taken) is listed in the index with the
// reason: the exception, the messages shown, or what was missing.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QAbstractButton;
class QDialog;
class QTabWidget;
class QWidget;

namespace pcp {
class TF_ProgramacaoOrdemProducao;
class TF_ProgramacaoOrdemProducaoDetalhe;
namespace db {
class Database;
}
} // namespace pcp

namespace pcp::tour {

class Tour;

struct Screen {
    const char* id;
    const char* title;
    std::function<void(Tour&)> open;
};

// The screens of the tour, in the order they are pictured.
const std::vector<Screen>& screens();

// One picture (or the reason there is none) of one screen in one language.
struct Outcome {
    QString screen;  // the table's id
    QString shot;    // the picture's id: the screen's, or the screen's with a part ("editor-desossa-tabitensproduzir")
    QString title;
    int language = 1;
    QString file;    // relative to the tour's folder; empty when the screen did not come up
    QString reason;
};

// Steps the screens of the table use, and the pictures they take. One Tour per screen and
// language; the module must be attached (DBSync) to the demo plant's session.
class Tour {
public:
    Tour(const Screen& screen, const QString& dir, int language);
    ~Tour();
    Tour(const Tour&) = delete;
    Tour& operator=(const Tour&) = delete;

    // The scheduling list, shown; made on first use.
    TF_ProgramacaoOrdemProducao& lista();
    // The list on `line`, the day `day` (when valid) its base date and period.
    void linha(qint64 line, const QDate& day = {});
    // The list on the line and day of `order`, the order its current row.
    void ordem(qint64 order);
    // The first demo order (of the session's company, active lines) meeting `condition`, an SQL
    // condition over tabela_pcp `t` and linha_producao `l` written in the table (never outside
    // input); orders with the most items come first. Throws when none does.
    qint64 ordemDemo(const QString& condition);
    // Opens the order editor on `order` from the list (the "Altera" command) and runs `script`
    // while it shows; the editor is closed without saving afterwards.
    void editor(qint64 order, const std::function<void(TF_ProgramacaoOrdemProducaoDetalhe&)>& script);

    // Clicks `button`; throws, naming it, when it is disabled (the command is not offered here).
    static void click(QAbstractButton& button);

    // The next modal show runs `script` with the screen shown (not modal) instead of waiting
    // for a user; the screen is closed after it (cancelled) when the script leaves it open.
    void modal(std::function<void(QDialog&)> script);

    // Pictures `w` (shown first when hidden). `part` names one of several pictures of the
    // screen ("itens"); `caption` is added to the screen's title in the index.
    void shot(QWidget& w, const QString& part = {}, const QString& caption = {});
    // One picture of `w` per visible page of `tabs`, each with the page's object name as part
    // (after `prefix`) and its tab text as caption.
    void tabs(QWidget& w, QTabWidget& tabs, const QString& prefix = {});

    // The session of the module (the planner's).
    db::Database& db();

    const std::vector<Outcome>& outcomes() const { return outcomes_; }
    // What the screen said while it was being opened (messages, errors, unexpected screens).
    QStringList notes;

    // Runs the screen's steps and returns its outcomes: its pictures, or one outcome with the
    // reason when it took none.
    std::vector<Outcome> run();

    // A modal show during the tour: the next script given to modal() runs with the screen shown
    // modelessly; without one the screen is noted and cancelled at once.
    int showModal(QDialog& screen);

private:
    void settle();
    void closeModal(QDialog& d);

    const Screen& screen_;
    QString dir_;
    int language_;
    std::unique_ptr<TF_ProgramacaoOrdemProducao> lista_;
    std::deque<std::function<void(QDialog&)>> modal_;
    std::vector<Outcome> outcomes_;
};

// Runs every screen of the table in each of `languages` (1 pt, 2 es, 3 en), writes the pictures,
// DIR/index.html and DIR/tour.tsv, and returns every outcome.
std::vector<Outcome> run(const QString& dir, const QList<int>& languages);

// The short code of a language in file names: "pt", "es", "en".
QString languageCode(int language);

} // namespace pcp::tour
