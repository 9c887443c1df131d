/*
 * Drives every screen of the module through scripted steps with no user, grabs each shown widget
 * to a PNG, and writes DIR/index.html and DIR/tour.tsv. The free run() switches the module's
 * language dispatcher and, for each language and each entry of screens(), makes one Tour and calls
 * Tour::run. For the length of the screen's steps, Tour::run installs TourDialogs and ErrorNotes,
 * so message boxes are answered and escaped errors are noted rather than shown. A modal show goes
 * through TourDialogs to Tour::showModal, which takes the next script queued by modal() and runs
 * it on the dialog shown modelessly. Each shot() appends an Outcome, and a screen that took none
 * gets one outcome whose reason is its notes.
 */
#include "tour.h"

#include "data/DataModule_Library.h"
#include "host/module.h"
#include "order/TF_ProgramacaoOrdemProducaoDetalhe.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/data_controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/language.h"
#include "platform/ui/screen.h"
#include "scheduling/TF_ProgramacaoOrdemProducao.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <QRadioButton>
#include <QSaveFile>
#include <QTabWidget>
#include <QTextStream>
#include <map>

namespace pcp::tour {

namespace {

// The Dialogs of the tour: nothing blocks, nothing is confirmed, nothing leaves the machine.
class TourDialogs : public ui::Dialogs {
public:
    // The constructor installs this object and the destructor puts the previous Dialogs back, so
    // the redirection lasts exactly as long as the object. Copying is deleted so the restore
    // happens only once.
    explicit TourDialogs(Tour& tour) : tour_(tour), previous_(ui::installDialogs(this)) {}
    ~TourDialogs() override { ui::installDialogs(previous_); }
    TourDialogs(const TourDialogs&) = delete;
    TourDialogs& operator=(const TourDialogs&) = delete;

    // Both message entry points show nothing: the text is recorded and an answer is returned at
    // once.
    int messageDlg(const QString& text, ui::MsgType, ui::Buttons buttons) override { return answer(text, buttons); }
    int messageBox(const QString& text, const QString&, ui::MsgType, ui::Buttons buttons) override
    {
        return answer(text, buttons);
    }
    // A modal show is handed to the Tour, which runs its queued script instead of blocking on a
    // user.
    int showModal(QDialog& screen) override { return tour_.showModal(screen); }
    // No file or printer is ever chosen: both file names come back empty and choosePrinter answers
    // false.
    QString saveFileName(const ui::FileChoice&) override { return {}; }
    QString openFileName(const ui::FileChoice&) override { return {}; }
    bool choosePrinter(QPrinter&) override { return false; }
    // Raw printing does nothing and reports NotStarted.
    ui::RawPrintOutcome printRaw(const ui::RawPrintJob&) override
    {
        ui::RawPrintOutcome o;
        o.status = ui::RawPrintOutcome::Status::NotStarted;
        return o;
    }
    // The clipboard lives in this object, so the tour never reads or writes the system clipboard.
    void setClipboardText(const QString& text) override { clipboard_ = text; }
    QString clipboardText() override { return clipboard_; }
    void beginWaitCursor() override {}
    void endWaitCursor() override {}

private:
    // "No" where the box offers it, else "Cancel", else what closing the box answers.
    int answer(const QString& text, ui::Buttons buttons)
    {
        // Every message lands in notes, which become the reason when the screen takes no picture.
        tour_.notes << text;
        if (buttons.testFlag(ui::Button::No)) return ui::mrNo;
        // When the box offers no "No", ui::escapeResult picks the answer from the buttons the box
        // does offer.
        return ui::escapeResult(buttons);
    }

    Tour& tour_;
    ui::Dialogs* previous_;
    QString clipboard_;
};

// The tour's messages are the tour's: the installed handler only notes an escaped error.
class ErrorNotes {
public:
    // The handler captures the Tour by reference, so an ErrorNotes must not outlive its Tour;
    // Tour::run keeps both in one inner scope. The previous handler is kept and moved back in the
    // destructor.
    explicit ErrorNotes(Tour& tour)
        : previous_(ui::setExceptionHandler([&tour](std::exception_ptr e) { tour.notes << ui::exceptionText(e); }))
    {
    }
    ~ErrorNotes() { ui::setExceptionHandler(std::move(previous_)); }
    ErrorNotes(const ErrorNotes&) = delete;
    ErrorNotes& operator=(const ErrorNotes&) = delete;

private:
    ui::ExceptionHandler previous_;
};

// Treats a null or zero-sized image as blank, and also one whose every pixel equals the top-left
// one. A 1280×800 grab can cost up to 1,024,000 pixel reads, but the scan stops at the first
// differing pixel.
bool uniform(const QImage& image)
{
    if (image.isNull() || image.width() == 0 || image.height() == 0) return true;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != first) return false;
    return true;
}

QString escaped(const QString& s)
{
    return s.toHtmlEscaped();
}

// Writes both files from the collected outcomes. The HTML is laid out by shot and language; the
// TSV has one line per outcome in run order.
void writeIndex(const QString& dir, const QList<int>& languages, const std::vector<Outcome>& outcomes)
{
    // Rows in the order the pictures were first taken; a cell per language.
    QStringList rows;
    // rows keeps the first-seen order while titles marks which shots are already listed. A later
    // outcome with the same shot and language replaces the earlier one in cells.
    std::map<QString, QString> titles;
    std::map<std::pair<QString, int>, const Outcome*> cells;
    for (const Outcome& o : outcomes) {
        if (!titles.count(o.shot)) {
            rows << o.shot;
            titles[o.shot] = o.title;
        }
        cells[{o.shot, o.language}] = &o;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit(), so a failure
    // leaves any earlier index where it was.
    QSaveFile html(QDir(dir).filePath(QStringLiteral("index.html")));
    QSaveFile tsv(QDir(dir).filePath(QStringLiteral("tour.tsv")));
    if (!html.open(QIODevice::WriteOnly) || !tsv.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the tour's index in " + dir.toStdString());
    QTextStream h(&html);
    QTextStream t(&tsv);
    h << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Screens</title>\n"
         "<style>body{font-family:sans-serif}td,th{border:1px solid #ccc;padding:4px;vertical-align:top}"
         "table{border-collapse:collapse}img{max-width:320px;max-height:240px}.why{color:#a00;max-width:320px}"
         "</style></head><body>\n<h1>Screens</h1>\n<table>\n<tr><th>Screen</th>";
    // Language numbers are 1-based and the names list is 0-based: language 3 reads name index 2.
    // An index out of range gives an empty header.
    for (int l : languages) h << "<th>" << escaped(ui::LanguageDispatcher::languageNames().value(l - 1)) << "</th>";
    h << "</tr>\n";
    t << "screen\tshot\tlanguage\tfile\treason\n";
    for (const QString& row : rows) {
        h << "<tr><td><b>" << escaped(titles[row]) << "</b><br><code>" << escaped(row) << "</code></td>";
        for (int l : languages) {
            const auto it = cells.find({row, l});
            // A shot taken in one language but absent in another still gets a cell, so every row
            // keeps one column per language.
            if (it == cells.end()) {
                h << "<td class=\"why\">not shown in this language</td>";
                continue;
            }
            const Outcome& o = *it->second;
            if (!o.file.isEmpty())
                h << "<td><a href=\"" << escaped(o.file) << "\"><img src=\"" << escaped(o.file) << "\" alt=\""
                  << escaped(o.title) << "\"></a></td>";
            else
                h << "<td class=\"why\">" << escaped(o.reason) << "</td>";
        }
        h << "</tr>\n";
    }
    h << "</table>\n</body></html>\n";
    // Tabs and line breaks in a reason are turned into spaces, so each outcome stays a single TSV
    // line of five columns.
    for (const Outcome& o : outcomes) {
        QString reason = o.reason;
        reason.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        t << o.screen << '\t' << o.shot << '\t' << languageCode(o.language) << '\t' << o.file << '\t' << reason << '\n';
    }
    h.flush();
    t.flush();
    // A failed commit throws as well, leaving no half-written index in place.
    if (!html.commit() || !tsv.commit()) throw std::runtime_error("cannot write the tour's index in " + dir.toStdString());
}

} // namespace

// Any number other than Spanish or English gives "pt", including values out of range.
QString languageCode(int language)
{
    switch (language) {
    case ui::Spanish: return QStringLiteral("es");
    case ui::English: return QStringLiteral("en");
    default: return QStringLiteral("pt");
    }
}

Tour::Tour(const Screen& screen, const QString& dir, int language) : screen_(screen), dir_(dir), language_(language) {}

Tour::~Tour() = default;

// Three passes of event processing let events posted while handling earlier ones run too, before
// anything is checked or grabbed.
void Tour::settle()
{
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// Clearing the queue first keeps scripts meant for nested dialogs that never showed from running
// on a later, unrelated modal show. The Screen's own cancel runs under guard; if the dialog is
// still visible afterwards, it is hidden with Cancel as its result.
void Tour::closeModal(QDialog& d)
{
    if (!d.isVisible()) return;
    modal_.clear();
    if (auto* s = qobject_cast<ui::Screen*>(&d)) ui::guard([&] { s->setModalResult(ui::mrCancel); });
    if (d.isVisible()) {
        d.hide();
        d.setResult(ui::mrCancel);
    }
    settle();
}

// Gives the module's own connection, DataModule_Library's Database1, so queries see the same
// session and company as the screens.
db::Database& Tour::db()
{
    return *DataModule_Library->Database1;
}

// The list is made, sized to 1280×800 and shown on first use only. Tour::run destroys it once the
// screen's steps end, so each screen starts from a fresh list.
TF_ProgramacaoOrdemProducao& Tour::lista()
{
    if (!lista_) {
        lista_ = std::make_unique<TF_ProgramacaoOrdemProducao>();
        lista_->resize(1280, 800);
        lista_->show();
        settle();
    }
    return *lista_;
}

// Throws when Q_Empresa has no row for the line. When day is valid, the period and both ends of
// the range are set before the line is chosen.
void Tour::linha(qint64 line, const QDate& day)
{
    TF_ProgramacaoOrdemProducao& l = lista();
    const int row = l.Q_Empresa->findRow(QStringLiteral("ID_LINHA_PRODUCAO"), {db::Variant(static_cast<long long>(line))});
    if (row < 0) throw std::runtime_error("line " + std::to_string(line) + " is not offered to this user");
    if (day.isValid()) {
        l.cxDatePeriodo->setValue(day);
        l.edtDataInicio->setValue(day);
        l.edtDataFinal->setValue(day);
    }
    // setCurrentIndex does not emit activated, a signal Qt sends only on user choice. It is
    // emitted by hand so the list reacts as it would to a user.
    l.DBLookupComboBox1->setCurrentIndex(row);
    Q_EMIT l.DBLookupComboBox1->activated(row);
    settle();
}

// Reads the order's line, schedule date and situation, then brings the list to the tab, situation
// filter and line/day where the order appears. A missing order throws.
void Tour::ordem(qint64 order)
{
    const db::Result r = db().exec(
        QStringLiteral("SELECT id_linha_producao, data_programacao, situacao FROM olven_pcp.tabela_pcp WHERE id_tabela_pcp = :id"),
        {{QStringLiteral("id"), order}});
    if (r.rowCount() != 1) throw std::runtime_error("no order " + std::to_string(order));
    // Orders without a schedule date are on the generic tab, the others on the scheduled one.
    const bool generica = r.value(0, 1).isNull();
    TF_ProgramacaoOrdemProducao& l = lista();
    l.PageControl1->setCurrentWidget(generica ? l.TabGenerica : l.TabProgramada);
    // and the list shows one situation: active, concluded or paused
    const QString situacao = r.value(0, 2).toString();
    // "C" picks RadioButton2 and "P" picks RadioButton3; any other value, "A" included, picks
    // RadioButton1.
    QRadioButton* radio = situacao == QLatin1String("C")   ? l.RadioButton2
                          : situacao == QLatin1String("P") ? l.RadioButton3
                                                           : l.RadioButton1;
    if (!radio->isChecked()) radio->click();
    settle();
    // The line and day are chosen only after the tab and filter are set, and the order is then
    // located in MainTable; if it is not there, that throws.
    linha(r.value(0, 0).toInt(), generica ? QDate() : r.value(0, 1).toDateTime().date());
    if (!lista().MainTable->locate(QStringLiteral("ID_TABELA_PCP"), db::Variant(static_cast<long long>(order))))
        throw std::runtime_error("order " + std::to_string(order) + " is not in the list");
    settle();
}

// The condition is pasted into the WHERE clause as SQL text. Orders are ranked by item count, most
// first, with the lower id breaking ties: two orders of 5 items with ids 12 and 9 give 9. No match
// throws.
qint64 Tour::ordemDemo(const QString& condition)
{
    const db::Variant id = db().scalar(
        QStringLiteral("SELECT t.id_tabela_pcp FROM olven_pcp.tabela_pcp t "
                       "JOIN olven_pcp.linha_producao l ON l.id_linha_producao = t.id_linha_producao "
                       "WHERE t.codigo_empresa = pkg_olven.get_empresa() AND l.ativa = 1 "
                       "AND (%1) "
                       "ORDER BY (SELECT count(*) FROM olven_pcp.item_tabela_pcp i WHERE i.id_tabela_pcp = t.id_tabela_pcp) DESC, "
                       "t.id_tabela_pcp LIMIT 1")
            .arg(condition));
    if (id.isNull()) throw std::runtime_error("the demo plant has no order where " + condition.toStdString());
    return id.toInt();
}

// The script is queued before AlteraRegistro, so the editor's modal show takes it. After the
// script, an editor still open is left through B_Sair under guard, and closeModal cancels whatever
// remains.
void Tour::editor(qint64 order, const std::function<void(TF_ProgramacaoOrdemProducaoDetalhe&)>& script)
{
    ordem(order);
    TF_ProgramacaoOrdemProducaoDetalhe* e = lista().F_ProgramacaoOrdemProducaoDetalhe;
    modal([&, e](QDialog&) {
        script(*e);
        if (e->isVisible()) ui::guard([&] { e->B_Sair->click(); });
    });
    e->AlteraRegistro(lista().MainTable);
}

// Static, so it cannot call settle(); it processes events itself. The walk treats a widget whose
// grandparent is a QTabWidget as a page (its parent is the tab widget's internal stack) and brings
// that page forward at each level, outermost last.
void Tour::click(QAbstractButton& button)
{
    // The pages holding the button come to the front first, as a user would bring them.
    for (QWidget* w = &button; w && !w->isWindow(); w = w->parentWidget())
        if (auto* pages = qobject_cast<QTabWidget*>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr))
            if (pages->indexOf(w) >= 0) pages->setCurrentWidget(w);
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    // A button that stays disabled or hidden after its pages come forward throws, naming its
    // caption without "&" accelerators.
    if (!button.isEnabled() || !button.isVisible()) {
        QString caption = button.text();
        caption.remove(QLatin1Char('&'));
        throw std::runtime_error("\"" + caption.toStdString() + "\" is not offered on this order");
    }
    button.click();
}

// Scripts form a FIFO queue: each modal show takes the front one, and a script may queue another
// for a dialog it opens in turn.
void Tour::modal(std::function<void(QDialog&)> script)
{
    modal_.push_back(std::move(script));
}

// The picture id is the screen id, or id-part. Screen "editor-desossa", part "tabitensproduzir"
// and language English give "editor-desossa-tabitensproduzir.en.png". A blank grab or a failed
// save records a reason instead of a file; either way one Outcome is appended.
void Tour::shot(QWidget& w, const QString& part, const QString& caption)
{
    if (!w.isVisible()) w.show();
    settle();
    const QString id = part.isEmpty() ? QString::fromUtf8(screen_.id) : QString::fromUtf8(screen_.id) + QLatin1Char('-') + part;
    QString title = QString::fromUtf8(screen_.title);
    if (!caption.isEmpty()) title += QStringLiteral(" — ") + caption;
    Outcome o{QString::fromUtf8(screen_.id), id, title, language_, {}, {}};
    const QImage image = w.grab().toImage();
    const QString file = id + QLatin1Char('.') + languageCode(language_) + QStringLiteral(".png");
    if (uniform(image)) o.reason = QStringLiteral("the picture came out blank");
    else if (!image.save(QDir(dir_).filePath(file))) o.reason = QStringLiteral("the picture could not be written");
    else o.file = file;
    outcomes_.push_back(o);
}

// Pages that are hidden or disabled are skipped. Each picture's part is the page's object name in
// lower case after the prefix, and its caption is the tab text without "&".
void Tour::tabs(QWidget& w, QTabWidget& pages, const QString& prefix)
{
    for (int i = 0; i < pages.count(); ++i) {
        if (!pages.isTabVisible(i) || !pages.isTabEnabled(i)) continue;
        pages.setCurrentIndex(i);
        settle();
        const QString name = pages.widget(i)->objectName().toLower();
        QString caption = pages.tabText(i);
        caption.remove(QLatin1Char('&'));
        shot(w, prefix.isEmpty() ? name : prefix + QLatin1Char('-') + name, caption);
    }
}

// With no script queued, the screen is noted and cancelled without ever being shown.
int Tour::showModal(QDialog& screen)
{
    if (modal_.empty()) {
        notes << QStringLiteral("%1 opened unasked (%2)").arg(screen.objectName(), screen.windowTitle());
        return ui::mrCancel;
    }
    const std::function<void(QDialog&)> script = std::move(modal_.front());
    modal_.pop_front();
    // The result is reset first, so a screen that closes itself while showing reports its own
    // result rather than a stale one.
    screen.setResult(ui::mrNone);
    screen.show();
    settle();
    // a screen that closes itself as it shows (its preparation failed) ends the show at once
    if (!screen.isVisible()) return screen.result();
    screen.activateWindow();
    settle();
    try {
        script(screen);
    } catch (...) {
        closeModal(screen);
        throw;
    }
    closeModal(screen);
    return screen.result();
}

// The inner scope restores the previous dialogs and error handler only after the queue is cleared
// and the list destroyed. Anything those teardowns show is therefore still answered by the tour.
std::vector<Outcome> Tour::run()
{
    {
        TourDialogs dialogs(*this);
        ErrorNotes errors(*this);
        try {
            screen_.open(*this);
        } catch (const ui::Abort&) {
            notes << QStringLiteral("stopped");
        } catch (...) {
            notes << ui::exceptionText(std::current_exception());
        }
        modal_.clear();
        lista_.reset();
        settle();
    }
    // A screen with no picture gets one outcome whose reason is its deduplicated notes joined by "
    // / ", or a fixed text when it said nothing.
    if (outcomes_.empty()) {
        notes.removeDuplicates();
        QString reason = notes.join(QStringLiteral(" / "));
        if (reason.isEmpty()) reason = QStringLiteral("the screen did not open");
        outcomes_.push_back({QString::fromUtf8(screen_.id), QString::fromUtf8(screen_.id), QString::fromUtf8(screen_.title),
                             language_, {}, reason});
    }
    return outcomes_;
}

// The folder is made first and the active language is restored after every language is done.
// Outcomes come language by language, in table order within each language.
std::vector<Outcome> run(const QString& dir, const QList<int>& languages)
{
    if (!QDir().mkpath(dir)) throw std::runtime_error("cannot make the folder " + dir.toStdString());
    ui::LanguageDispatcher& dispatcher = *DataModule_Library->siLangDispatcher_Main;
    const int before = dispatcher.activeLanguage();
    std::vector<Outcome> all;
    for (int language : languages) {
        dispatcher.setActiveLanguage(language);
        for (const Screen& s : screens()) {
            Tour tour(s, dir, language);
            for (Outcome& o : tour.run()) all.push_back(std::move(o));
        }
    }
    dispatcher.setActiveLanguage(before);
    // The index is written last. A failure there throws after all the pictures are already on
    // disk.
    writeIndex(dir, languages, all);
    return all;
}

} // namespace pcp::tour
